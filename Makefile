# Front door: each target installs what is missing first, then configures and builds.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test bench tsan asan fuzz soak clean demo

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DZOLM_FUZZ_BUILD_JOBS=$(JOBS) $(CMAKE_FLAGS)

# The fuzz targets' short runs are tests; their clang build comes after the rest.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zolm_fuzz_targets

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The demo builds only what it runs (scripts/demo.sh), with as many jobs.
demo: configure
	JOBS=$(JOBS) bash scripts/demo.sh $(BUILD_DIR)

bench: deps
	cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOLM_BUILD_TESTS=OFF -DZOLM_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR)-bench -j $(JOBS)
	bash scripts/run-benchmarks.sh $(BUILD_DIR)-bench
	bash scripts/bench-startup.sh $(BUILD_DIR)-bench
	bash scripts/bench-change-list-memory.sh $(BUILD_DIR)-bench

# Qt is not built with the sanitizer: what its own code does, under locks the sanitizer
# cannot see, is left out (its calls into the runtime, and races with a Qt frame).
TSAN_ENV = TSAN_OPTIONS=ignore_noninstrumented_modules=1:suppressions=$(CURDIR)/tests/sanitizers/tsan.supp

tsan: deps
	cmake -S . -B $(BUILD_DIR)-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOLM_TSAN=ON $(CMAKE_FLAGS)
	$(TSAN_ENV) cmake --build $(BUILD_DIR)-tsan -j $(JOBS)
	cd $(BUILD_DIR)-tsan && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) -R 'Thread|Concurrent'

# The building too runs instrumented code: test discovery lists each test executable.
# Tests of failing allocations ask for impossible sizes and expect null back. Allocation
# stacks are unwound in full: Qt's libraries keep no frame pointers, and a leak in one of
# its plugins is known by that library's frame.
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:allocator_may_return_null=1:fast_unwind_on_malloc=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp

asan: deps
	cmake -S . -B $(BUILD_DIR)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOLM_ASAN=ON $(CMAKE_FLAGS)
	$(ASAN_ENV) cmake --build $(BUILD_DIR)-asan -j $(JOBS)
	cd $(BUILD_DIR)-asan && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS)

# libFuzzer runs of every parser of outside input (clang), FUZZ_SECONDS each, from the seed
# corpora in fuzz/corpus; `make test` runs each for a few seconds.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S . -B $(BUILD_DIR)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DZOLM_FUZZ=ON -DZOLM_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)-fuzz -j $(JOBS) --target zolm_fuzz_all
	bash scripts/run-fuzz.sh $(BUILD_DIR)-fuzz $(FUZZ_SECONDS)

# The program against a service killed and started again 100 times, then a flood of 100,000
# events (scripts/soak.sh, some ten minutes); figures in BUILD_DIR/soak/figures.txt. Not part
# of make test. On the sanitizer build: make soak BUILD_DIR=build-asan after make asan (the
# fuzz targets are left out: a sanitizer build has none, and the soak needs none).
soak: configure
	$(ASAN_ENV) cmake --build $(BUILD_DIR) -j $(JOBS)
	$(ASAN_ENV) bash scripts/soak.sh $(BUILD_DIR) $(BUILD_DIR)/soak

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench $(BUILD_DIR)-tsan $(BUILD_DIR)-asan $(BUILD_DIR)-fuzz
