# Convenience wrapper over CMake. `make` builds, `make test` installs what is missing,
# builds and runs every test, `make demo` opens the program on the sample node.
# `make sanitize` runs every test built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-sanitize/); `make fuzz` builds the fuzz targets with clang (build-fuzz/) and runs each
# for FUZZ_SECONDS.
# `make install` installs under PREFIX (default /usr/local), below DESTDIR when given;
# `make uninstall` removes what the last install put there; `make package` builds the
# Debian package morvane_<version>-1_<arch>.deb in this folder.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR ?= 0
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build test sanitize fuzz bench demo format clean install uninstall \
	package

all: build

deps:
	@bash scripts/install-deps.sh

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DMORVANE_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: deps
	@$(MAKE) --no-print-directory build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every test, built with the two sanitizers and no recovery: the first finding fails its test.
SANITIZE_DIR ?= build-sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_WERROR=$(WERROR) \
		-DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" \
		-DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE_FLAGS)" >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

# The fuzz targets, built with clang into build-fuzz/ and run one after the other for
# FUZZ_SECONDS each (FUZZ_TARGETS: which ones, by name). A finding is kept in
# build-fuzz/findings/ and fails the command.
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?=
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_TARGETS="$(FUZZ_TARGETS)" \
		JOBS=$(JOBS) WERROR=$(WERROR) bash scripts/run-fuzz.sh

bench: deps build
	@bash scripts/run-benchmarks.sh $(BUILD_DIR)

demo: deps
	@$(MAKE) --no-print-directory build
	@bash scripts/demo.sh $(BUILD_DIR)

# CMake's own list of installed files is rewritten by every install from the build folder
# (the tests install into a scratch folder too), so uninstall works from a copy of it.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"
	@cp $(BUILD_DIR)/install_manifest.txt $(BUILD_DIR)/installed-files.txt

uninstall:
	@DESTDIR="$(DESTDIR)" bash scripts/uninstall.sh $(BUILD_DIR)

package: deps
	@$(MAKE) --no-print-directory build
	@bash scripts/package.sh $(BUILD_DIR)

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
