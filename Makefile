# make run   - install what is missing, build, start the calculator
# make test  - install what is missing, build, run every test
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure run test bench install clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

run: all
	./$(BUILD)/zanto-lite

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: all
	cmake --build $(BUILD) --target run-benchmarks

install: all
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD)
