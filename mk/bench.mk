# make bench: the engine's benchmark, the comparison with ffmpeg's denoisers
# and the command-line tool's file layer beside ffmpeg; writes
# docs/benchmarks.md (the first script writes the file, the second its own
# section of it).
.PHONY: bench

bench: build-native
	bash bench/compare-denoisers.sh
	bash bench/file-layer-bench.sh
