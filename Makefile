# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja
RUN_DIR := build/release
TEST_DIR := build/test
INSTALL_DIR := build/install

# UPDATE_PAYLOAD names the folder whose files the update installer carries (see README). Given
# once, it stays in the build folder until given again (UPDATE_PAYLOAD= for none); the configure
# step says which payload the installer carries.
PAYLOAD_SETTING = $(if $(filter undefined,$(origin UPDATE_PAYLOAD)),,-DUPDATE_PAYLOAD=$(if $(UPDATE_PAYLOAD),$(abspath $(UPDATE_PAYLOAD))))
CONFIGURE_RELEASE = cmake -S . -B $(RUN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRM_TESTS=OFF \
	$(PAYLOAD_SETTING) >/dev/null

.PHONY: setup build run test bench clean padbind grm3se_130_update

setup:
	@scripts/setup

# The programs `make run` stages and starts, in the release build: the game, the sample
# installation's writer and the two companion programs. The benchmarks build with `make bench`.
PROGRAMS := grm3se grm3se_sample padbind grm3se_130_update

# Release build of the programs.
build: setup
	@$(CONFIGURE_RELEASE)
	@cmake --build $(RUN_DIR) -j $(JOBS) --target $(PROGRAMS)

# One companion program alone, in the release build.
padbind grm3se_130_update: setup
	@$(CONFIGURE_RELEASE)
	@cmake --build $(RUN_DIR) -j $(JOBS) --target $@

# Stage an installation folder (scripts/stage-install: the sample installation unless the folder
# holds the game's own data, the programs, the settings file's InstallPath) and start the game there.
# A game already running from the staged folder is left alone (stage-install says so and ends with 3).
run: build
	@status=0; scripts/stage-install $(RUN_DIR) $(abspath $(INSTALL_DIR)) || status=$$?; \
	if [ $$status -eq 3 ]; then exit 0; elif [ $$status -ne 0 ]; then exit $$status; fi; \
	echo "cd $(INSTALL_DIR) && ./grm3se"; cd $(INSTALL_DIR) && ./grm3se

# The include directions of the source folders, the sanitizer build of everything, the fuzz
# entries and the engine's vector code compiled with clang (scripts/fuzz check: not linked, not
# run), then every test headless. The member check (scripts/check-members, extended: the tests'
# writes and the hidden methods too) and the curated clang-tidy pass (scripts/check-tidy) parse the
# program beside the build and the tests, one after the other at a lower priority, and their
# verdicts are printed at the end.
test: setup
	@scripts/check-layout --quiet
	@cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 -DGRM_SANITIZE=ON -DGRM_BENCH=ON >/dev/null
	@(nice scripts/check-members --extended --quiet --build=$(TEST_DIR) --jobs=$(JOBS) >$(TEST_DIR)/check-members.log 2>&1; \
	  m=$$?; nice scripts/check-tidy --quiet --build=$(TEST_DIR) --jobs=$(JOBS) >$(TEST_DIR)/check-tidy.log 2>&1; \
	  t=$$?; [ $$m -eq 0 ] && [ $$t -eq 0 ]) & \
	members=$$!; \
	cmake --build $(TEST_DIR) -j $(JOBS) && FUZZ_JOBS=$(JOBS) scripts/fuzz check && \
		(cd $(TEST_DIR) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure --no-tests=error -j $(JOBS)); \
	tests=$$?; wait $$members; checked=$$?; cat $(TEST_DIR)/check-members.log $(TEST_DIR)/check-tidy.log; \
	[ $$tests -eq 0 ] && [ $$checked -eq 0 ]

# The benchmarks, in the release build, run whole. `make test` builds them with the sanitizers and
# runs each once, briefly (the ctest entry bench_smoke).
bench: setup
	@$(CONFIGURE_RELEASE)
	@cmake --build $(RUN_DIR) -j $(JOBS) --target grm_bench
	@$(RUN_DIR)/grm_bench

clean:
	rm -rf build
