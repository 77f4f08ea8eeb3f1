# The two commands of the README: `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
THREAD_BUILD ?= build-thread
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DKELVANTO_WERROR=ON
endif

.PHONY: setup configure build run demo test unit-test sanitize-test thread-test fuzz-build fuzz-test fuzz package clean format-check web
WEB_BUILD ?= build-web
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 1800

# Each target checks the packages it needs; one line says what to install when something
# is missing. Building needs only the compiler and the build tools; without SDL2 the
# program is built with the terminal frontend alone.
setup:
	@bash scripts/install-deps.sh build
	@bash scripts/install-deps.sh window || echo "The window frontend is left out until SDL2 is installed."

# The configure summary (frontends built, what was not found) goes to standard error.
configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	cd examples && ../$(BUILD)/kelvanto

# The example conversion unattended, with piped answers; shows the output file.
demo: build
	cd examples && rm -f survey.dat && ../$(BUILD)/kelvanto < survey.answers && cat survey.dat

# The web page's test (web.page) builds the page in $(WEB_BUILD) and drives it in
# headless Chromium, so the test run installs what that needs too.
unit-test: build
	@bash scripts/install-deps.sh test
	@bash scripts/install-deps.sh web || echo "The web page's test is skipped until its packages are installed."
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize-test: setup
	@bash scripts/install-deps.sh test
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANTO_SANITIZE=ON -DKELVANTO_WINDOW=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Every test again in a ThreadSanitizer build: a data race fails the run (the page and
# the package have builds of their own).
thread-test: setup
	@bash scripts/install-deps.sh test
	@cmake -S . -B $(THREAD_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANTO_THREAD_SANITIZE=ON -DKELVANTO_WINDOW=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(THREAD_BUILD) -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir $(THREAD_BUILD) --output-on-failure -j $(JOBS) -E '^(web|package)\.'

fuzz-build: setup
	@bash scripts/install-deps.sh test fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANTO_FUZZ=ON -DKELVANTO_TESTS=OFF -DKELVANTO_WINDOW=OFF > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

# A short run of every fuzzer belongs to the tests; `make fuzz` is the long one.
fuzz-test: fuzz-build
	bash scripts/run_fuzzers.sh 60 $(FUZZ_BUILD)

fuzz: fuzz-build
	bash scripts/run_fuzzers.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)

test: format-check unit-test sanitize-test thread-test fuzz-test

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
