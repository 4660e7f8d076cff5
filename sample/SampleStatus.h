#pragma once
// The sample's status menu (STATUS in the pause menu): the index of its pages, the items page (the
// four tonics and charms the player carries, with their counts and a picture of the one under the
// cursor), the weapons page (the guns and the melee weapons owned and equipped, the style and its
// experience) and the file tab's index (its six entries with a line of help each), in the sample's
// letters. The map page and the file tab's pages behind its index have no files: choosing MAP
// returns to the index, an entry of the file index comes back to the file index.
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

// The file index's six entries by cursor value 0 to 5, their rows (below the corner of the
// head-up display, which stays over the menu) and their help lines.
constexpr const char* SAMPLE_FILE_ENTRIES[6] = {"SECRETS", "FOES", "ARMS", "ITEMS", "PLACES", "LESSONS"};
constexpr const char* SAMPLE_FILE_HELP[6] = {"Missions found off the way.", "The enemies met.", "The weapons found.",
                                              "The items found.",           "The rooms seen.",  "How to play."};
constexpr float SAMPLE_FILE_ENTRY_LEFT = -190.0f;
constexpr float SAMPLE_FILE_ENTRY_RIGHT = -30.0f;
constexpr float SAMPLE_FILE_ENTRY_HEIGHT = 24.0f;
constexpr float SampleFileEntryY(int entry) { return 90.0f - 38.0f * static_cast<float>(entry); }

// The pack's files of the status menu and the [file-ids] lines that name them.
std::vector<std::pair<int, std::vector<uint8_t>>> SampleStatusFiles();
std::string SampleStatusFileIds();
// The texts the status pages and the shop share (the items' and weapons' guide lines, the style
// line), for the mission's message file.
std::vector<test::MessageItem> SampleStatusTexts();

}  // namespace sample
