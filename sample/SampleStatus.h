#pragma once
// The sample's status menu (STATUS in the pause menu): the index of its pages, the items page (the
// four tonics and charms the player carries, with their counts and a picture of the one under the
// cursor) and the weapons page (the guns and the melee weapons owned and equipped, the style and
// its experience), in the sample's letters. The map and the file pages have no files: choosing
// them returns to the index.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/MessageWriter.h"

namespace sample {

// The index's five entries by cursor value 1 to 5, and their rows (layout units: the drawing
// area's 512 units across about its middle, y up; a 4:3 window shows 192 up and down).
constexpr const char* SAMPLE_STATUS_ENTRIES[5] = {"ITEMS", "WEAPONS", "MAP", "FILE", "EXIT"};
constexpr float SAMPLE_STATUS_ENTRY_LEFT = -190.0f;
constexpr float SAMPLE_STATUS_ENTRY_RIGHT = -30.0f;
constexpr float SAMPLE_STATUS_ENTRY_HEIGHT = 24.0f;
constexpr float SampleStatusEntryY(int entry) { return 140.0f - 44.0f * static_cast<float>(entry); }
// The items page's heading and the weapons page's title of its gun page, in their boxes, clear of
// the room's head-up display, which stays in the corners over the menu.
constexpr const char* SAMPLE_STATUS_ITEMS_HEADING = "ITEMS";
constexpr float SAMPLE_STATUS_HEADING_BOX[4] = {-232.0f, 74.0f, -150.0f, 94.0f};
constexpr const char* SAMPLE_STATUS_GUNS_TITLE = "GUNS";
constexpr float SAMPLE_STATUS_WEAPONS_TITLE_BOX[4] = {10.0f, 148.0f, 180.0f, 168.0f};

// The pack's files of the status menu and the [file-ids] lines that name them.
std::vector<std::pair<int, std::vector<uint8_t>>> SampleStatusFiles();
std::string SampleStatusFileIds();
// The texts the status pages and the shop share (the items' and weapons' guide lines, the style
// line), for the mission's message file.
std::vector<test::MessageItem> SampleStatusTexts();

}  // namespace sample
