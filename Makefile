# The two commands a fresh machine needs: `make run` and `make test`.
# Everything else here is what they are made of.

JOBS ?= 2
FUZZ_SECONDS ?= 300
FUZZ_SMOKE_SECONDS ?= 15
FUZZ_TARGETS ?=

.PHONY: deps web-deps build run web check test test-web test-asan fuzz-smoke fuzz bench install-check package docs format format-check lint clean

deps:
	@scripts/install-deps

# emscripten, chromium, and SDL2, zlib and libpng built for WebAssembly once
# into a cache outside the clone (scripts/web-deps).
web-deps:
	@scripts/web-deps >/dev/null

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

run: build
	@scripts/run-testbed

# The test bed for a browser into build-web/: index.html, index.js,
# index.wasm and index.data; serve it with python3 -m http.server -d build-web.
web: deps
	KZM_WEB_PREFIX=$$(scripts/web-deps) && export KZM_WEB_PREFIX && cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# The inner loop: builds what changed and runs the unit and pixel tests.
check: deps
	cmake --workflow --preset check

# Everything, as CI runs it: the checks of the sources, then each tree's
# workflow (CMakePresets.json): the default tree (unit, pixel, interop and
# end-to-end tests, every installed header compiled on its own), the
# browser's, the sanitizers'; then the fuzz targets and the install.
# The browser's libraries start building at once, in the background: their
# download and SDL2's configure leave a core idle that the default tree's
# build takes up. test-web waits for them (scripts/web-deps takes a lock),
# and says why should they fail.
test: deps format-check
	@scripts/web-deps >/dev/null 2>&1 &
	scripts/check-layers
	scripts/check-links
	cmake --workflow --preset default
	$(MAKE) --no-print-directory lint
	$(MAKE) --no-print-directory test-web
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory fuzz-smoke
	$(MAKE) --no-print-directory install-check

# The engine's unit tests under node, and the pages in headless Chromium
# (which compare with the desktop build's kzm render).
test-web: deps
	KZM_WEB_PREFIX=$$(scripts/web-deps) && export KZM_WEB_PREFIX && cmake --workflow --preset web

test-asan: deps
	cmake --workflow --preset asan

# The fuzz targets share the sanitizer tree with the tests, so make test
# builds it once.
fuzz-smoke: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target kzm-fuzz-all
	JOBS=$(JOBS) scripts/run-fuzz $(FUZZ_SMOKE_SECONDS) smoke

fuzz: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target kzm-fuzz-all
	JOBS=$(JOBS) scripts/run-fuzz $(FUZZ_SECONDS) full $(FUZZ_TARGETS)

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	scripts/bench-table build-release/bin

# Installs the default build into a temporary prefix, builds and runs the
# examples against it, and checks the Debian package (scripts/check-install).
install-check: deps
	JOBS=$(JOBS) scripts/xvfb-session scripts/check-install

# build-package/{libkzm1,libkzm-dev,kzm-tools}_<version>_<arch>.deb: the shared
# libraries; headers, CMake and pkg-config files; the tools (cmake/Package.cmake).
package: deps
	cmake --preset package >/dev/null
	cmake --build --preset package -j $(JOBS)
	cd build-package && cpack -G DEB

# The API reference from the public headers, into build/docs/html.
docs: deps
	cmake --preset default >/dev/null
	cmake --build --preset default --target docs

# The tracked C and C++ sources, for the style tools.
SOURCES = $(shell git ls-files '*.cpp' '*.h' '*.c')

format:
	clang-format -i $(SOURCES)

format-check:
	@clang-format --dry-run -Werror $(SOURCES)

# clang-tidy over every translation unit of the default build; clean means no
# finding (the checks are in .clang-tidy).
lint: build
	run-clang-tidy -p build -j $(JOBS) -quiet '$(CURDIR)/(core|image|draw|platform|mapdata|render|game|testbed|viewer|sample|interop|app|tools)/'

clean:
	rm -rf build build-asan build-release build-package build-web
