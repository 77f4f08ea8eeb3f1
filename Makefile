# The two commands of the README: `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
THREAD_BUILD ?= build-thread
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DKELVANTO_WERROR=ON
endif

.PHONY: setup test-setup configure build program run demo test unit-test sanitize-test thread-test fuzz-build fuzz-test fuzz package clean format-check web
WEB_BUILD ?= build-web
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 1800

# Each target checks the packages it needs and installs what is missing (as root), with
# one line that says what it installs; otherwise one line says what to install.
# Building needs only the compiler and the build tools; without SDL2 the program is
# built with the terminal frontend alone.
setup:
	@bash scripts/install-deps.sh build 'window?'

# Everything the tests use, in one go (the web page's test is skipped without its
# packages, except under CI=true, where it fails).
test-setup:
	@bash scripts/install-deps.sh build 'window?' test package fuzz 'web?'

# The tests are configured when their packages are found (KELVANTO_TESTS=AUTO), so the
# same build folder serves `make run` on a machine without them and `make test` after it
# has installed them. The configure summary goes to standard error.
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) > /dev/null
configure: setup
	@$(CONFIGURE)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program and its window module alone: running it needs no test built.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kelvanto

# The program runs in a fresh copy of examples/ in the build folder, so that every run
# starts as the first (no output of an earlier run to be asked about).
EXAMPLES_RUN = $(BUILD)/examples
FRESH_EXAMPLES = rm -rf $(EXAMPLES_RUN) && cp -R examples $(EXAMPLES_RUN)

run: program
	@$(FRESH_EXAMPLES)
	cd $(EXAMPLES_RUN) && ../kelvanto

# The example conversion unattended, with piped answers; shows the output file.
demo: program
	@$(FRESH_EXAMPLES)
	cd $(EXAMPLES_RUN) && ../kelvanto < survey.answers && cat survey.dat

# The web page's test (web.page) builds the page in $(WEB_BUILD) and drives it in
# headless Chromium, so the test run installs what that needs too. A build without
# tests (their packages missing) fails here rather than passing with none run.
unit-test: test-setup
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

sanitize-test: test-setup
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANTO_SANITIZE=ON -DKELVANTO_WINDOW=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# Every test again in a ThreadSanitizer build: a data race fails the run (the page and
# the package have builds of their own).
thread-test: test-setup
	@cmake -S . -B $(THREAD_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANTO_THREAD_SANITIZE=ON -DKELVANTO_WINDOW=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(THREAD_BUILD) -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir $(THREAD_BUILD) --output-on-failure --no-tests=error -j $(JOBS) -E '^(web|package)\.'

fuzz-build: setup
	@bash scripts/install-deps.sh test fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANTO_FUZZ=ON -DKELVANTO_TESTS=OFF -DKELVANTO_WINDOW=OFF > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

# A short run of every fuzzer belongs to the tests; `make fuzz` is the long one.
fuzz-test: fuzz-build
	bash scripts/run_fuzzers.sh 60 $(FUZZ_BUILD)

fuzz: fuzz-build
	bash scripts/run_fuzzers.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)

test: test-setup format-check unit-test sanitize-test thread-test fuzz-test

# Every C++ file of the tree is as .clang-format has it.
format-check:
	@bash scripts/install-deps.sh test
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# The Debian package, built into $(BUILD)/ from the RelWithDebInfo build (its program
# stripped of the debugging information), then checked by lintian: an error fails.
package: build
	@bash scripts/install-deps.sh package
	rm -f $(BUILD)/kelvanto_*.deb
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error --display-info $(BUILD)/kelvanto_*.deb

# The program as a web page: $(WEB_BUILD)/kelvanto.html (one file that works opened
# from disk, the user guide inside it) and $(WEB_BUILD)/serve/ (the same as separate
# files, for a web server). Its build folder is its own: the native build never needs
# emscripten. Building it needs no browser: the targets that test or measure it install one.
web:
	@bash scripts/install-deps.sh build web-build
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANTO_TESTS=OFF -DKELVANTO_WINDOW=OFF > /dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "Open $(WEB_BUILD)/kelvanto.html in a browser."

# The README's two commands on a clean Debian 12 made with debootstrap (as root; takes
# as long as the whole test run and the installs; not part of test).
.PHONY: fresh-check
fresh-check:
	@bash scripts/fresh-machine.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)

# The conversion benchmark against the floor and the peers (minutes; not part of test).
.PHONY: bench
bench: build
	@bash scripts/install-deps.sh bench
	python3 bench/run_bench.py --build $(BUILD)
	python3 bench/startup.py --build $(BUILD)
	bash bench/window_bench.sh $(BUILD)

# The 1,000,000-case document converted in the web page, beside the native run.
.PHONY: web-bench
web-bench: build web
	@bash scripts/install-deps.sh web
	@bash tests/web/install_client.sh . $(WEB_BUILD)
	node bench/web_bench.js $(abspath $(WEB_BUILD)) $(abspath $(BUILD))/kelvanto $(abspath $(BUILD))/bench
