# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the README: `make run` and `make test`.
# Each installs what is missing, configures and builds, then does its job.

JOBS       ?= $(shell nproc)
# Tests spend part of their time waiting on their peers, timers and child
# processes: one test more than there are cores fills those gaps.
TEST_JOBS  ?= $(shell echo $$(($(JOBS) + 1)))
BUILD      ?= build
TEST_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
SAMPLE     ?= samples/one-pass.kss

# The project's own builds treat warnings as errors; a plain `cmake` does not.
# A compiler cache, where one is installed, makes a second build of the same
# sources nearly free, in this checkout or another (paths below it are
# hashed as relative ones).
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
CACHE_CONFIG = -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
endif
# Ninja keeps both cores busy across targets: a library's dependents compile
# while it links. Line tables only, as in the test tree: backtraces keep their
# files and lines at four fifths of the compile time of full debugging
# information, which the package strips anyway. No precompiled headers in
# this tree: a batch reads its headers once anyway, and GCC's precompiled
# copy (18 s for the viewer's) held the viewer's batches back.
RELEASE_CONFIG = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' \
  -DBUILD_TESTING=OFF -DKWEL_WERROR=ON -DKWEL_UNITY_BUILD=ON -DKWEL_PRECOMPILED_HEADERS=OFF $(CACHE_CONFIG)
# A tree that an earlier version of this file configured with another
# generator starts afresh, rather than stopping the build.
define fresh_unless_ninja
	@if [ -f $(1)/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' $(1)/CMakeCache.txt; then \
	  echo "$(1): configured with another generator, built afresh"; rm -rf $(1); fi
endef
# Every C++ file of the project, for format-check.
CXX_SOURCES = $(shell find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' | sort)

.PHONY: all deps build tools run test package bench fuzz live-demo samples icons format-check clean

all: build

deps:
	@scripts/install-deps

build: deps
	$(call fresh_unless_ninja,$(BUILD))
	cmake -S . -B $(BUILD) $(RELEASE_CONFIG)
	cmake --build $(BUILD) -j $(JOBS)

# The generator, the pacer and the icon renderer, which the release tree
# builds only on demand (the test tree builds them with the tests).
tools: build
	cmake --build $(BUILD) -j $(JOBS) --target kwel_tools

run: build
	$(BUILD)/src/app/kwel-viewer $(SAMPLE)

# The Debian package of the release build, e.g. build/kwel-viewer_0.4.0_amd64.deb.
package: build
	rm -f $(BUILD)/kwel-viewer_*.deb
	cd $(BUILD) && cpack -G DEB

# Tests build with AddressSanitizer and UndefinedBehaviorSanitizer, off-screen,
# with line tables only: what the sanitizers' reports need, at two thirds of
# the compile time of full debugging information. They build with clang,
# which compiles them in half the time GCC takes, while the release build
# stays with GCC: two compilers' warnings on every change. src/ builds in
# batches here too (a fifth less time from scratch; an edit recompiles its
# batch, a second or two more than the file alone).
# The package test installs the release build's package into a temporary root.
test: deps package
	$(call fresh_unless_ninja,$(TEST_BUILD))
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKWEL_SANITIZE=ON -DKWEL_WERROR=ON -DKWEL_UNITY_BUILD=ON $(CACHE_CONFIG) \
	  -DKWEL_TEST_PACKAGE_DIR=$(abspath $(BUILD))
	cmake --build $(TEST_BUILD) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(TEST_JOBS)

bench: deps
	$(call fresh_unless_ninja,$(BUILD))
	cmake -S . -B $(BUILD) $(RELEASE_CONFIG) -DKWEL_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target all kwel-make-capture
	bench/run-benchmarks $(BUILD)

# The readers of outside input under libFuzzer (clang only), one target
# after the other for FUZZ_SECONDS each: `make fuzz FUZZ_TARGETS=fuzz_network_json`
# runs one. New inputs go to the fuzz build's corpus/<target>, a crash to
# <target>-crash-... there; the seed folders (and the samples, for captures)
# are read-only.
FUZZ_TARGETS ?= fuzz_capture_reader fuzz_live_stream fuzz_network_lines fuzz_network_json \
  fuzz_http_answer fuzz_tle_reader fuzz_omm_reader fuzz_limits_reader
fuzz_seeds_fuzz_capture_reader = fuzz/seeds $(wildcard samples)
fuzz_seeds_fuzz_live_stream = fuzz/seeds
fuzz_seeds_fuzz_network_lines = fuzz/network-lines-seeds
fuzz_seeds_fuzz_network_json = fuzz/network-json-seeds
fuzz_seeds_fuzz_http_answer = fuzz/http-answer-seeds
fuzz_seeds_fuzz_tle_reader = fuzz/tle-seeds
fuzz_seeds_fuzz_omm_reader = fuzz/omm-seeds
fuzz_seeds_fuzz_limits_reader = fuzz/limits-seeds
define run_fuzzer
	mkdir -p $(FUZZ_BUILD)/corpus/$(1)
	$(FUZZ_BUILD)/fuzz/$(1) -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -artifact_prefix=$(FUZZ_BUILD)/$(1)- $(FUZZ_BUILD)/corpus/$(1) $(fuzz_seeds_$(1))

endef

fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKWEL_FUZZ=ON \
	  -DKWEL_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	$(foreach target,$(FUZZ_TARGETS),$(call run_fuzzer,$(target)))

# The first pass of the one-day sample through the software TNC direwolf at
# the radio's real speed, and the viewer connected to it (scripts/live-demo).
live-demo: tools
	scripts/live-demo $(BUILD)

# Rewrites the bundled sample captures with the generator; the SDR-stamped
# pass is a real pass of the bundled elements over the locator JO62qm.
samples: tools
	$(BUILD)/tools/kwel-make-capture --preset one-pass --out samples/one-pass.kss
	$(BUILD)/tools/kwel-make-capture --preset one-day --out samples/one-day.kss
	$(BUILD)/tools/kwel-make-capture --preset sdr-pass --tle samples/kwel.tle --station JO62qm \
	  --out samples/sdr-pass.kss

# Renders the installed icon files again from the drawing in src/viewer/app_icon.cpp.
icons: tools
	QT_QPA_PLATFORM=offscreen $(BUILD)/tools/kwel-render-icons data/icons

# Also: every C++ file states its licence in its first line.
format-check: deps
	@clang-format --dry-run --Werror $(CXX_SOURCES) && echo "format-check: $(words $(CXX_SOURCES)) files formatted"
	@missing=$$(for f in $(CXX_SOURCES); do head -n 1 "$$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$$f"; done); \
	  if [ -n "$$missing" ]; then echo "format-check: no SPDX line at the top of:" $$missing; exit 1; fi

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)
