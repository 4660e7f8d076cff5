// The cutscene script: sections of track declarations ("#" "Load"), of parameter texts handed to
// the declared tracks ("#" "Set"), a movie cutscene's start offset ("#" "Offset") and the end
// ("#" "End"). An entry is a type keyword, a track number for the types that have one, and a name.
#include <cstring>

#include "game/effect/EffectSystem.h"
#include "high/demo/CDemo.h"
#include "high/demo/CDemoParam.h"
#include "high/work/CTextScan.h"
#include "low/KernelAssert.h"

namespace {

// Reads the script token by token and acts on each entry as soon as it is complete, so the order
// of the text matters: a track has to be declared before its parameters can be set. LoadTrack
// claims a free slot of mTrack, and SetTrack finds that slot again by type and number, then has
// its clips filled from a text that it looks up by name in the package. A false from either one
// ends the parse, and the tracks loaded so far stay in their slots.
constexpr char SOURCE[] = "high/CDemo";

struct TrackKeyword {
  const char* word;
  int type;
  bool numbered;
};
// "Effect" and "EffectI" share one type and differ only in the number: "Effect" tracks get -1,
// "EffectI" tracks the number from the script, so both can be declared side by side without
// counting as duplicates.
constexpr TrackKeyword kTrackKeywords[] = {
    {"WorkRate", TRACK_TYPE_WORKRATE, false}, {"Camera", TRACK_TYPE_CAMERA, false},
    {"Model", TRACK_TYPE_MODEL, true},        {"Motion", TRACK_TYPE_MOTION, true},
    {"Facial", TRACK_TYPE_FACIAL, true},      {"Hide", TRACK_TYPE_HIDE, true},
    {"Shape", TRACK_TYPE_SHAPE, true},        {"Effect", TRACK_TYPE_EFFECT, false},
    {"EffectI", TRACK_TYPE_EFFECT, true},     {"Light", TRACK_TYPE_LIGHT, false},
    {"PadVibe", TRACK_TYPE_PADVIBE, false},   {"Fade", TRACK_TYPE_FADE, false},
    {"Quake", TRACK_TYPE_QUAKE, false},       {"Program", TRACK_TYPE_PROGRAM, false},
    {"Message", TRACK_TYPE_MESSAGE, false},   {"Sound", TRACK_TYPE_SOUND, false},
    {"ScrEfc", TRACK_TYPE_SCREFC, false},
};

// The match is exact and case-sensitive; null means the word is no track type.
const TrackKeyword* FindKeyword(const char* word) {
  for (const TrackKeyword& keyword : kTrackKeywords) {
    if (std::strcmp(word, keyword.word) == 0) return &keyword;
  }
  return nullptr;
}

// Reports the line and returns false, so that a caller can report and leave in one statement.
bool Fail(int line) {
  KernelAssert(false, "false", SOURCE, line);
  return false;
}

enum class Section { kNone, kLoad, kSet, kAfterOffset };

// A movie cutscene builds only its subtitles and pad vibration.
bool MovieBuilds(int type) { return type == TRACK_TYPE_PADVIBE || type == TRACK_TYPE_MESSAGE; }

// The names and entries of the kind's resources; items 3 and 4 models, 5 and 6 motions, 7 and 8
// hides, 9 and 10 camera motions.
int ResourceNamesItem(int type) {
  // The item returned holds the names, and SetTrack takes the item after it as the entries, so
  // each pair has to stay adjacent. A type that returns -1 is parsed without resources.
  switch (type) {
    case TRACK_TYPE_CAMERA: return DEMO_ITEM_CAMERA_NAMES;
    case TRACK_TYPE_MODEL: return DEMO_ITEM_MODEL_NAMES;
    case TRACK_TYPE_MOTION: return DEMO_ITEM_MOTION_NAMES;
    case TRACK_TYPE_HIDE: return DEMO_ITEM_HIDE_NAMES;
    default: return -1;
  }
}

}  // namespace

