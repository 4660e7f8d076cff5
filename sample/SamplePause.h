#pragma once
// The sample installation's pause menu: a dark panel headed "PAUSE" with the six entries in a
// column, top to bottom in the order the cursor walks them, and the two yes/no questions that
// guard leaving the mission.
#include <cstdint>
#include <vector>

#include "sample/SampleLayout.h"

namespace sample {

// The pause menu's file of the English language (logical number 420, language 1).
constexpr int SAMPLE_PAUSE_FILE = 2076;

// The entries by cursor value: status, save, quit, retry, options, resume.
constexpr int SAMPLE_PAUSE_ENTRIES = 6;
constexpr const char* SAMPLE_PAUSE_WORDS[SAMPLE_PAUSE_ENTRIES] = {"STATUS", "SAVE", "QUIT MISSION", "RETRY MISSION", "OPTIONS",
                                                                  "RESUME"};

// The question of leaving the mission, asked below its entry.
constexpr const char* SAMPLE_PAUSE_QUIT_QUESTION = "QUIT THIS MISSION?";
// The keys' line at the panel's top: K (cross) decides, J (triangle, cancel) resumes, as Escape
// (START) does.
constexpr const char* SAMPLE_PAUSE_KEYS_WORDS = "K DECIDE  J RESUME";

// Where the lines lie, in layout units (the 512 x 448 drawing area about its centre, y up): entry
// `cursor`, the heading, the question of leaving, and the questions' yes and no.
SampleBox SamplePauseEntryBox(int cursor);
SampleBox SamplePauseHeadingBox();
SampleBox SamplePauseKeysBox();
SampleBox SamplePauseQuitQuestionBox();
SampleBox SamplePauseYesBox();
SampleBox SamplePauseNoBox();

std::vector<uint8_t> SamplePauseFile();

}  // namespace sample
