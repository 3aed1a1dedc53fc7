# Everyday entry points. Each target installs what is missing first. The
# steps of make run and make test say one line each and keep the tools'
# output in $(BUILD)/logs, shown only when a step fails.
BUILD     ?= build
SAN_BUILD ?= build-sanitize
JOBS      ?= $(shell nproc)
SAMPLE    := $(BUILD)/sample/diamond-sample.nds
LOGS      := $(BUILD)/logs
FUZZ_SECONDS ?= 60

CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
STEP := ./scripts/step.sh

.PHONY: all deps configure build test run sample sanitize fuzz bench package screenshot clean

all: build

# A user who is not root and has no sudo is stopped here in one line, before
# any step begins.
deps:
	$(eval DEPS_REFUSAL := $(shell ./scripts/install-deps.sh --refusal))
	$(if $(DEPS_REFUSAL),$(error $(DEPS_REFUSAL)))
	@./scripts/install-deps.sh --check || \
		$(STEP) "Installing packages…" $(LOGS)/packages.log ./scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	@$(STEP) "Configuring…" $(LOGS)/configure.log cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	@$(STEP) "Building…" $(LOGS)/build.log cmake --build $(BUILD) -j $(JOBS)

# Every test, headless; the summary at the end, each failure's output in full.
test: build
	@$(STEP) --from '% tests passed' "Testing…" $(LOGS)/test.log \
		ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Only what run needs: the editor and the sample maker.
sample: configure
	@$(STEP) "Building…" $(LOGS)/build.log \
		cmake --build $(BUILD) -j $(JOBS) --target quendle quendle-makesample
	@mkdir -p $(dir $(SAMPLE))
	@$(BUILD)/tools/quendle-makesample $(dir $(SAMPLE))

run: sample
	@echo "Starting Quendle on $(SAMPLE)…"
	@$(BUILD)/app/quendle $(SAMPLE)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDLE_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Fuzz for a bounded time: make fuzz FUZZ_SECONDS=120
fuzz: deps
	./scripts/fuzz.sh $(FUZZ_SECONDS)

bench: deps
	./scripts/bench.sh

# The Debian packages quendle and quendle-trades, built with dpkg-buildpackage
# in build-package/, where the .debs are left.
package: deps
	@$(STEP) --from '^Packages:' "Building the Debian packages…" build-package/logs/package.log \
		./scripts/package.sh build-package

# Renders the README's pictures from the real windows, headless.
screenshot: build
	./scripts/screenshot.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
