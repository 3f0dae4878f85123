# Two commands set up a fresh machine: `make run` builds the program and checks the demo site,
# `make test` builds and runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps build run test asan tsan thread-safety valgrind bench fuzz fuzz-build install \
	uninstall deb check-install windows windows-test format clean

all: build

# The Debian packages the build needs, installed when missing (tools/deps.sh).
deps:
	tools/deps.sh

build: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DWEBTRAWL_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build/release -j $(JOBS) --target webtrawl webtrawl-ci

run: build
	cd examples/site && ../../build/release/webtrawl /V1 index.htm </dev/null

test: deps
	cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEBTRAWL_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build/debug -j $(JOBS)
	ctest --test-dir build/debug --output-on-failure -j $(JOBS) </dev/null

# Leak checking is on by name, so that a platform whose sanitizer leaves it off by default still
# fails a run that leaks.
asan: deps
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DWEBTRAWL_WERROR=ON -DWEBTRAWL_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build/asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/asan --output-on-failure -j $(JOBS) </dev/null

# The tests that run threads, under ThreadSanitizer: the read-ahead and its threads, the walk
# taking what it read, the program run on one thread and on eight over random sites and the
# walk's own cases, and whole runs with workers over a failing platform. A race, or a lock taken in two orders, ends the run that meets it with status 66, which
# its test sees (the program ends through _Exit, past the report ThreadSanitizer makes at exit).
TSAN_TESTS = ^(ReadAheadTest|ReadAheadMemory|ScanRecord|WorkerThread|Checker|CheckerReadingAhead|Registry|Seeds/Threads|Threads|Sites/FaultRuns|Walk|Verify)\.
tsan: deps
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEBTRAWL_WERROR=ON -DWEBTRAWL_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build/tsan -j $(JOBS) --target webtrawl webtrawl_tests
	TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" ctest --test-dir build/tsan --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)' </dev/null

# The locking of the threads checked as it is compiled: the whole tree built with clang's
# thread-safety analysis (the locks, what they guard and the functions that need them are marked
# in the code: common/thread_annotations.h), every warning an error. It is only built: no code
# runs, so it needs no optimising and no debugging information. First, the analysis must report
# every misuse in tests/thread_safety/annotations_check.cc, and nothing else there (clang's
# -verify), so that a check that sees nothing cannot pass for a clean tree.
THREAD_SAFETY_CXX ?= $(shell command -v clang++-14 || command -v clang++ || echo clang++)
thread-safety: deps
	$(THREAD_SAFETY_CXX) -std=c++20 -fsyntax-only -Wthread-safety -Isrc -Xclang -verify tests/thread_safety/annotations_check.cc
	cmake -S . -B build/thread-safety -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER=$(THREAD_SAFETY_CXX) -DCMAKE_CXX_FLAGS=-Wthread-safety -DWEBTRAWL_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build/thread-safety -j $(JOBS)

# Every test again, with each run of the program in the end-to-end tests under memcheck: a memory
# error or a definite or indirect leak makes that run fail its test.
VALGRIND = valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
	--errors-for-leak-kinds=definite,indirect --log-file={log}
valgrind: deps
	cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEBTRAWL_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build/debug -j $(JOBS)
	WEBTRAWL_E2E_WRAPPER="$(VALGRIND)" ctest --test-dir build/debug --output-on-failure -j $(JOBS) </dev/null

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DWEBTRAWL_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build/bench -j $(JOBS)

# The libFuzzer targets, with ASan and UBSan, and a short run of each (FUZZ_SECONDS apiece,
# FUZZ_JOBS at once). A finding fails the run; fuzz/README.md says how to turn it into a test.
FUZZ_CXX ?= $(shell command -v clang++-14 || command -v clang++ || echo clang++)
FUZZ_SECONDS ?= 30
FUZZ_JOBS ?= $(JOBS)

fuzz-build: deps
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DWEBTRAWL_WERROR=ON -DWEBTRAWL_SANITIZE=ON -DWEBTRAWL_FUZZ=ON -DWEBTRAWL_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build/fuzz -j $(JOBS)

