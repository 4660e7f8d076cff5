#pragma once
// The sample installation's mission-start card: a panel with "MISSION 1" (or 2), the mission's
// name below it, and the prompt: "START" and "SHOP", or "START" alone on the card of a secret
// mission.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sample {

// The card's files: the card of mission 1 (logical 201, whose first language's file the program
// knows as 1505) and of mission 2 (logical 202, known as 1513), the name (230), the prompt (231).
constexpr int SAMPLE_MISSION_CARD_FILE = 1505;
constexpr int SAMPLE_SECOND_MISSION_CARD_FILE = 1513;
constexpr int SAMPLE_MISSION_NAME_FILE = 2849;
constexpr int SAMPLE_MISSION_PROMPT_FILE = 2850;

// The prompt of a mission's card offers two ways: "START" on the left and "SHOP" on the right;
// their boxes in layout units (the 512 x 448 drawing area about its centre, y up): left, bottom,
// right, top.
constexpr float SAMPLE_PROMPT_START_BOX[4] = {-130.0f, -130.0f, -10.0f, -106.0f};
constexpr float SAMPLE_PROMPT_SHOP_BOX[4] = {10.0f, -130.0f, 106.0f, -106.0f};
// The card's keys' line below the prompt: A and D choose, K (cross) or Escape (START) decide. The
// card has no way back: the shop returns to it, the pause menu's QUIT MISSION to the mission select.
constexpr float SAMPLE_CARD_KEYS_BOX[4] = {-160.0f, -170.0f, 160.0f, -148.0f};
constexpr const char* SAMPLE_CARD_KEYS_WORDS = "A D CHOOSE  K ESC DECIDE";

std::vector<std::pair<int, std::vector<uint8_t>>> SampleMissionStartFiles();
// The [file-ids] lines of the card's files.
std::string SampleMissionStartFileIds();

}  // namespace sample
