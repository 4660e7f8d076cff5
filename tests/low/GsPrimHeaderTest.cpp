/*
 * Runs each primitive header writer from one table and compares the words it leaves: a constant
 * first word, a second word that combines the vertex count with flags, and the plain count in the
 * fifth.
 */
#include "low/GsPrimHeader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GsPrimHeader, WritesTheWordsAndTheCount) {
  struct Case {
    const char* name;
    void (*write)(void*, int);
    int vertices;
    uint32_t high;
  };
  // Wrapped because this writer takes its count as a byte: 258 arrives as 258 - 256 = 2.
  auto gouraud = [](void* out, int n) { GsPrimHeaderGouraud(out, static_cast<uint8_t>(n)); };
  // In the first row 21 << 19 is 0xA80000, and the mask cuts it to 0xA00000.
  const Case cases[] = {
      {"textured strip of 4", GsPrimHeaderTex, 4, (21u << 19 & 0xFFF00000u) | 0x44022u},
      {"textured strip of 6", GsPrimHeaderTex, 6, (27u << 19 & 0xFFF00000u) | 0x44022u},
      {"gouraud textured strip of 4", GsPrimHeaderTexGouraud, 4, 0x00A4C023u},
      {"gouraud strip of 3", gouraud, 3, 0x00648001u},
      {"gouraud count is a byte", gouraud, 258, 0x00548001u},
      {"fan of 5", GsPrimHeaderFan, 5, 0x00850000u},
  };
  for (const Case& c : cases) {
    uint32_t words[5];
    // The filler shows that word 2 is left unwritten.
    std::memset(words, 0xEE, sizeof words);
    c.write(words, c.vertices);
    EXPECT_EQ(words[0], 0x10000000u) << c.name;
    EXPECT_EQ(words[1], c.high) << c.name;
    EXPECT_EQ(words[2], 0xEEEEEEEEu) << c.name;
    EXPECT_EQ(words[4], c.name == std::string("gouraud count is a byte") ? 2u
                                                                         : static_cast<uint32_t>(c.vertices))
        << c.name;
  }
}

}  // namespace