bool CDemo::ParseScript() {
  CTextScan scan;
  scan.SetText(mpScript);
  char word[TEXT_SCAN_WORD_MAX];
  Section section = Section::kNone;
  for (;;) {
    // A script must reach "#" "End".
    if (scan.GetToken(word) == nullptr) return Fail(__LINE__);
    if (word[0] == '#') {
      if (scan.GetToken(word) == nullptr) return Fail(__LINE__);
      if (std::strcmp(word, "Load") == 0) {
        section = Section::kLoad;
      } else if (std::strcmp(word, "Set") == 0) {
        section = Section::kSet;
      } else if (std::strcmp(word, "Offset") == 0) {
        if (scan.GetToken(word) == nullptr) return Fail(__LINE__);
        // The number is read in every mode to take it off the text, but only a movie cutscene
        // keeps it.
        if (mMode == DEMO_MODE_MOVIE) mOffset = static_cast<float>(TextToInt32(word));
        section = Section::kAfterOffset;
      } else if (std::strcmp(word, "End") == 0) {
        return true;
      } else {
        return Fail(__LINE__);
      }
      continue;
    }
    // Entries are accepted only inside a Load or Set section; after an offset a new section must
    // be opened first.
    if (section == Section::kNone || section == Section::kAfterOffset) return Fail(__LINE__);
    const TrackKeyword* keyword = FindKeyword(word);
    if (keyword == nullptr) {
      // An unknown word is reported but does not end the parse: it alone is skipped, the section
      // stays, and the next token is tried as a keyword.
      KernelAssert(false, "false", SOURCE, __LINE__);
      continue;
    }
    // Types without a number use -1 for both loading and setting, so SetTrack searches with the
    // same key that LoadTrack stored.
    int number = -1;
    if (keyword->numbered) {
      if (scan.GetToken(word) == nullptr) return Fail(__LINE__);
      number = TextToInt32(word);
    }
    char name[TEXT_SCAN_WORD_MAX];
    if (scan.GetToken(name) == nullptr) return Fail(__LINE__);
    const bool done = section == Section::kLoad ? LoadTrack(name, keyword->type, number)
                                                : SetTrack(name, keyword->type, number);
    if (!done) return Fail(__LINE__);
  }
}

// The name word of a Load entry names nothing.
bool CDemo::LoadTrack(const char* /*name*/, int type, int number) {
  for (const CTrack& track : mTrack) {
    if (track.mStat != STAT_NOTUSE && track.mType == type && track.mNumber == number) return Fail(__LINE__);
  }
  // Success without a slot keeps the parse going; SetTrack skips the same types, so it does not
  // search for a track that was left out here.
  if (mMode == DEMO_MODE_MOVIE && !MovieBuilds(type)) return true;
  CTrack* track = nullptr;
  for (CTrack& slot : mTrack) {
    if (slot.mStat == STAT_NOTUSE) {
      track = &slot;
      break;
    }
  }
  if (track == nullptr || !track->Init(type, this)) return Fail(__LINE__);
  track->mNumber = static_cast<int16_t>(number);
  ++mTrackNum;
  if (mMode == DEMO_MODE_REALTIME) {
    CheckItemCount();
    if (type == TRACK_TYPE_EFFECT) {
      uint32_t dataSize = 0;
      // The effect resources are loaded together with the track, and SetTrack needs that track, so
      // they are handed over before any of its clips are parsed. A missing list or data item is
      // reported, but the entry still succeeds.
      uint8_t* data = mPackage.Item(DEMO_ITEM_EFFECT_DATA, &dataSize);
      const char* list = mPackage.Text(DEMO_ITEM_EFFECT_LIST);
      if (KernelAssert(list != nullptr && data != nullptr, "false", SOURCE, __LINE__)) {
        EffectSystemLoadItems(list, data, dataSize, EFFECT_LOAD_MODE_OTHER);
      }
    }
  }
  return true;
}

bool CDemo::SetTrack(const char* name, int type, int number) {
  if (mMode == DEMO_MODE_MOVIE && !MovieBuilds(type)) return true;
  CheckItemCount();
  const char* names = mPackage.Text(DEMO_ITEM_PARAM_NAMES);
  CTextScan scan;
  scan.SetText(names);
  // The line on which the name stands in the names item is also the index of its text in the
  // parameter package. Both items must therefore keep the same order.
  const int line = names != nullptr ? scan.FindLine(name) : -1;
  if (!KernelAssert(line != -1, "Line != -1", SOURCE, __LINE__)) return false;
  const char* text = mPackage.Nested(DEMO_ITEM_PARAMS).Text(line);
  if (text == nullptr) return Fail(__LINE__);
  CTrack* track = FindTrack(type, number);
  // A Set entry whose track was not declared earlier in the script ends here.
  if (!KernelAssert(track != nullptr, "pTrack", SOURCE, __LINE__)) return false;

  SDemoResource resource;
  // Stays null outside realtime mode and for types without a names item. Otherwise it points to a
  // local, so the clip parser may use it only during the call.
  const SDemoResource* pair = nullptr;
  const int namesItem = ResourceNamesItem(type);
  if (mMode == DEMO_MODE_REALTIME && namesItem >= 0) {
    resource.names = mPackage.Text(namesItem);
    resource.entries = mPackage.Nested(namesItem + 1);
    resource.stage = mStagePackage;
    resource.hasStage = mHasStagePackage;
    pair = &resource;
  }
  return DemoParseClips(track, text, pair);
}
