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

# Release build of the programs.
build: setup
	@$(CONFIGURE_RELEASE)
	@cmake --build $(RUN_DIR) -j $(JOBS)

# One companion program alone, in the release build.
padbind grm3se_130_update: setup
	@$(CONFIGURE_RELEASE)
	@cmake --build $(RUN_DIR) -j $(JOBS) --target $@

# Stage an installation folder and start the game there. A folder without the game's data gets
# the sample installation (grm3se_sample), and a sample is written afresh each time (it carries
# the marker data2/sample.txt); the game's own data, once copied in, is used as it is.
# The settings file gets the folder as InstallPath when it names no installation yet, so that the
# staged installer finds it.
run: build
	@mkdir -p $(INSTALL_DIR)
	@if [ -f $(INSTALL_DIR)/data2/sample.txt ] || \
		[ -z "$$(find $(INSTALL_DIR) -maxdepth 2 -ipath '$(INSTALL_DIR)/data/gdata.pak' -print -quit)" ]; then \
		$(RUN_DIR)/grm3se_sample $(INSTALL_DIR); fi
	@cp -f $(RUN_DIR)/grm3se $(INSTALL_DIR)/
	@for p in padbind grm3se_130_update; do [ ! -f $(RUN_DIR)/$$p ] || cp -f $(RUN_DIR)/$$p $(INSTALL_DIR)/; done
	@scripts/stage-install-path $(abspath $(INSTALL_DIR))
	cd $(INSTALL_DIR) && ./grm3se

# The include directions of the source folders, the sanitizer build of everything, the fuzz
# entries and the engine's vector code compiled with clang (scripts/fuzz check: not linked, not
# run), then every test headless. The member check (scripts/check-members) parses the program
# beside the build and the tests, at a lower priority, and its verdict is printed at the end.
test: setup
	@scripts/check-layout --quiet
	@cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 -DGRM_SANITIZE=ON >/dev/null
	@nice scripts/check-members --quiet --build=$(TEST_DIR) --jobs=$(JOBS) >$(TEST_DIR)/check-members.log 2>&1 & \
	members=$$!; \
	cmake --build $(TEST_DIR) -j $(JOBS) && FUZZ_JOBS=$(JOBS) scripts/fuzz check && \
		(cd $(TEST_DIR) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure --no-tests=error -j $(JOBS)); \
	tests=$$?; wait $$members; checked=$$?; cat $(TEST_DIR)/check-members.log; \
	[ $$tests -eq 0 ] && [ $$checked -eq 0 ]

# Benchmarks are built by the release build and run only on request.
bench: build
	@[ ! -f $(RUN_DIR)/grm_bench ] || $(RUN_DIR)/grm_bench

clean:
	rm -rf build
