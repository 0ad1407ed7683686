# make run   - install what is missing, build, start the calculator
# make check - install what is missing, build, run every test (what CI runs)
# make test  - the main suite only: unit, whole-program and tmux tests
# make package - the Debian package zanto-lite_VERSION_ARCH.deb in $(PACKAGE_BUILD)
BUILD ?= build
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure run test check bench install package clean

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

# Every test, warnings as errors: the format, the main suite, the tests that
# need no terminal for 64-bit Arm and 32-bit x86 under qemu-user, the browser
# build (its wasm benchmark not built), each fuzz target for a bounded time from
# its seeds, the Debian package, and the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (last, so the run ends on its summary).
check: deps
	scripts/check-format
	$(MAKE) test CMAKE_FLAGS="-DZANTO_WERROR=ON"
	scripts/cross-test
	$(MAKE) web-test WEB_CMAKE_FLAGS="-DZANTO_WERROR=ON -DZANTO_BUILD_BENCH=OFF"
	scripts/fuzz
	scripts/package-test
	$(MAKE) test BUILD=build-asan \
	  CMAKE_FLAGS="-DZANTO_WERROR=ON -DZANTO_SANITIZE=address,undefined -DZANTO_BUILD_BENCH=OFF"

bench: all
	cmake --build $(BUILD) --target run-benchmarks

install: all
	cmake --install $(BUILD)

# A Release build without tests, compiled with Debian's hardening flags.
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package:
	@scripts/install-deps dpkg-dev file
	@test -f $(PACKAGE_BUILD)/CMakeCache.txt || \
	  CXXFLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	  LDFLAGS="$$($(BUILDFLAGS) LDFLAGS)" \
	  cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DZANTO_BUILD_TESTS=OFF \
	    -DZANTO_BUILD_BENCH=OFF -DZANTO_DEBIAN_PACKAGE=ON
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	rm -f $(PACKAGE_BUILD)/zanto-lite_*.deb
	cd $(PACKAGE_BUILD) && cpack

clean:
	rm -rf $(BUILD)

# The browser build: build-web/zanto-lite.html, and its tests in headless Chromium.
WEB_BUILD ?= build-web
WEB_CMAKE_FLAGS ?=
# node and npm come with the machine; Debian's npm would replace its node.
WEB_PACKAGES = emscripten nodejs chromium fonts-dejavu-core fonttools python3-brotli
export NODE_PATH ?= /usr/share/nodejs

.PHONY: web web-test web-bench

web:
	@scripts/install-deps $(WEB_PACKAGES)
	@test -f $(WEB_BUILD)/CMakeCache.txt || emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=$$(command -v node) $(WEB_CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-test: web all
	ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)
	npm ci --no-audit --no-fund
	ZANTO_BUILD=$(BUILD) ZANTO_WEB_BUILD=$(WEB_BUILD) node --test tests/web/

web-bench: web all
	npm ci --no-audit --no-fund
	ZANTO_BUILD=$(BUILD) ZANTO_WEB_BUILD=$(WEB_BUILD) node bench/web_bench.mjs
