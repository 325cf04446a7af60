# The README's commands. Each one first installs whatever is missing (scripts/bootstrap).
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all bootstrap build windows test test-unit test-asan test-tsan test-windows demo \
  demo-windows bench package clean

all: build

bootstrap:
	@scripts/bootstrap test

build: bootstrap
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j$(JOBS)

# brix.exe, cross-built for Windows with mingw-w64 into build-windows/bin.
windows:
	@scripts/bootstrap windows
	JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/windows build

# Every test: the plain build, then brix and the audio decoder under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the composer under ThreadSanitizer, then brix's Windows build under
# Wine (skipped, with a line saying so, on a machine without the cross toolchain or Wine).
test: test-unit test-asan test-tsan test-windows

test-unit: build
	ctest --test-dir build --output-on-failure -j$(JOBS)

test-asan: bootstrap
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined \
	  -DBUILD_COMPOSER=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j$(JOBS)
	ctest --test-dir build-asan --output-on-failure -j$(JOBS) -L 'brix|audio'

test-tsan: bootstrap
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread \
	  -DBUILD_BRIX=OFF -DBUILD_AUDIO=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-tsan -j$(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --test-dir build-tsan --output-on-failure -j$(JOBS) -L composer

# Windows tests: brix's unit tests and end-to-end cases, cross-built and run under Wine.
test-windows:
	@scripts/bootstrap windows
	JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/windows test

# The demo builds only the three programs it runs, without tests, in a folder of its own, each just
# before the first step that runs it (scripts/demo).
demo:
	@scripts/bootstrap demo
	@echo "demo: building in build-demo, each program before its first step (compiler output in out/demo/logs/build.log)"
	@cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF $(CMAKE_FLAGS) >/dev/null
	@JOBS=$(JOBS) DEMO_BUILD=1 BUILD_DIR=build-demo scripts/demo

# The demo, then brix.exe under Wine on the same sample firmware, compared with the Linux brix's output.
demo-windows: demo windows
	@scripts/demo scripts/demo-windows.d

# The Debian package of the deliverables (build-package/packages/*.deb) and the zip of brix.exe with its
# pages (build-windows/packages/*.zip).
package:
	@scripts/bootstrap package
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-package -j$(JOBS)
	cd build-package && cpack
	JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/windows build
	cd build-windows && cpack
	@ls -l build-package/packages/*.deb build-windows/packages/*.zip

bench: build
	@scripts/bootstrap bench
	scripts/bench

clean:
	rm -rf build build-asan build-tsan build-windows build-demo build-package out
