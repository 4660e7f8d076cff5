#pragma once
// The sample installation: a small set of data files in the game's own formats, made by the
// project to show and test the engine. It holds none of the game's content.
#include <string>

namespace sample {

// The pack file numbers the sample uses beyond the boot's own files.
constexpr int SAMPLE_TITLE_FILE = 2840;            // the title screen's layouts (logical number 900)
constexpr int SAMPLE_CHARACTER_SOUND_FILE = 2841;  // the first character's sound files (none yet)
// The mission a new game starts, and its two rooms.
constexpr int SAMPLE_MISSION = 1;
constexpr int SAMPLE_FIRST_ROOM = 100;
constexpr int SAMPLE_SECOND_ROOM = 101;

// Writes the installation into `folder` (created when missing): data/GData.pak,
// data2/filetable.txt and data2/gametables.txt. False with a one-line reason on failure.
bool WriteSampleInstall(const std::string& folder, std::string* error);

// True when the folder already holds the game's main pack (the game's own data or a sample).
bool HoldsGameData(const std::string& folder);

}  // namespace sample
