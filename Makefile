# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing first.
# The three builds are the configure presets of CMakePresets.json: default (build/), sanitize
# (build-asan/) and fuzz (build-fuzz/); BUILD, ASAN_BUILD and FUZZ_BUILD put them elsewhere.
BUILD ?= build
JOBS ?= 2
# Warnings are errors in CI.
WERROR ?= $(if $(CI),ON,OFF)
CMAKE_FLAGS ?=
# The unit and widget tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD ?= $(BUILD)-asan
# The libFuzzer targets (clang), and how long `make fuzz` runs each of them.
FUZZ_BUILD ?= $(BUILD)-fuzz
FUZZ_SECONDS ?= 60

export QTWEBENGINE_DISABLE_SANDBOX := $(if $(filter 0,$(shell id -u)),1,$(QTWEBENGINE_DISABLE_SANDBOX))

.PHONY: deps configure build run test check bench report-image fuzz package package-check clean format translations

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake --preset default -B $(BUILD) -DTOLVERA_WERROR=$(WERROR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Without a screen the window is shown on a virtual one.
run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/bin/Tolvera; \
	else \
	  echo "no screen: running under xvfb-run"; xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/bin/Tolvera; \
	fi

# Every test, then the sanitizer run: one command for a newcomer and for CI.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory check

# The sanitizer run alone: the unit and widget tests (no browser tests, no benchmarks) built in
# $(ASAN_BUILD); any sanitizer report fails its test. The options each test runs with are set by
# tests/CMakeLists.txt.
check: deps
	cmake --preset sanitize -B $(ASAN_BUILD) -DTOLVERA_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) --target unit_and_widget_tests -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	$(BUILD)/bench/run-benchmarks
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/bench/startup-benchmark $(BUILD)/bin/Tolvera $(BUILD)/bench/bare-window
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/bin/listwindow-benchmark
	$(BUILD)/bench/report-benchmark $(BUILD)/bin/tolvera-report
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/bench/site-report-benchmark

# The README's report page (docs/report-page.png): a 3-site report against the fake service,
# its first site's page rendered by pdftoppm.
report-image: build
	cmake --build $(BUILD) --target report-benchmark tolvera-report -j $(JOBS)
	bash docs/make-report-image.sh $(BUILD)

# Each fuzz target for FUZZ_SECONDS from its committed seeds (fuzz/corpus/<name>); what it learns
# stays in $(FUZZ_BUILD)/corpus, a finding in $(FUZZ_BUILD)/findings, and fails the run.
fuzz: deps
	cmake --preset fuzz -B $(FUZZ_BUILD) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)
	bash fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The command-line tools' texts extracted into rtl/translations (see rtl/translations/README).
translations: configure
	cmake --build $(BUILD) --target translations

# The Debian package: $(BUILD)/tolvera_<version>_<architecture>.deb, for
# `sudo apt-get install ./$(BUILD)/tolvera_*.deb`.
package: build
	rm -f $(BUILD)/tolvera_*.deb
	cd $(BUILD) && cpack -G DEB

# The package on a fresh Debian 12: lintian, then installed with apt-get into a debootstrap
# chroot and run there. Downloads a base system (minutes), needs root; not part of `make test`.
package-check: package
	bash scripts/package-check.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
