# The fast engine against the plain one under libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, for a bounded time. New inputs it finds go to
# build/fuzz/corpus; fuzz/corpus holds the seeds kept with the sources.
FUZZ_SECONDS ?= 60

.PHONY: fuzz
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target vasquil_engine_fuzzer
	mkdir -p build/fuzz/corpus
	build/fuzz/vasquil_engine_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=52000 \
	  -print_final_stats=1 build/fuzz/corpus fuzz/corpus

EXTRA_TESTS += fuzz
