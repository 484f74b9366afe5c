# Newcomer commands: `make run` starts Vardeck, `make test` builds and runs every test.
BUILD      ?= build
DEBUGBUILD ?= build-debug
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: all run test bench clean configure configure-debug

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure-debug:
	@test -f $(DEBUGBUILD)/build.ninja || cmake -S . -B $(DEBUGBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARDECK_SANITIZE=ON

run: all
	@if [ -x $(BUILD)/bin/vardeck ]; then exec $(BUILD)/bin/vardeck; else exec $(BUILD)/bin/kitdemo; fi

# Every test runs in the sanitizer build, the end-to-end tests on its programs too.
test: configure-debug
	cmake --build $(DEBUGBUILD) -j $(JOBS)
	cd $(DEBUGBUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# `make install PREFIX=~/.local` installs without root; DESTDIR is honoured.
.PHONY: install package
install: all
	cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# A Debian package of the same files, in $(BUILD)/.
package: all
	cmake --build $(BUILD) --target package

bench: all
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	$(BUILD)/bin/run-benchmarks

clean:
	rm -rf $(BUILD) $(DEBUGBUILD)
