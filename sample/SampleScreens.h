#pragma once
// The sample's screens after a mission: the mission result, the mission select, the memory card
// page that saves and loads (and the card check of the boot), and the texts they show.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sample {

// The pack file numbers of these screens (the game's numbers name them through the tables).
constexpr int SAMPLE_RESULT_FILE = 1665;           // the mission result (logical number 221, every language)
constexpr int SAMPLE_TEXT_FILE = 221;              // the English texts of the scenes (language 1)
constexpr int SAMPLE_MIS_SELECT_FILE = 2844;       // the mission select (logical number 5000)
constexpr int SAMPLE_COSTUME_FILE = 2845;          // its costume previews (5001 to 5003)
constexpr int SAMPLE_CARD_FILE = 2846;             // the memory card page (7008)
constexpr int SAMPLE_PICTURE_FILE = 2847;          // every save slot's mission picture
constexpr int SAMPLE_RESULT_PICTURE_FILE = 2851;   // every result picture
constexpr int SAMPLE_SAVE_PROMPT_FILE = 2848;      // the result's save prompt (3822)

// The pack's files of these screens, and the [file-ids] lines that name them.
std::vector<std::pair<int, std::vector<uint8_t>>> SampleScreenFiles();
std::string SampleScreenFileIds();

}  // namespace sample
