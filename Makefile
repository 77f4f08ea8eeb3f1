# The two commands of the README: `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DKELVANTO_WERROR=ON
endif

.PHONY: setup configure build run demo test unit-test sanitize-test clean

setup:
	@bash scripts/install-deps.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	cd examples && ../$(BUILD)/kelvanto

# The example conversion unattended, with piped answers; shows the output file.
demo: build
	cd examples && rm -f survey.dat && ../$(BUILD)/kelvanto < survey.answers && cat survey.dat

unit-test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize-test: setup
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANTO_SANITIZE=ON -DKELVANTO_WINDOW=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

test: unit-test sanitize-test

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
