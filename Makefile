# make run   - install what is missing, build, start the calculator
# make test  - install what is missing, build, run every test
# make package - the Debian package zanto-lite_VERSION_ARCH.deb in $(PACKAGE_BUILD)
BUILD ?= build
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure run test bench install package clean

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
