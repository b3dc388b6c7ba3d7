# Quick start: `make run` plays the game, `make test` runs every test.
# Both install what is missing (tools/setup.sh) and build first.

BUILD     ?= build
SANBUILD  ?= build/sanitize
FUZZBUILD ?= build/fuzz
JOBS      ?= $(shell nproc)
ARGS      ?=
# Seconds each fuzz target runs: `make fuzz` explores, `make test` replays the seed corpus briefly.
FUZZ_SECONDS       ?= 60
FUZZ_SHORT_SECONDS ?= 3
# Looked up when a build folder is configured, so after the setup has installed Ninja.
GEN = $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

# `make run` ends with the program's own line: a run that ends with a status (no display, a wrong
# option) gets no error line of make's after it. Make itself then exits 0.
ifneq ($(filter run,$(MAKECMDGOALS)),)
MAKEFLAGS += --silent
endif

.PHONY: all setup build program build-san build-fuzz run test fuzz bench format clean

all: build

setup:
	@bash tools/setup.sh

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINK_TESTS=ON

# Everything of the optimised build: the program, its tests, the benchmarks and the asset tools.
build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The optimised program alone (what `make run` and the end-to-end checks use).
program: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target inkpaw

$(SANBUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(SANBUILD) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DINK_SANITIZE=ON -DINK_BENCH=OFF

build-san: setup $(SANBUILD)/CMakeCache.txt
	cmake --build $(SANBUILD) -j $(JOBS) --target inkpaw_tests inkpaw

# The fuzz targets need clang's libFuzzer, so they have a build folder of their own.
$(FUZZBUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(FUZZBUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINK_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++

build-fuzz: setup $(FUZZBUILD)/CMakeCache.txt
	cmake --build $(FUZZBUILD) -j $(JOBS)

run: program
	-$(BUILD)/inkpaw $(ARGS)

# Unit and behaviour tests under AddressSanitizer and UBSan, then every fuzz target briefly over its
# seed corpus, the optimised program end to end, and every shipped level replayed through its
# recorded solution.
test: program build-san build-fuzz
	cd $(SANBUILD) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)
	bash fuzz/run.sh $(FUZZBUILD) $(FUZZ_SHORT_SECONDS)
	SDL_AUDIODRIVER=dummy bash tools/smoke.sh $(BUILD)/inkpaw
	SDL_AUDIODRIVER=dummy $(BUILD)/inkpaw --verify-levels --jobs $(JOBS)

# Every fuzz target for FUZZ_SECONDS, from its seed corpus; what it finds is kept under
# $(FUZZBUILD)/findings.
fuzz: build-fuzz
	bash fuzz/run.sh $(FUZZBUILD) $(FUZZ_SECONDS) explore

bench: build
	$(BUILD)/inkpaw_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
