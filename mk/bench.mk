# make bench: the engine's benchmarks on all three targets, the comparison
# with ffmpeg's denoisers and the frei0r plugin inside ffmpeg; each script
# rewrites its own section of docs/benchmarks.md.
.PHONY: bench

bench: build-native build-windows-x86 build-windows-x64
	bash bench/engine-bench.sh
	bash bench/compare-denoisers.sh
	bash bench/frei0r-in-ffmpeg.sh
