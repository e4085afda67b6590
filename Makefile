# The two commands of the README: `make run` and `make test`.
# Each installs what is missing, configures and builds, then does its job.

JOBS       ?= $(shell nproc)
BUILD      ?= build
TEST_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
SAMPLE     ?= samples/one-pass.kss

.PHONY: all deps build run test bench fuzz samples clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/app/kwel-viewer $(SAMPLE)

# Tests build with AddressSanitizer and UndefinedBehaviorSanitizer, off-screen.
test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKWEL_SANITIZE=ON -DKWEL_BENCH=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS)

bench: build
	bench/run-benchmarks $(BUILD)

# The capture reader under libFuzzer for FUZZ_SECONDS (clang only). New inputs
# and any crash go to the fuzz build; fuzz/seeds and the samples (when there
# are any) are read-only seeds.
fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKWEL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_capture_reader
	mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/fuzz/fuzz_capture_reader -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus fuzz/seeds $(wildcard samples)

# Rewrites the bundled sample captures with the generator.
samples: build
	$(BUILD)/tools/kwel-make-capture --preset one-pass --out samples/one-pass.kss
	$(BUILD)/tools/kwel-make-capture --preset one-day --out samples/one-day.kss

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)
