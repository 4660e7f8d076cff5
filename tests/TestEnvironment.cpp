// Linked into every test program: the environment each test runs in, whether it is started
// by ctest, by hand or under a debugger.
#include <cstdlib>

// Read by the sanitizer runtimes before main.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" GRM_TESTS_SOURCE_DIR "/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// The loader's dynamic TLS blocks are heap blocks reached through each thread's own TLS, so the
// leak checker finds them without watching their lookups; watching them gives it, with this C
// library, block bounds that can be garbage, and a crash at exit when the GL driver's code used
// such a block.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace {

// Headless on the real host code: offscreen video, silent audio. The software rasteriser
// draws on the calling thread: no helper threads to crowd the CI cores or to trip the leak
// checker's stop-the-world at exit. Values the caller set stay.
struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    // No shader disk cache either: its writer thread, still ending at exit, can crash the leak
    // checker's stop-the-world; and tests should not write into the user's cache.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("GRM_TEST_DATA", GRM_TESTS_SOURCE_DIR "/data", 0);
    // Models skinned in place: unit fixtures free their files' bytes straight to the heap, which
    // no skinning worker could be told of. The whole-game runs (their files in the game's own
    // heaps) and the queue's own tests use workers.
    setenv("GRM3SE_SKIN_WORKERS", "0", 0);
  }
};

const TestEnvironment gTestEnvironment;

}  // namespace
