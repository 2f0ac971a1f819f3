# Valmore: a newcomer runs `make run` or `make test` on a fresh Debian machine.
.PHONY: all deps build run serve test world-test bench fuzz clean package install screenshots

BUILD_DIR ?= build/release
TEST_DIR ?= build/test
WORLD_DIR ?= build/world
BENCH_DIR ?= build/bench
FUZZ_DIR ?= build/fuzz
FUZZ_SECONDS ?= 600

all: build

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALMORE_TESTS=OFF
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/valmore

# The Debian packages valmore and valmore-server, made by CPack from the release build into
# $(BUILD_DIR)/packages.
package: build
	cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(BUILD_DIR)/packages
	@ls -l $(BUILD_DIR)/packages/*.deb

# Installs the release build below PREFIX (cmake --install; DESTDIR stages it elsewhere).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The README's screenshots in docs/screenshots, drawn again by the release build's valmore-shot.
screenshots: build
	SHOT=$(BUILD_DIR)/valmore-shot bash scripts/screenshots

# The ranking and save server on 127.0.0.1:8080, keeping its data in SERVE_DB.
SERVE_DB ?= valmore-server.db
SERVE_LISTEN ?= 127.0.0.1:8080
serve: build
	$(BUILD_DIR)/valmore-server --listen $(SERVE_LISTEN) --db $(SERVE_DB)

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVALMORE_SANITIZE=ON
	cmake --build $(TEST_DIR)
	cd $(TEST_DIR) && ctest --output-on-failure -j$$(nproc)

# The world, the simulation tool and the world's tests alone: needs a compiler, CMake, Ninja and
# GoogleTest, and none of the graphics, font, network or database libraries.
world-test:
	cmake -S . -B $(WORLD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVALMORE_WORLD_ONLY=ON
	cmake --build $(WORLD_DIR)
	cd $(WORLD_DIR) && ctest --output-on-failure -j$$(nproc)

# Every benchmark, three times each, then the table of the figures the game is held to, with
# their goals and their ratio to one pass over a 1080p frame (scripts/bench-table); the whole
# report stays in $(BENCH_DIR)/bench.json.
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVALMORE_TESTS=OFF -DVALMORE_BENCH=ON
	cmake --build $(BENCH_DIR)
	$(BENCH_DIR)/valmore_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
		--benchmark_out=$(BENCH_DIR)/bench.json --benchmark_out_format=json
	python3 scripts/bench-table $(BENCH_DIR)/bench.json

# Fuzzes the save record with libFuzzer for FUZZ_SECONDS, starting from tests/fuzz-corpus (records
# of the shipped scenarios and of every fault found so far, replayed by `make test`); new inputs
# it finds go to $(FUZZ_DIR)/corpus, crashes to $(FUZZ_DIR)/crash-*. The records are checked in
# memory, so the run leaves no files anywhere else. Then the other fuzzers, NAME_fuzz for each
# name (the service's replies, the server's requests, typed text), for FUZZ_SECONDS each from
# tests/NAME-corpus, keeping finds in $(FUZZ_DIR)/NAME-corpus and crashes as
# $(FUZZ_DIR)/NAME-crash-*.
ONLINE_FUZZERS = reply request text
fuzz:
	bash scripts/install-deps fuzz
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVALMORE_FUZZ=ON -DVALMORE_TESTS=OFF -DVALMORE_SHELL=OFF
	cmake --build $(FUZZ_DIR) --target load_fuzz $(ONLINE_FUZZERS:%=%_fuzz)
	mkdir -p $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/load_fuzz -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_DIR)/ \
		$(FUZZ_DIR)/corpus tests/fuzz-corpus
	for t in $(ONLINE_FUZZERS); do \
		mkdir -p $(FUZZ_DIR)/$$t-corpus && \
		$(FUZZ_DIR)/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_DIR)/$$t- \
			$(FUZZ_DIR)/$$t-corpus tests/$$t-corpus || exit 1; \
	done

clean:
	rm -rf build
