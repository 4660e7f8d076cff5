#include "sample/SampleMissionStart.h"

#include <utility>

#include "high/model/CModel.h"
#include "sample/SampleLayout.h"
#include "formats/LayoutFile.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kLanguages = 11;
constexpr int kLetterScale = 3;  // texels a letter pixel

struct Line {
  std::string words;
  float box[4];  // left, bottom, right, top
};

// The lines' picture and a layout model whose part i shows line i in its box; the file's texture
// package in chunk `texture`, the model in the next one. Lit lines take the light colour the card
// gives them: the chosen word pulses, the other stays dim.
void AddLines(std::vector<Bytes>* chunks, size_t texture, const std::vector<Line>& lines, bool panel, bool lit = false) {
  std::vector<SampleLine> shown;
  for (const Line& line : lines) {
    SampleLine part{line.words, {line.box[0], line.box[1], line.box[2], line.box[3]}, kLetterScale, 0};
    if (lit) part.partFlags = MDL_FILE_LIGHT_COLOR;
    shown.push_back(part);
  }
  const SampleTextLayout text = SampleLines(shown, panel);
  (*chunks)[texture] = text.texture;
  (*chunks)[texture + 1] = text.model;
}

// The card: "MISSION n" on its panel, and the keys' line under the prompt.
Bytes CardFile(int mission) {
  std::vector<Bytes> chunks(2);
  const float* keys = SAMPLE_CARD_KEYS_BOX;
  AddLines(&chunks, 0,
           {{"MISSION " + std::to_string(mission), {-180.0f, 50.0f, 180.0f, 110.0f}},
            {SAMPLE_CARD_KEYS_WORDS, {keys[0], keys[1], keys[2], keys[3]}}},
           true);
  return formats::PackageOfItems(chunks);
}

// The name below it, with its opening motion.
Bytes NameFile() {
  std::vector<Bytes> chunks(3);
  AddLines(&chunks, 0, {{"THE SAMPLE ROOMS", {-200.0f, -10.0f, 200.0f, 30.0f}}}, false);
  chunks[2] = formats::PackageOfItems({formats::LayoutMotion(30.0f)});
  return formats::PackageOfItems(chunks);
}

// The prompt: one way (chunks 0 and 1), or two (chunks 2 and 3): part 0 the second way, the shop,
// part 1 the first, the start.
Bytes PromptFile() {
  std::vector<Bytes> chunks(4);
  AddLines(&chunks, 0, {{"START", {-60.0f, SAMPLE_PROMPT_START_BOX[1], 60.0f, SAMPLE_PROMPT_START_BOX[3]}}}, false, true);
  const auto box = [](const float b[4]) { return Line{"", {b[0], b[1], b[2], b[3]}}; };
  Line shop = box(SAMPLE_PROMPT_SHOP_BOX);
  shop.words = "SHOP";
  Line start = box(SAMPLE_PROMPT_START_BOX);
  start.words = "START";
  AddLines(&chunks, 2, {shop, start}, false, true);
  return formats::PackageOfItems(chunks);
}

}  // namespace

std::vector<std::pair<int, std::vector<uint8_t>>> SampleMissionStartFiles() {
  return {{SAMPLE_MISSION_CARD_FILE, CardFile(1)},
          {SAMPLE_SECOND_MISSION_CARD_FILE, CardFile(2)},
          {SAMPLE_MISSION_NAME_FILE, NameFile()},
          {SAMPLE_MISSION_PROMPT_FILE, PromptFile()}};
}

std::string SampleMissionStartFileIds() {
  // The card of mission n (logical 200 + n) is a file for each language; the name and the prompt
  // serve all.
  std::string ids;
  for (const auto& [logical, file] : {std::pair{201, SAMPLE_MISSION_CARD_FILE}, std::pair{202, SAMPLE_SECOND_MISSION_CARD_FILE}}) {
    ids += std::to_string(logical) + " row";
    for (int language = 0; language < kLanguages; ++language) ids += " 0:" + std::to_string(file);
    ids += "\n";
  }
  ids += "230 fixed 0:" + std::to_string(SAMPLE_MISSION_NAME_FILE) + "\n";
  ids += "231 fixed 0:" + std::to_string(SAMPLE_MISSION_PROMPT_FILE) + "\n";
  return ids;
}

}  // namespace sample
