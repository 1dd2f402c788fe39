# The one entry point: `make test` and `make run` install what is missing, build, and test or run.
BUILD_TEST  ?= build/test
BUILD_REL   ?= build/release
BUILD_TSAN  ?= build/tsan
JOBS        ?= $(shell nproc)

.PHONY: test tsan run soak deps bench fuzz clean

deps:
	@./scripts/install-packages.sh
	@./scripts/fetch-sources.sh >/dev/null

# Tests build with AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps
	@cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON \
	       -DENGINE_DEPS_DIR="$$(./scripts/fetch-sources.sh)" >/dev/null
	@cmake --build $(BUILD_TEST) -j $(JOBS)
	@./scripts/test-env.sh ctest --test-dir $(BUILD_TEST) -j $(JOBS) --output-on-failure || \
	 { ./scripts/failure-digest.sh $(BUILD_TEST); exit 1; }

# ThreadSanitizer over the suites whose threads it can judge: the base library's threads and hash
# table, the audio output's streaming thread, the HTTP client's test servers. Only their programs are built.
tsan: deps
	@cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_TSAN=ON \
	       -DENGINE_DEPS_DIR="$$(./scripts/fetch-sources.sh)" >/dev/null
	@cmake --build $(BUILD_TSAN) -j $(JOBS) --target tests_lang tests_audio tests_net
	@TSAN_OPTIONS="halt_on_error=1 $${TSAN_OPTIONS:-}" ./scripts/test-env.sh \
	       ctest --test-dir $(BUILD_TSAN) -j $(JOBS) --output-on-failure -L '^tests_(lang|audio|net)$$' || \
	 { ./scripts/failure-digest.sh $(BUILD_TSAN); exit 1; }

run: deps
	@cmake -S . -B $(BUILD_REL) -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF \
	       -DENGINE_DEPS_DIR="$$(./scripts/fetch-sources.sh)" >/dev/null
	@cmake --build $(BUILD_REL) -j $(JOBS)
	@./scripts/run-game.sh $(BUILD_REL)

# The window game under the sanitizers (the test build) on an Xvfb of the soak's own: SOAK_SECONDS of
# random input drawn from SOAK_SEED, with the game's windows destroyed from outside now and then.
SOAK_SECONDS ?= 1200
SOAK_SEED    ?= 1
soak: deps
	@cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON \
	       -DENGINE_DEPS_DIR="$$(./scripts/fetch-sources.sh)" >/dev/null
	@cmake --build $(BUILD_TEST) -j $(JOBS) --target game demo_data soak
	@$(BUILD_TEST)/tools/soak/soak --seed $(SOAK_SEED) --seconds $(SOAK_SECONDS) $(BUILD_TEST)/src/game $(BUILD_TEST)/demo

# Benchmarks that play the demo in their own process open the game's modules from beside the game.
bench: deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF -DENGINE_BENCH=ON \
	       -DENGINE_DEPS_DIR="$$(./scripts/fetch-sources.sh)" >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; ENGINE_MODULES="$(CURDIR)/build/bench/src" \
	       ./scripts/test-env.sh $$b; done

# Every fuzz target for FUZZ_SECONDS each (clang, libFuzzer, ASan+UBSan); see fuzz/run.
FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) ./fuzz/run

clean:
	rm -rf build
