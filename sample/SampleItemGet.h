#pragma once
// The sample installation's item notices: the common frame that opens behind a notice (the
// resident file of stay slot 4), the notice of the first room's pick-up (a red gem over the
// frame) and of the items the status menu and the shop list (a disc of the item's colour with its
// letter; the status menu and the shop show the same file as the item's picture), and their texts.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sample/SampleLayout.h"
#include "formats/MessageWriter.h"

namespace sample {

// The common frame (logical number 899, which the program knows as file 2819) and the pick-up's
// notice (logical number 500 + its kind, every language), the other items' notices in the files
// after it. The red orbs have no notice file: the first red orb taken opens a notice whose file
// is not found (it is skipped with a report).
constexpr int SAMPLE_NOTICE_FRAME_FILE = 2819;
constexpr int SAMPLE_PICKUP_NOTICE_FILE = 3870;

// The frame's panel and the gem (or an item's disc) above its middle, in layout units; the text
// stands below the gem.
constexpr SampleBox SAMPLE_NOTICE_PANEL = {-160.0f, -100.0f, 160.0f, 100.0f};
constexpr SampleBox SAMPLE_NOTICE_GEM = {-24.0f, 30.0f, 24.0f, 78.0f};
// The notice waits for K (cross, decide): its frame says so on the panel's bottom.
constexpr const char* SAMPLE_NOTICE_KEYS_WORDS = "K GO ON";
constexpr SampleBox SAMPLE_NOTICE_KEYS_BOX = {70.0f, -94.0f, 154.0f, -72.0f};
// Where an item's text starts (screen units of the full frame: 512 across, 448 down from the
// top), a tag at the head of each text: on the notice's panel below the gem, and in the
// description window that the status menu's and the shop's item pages open with the info button
// (I), whose box holds rows 120 to 158 (132 to 158 in the shop) of the 224: the text's two lines
// take rows 134 to 154. The text stays until the window closes.
constexpr int SAMPLE_ITEM_TEXT_X = 110;
constexpr int SAMPLE_ITEM_TEXT_Y = 268;

std::vector<std::pair<int, std::vector<uint8_t>>> SampleItemGetFiles();
// The [file-ids] lines of the notices.
std::string SampleItemGetFileIds();
// The items' texts (message 11000 + item kind: the name, then what it does), for the mission's
// message file.
std::vector<formats::MessageItem> SampleItemGetTexts();

}  // namespace sample
