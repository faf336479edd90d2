# The two commands of the project: `make test` and `make run`; `make bench` runs the benchmarks,
# `make fuzz` the fuzz targets.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

FUZZ_SECONDS ?= 300
FUZZ_TARGETS ?=

.PHONY: deps configure build test run bench clean fuzz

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

# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan (preset "fuzz", build/fuzz) and
# runs each for FUZZ_SECONDS, several at once; FUZZ_TARGETS picks some by name.
fuzz: deps
	@scripts/install-deps fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz --target fuzzers -j $(JOBS)
	@tests/fuzz/run-fuzzers build/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf build
