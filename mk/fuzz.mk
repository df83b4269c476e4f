# Two libFuzzer targets under AddressSanitizer and UndefinedBehaviorSanitizer,
# each for a bounded time: the fast engine against the plain one, and the
# tool's reading of arbitrary picture and video files. New inputs they find
# go to build/fuzz/corpus and build/fuzz/picture-corpus; fuzz/corpus holds
# the engine's seeds kept with the sources, and the picture seeds are made
# with ffmpeg each time (fuzz/make-picture-seeds.sh).
FUZZ_SECONDS ?= 60

.PHONY: fuzz
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target vasquil_engine_fuzzer vasquil_picture_fuzzer
	mkdir -p build/fuzz/corpus build/fuzz/picture-corpus
	build/fuzz/vasquil_engine_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=52000 \
	  -print_final_stats=1 build/fuzz/corpus fuzz/corpus
	bash fuzz/make-picture-seeds.sh build/fuzz/picture-seeds
	build/fuzz/vasquil_picture_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=8192 -timeout=10 \
	  -rss_limit_mb=4096 -print_final_stats=1 build/fuzz/picture-corpus build/fuzz/picture-seeds

EXTRA_TESTS += fuzz
