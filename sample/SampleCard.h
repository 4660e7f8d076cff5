#pragma once
// The sample's memory card screen (saving from the mission select, loading from the title's
// CONTINUE): its title, the message window and its choice rows, the ten save slots and the
// details of the slot under the cursor, in the sample's letters.
#include <cstdint>
#include <vector>

namespace sample {

// The title of a load, and its box (layout units).
constexpr const char* SAMPLE_CARD_LOAD_TITLE = "LOAD";
constexpr float SAMPLE_CARD_TITLE_BOX[4] = {-230.0f, 124.0f, -150.0f, 146.0f};
// The ten slots' rows, on the left between the title and the message window (layout units).
constexpr float SAMPLE_CARD_SLOT_LEFT = -230.0f;
constexpr float SAMPLE_CARD_SLOT_RIGHT = -90.0f;
// The rows run from below the title down to the message window, which stands lower, on the rows
// the card's messages take.
constexpr float SampleCardSlotY(int slot) { return 108.0f - 14.0f * static_cast<float>(slot); }

// The guide line the screen writes on the bottom text row, right-aligned to x 472 of the 512-wide
// screen, clear of the slot's details.
constexpr int SAMPLE_CARD_GUIDE = 12550;
constexpr const char* SAMPLE_CARD_GUIDE_TEXT = "K CHOOSE   J BACK";

// The screen's layouts as it reads them (layout i's model in chunk 2i, its textures in chunk
// 2i + 1, for layouts 0 to 8); the file adds its message texts after them.
std::vector<std::vector<uint8_t>> SampleCardChunks();
// The picture of a save's mission, above the slot's details: a panel with the sample's name; its
// model in chunk 0, its textures in chunk 1.
constexpr float SAMPLE_CARD_PICTURE_BOX[4] = {40.0f, 118.0f, 236.0f, 150.0f};
std::vector<std::vector<uint8_t>> SampleCardPictureChunks();

}  // namespace sample
