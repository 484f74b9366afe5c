# Newcomer commands: `make run` starts Vardeck, `make test` builds and runs every test.
BUILD      ?= build
DEBUGBUILD ?= build-debug
FUZZBUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: all run test bench fuzz clean configure configure-debug configure-fuzz

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure-debug:
	@test -f $(DEBUGBUILD)/build.ninja || cmake -S . -B $(DEBUGBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARDECK_SANITIZE=ON

configure-fuzz:
	@command -v clang++ >/dev/null 2>&1 || { echo "make fuzz needs clang++: install the Debian packages clang and libclang-rt-14-dev" >&2; exit 1; }
	@test -f $(FUZZBUILD)/build.ninja || cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVARDECK_FUZZ=ON

# Each command first installs the Debian packages it needs and finds missing.
NEEDS = tools/needs.sh

run:
	@$(NEEDS) run
	@$(MAKE) --no-print-directory all
	@exec $(BUILD)/bin/vardeck

# Every test runs in the sanitizer build, the end-to-end tests on its programs too.
test:
	@$(NEEDS) test
	@$(MAKE) --no-print-directory configure-debug
	cmake --build $(DEBUGBUILD) -j $(JOBS)
	cd $(DEBUGBUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	@$(MAKE) --no-print-directory test-release

# The release programs (what `make run` starts and the package holds, linked otherwise than
# the sanitizer build) through the end-to-end tests of starting, copying, packaging and
# viewing.
.PHONY: test-release
test-release: all
	@for t in launcher copymove package varview; do \
	  echo "release programs: e2e test_$$t"; \
	  VARDECK_BIN=$(CURDIR)/$(BUILD)/bin PYTHONPATH=$(CURDIR)/tests/e2e python3 tests/e2e/test_$$t.py || exit 1; \
	done

# `make install PREFIX=~/.local` installs without root; DESTDIR is honoured.
.PHONY: install package
install: all
	cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# A Debian package of the same files, in $(BUILD)/.
package:
	@$(NEEDS) package
	@$(MAKE) --no-print-directory all
	cmake --build $(BUILD) --target package

bench:
	@$(NEEDS) run
	@$(MAKE) --no-print-directory all
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	$(BUILD)/bin/run-benchmarks

# Each fuzz target (libFuzzer, clang) for FUZZ_SECONDS; what it finds joins its corpus
# under tests/fuzz/corpus, which `make test` replays. FUZZ_TARGETS picks some of them.
fuzz:
	@$(NEEDS) fuzz
	@$(MAKE) --no-print-directory configure-fuzz
	cmake --build $(FUZZBUILD) --target fuzz-targets -j $(JOBS)
	tests/fuzz/run-fuzzers.sh $(FUZZBUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(DEBUGBUILD) $(FUZZBUILD)
