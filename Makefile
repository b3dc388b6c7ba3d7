# Quick start: `make run` plays the game, `make test` runs every test.
# Both install what is missing (tools/setup.sh) and build first.

BUILD    ?= build
SANBUILD ?= build/sanitize
JOBS     ?= $(shell nproc)
GEN      := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
ARGS     ?=

.PHONY: all setup build build-san run test unit-test smoke bench format clean

all: build

setup:
	@bash tools/setup.sh

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINK_TESTS=ON

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(SANBUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(SANBUILD) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DINK_SANITIZE=ON -DINK_BENCH=OFF

build-san: setup $(SANBUILD)/CMakeCache.txt
	cmake --build $(SANBUILD) -j $(JOBS) --target inkpaw_tests inkpaw

run: build
	$(BUILD)/inkpaw $(ARGS)

# Unit and behaviour tests under AddressSanitizer and UBSan, then the optimised program end to end,
# then every shipped level replayed through its recorded solution.
test: build build-san
	cd $(SANBUILD) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)
	SDL_AUDIODRIVER=dummy bash tools/smoke.sh $(BUILD)/inkpaw
	SDL_AUDIODRIVER=dummy $(BUILD)/inkpaw --verify-levels

bench: build
	$(BUILD)/inkpaw_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
