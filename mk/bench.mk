# make bench: the engine's benchmarks on all three targets, the comparison
# with ffmpeg's denoisers, the frei0r plugin inside ffmpeg and the
# command-line tool's file layer beside ffmpeg and on a folder of photos,
# each encoder it writes with beside ffmpeg at the same settings, the tool's
# work on a frame beside ffmpeg's frei0r chain, and a film cleaned in parts on
# several workers; each script rewrites its own section of docs/benchmarks.md.
.PHONY: bench

bench: build-native build-windows-x86 build-windows-x64
	bash bench/engine-bench.sh
	bash bench/compare-denoisers.sh
	bash bench/frei0r-in-ffmpeg.sh
	bash bench/file-layer-bench.sh
	bash bench/encoders-bench.sh
	bash bench/conversion-cost-bench.sh
	bash bench/batch-photos-bench.sh
	bash bench/obs-filter-bench.sh
	bash bench/parts-bench.sh
