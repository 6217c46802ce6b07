# The two commands a fresh machine needs: `make demo` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
TEST_TIMEOUT ?= 120
JOBS ?= $(shell nproc)

.PHONY: all setup build test demo bench format clean

all: build

setup:
	@scripts/setup.sh

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DR3LO_SANITIZE=$(SANITIZE) >/dev/null

build: setup $(BUILD_DIR)/build.ninja
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

# With a display the demo is interactive; without one it walks through the
# product under Xvfb and writes a screenshot per step.
demo: build
	@if [ -n "$$DISPLAY" ]; then $(BUILD_DIR)/bin/r3lo-demo; \
	else xvfb-run -a -s "-screen 0 1400x1000x24" $(BUILD_DIR)/bin/r3lo-demo --screenshots $(BUILD_DIR)/demo-screenshots && \
	QT_SCALE_FACTOR=1.25 xvfb-run -a -s "-screen 0 1600x1200x24" $(BUILD_DIR)/bin/r3lo-demo \
	  --screenshots $(BUILD_DIR)/demo-screenshots-125; fi

bench: build
	$(BUILD_DIR)/bin/r3lo-bench

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
