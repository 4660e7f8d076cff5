/*
 * Reduces pictures to small samples and compares them with stored PNG files, or rewrites those
 * files on request. Pixels travel as 0xRRGGBB words, while libpng reads and writes packed bytes in
 * R, G, B order, so ReadPng and WritePng convert between the two.
 */
#include "tests/support/ReferencePicture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace test {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string ReferencePath(const std::string& name) {
  // Without the variable the path is relative, so the tests must run from the folder that holds
  // tests/data.
  const char* dir = std::getenv("GRM_TEST_DATA");
  return std::string(dir != nullptr ? dir : "tests/data") + "/" + name + ".png";
}

}  // namespace

std::vector<uint32_t> Sample(const std::vector<uint32_t>& pixels, int stride, int x, int y, int width, int height,
                             int step) {
  std::vector<uint32_t> out;
  // Sampling starts half a step in, at the middle of each cell. With x 0, width 8 and step 4 the
  // columns are 2 and 6; width 11 adds column 10, so the sample's own width is not always width /
  // step.
  for (int row = y + step / 2; row < y + height; row += step) {
    for (int column = x + step / 2; column < x + width; column += step) {
      out.push_back(pixels[static_cast<size_t>(row) * stride + column] & 0xFFFFFF);
    }
  }
  return out;
}

bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  // libpng's simplified API needs the structure cleared and its version set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  // Set after the header is read, this asks libpng to convert whatever the file holds to 8-bit
  // RGB. PNG_IMAGE_SIZE depends on it, so the buffer is sized afterwards.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  pixels->resize(static_cast<size_t>(*width) * *height);
  // Bytes 12 34 56 (hex) become 0x123456; the top byte stays 0.
  for (size_t i = 0; i < pixels->size(); ++i) {
    (*pixels)[i] = static_cast<uint32_t>(rgb[i * 3]) << 16 | static_cast<uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
  }
  return true;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  std::vector<uint8_t> rgb(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

::testing::AssertionResult MatchesReference(const std::string& name, const std::vector<uint32_t>& pixels, int width,
                                            int height, int tolerance) {
  const std::string path = ReferencePath(name);
  const char* write = std::getenv("GRM_WRITE_REFERENCES");
  // Only the exact value "1" turns writing on, and such a run returns before any comparison.
  if (write != nullptr && std::strcmp(write, "1") == 0) {
    return WritePng(path, pixels, width, height) ? ::testing::AssertionSuccess()
                                                 : ::testing::AssertionFailure() << "cannot write " << path;
  }
  std::vector<uint32_t> reference;
  int w = 0;
  int h = 0;
  if (!ReadPng(path, &reference, &w, &h)) return ::testing::AssertionFailure() << "cannot read " << path;
  if (w != width || h != height) {
    return ::testing::AssertionFailure() << path << " is " << w << " x " << h << ", not " << width << " x " << height;
  }
  // The size check above covers the reference only; `pixels` must itself hold width * height
  // entries.
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Shifts 0, 8 and 16 take blue, green and red; a top byte in `pixels` is ignored.
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>((pixels[i] >> shift) & 0xFF);
      const int b = static_cast<int>((reference[i] >> shift) & 0xFF);
      // The tolerance is inclusive: with 2, 0x80 against 0x82 passes and 0x83 fails.
      if (std::abs(a - b) > tolerance) {
        return ::testing::AssertionFailure() << name << ": pixel (" << i % width << ", " << i / width << ") is "
                                             << std::hex << (pixels[i] & 0xFFFFFF) << ", the reference "
                                             << reference[i];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test
