#pragma once
// Fixture bytes in a heap block of exactly their size, so that the address sanitizer reports any
// read past the data's end (a vector's spare capacity would hide it).
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace test {

class ExactBytes {
 public:
  explicit ExactBytes(const std::vector<uint8_t>& bytes)
      : data_(new uint8_t[bytes.empty() ? 1 : bytes.size()]), size_(static_cast<uint32_t>(bytes.size())) {
    if (!bytes.empty()) std::memcpy(data_.get(), bytes.data(), bytes.size());
  }
  uint8_t* data() const { return data_.get(); }
  uint32_t size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  uint32_t size_;
};

}  // namespace test
