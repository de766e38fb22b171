# llyfr: `make run` sets up, builds and opens the sample book; `make test` sets up, builds and
# runs every test. Both install what is missing first (scripts/setup).

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 30
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all setup configure build run tester test bench bench-align asan fuzz book-sheet format format-check clean

# Debian's clang-format 14 (scripts/setup installs it): one version, so the layout never flips.
CLANG_FORMAT ?= $(shell command -v clang-format-14 || command -v clang-format)
FORMAT_FILES = git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc'

all: build

setup:
	@./scripts/setup

$(BUILD)/CMakeCache.txt:
	@./scripts/setup
	cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release

configure: setup $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bin/llyfr $(ARGS)

# The page tester in the built sample book's story folder; ARGS as for llyfr-tester.
tester: build
	cd $(BUILD)/books/sample/swf/story && $(abspath $(BUILD))/bin/llyfr-tester $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# The player in a real window on Xvfb: story_1 for 10 s, CPU-seconds, peak PSS and frames shown,
# through a texture (--gpu) and straight into the window, five runs of each (ARGS for more).
bench-window: build
	@python3 bench/window_bench.py --bin $(BUILD)/bin $(ARGS)

# Word times of stand-in recordings against their truth, and the time an alignment takes.
bench-align: build
	./$(BUILD)/bin/align_accuracy books/sample $(BUILD)/books/sample/audio/music/title_loop.mp3 $(BUILD)/bench-align
	./$(BUILD)/bin/bench_align_speed --benchmark_min_time=0.2

asan: setup
	cmake -S . -B $(ASAN_BUILD) -G "$(GENERATOR)" --preset asan
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 1200

# Builds every fuzz target and runs each for FUZZ_SECONDS from its seeds (scripts/fuzz). The
# warnings gate is the main build's (g++); clang's own warnings do not stop a fuzz run.
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLLYFR_FUZZ=ON -DLLYFR_TESTS=OFF -DLLYFR_BENCH=OFF \
	  -DLLYFR_WERROR=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	./scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# A contact sheet of every page of the sample book with its Welsh and English texts.
book-sheet: build
	python3 books/sample/tools/sheet.py --bin $(BUILD)/bin --book $(BUILD)/books/sample --out $(BUILD)/book-sheet.png

format: setup
	@$(FORMAT_FILES) | xargs -r $(CLANG_FORMAT) -i

# Lists the files whose layout differs from .clang-format's and fails when there is one.
format-check: setup
	@bad=$$($(FORMAT_FILES) | while read -r f; do \
	  $(CLANG_FORMAT) "$$f" | cmp -s - "$$f" || echo "$$f"; done); \
	if [ -n "$$bad" ]; then echo "format-check: these files differ from .clang-format (make format):"; \
	  echo "$$bad"; exit 1; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
