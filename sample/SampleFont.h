#pragma once
// The sample installation's font: printable ASCII drawn from a small built-in table of 5 x 7
// letters (with two rows below the line for descenders) into the game's Shift-JIS glyph font,
// the font the Japanese and English languages read.
#include <cstdint>
#include <vector>

namespace sample {

// The font file of language indices 0 and 1.
constexpr int SAMPLE_FONT_FILE = 260;

// The letter of an ASCII character 0x20..0x7E: nine rows of five pixels (bit 4 the leftmost),
// rows 7 and 8 below the line; null for any other byte.
const uint8_t* SampleLetterRows(uint8_t character);

std::vector<uint8_t> SampleFontFile();

}  // namespace sample
