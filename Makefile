# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja
RUN_DIR := build/release
TEST_DIR := build/test
INSTALL_DIR := build/install

.PHONY: setup build run test bench clean

setup:
	@scripts/setup

# Release build of the programs.
build: setup
	@cmake -S . -B $(RUN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRM_TESTS=OFF >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS)

# Stage an installation folder and start the game there.
run: build
	@mkdir -p $(INSTALL_DIR)
	@cp -f $(RUN_DIR)/grm3se $(INSTALL_DIR)/
	@for p in padbind grm3se_130_update; do [ ! -f $(RUN_DIR)/$$p ] || cp -f $(RUN_DIR)/$$p $(INSTALL_DIR)/; done
	cd $(INSTALL_DIR) && ./grm3se

# Sanitizer build of everything, then every test headless.
test: setup
	@cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 -DGRM_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure --no-tests=error -j $(JOBS)

# Benchmarks are built by the release build and run only on request.
bench: build
	@[ ! -f $(RUN_DIR)/grm_bench ] || $(RUN_DIR)/grm_bench

clean:
	rm -rf build
