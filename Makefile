# MESK build entry points. `make test` and `make run` do all the set-up.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
ARGS      ?=
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Runs every test; GUI tests need a display, so start a virtual one when there is none.
test: build
	@scripts/run-tests $(BUILD_DIR) $(JOBS)

run: build
	@scripts/with-display $(BUILD_DIR)/mesk-ordra-app/mesk-ordra-gui/mesk $(ARGS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench-*; do [ -x "$$b" ] && "$$b" $(ARGS) || exit 1; done

clean:
	rm -rf $(BUILD_DIR)