fuzz: fuzz-build
	fuzz/smoke.sh build/fuzz/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# `make install` puts the program, its manual page and the user guide under PREFIX, staged under
# DESTDIR when that is given. `make uninstall` removes exactly the files the last install from
# this tree put there: the ones CMake listed in install_manifest.txt, under the DESTDIR that
# install recorded beside it (so a staged install is never undone on the live system), and the
# program's own doc folder once it is empty.
PREFIX ?= /usr/local
INSTALL_MANIFEST = build/release/install_manifest.txt
INSTALL_DESTDIR = build/release/install_destdir.txt

install: build
	cmake --build build/release -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"
	@printf '%s\n' "$(DESTDIR)" > $(INSTALL_DESTDIR)

uninstall:
	@test -f $(INSTALL_MANIFEST) -a -f $(INSTALL_DESTDIR) || \
		{ echo "uninstall: nothing installed from this tree is left to remove" >&2; exit 1; }
	@destdir=$$(cat $(INSTALL_DESTDIR)); \
	while IFS= read -r f || test -n "$$f"; do rm -fv -- "$$destdir$$f"; done < $(INSTALL_MANIFEST); \
	sed -n 's|/[^/]*$$||p' $(INSTALL_MANIFEST) | sort -u | grep '/doc/webtrawl$$' | \
		while IFS= read -r d; do rmdir --ignore-fail-on-non-empty -- "$$destdir$$d"; done; \
	rm -f $(INSTALL_DESTDIR)

# The Debian package, built with Debian's hardening flags where dpkg-buildflags is at hand; it
# lands as build/deb/webtrawl_VERSION_ARCH.deb, for `apt-get install ./build/deb/webtrawl_*.deb`.
DEB_BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags
DEB_CXXFLAGS ?= $(shell $(DEB_BUILDFLAGS) --get CPPFLAGS 2>/dev/null) $(shell $(DEB_BUILDFLAGS) --get CXXFLAGS 2>/dev/null)
DEB_LDFLAGS ?= $(shell $(DEB_BUILDFLAGS) --get LDFLAGS 2>/dev/null)

deb: deps
	cmake -S . -B build/deb -DCMAKE_BUILD_TYPE=Release -DWEBTRAWL_TESTS=OFF \
		-DCMAKE_CXX_FLAGS="$(DEB_CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(DEB_LDFLAGS)" $(CMAKE_FLAGS) >/dev/null
	cmake --build build/deb -j $(JOBS)
	cd build/deb && cpack -G DEB

# Install, uninstall and the package, each checked as a user would meet them.
check-install:
	tests/install/check_install.sh

# The Windows program, cross-compiled with mingw-w64 and linked statically so that it runs alone:
# build/windows/webtrawl.exe. `make windows-test` builds its unit tests beside it and runs them,
# and then the end-to-end tests against the program, under wine (tools/windows_setup.sh installs
# the toolchain and wine from the Debian packages).
WINDOWS_CMAKE = cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
	-DCMAKE_BUILD_TYPE=Release -DWEBTRAWL_WERROR=ON $(CMAKE_FLAGS)

windows:
	$(WINDOWS_CMAKE) -DWEBTRAWL_TESTS=OFF >/dev/null
	cmake --build build/windows -j $(JOBS) --target webtrawl webtrawl-ci

windows-test:
	$(WINDOWS_CMAKE) -DWEBTRAWL_TESTS=ON >/dev/null
	cmake --build build/windows -j $(JOBS) --target webtrawl webtrawl-ci webtrawl_tests
	cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEBTRAWL_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build/debug -j $(JOBS)
	tools/windows_test.sh build/debug build/windows/webtrawl.exe build/windows/webtrawl_tests.exe $(JOBS)

format:
	find src tests bench fuzz -name '*.h' -o -name '*.cc' | xargs clang-format -i

clean:
	rm -rf build
