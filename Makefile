# Thin wrapper around CMake. The two everyday commands:
#   make run    build the game and start it
#   make test   build the sanitizer test build and run every test
# Both install the Debian packages they need first (tools/bootstrap).
#   make fuzz   explore with every fuzz target for FUZZ_TIME seconds each
#               (FUZZ_TARGETS: a regex of target names) and add what reaches
#               new code to the corpora in the tree

BUILD_DIR      ?= build/dev
TEST_BUILD_DIR ?= build/test
BENCH_BUILD_DIR ?= build/bench
GENERATOR      ?= Ninja
JOBS           ?= $(shell nproc)
RUN_ARGS       ?=
FUZZ_TIME      ?= 60
FUZZ_TARGETS   ?= .

CMAKE_COMMON = -G $(GENERATOR) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: all run test fuzz bench format bootstrap configure build test-configure test-build clean distclean

all: build

bootstrap:
	@tools/bootstrap

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVALEN_TESTS=OFF

configure: bootstrap $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	tools/run-game $(BUILD_DIR) $(RUN_ARGS)

$(TEST_BUILD_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(TEST_BUILD_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug \
	  -DTORVALEN_SANITIZE=ON -DTORVALEN_FUZZ=ON -DTORVALEN_TESTS=ON

test-configure: bootstrap $(TEST_BUILD_DIR)/build.ninja

test-build: test-configure
	cmake --build $(TEST_BUILD_DIR) -j $(JOBS)

test: test-build
	cd $(TEST_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE long

fuzz: test-build
	cmake/fuzz/fuzz-all $(TEST_BUILD_DIR) $(FUZZ_TIME) '$(FUZZ_TARGETS)'

$(BENCH_BUILD_DIR)/build.ninja:
	cmake -S . -B $(BENCH_BUILD_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DTORVALEN_TESTS=OFF -DTORVALEN_BENCH=ON

bench: bootstrap $(BENCH_BUILD_DIR)/build.ninja
	cmake --build $(BENCH_BUILD_DIR) -j $(JOBS)
	@echo "benchmarks are in $(BENCH_BUILD_DIR)/bin (bench_*)"

format:
	git ls-files '*.cpp' '*.h' '*.hpp' | xargs clang-format -i

clean:
	-cmake --build $(BUILD_DIR) --target clean
	-cmake --build $(TEST_BUILD_DIR) --target clean

distclean:
	rm -rf build
