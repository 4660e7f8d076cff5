#pragma once
// What the fuzz targets share: the input copied into a block of exactly its size (so that a read
// one byte past the data is caught), inputs made of several pieces, and the headless environment
// the targets run in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// The input's bytes in a block of their own, 16-byte aligned as loaded files are, and a NUL after
// them only when `terminated` (texts the game reads as C strings).
class InputBytes {
 public:
  InputBytes(const uint8_t* data, size_t size, bool terminated = false);
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  uint8_t* data() const { return bytes_; }
  uint32_t size() const { return static_cast<uint32_t>(size_); }

 private:
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

// An input of pieces: each piece is its length (2 bytes, little-endian) and its bytes; a length
// past the end takes the rest. Missing pieces are empty.
std::vector<std::vector<uint8_t>> SplitPieces(const uint8_t* data, size_t size, size_t count);
std::vector<uint8_t> JoinPieces(const std::vector<std::vector<uint8_t>>& pieces);

inline std::vector<uint8_t> TextPiece(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace fuzz
