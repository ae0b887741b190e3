BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= Release

.PHONY: all deps configure build programs run test bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the programs and their shipped data; `build` (and so `test`) builds everything.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs

run: programs
	$(BUILD)/bin/Quorvid

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in bench/*-vs-* bench/effects-bench bench/pictures-bench bench/editor-bench bench/lyrics-bench bench/lists-bench bench/file-length bench/player-seeks bench/update-download bench/run-memory; do [ -x "$$b" ] && "$$b" $(BUILD) || true; done

clean:
	rm -rf $(BUILD)
