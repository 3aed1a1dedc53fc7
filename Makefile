# Everyday entry points. Each target installs what is missing first.
BUILD     ?= build
SAN_BUILD ?= build-sanitize
JOBS      ?= $(shell nproc)
SAMPLE    := $(BUILD)/sample/diamond-sample.nds
FUZZ_SECONDS ?= 60

CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build test run sample sanitize fuzz bench package screenshot clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sample: build
	@mkdir -p $(dir $(SAMPLE))
	@$(BUILD)/tools/quendle-makesample $(dir $(SAMPLE))

run: sample
	@echo "Starting Quendle. Open the sample ROM above with File > Open ROM... (Ctrl+O)."
	$(BUILD)/app/quendle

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

package: deps
	./scripts/package.sh

# Renders the README's screenshot from the real main window, headless.
screenshot: build
	./scripts/screenshot.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
