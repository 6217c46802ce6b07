# The two commands a fresh machine needs: `make demo` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
TEST_TIMEOUT ?= 120
JOBS ?= $(shell nproc)

.PHONY: all setup build test demo bench package fuzz fuzz-build sanitize format check clean

all: build

setup:
	@scripts/setup.sh

# The stamp names the options, so changing one (SANITIZE=ON on an existing
# build folder) configures again instead of silently keeping the old build.
CONFIGURED := $(BUILD_DIR)/.configured-$(BUILD_TYPE)-sanitize-$(SANITIZE)

$(CONFIGURED): CMakeLists.txt
	@rm -f $(BUILD_DIR)/.configured-*
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DR3LO_SANITIZE=$(SANITIZE) >/dev/null
	@touch $@

build: setup $(CONFIGURED)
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

# The Debian packages (r3lo, r3lo-service) in $(BUILD_DIR)/packages, checked
# with desktop-file-validate, appstreamcli and lintian, and tried unpacked.
package: build
	@scripts/package.sh $(BUILD_DIR)

# The libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer),
# each run for FUZZ_SECONDS from its seeds in tests/fuzz/corpus; what they
# find goes to $(FUZZ_DIR)/corpus, a crash stops with its input named.
FUZZ_SECONDS ?= 60
FUZZ_DIR ?= build-fuzz
FUZZ_TARGETS := answers device form dayrecord

fuzz-build: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DR3LO_FUZZ=ON >/dev/null

fuzz: fuzz-build
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t; \
	  $(FUZZ_DIR)/bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_DIR)/crash-$$t- \
	    $(FUZZ_DIR)/corpus/$$t tests/fuzz/corpus/$$t >$(FUZZ_DIR)/fuzz_$$t.log 2>&1 \
	    || { tail -n 40 $(FUZZ_DIR)/fuzz_$$t.log; exit 1; }; \
	  echo "fuzz_$$t: clean, $$(grep -o 'Done [0-9]* runs' $(FUZZ_DIR)/fuzz_$$t.log) in $(FUZZ_SECONDS) s"; \
	done

# The whole test suite once more, built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (the same build as the fuzz targets).
sanitize: fuzz-build
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@cd $(FUZZ_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The formatting and the direction of the includes, as CI checks them.
check: setup
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
	@scripts/check-includes.py

clean:
	rm -rf $(BUILD_DIR)
