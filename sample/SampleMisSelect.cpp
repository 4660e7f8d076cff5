#include "sample/SampleMisSelect.h"

#include <string>

#include "sample/SampleLayout.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kLayouts = 11;
constexpr int kEntries = 12;
constexpr int kModes = 6;
constexpr int kMissions = 20;
// The entry-name part of each entry, the arrow parts (decrease, increase) and the number layout of
// each difficulty entry, as the screen shows them.
constexpr int kNamePart[kEntries] = {12, 1, 2, 13, 3, 4, 14, 15, 5, 6, 7, 8};
constexpr int kArrowParts[kModes][2] = {{0, 1}, {2, 3}, {4, 5}, {14, 15}, {6, 7}, {8, 9}};
constexpr int kNumberLayout[kModes] = {4, 5, 6, 9, 7, 8};

SampleLine Line(const std::string& words, float left, float bottom, float right, float top, int scale = 2) {
  return SampleLine{words, {left, bottom, right, top}, scale, 0};
}

SampleLine InRow(const std::string& words, int entry, float left, float right) {
  const std::array<float, 4> box = SampleMisSelectBox(entry, left, right);
  SampleLine line = Line(words, box[0], box[1], box[2], box[3]);
  line.flushLeft = true;
  return line;
}

void Put(std::vector<Bytes>* chunks, int layout, const std::vector<SampleLine>& lines, bool panel, int parts) {
  const SampleTextLayout text = SampleLines(lines, panel, 1, parts);
  (*chunks)[static_cast<size_t>(2 * layout)] = text.model;
  (*chunks)[static_cast<size_t>(2 * layout + 1)] = text.texture;
}

// Lines indexed by part, the parts not given empty.
std::vector<SampleLine> ByPart(int parts, const std::vector<std::pair<int, SampleLine>>& given) {
  std::vector<SampleLine> lines(static_cast<size_t>(parts), Line("", 0.0f, 0.0f, 1.0f, 1.0f));
  for (const auto& [part, line] : given) lines[static_cast<size_t>(part)] = line;
  return lines;
}

}  // namespace

std::vector<std::vector<uint8_t>> SampleMisSelectChunks() {
  std::vector<Bytes> chunks(2 * kLayouts);
  // 0: the backdrop with the heading.
  const float* heading = SAMPLE_MIS_SELECT_HEADING_BOX;
  Put(&chunks, 0, {Line("MISSION SELECT", heading[0], heading[1], heading[2], heading[3], 3)}, true, 1);
  // 1: each difficulty entry's arrows about its number, and the costume's arrows and buttons.
  std::vector<std::pair<int, SampleLine>> arrows;
  for (int mode = 0; mode < kModes; ++mode) {
    arrows.emplace_back(kArrowParts[mode][0], InRow("<", mode, SAMPLE_MIS_SELECT_NUMBER_LEFT - 20.0f, SAMPLE_MIS_SELECT_NUMBER_LEFT - 6.0f));
    arrows.emplace_back(kArrowParts[mode][1], InRow(">", mode, SAMPLE_MIS_SELECT_NUMBER_RIGHT + 6.0f, SAMPLE_MIS_SELECT_NUMBER_RIGHT + 20.0f));
  }
  arrows.emplace_back(10, Line(">", 226.0f, 40.0f, 240.0f, 58.0f));
  arrows.emplace_back(11, Line("<", 124.0f, 40.0f, 138.0f, 58.0f));
  arrows.emplace_back(12, Line("L1", 120.0f, 16.0f, 142.0f, 34.0f));
  arrows.emplace_back(13, Line("R1", 220.0f, 16.0f, 242.0f, 34.0f));
  Put(&chunks, 1, ByPart(16, arrows), false, 16);
  // 2: the costume's panel, behind its preview.
  Put(&chunks, 2, {Line("COSTUME", 130.0f, 100.0f, 236.0f, 122.0f)}, true, 1);
  // 3: the entries' names; parts 0 and 11 the assist question, parts 9 and 10 its answers.
  std::vector<std::pair<int, SampleLine>> names;
  for (int entry = 0; entry < kEntries; ++entry) {
    names.emplace_back(kNamePart[entry], InRow(SAMPLE_MIS_SELECT_NAMES[entry], entry, SAMPLE_MIS_SELECT_NAME_LEFT, SAMPLE_MIS_SELECT_NAME_RIGHT));
  }
  names.emplace_back(0, Line("ASSIST", 144.0f, -20.0f, 222.0f, -2.0f));
  names.emplace_back(11, Line("AUTOMATIC", 128.0f, -44.0f, 238.0f, -26.0f));
  names.emplace_back(9, Line("ON", 140.0f, -70.0f, 168.0f, -52.0f));
  names.emplace_back(10, Line("OFF", 194.0f, -70.0f, 234.0f, -52.0f));
  Put(&chunks, 3, ByPart(16, names), false, 16);
  // 4 to 9: each difficulty entry's mission numbers, part j mission j + 1, in the entry's row.
  for (int mode = 0; mode < kModes; ++mode) {
    std::vector<SampleLine> numbers;
    for (int mission = 1; mission <= kMissions; ++mission) {
      numbers.push_back(InRow("MISSION " + std::to_string(mission), mode, SAMPLE_MIS_SELECT_NUMBER_LEFT, SAMPLE_MIS_SELECT_NUMBER_RIGHT));
    }
    Put(&chunks, kNumberLayout[mode], numbers, false, kMissions);
  }
  // 10: the guide marks: the turbo mark, the variant and the standard game (part 2 is never shown).
  Put(&chunks, 10,
      {Line("TURBO", -230.0f, -176.0f, -170.0f, -158.0f), Line("VARIANT", -150.0f, -176.0f, -64.0f, -158.0f),
       Line("", 0.0f, 0.0f, 1.0f, 1.0f), Line("STANDARD", -150.0f, -176.0f, -52.0f, -158.0f)},
      false, 4);
  return chunks;
}

std::vector<std::vector<uint8_t>> SampleCostumeChunks() {
  const SampleTextLayout text = SampleLines({Line("HERO", 140.0f, 62.0f, 226.0f, 96.0f, 3)}, true);
  return {text.model, text.texture};
}

}  // namespace sample
