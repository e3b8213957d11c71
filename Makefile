# MESK build entry points. `make test` and `make run` do all the set-up.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
ARGS      ?=
CMAKE_FLAGS ?=

.PHONY: all deps configure build clang-check style-check test run bench sanitize fuzz clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The sources a change touches compiled again by clang, syntax only, with their
# own flags: code that only gcc accepts fails here, not in the next checked build.
clang-check: build
	@scripts/clang-check $(BUILD_DIR) $(JOBS)

# The lines a change touches laid out as .clang-format says and passing the
# checks of .clang-tidy; older lines are left as they are.
style-check: build
	@scripts/style-check $(BUILD_DIR) $(JOBS)

# Runs every test; GUI tests need a display, so start a virtual one when there is none.
test: clang-check style-check
	@scripts/run-tests $(BUILD_DIR) $(JOBS)

run: build
	@scripts/with-display $(BUILD_DIR)/mesk-ordra-app/mesk-ordra-gui/mesk $(ARGS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench-*; do [ -x "$$b" ] && "$$b" $(ARGS) || exit 1; done

# The checked builds, each in its own folder and at most 4 jobs wide.
SANITIZE_DIR  ?= build-sanitize
FUZZ_DIR      ?= build-fuzz
CHECK_JOBS    ?= 4
FUZZ_SECONDS  ?= 60
FUZZ_CC       ?= clang-19
FUZZ_CXX      ?= clang++-19
SANITIZE_CC   ?= $(FUZZ_CC)
SANITIZE_CXX  ?= $(FUZZ_CXX)

# The whole suite under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
# built with clang (about twice as fast as gcc here; CC/CXX=gcc/g++ work too).
sanitize: deps
	CC=$(SANITIZE_CC) CXX=$(SANITIZE_CXX) cmake -S . -B $(SANITIZE_DIR) -G Ninja -DMESK_SANITIZE=ON -DMESK_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(CHECK_JOBS)
	@scripts/sanitizer-env scripts/run-tests $(SANITIZE_DIR) $(CHECK_JOBS)

# Every fuzz target linked with libFuzzer, run FUZZ_SECONDS each on its corpus.
fuzz: deps
	CC=$(FUZZ_CC) CXX=$(FUZZ_CXX) cmake -S . -B $(FUZZ_DIR) -G Ninja -DMESK_FUZZ=ON -DMESK_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(CHECK_JOBS) --target $$(cut -f1 $(FUZZ_DIR)/fuzz-targets.txt)
	@scripts/sanitizer-env scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS) $(CHECK_JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
