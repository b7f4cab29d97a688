# make run   - install what is missing, build and start Harnveld
# make test  - install what is missing, build and run every test headless
# make bench - build the benchmarks in Release and run them
SANITIZE ?= OFF
ifeq ($(SANITIZE),ON)
BUILD ?= build-asan
else
BUILD ?= build
endif
RELEASE_BUILD ?= build-release
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DHARNVELD_SANITIZE=$(SANITIZE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target harnveld
	$(BUILD)/src/harnveld

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARNVELD_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)
	@for b in $(RELEASE_BUILD)/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; \
	  QT_QPA_PLATFORM=offscreen "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; \
	done

# Each build's program folder (<build>/src) holds the working database
# HarnveldData.rpd that the first build made: cleaning removes all else.
clean:
	@for d in build build-asan $(RELEASE_BUILD); do \
	  [ -d "$$d" ] || continue; \
	  find "$$d" -mindepth 1 ! -type d ! -path "$$d/src/HarnveldData.rpd*" -delete; \
	  find "$$d" -mindepth 1 -type d -empty -delete; \
	done
