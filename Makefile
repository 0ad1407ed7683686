# make run     - install what building and running needs, build the program, start it
# make check   - install the rest, build with warnings as errors, run every test (what CI runs)
# make test    - the main suite only: unit, whole-program and tmux tests
# make package - the Debian package zanto-lite_VERSION_ARCH.deb in $(PACKAGE_BUILD)
# make windows - build-windows/zanto-lite.exe and its zip, cross-compiled with mingw-w64
# JOBS=N sets the parallel jobs of every step (default: every core).
BUILD ?= build
CHECK_BUILD ?= build-check
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PACKAGE_CMAKE_FLAGS ?=
# scripts/cross-test, scripts/fuzz and scripts/package-test read it.
export JOBS

.PHONY: all deps configure program run test check bench install package windows clean

# Configured every time, so that CMAKE_FLAGS given now count against an
# existing tree too; on a configured tree that takes under a second.
CONFIGURE = cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

all:
	@scripts/install-deps test
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps test

configure: deps
	$(CONFIGURE)

# Only what the programs need, only the programs.
program:
	@scripts/install-deps run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target zanto-lite zanto-table

run: program
	./$(BUILD)/zanto-lite

test: all
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# Every test, warnings as errors, in build trees of its own whatever was
# configured before: the format, that make run installs nothing only the tests
# need, the main suite, the tests that need no terminal for 64-bit Arm and
# 32-bit x86 under qemu-user, the browser build (its wasm benchmark not built),
# each fuzz target for a bounded time from its seeds, the Debian package, the
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# Windows build and its tests under Wine, and its printing under Wine to a
# private spooler; last, that every build compiled each source with -Werror.
check:
	@scripts/install-deps check
	scripts/check-format
	scripts/check-setup
	$(MAKE) test BUILD=$(CHECK_BUILD) CMAKE_FLAGS="-DZANTO_WERROR=ON"
	scripts/cross-test
	$(MAKE) web-test BUILD=$(CHECK_BUILD) WEB_CMAKE_FLAGS="-DZANTO_WERROR=ON -DZANTO_BUILD_BENCH=OFF"
	scripts/fuzz
	scripts/package-test
	$(MAKE) test BUILD=build-asan \
	  CMAKE_FLAGS="-DZANTO_WERROR=ON -DZANTO_SANITIZE=address,undefined -DZANTO_BUILD_BENCH=OFF"
	CHECK_BUILD=$(CHECK_BUILD) WINDOWS_BUILD=$(WINDOWS_BUILD) scripts/windows-test
	CHECK_BUILD=$(CHECK_BUILD) WINDOWS_BUILD=$(WINDOWS_BUILD) scripts/windows-print-test
	scripts/check-werror $(CHECK_BUILD) build-cross-aarch64 build-cross-i686 $(WEB_BUILD) \
	  build-fuzz $(PACKAGE_BUILD) build-asan $(WINDOWS_BUILD)

bench: all
	cmake --build $(BUILD) --target run-benchmarks

install: program
	cmake --install $(BUILD)

# A Release build of the program alone, compiled with Debian's hardening flags.
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package:
	@scripts/install-deps run package
	CXXFLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	  LDFLAGS="$$($(BUILDFLAGS) LDFLAGS)" \
	  cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DZANTO_BUILD_TESTS=OFF \
	    -DZANTO_BUILD_BENCH=OFF -DZANTO_DEBIAN_PACKAGE=ON $(PACKAGE_CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	rm -f $(PACKAGE_BUILD)/zanto-lite_*.deb
	cd $(PACKAGE_BUILD) && cpack

clean:
	rm -rf $(BUILD)

# The browser build: build-web/zanto-lite.html, and its tests in Chromium, Firefox ESR and WebKitGTK.
WEB_BUILD ?= build-web
WEB_CMAKE_FLAGS ?=
export NODE_PATH ?= /usr/share/nodejs

.PHONY: web web-test web-bench

web:
	@scripts/install-deps web
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=$$(command -v node) $(WEB_CMAKE_FLAGS) >/dev/null
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-test: web all
	ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)
	npm ci --no-audit --no-fund
	ZANTO_BUILD=$(BUILD) ZANTO_WEB_BUILD=$(WEB_BUILD) node --test tests/web/

web-bench: web all
	npm ci --no-audit --no-fund
	ZANTO_BUILD=$(BUILD) ZANTO_WEB_BUILD=$(WEB_BUILD) node bench/web_bench.mjs

# The Windows console program, built here with Debian's mingw-w64 (posix
# threads, static), warnings as errors; scripts/windows-test runs its tests
# under Wine in the same tree.
WINDOWS_BUILD ?= build-windows
# Settings for that build, as CMAKE_FLAGS for the Linux one: -DZANTO_PRINTER=windows:Office.
WINDOWS_CMAKE_FLAGS ?=

windows:
	@scripts/install-deps windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DZANTO_WERROR=ON \
	  -DZANTO_BUILD_BENCH=OFF $(WINDOWS_CMAKE_FLAGS) >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target zanto-lite windows-zip
