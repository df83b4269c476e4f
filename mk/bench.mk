# make bench: the engine's benchmark and the comparison with ffmpeg's
# denoisers; writes docs/benchmarks.md.
.PHONY: bench

bench: build-native
	bash bench/compare-denoisers.sh
