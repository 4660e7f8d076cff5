#pragma once
// The sample's customize shop (SHOP on the mission card, or the interact button on the shop's mark
// in the second room): its picture, the index of its pages and the items page, where the orbs of
// the first room buy a tonic, in the sample's letters. The style, weapons, skills and guns pages
// have no files: choosing one closes the shop.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sample {

// The index's six entries by cursor value 1 to 6, and their rows (layout units).
constexpr const char* SAMPLE_SHOP_ENTRIES[6] = {"STYLE", "WEAPONS", "ITEMS", "SKILLS", "GUNS", "LEAVE"};
constexpr float SAMPLE_SHOP_ENTRY_LEFT = -190.0f;
constexpr float SAMPLE_SHOP_ENTRY_RIGHT = -40.0f;
constexpr float SAMPLE_SHOP_ENTRY_HEIGHT = 22.0f;
constexpr float SampleShopEntryY(int entry) { return 150.0f - 40.0f * static_cast<float>(entry); }
// The items page's heading (below the head-up display the page shows in the top left corner).
constexpr const char* SAMPLE_SHOP_ITEMS_HEADING = "BUY ITEMS";
constexpr float SAMPLE_SHOP_HEADING_BOX[4] = {-232.0f, 74.0f, -118.0f, 94.0f};
// The items page's rows: the text rows the page writes the names on (from x 192 of the 512-wide
// screen), each in a bar this many layout units above and below the name's middle.
constexpr int SAMPLE_SHOP_ITEM_ROWS = 7;
constexpr float SAMPLE_SHOP_ITEM_NAME_ROWS[SAMPLE_SHOP_ITEM_ROWS] = {40.0f, 62.0f, 82.0f, 102.0f, 123.0f, 143.0f, 164.0f};
constexpr float SAMPLE_SHOP_ITEM_ROW_HALF = 12.0f;

// The pack's files of the shop, the [file-ids] lines that name them and the [customize] section
// that names its picture.
std::vector<std::pair<int, std::vector<uint8_t>>> SampleShopFiles();
std::string SampleShopTables();
std::string SampleShopCustomize();

}  // namespace sample
