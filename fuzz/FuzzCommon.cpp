/*
 * Prepares the process and the input bytes for the fuzz targets. A global object sets the
 * environment during static initialisation, InputBytes copies data into an aligned block, and
 * SplitPieces and JoinPieces convert between one flat input and its length-prefixed pieces.
 */
#include "fuzz/FuzzCommon.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Read by the sanitizer runtimes before main: as in the tests (see tests/TestEnvironment.cpp).
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {

// Headless, silent, and no helper threads of the software rasteriser.
struct FuzzEnvironment {
  FuzzEnvironment() {
    // The last argument 0 keeps a value that the environment already has.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  }
};

const FuzzEnvironment gFuzzEnvironment;

}  // namespace

namespace fuzz {

InputBytes::InputBytes(const uint8_t* data, size_t size, bool terminated) : size_(size) {
  const size_t block = size + (terminated ? 1 : 0);
  // An empty input still gets one byte, while size() reports 0.
  bytes_ = new (std::align_val_t{16}) uint8_t[block == 0 ? 1 : block];
  if (size > 0) std::memcpy(bytes_, data, size);
  if (terminated) bytes_[size] = 0;
}

// Memory from the aligned new must go back through the delete of the same alignment.
InputBytes::~InputBytes() { ::operator delete[](bytes_, std::align_val_t{16}); }

std::vector<std::vector<uint8_t>> SplitPieces(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::vector<uint8_t>> pieces(count);
  size_t at = 0;
  for (size_t i = 0; i < count && at + 2 <= size; ++i) {
    size_t length = data[at] | static_cast<size_t>(data[at + 1]) << 8;
    at += 2;
    // A cut-off piece keeps what is left: 05 00 61 62 yields the two bytes 61 62.
    if (length > size - at) length = size - at;
    pieces[i].assign(data + at, data + at + length);
    at += length;
  }
  return pieces;
}

std::vector<uint8_t> JoinPieces(const std::vector<std::vector<uint8_t>>& pieces) {
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& piece : pieces) {
    // Two length bytes hold at most 65535, so a longer piece loses its tail.
    const size_t length = piece.size() < 0xFFFF ? piece.size() : 0xFFFF;
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(length));
  }
  return out;
}

}  // namespace fuzz
