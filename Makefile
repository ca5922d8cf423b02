# The two commands of the README: `make run` and `make test`. Everything else is a helper.
BUILD ?= build
TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench test-sanitize format clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)

run: build
	@scripts/demo.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Address and undefined-behaviour sanitizers, in a build folder of their own.
test-sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-sanitize TYPE=Debug \
	  CMAKE_FLAGS="$(CMAKE_FLAGS) -DTORVIK_SANITIZE=ON"

bench:
	@$(MAKE) --no-print-directory build BUILD=build-bench TYPE=Release \
	  CMAKE_FLAGS="$(CMAKE_FLAGS) -DTORVIK_BENCH=ON -DTORVIK_TESTS=OFF"
	@scripts/bench.sh build-bench

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-sanitize build-bench
