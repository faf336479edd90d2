# The two commands of the project: `make test` and `make run`; `make bench` runs the benchmarks.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: deps configure build test run bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

run: build
	@scripts/run-demo $(BUILD_DIR)

# Every benchmark in bench/, its cases repeated in interleaved order; medians and ratios.
BENCH_REPETITIONS ?= 9
bench: build
	@bench/run-all $(BUILD_DIR) $(BENCH_REPETITIONS)

clean:
	rm -rf build
