# The project's two commands: `make test` and `make demo`. Both install what
# they need from Debian's packages first.
PRESETS := native windows-x86 windows-x64 native-sanitize
JOBS ?= $(shell nproc)

.PHONY: all test deps clean $(PRESETS:%=build-%) $(PRESETS:%=test-%)

all: build-native

deps:
	@bash scripts/install-deps.sh

$(PRESETS:%=build-%): build-%: deps
	cmake --preset $* >/dev/null
	cmake --build --preset $* -j $(JOBS)

# Further commands and test steps (demo, fuzzing, benchmarks) live in mk/;
# each may add its own step to EXTRA_TESTS.
EXTRA_TESTS :=
include $(sort $(wildcard mk/*.mk))

# Every test of every build: Linux, both Windows DLLs under Wine, and the
# Linux tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: $(PRESETS:%=test-%) $(EXTRA_TESTS)

$(PRESETS:%=test-%): test-%: build-%
	ctest --preset $* -j $(JOBS)

clean:
	rm -rf build
