# make bench: the engine's benchmarks on all three targets and the comparison
# with ffmpeg's denoisers; each rewrites its own section of docs/benchmarks.md.
.PHONY: bench

bench: build-native build-windows-x86 build-windows-x64
	bash bench/engine-bench.sh
	bash bench/compare-denoisers.sh
