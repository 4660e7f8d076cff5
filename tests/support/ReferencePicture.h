#pragma once
// Small reference pictures of the pixel tests: PNG files under tests/data.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A width x height window at (x, y) of a 0xAARRGGBB picture `stride` pixels wide, every `step`th
// pixel in both directions, alpha dropped.
std::vector<uint32_t> Sample(const std::vector<uint32_t>& pixels, int stride, int x, int y, int width, int height,
                             int step);

// Compares a picture with tests/data/<name>.png, channel by channel within the tolerance. With
// GRM_WRITE_REFERENCES=1 in the environment, writes the picture as the reference instead.
::testing::AssertionResult MatchesReference(const std::string& name, const std::vector<uint32_t>& pixels, int width,
                                            int height, int tolerance);

// 8-bit RGB PNG files of 0x00RRGGBB pixels.
bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);

}  // namespace test
