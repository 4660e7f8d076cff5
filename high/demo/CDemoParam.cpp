// The clip-parameter texts: the word reader and the clip parsers of the track types.
#include "high/demo/CDemoParam.h"

#include <cmath>
#include <cstring>

#include "high/demo/CCameraClip.h"
#include "high/demo/CDemo.h"
#include "high/demo/CEffectClip.h"
#include "high/demo/CFadeClip.h"
#include "high/demo/CHideClip.h"
#include "high/demo/CLightClip.h"
#include "high/demo/CMessageClip.h"
#include "high/demo/CModelClip.h"
#include "high/demo/CMotionClip.h"
#include "high/demo/CPadVibeClip.h"
#include "high/demo/CProgramClip.h"
#include "high/demo/CScrEfcClip.h"
#include "high/demo/CSoundClip.h"
#include "high/demo/CTrack.h"
#include "high/demo/CWorkRateClip.h"
#include "high/model/MdlFile.h"
#include "low/KernelAssert.h"

namespace {

// Parse failures are reported as the script's.
constexpr char SOURCE[] = "high/CDemo";
// The message says in Japanese that AllSave has most likely not been done. It is reported when the
// name of a "Model" key is found neither in the cutscene's lists nor in the stage package; a
// missing texture gets the plain report.
constexpr char kModelMissing[] = "AllSaveがなされていない可能性が高いです。";

// Reports a failure and returns false, so a parser can report and give up in one return statement.
// The caller passes its own __LINE__, which makes the report point at the check that failed and
// not at this helper.
bool Fail(int line) {
  KernelAssert(false, "false", SOURCE, line);
  return false;
}

// Is wants the whole word, with the same letter case. Has accepts the key anywhere inside the
// word, so Has("CameraLife", "Life") holds while Is does not.
bool Is(const char* word, const char* key) { return std::strcmp(word, key) == 0; }
bool Has(const char* word, const char* part) { return std::strstr(word, part) != nullptr; }

// ---- the reader ----

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Both readers are set to the start of the text, and the mode decides which of them later calls
// advance. mpCursor points into the caller's text, so that text must stay valid for as long as
// words are read.
void CDemoText::Begin(const char* text, Mode mode) {
  mMode = mode;
  mpCursor = text;
  mScan.SetText(text);
}

// Reads the next word and returns false when there is none. The callers here pass buffers of
// TEXT_SCAN_WORD_MAX characters. Only the WORDS reader below skips blanks and ';' comments itself;
// SCANNER mode leaves all of that to mScan.
bool CDemoText::Next(char* word) {
  if (mMode == SCANNER) return mScan.GetToken(word) != nullptr;
  word[0] = '\0';
  // Each round takes one word. The loop goes round again only after a comment, so several comment
  // lines in a row are passed within one call.
  for (;;) {
    if (mpCursor == nullptr) return false;
    const char* start = mpCursor;
    while (IsBlank(*start)) ++start;
    const char* after = GetWord(start, word);
    if (after == nullptr) {
      // The cursor stays behind the skipped blanks, so a further call tries again from the same
      // place.
      mpCursor = start;
      return false;
    }
    // Only the first character of a word opens a comment. The search for the line feed begins at
    // the start of this word and not behind it, so the comment's own line end is found even when
    // the comment is a lone ';'.
    if (word[0] != ';') {
      mpCursor = after;
      return true;
    }
    // A comment runs to the next line feed, which must be followed by more text.
    const char* lineFeed = std::strchr(start, '\n');
    if (lineFeed == nullptr || lineFeed[1] == '\0') {
      // A null cursor marks the text as used up, and each later call then fails at once. The word
      // is cleared so that the comment's text is not left in the caller's buffer.
      mpCursor = nullptr;
      word[0] = '\0';
      return false;
    }
    mpCursor = lineFeed + 1;
  }
}

// Reads a word as Next does and then puts the cursor back, so the following read returns the same
// word. In WORDS mode this also undoes the null cursor that a closing comment leaves.
bool CDemoText::Peek(char* word) {
  if (mMode == SCANNER) {
    const char* cursor = mScan.GetCursor();
    const bool found = mScan.GetToken(word) != nullptr;
    mScan.SetCursor(cursor);
    return found;
  }
  const char* cursor = mpCursor;
  const bool found = Next(word);
  mpCursor = cursor;
  return found;
}

// Reads a value that belongs to a key. In SCANNER mode the result is true even when no word is
// left, so a missing value can stop the parse only for the track types read in WORDS mode.
bool CDemoText::Word(char* word) { return Next(word) || mMode == SCANNER; }

// When the read fails, *value keeps what it held, so a caller's default survives.
bool CDemoText::Int(int32_t* value) {
  char word[TEXT_SCAN_WORD_MAX];
  if (!Word(word)) return false;
  *value = TextToInt32(word);
  return true;
}

bool CDemoText::Float(float* value) {
  char word[TEXT_SCAN_WORD_MAX];
  if (!Word(word)) return false;
  *value = TextToFloat(word);
  return true;
}

namespace {

// ---- keys ----

enum class Key { kDone, kUnknown, kFail };

// Turns the result of a value read into a key result: a failed read becomes kFail, which ends the
// whole parse and not just this key.
Key Done(bool read) { return read ? Key::kDone : Key::kFail; }

// Reads a full 32-bit integer and then narrows it to the field's type without a range check. For a
// uint8_t field, 300 is stored as 44 (300 - 256). A failed read leaves the field as it was.
template <class T>
bool IntAs(CDemoText& in, T* out) {
  int32_t value = 0;
  if (!in.Int(&value)) return false;
  *out = static_cast<T>(value);
  return true;
}

// Stops at the first value that cannot be read. The values before it have already been stored by
// then.
bool Floats(CDemoText& in, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (!in.Float(&out[i])) return false;
  }
  return true;
}

// The keys of every clip; `contained` matches any word that contains the key (camera texts).
Key CommonKey(const char* word, CDemoText& in, CClip* clip, bool contained) {
  // With `contained` set, a camera word such as "CameraSetFrame" counts as "SetFrame"; without it
  // the word must be equal to the key.
  auto match = [&](const char* key) { return contained ? Has(word, key) : Is(word, key); };
  if (match("SetFrame")) {
    float frame = 0.0f;
    if (!in.Float(&frame)) return Key::kFail;
    // The start frame is a whole number and not below zero: 12.7 becomes 12, and -3 becomes 0. The
    // skip and cut frames below are stored just as they are read.
    frame = std::trunc(frame);
    clip->mStartFrame = frame > 0.0f ? frame : 0.0f;
    return Key::kDone;
  }
  if (match("SkipFrame")) return Done(in.Float(&clip->mSkipFrame));
  if (match("CutFrame")) return Done(in.Float(&clip->mCutFrame));
  if (match("ClipScale")) return Done(in.Float(&clip->mScale));
  return Key::kUnknown;
}

// A resource of the cutscene's lists, none when missing.
SDemoData Find(const SDemoResource* resource, const char* name) {
  return resource != nullptr ? resource->Find(name) : SDemoData{};
}

// A text resource: none unless a NUL ends it inside its entry.
const char* FindText(const SDemoResource* resource, const char* name) {
  const SDemoData found = Find(resource, name);
  // The search for the NUL is limited to the entry's own size, so it does not run into the data
  // behind it. The clips can then keep the result as an ordinary C string.
  if (found.data == nullptr || std::memchr(found.data, '\0', found.size) == nullptr) return nullptr;
  return reinterpret_cast<const char*>(found.data);
}

// A model or texture: the cutscene's lists, then the stage package.
SDemoData FindModelData(const SDemoResource* resource, const char* name) {
  SDemoData found = Find(resource, name);
  // The stage package is asked only when the cutscene's lists have nothing, so an entry in the
  // lists wins over one of the same name in the stage.
  if (found.data == nullptr && resource != nullptr) found = resource->FindInStage(name);
  return found;
}

// ---- per type ----

Key WorkRateKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource*) {
  auto* c = static_cast<CWorkRateClip*>(clip);
  char value[TEXT_SCAN_WORD_MAX];
  if (Is(word, "ChangeType")) {
    if (!in.Word(value)) return Key::kFail;
    // Only the first letter counts, so "DIRECT" and "D" mean the same. Another letter is reported,
    // but the clip keeps its change type and the parse goes on.
    if (value[0] == 'D') {
      c->mChangeType = WORKRATE_CHANGE_DIRECT;
    } else if (value[0] == 'L') {
      c->mChangeType = WORKRATE_CHANGE_LINEAR;
    } else {
      KernelAssert(false, "false", SOURCE, __LINE__);
    }
    return Key::kDone;
  }
  if (Is(word, "Life")) return Done(in.Float(&c->mLife));
  if (Is(word, "SrcValue") || Is(word, "DistValue")) {
    float rate = 0.0f;
    if (!in.Float(&rate)) return Key::kFail;
    // A rate must be above zero. Zero or a negative value fails the whole parse, for the source
    // value and the target value alike.
    if (rate <= 0.0f) {
      Fail(__LINE__);
      return Key::kFail;
    }
    if (Is(word, "SrcValue")) {
      c->mSrcValue = rate;
    } else {
      c->mDistValue = rate;
    }
    return Key::kDone;
  }
  return Key::kUnknown;
}

Key CameraKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource* resource) {
  auto* c = static_cast<CCameraClip*>(clip);
  // This test has to come before the one for "Camera": both look for a part of the word, so
  // "CameraLife" would otherwise be read as the name of camera data.
  if (Has(word, "Life")) return Done(in.Float(&c->mLength));
  if (Has(word, "Camera")) {
    char name[TEXT_SCAN_WORD_MAX];
    in.Word(name);
    // The result is stored without a check, so a camera name that is not found does not stop the
    // parse, unlike a missing model.
    const SDemoData data = Find(resource, name);
    c->mpData = data.data;
    c->mDataSize = data.size;
    return Key::kDone;
  }
  int16_t* fog = Is(word, "FogMax") ? &c->mFogMax
                 : Is(word, "FogMin") ? &c->mFogMin
                 : Is(word, "FogNear") ? &c->mFogNear
                 : Is(word, "FogFar") ? &c->mFogFar
                                      : nullptr;
  if (fog != nullptr) {
    // The value is read as a float, cut toward zero and then narrowed to 16 bits, so 1500.8 is
    // stored as 1500. A single fog key is enough to set mFogFlag; the other fog fields then keep
    // the values they had.
    float value = 0.0f;
    in.Float(&value);
    *fog = static_cast<int16_t>(static_cast<int32_t>(value));
    c->mFogFlag = 1;
    return Key::kDone;
  }
  if (Is(word, "FogColor")) {
    IntAs(in, &c->mFogRed);
    IntAs(in, &c->mFogGreen);
    IntAs(in, &c->mFogBlue);
    c->mFogFlag = 1;
    return Key::kDone;
  }
  return Key::kUnknown;
}

// A word that is neither of the two gives 0, and the crush entry is still stored, without a flag.
uint32_t CrushFlagWord(const char* word) {
  if (Is(word, "HALF")) return CRUSH_HALF;
  if (Is(word, "QUARTER")) return CRUSH_QUARTER;
  return 0;
}

Key ModelCrushKey(CModelClip* c, CDemoText& in) {
  char part[TEXT_SCAN_WORD_MAX];
  char flag[TEXT_SCAN_WORD_MAX];
  in.Word(part);
  in.Word(flag);
  // Both words are read before this check, so a line beyond the limit is dropped whole and the
  // reader stands on the next key.
  if (c->mCrushNum >= MODEL_CLIP_CRUSH_MAX) return Key::kDone;
  // "ALL" uses entry 0 alone and overwrites what an earlier line put there. mCrushNum then holds
  // the marker CRUSH_ALL and is no longer a count of entries.
  if (Is(part, "ALL")) {
    c->mCrushNum = CRUSH_ALL;
    c->mCrush[0] = SModelCrush{0, CrushFlagWord(flag)};
  } else {
    c->mCrush[c->mCrushNum++] = SModelCrush{static_cast<int16_t>(TextToInt32(part)), CrushFlagWord(flag)};
  }
  c->mCrushOn = 1;
  return Key::kDone;
}

Key TexPaintKey(CModelClip* c, CDemoText& in) {
  // Past the limit the line's five words are not read here. They go back to ParseClosed one by
  // one, where a number or "ALL" matches no key and is skipped silently.
  if (c->mTexPaintNum >= MODEL_CLIP_TEXPAINT_MAX) return Key::kDone;
  char texture[TEXT_SCAN_WORD_MAX];
  in.Word(texture);
  int32_t rgba[4] = {};
  for (int32_t& v : rgba) in.Int(&v);
  STexPaint& paint = c->mTexPaint[c->mTexPaintNum++];
  paint.on = 1;
  // 255 stands for all textures, so a line that gives the number 255 has the same effect as "ALL".
  paint.texture = Is(texture, "ALL") ? 255 : static_cast<uint8_t>(TextToInt32(texture));
  // A negative fourth value means that the paint leaves alpha alone. The colour has red in the
  // lowest byte: 255 128 0 64 gives 0x400080FF with alphaOn 1, and 255 128 0 -1 gives 0x000080FF
  // with alphaOn 0.
  paint.alphaOn = rgba[3] >= 0 ? 1 : 0;
  // Alpha is kept unsigned because a value of 128 or more, shifted left by 24 bits, would not fit
  // a signed int.
  const uint32_t alpha = rgba[3] >= 0 ? static_cast<uint8_t>(rgba[3]) : 0u;
  paint.color = static_cast<uint8_t>(rgba[0]) | static_cast<uint8_t>(rgba[1]) << 8 | static_cast<uint8_t>(rgba[2]) << 16 |
                alpha << 24;
  return Key::kDone;
}

// A name that is not in the table gives 0. ModelKey takes 0 as no level and clears mOtLevelOn, so
// a misspelt name turns the override off without a report.
uint8_t OtLevelCode(const char* word) {
  static const struct {
    const char* name;
    uint8_t code;
  } kLevels[] = {
      {"SYS_OT_LV_MDL_FAR", OT_LEVEL_MDL_FAR},       {"SYS_OT_LV_MDL_STG", OT_LEVEL_MDL_STG},
      {"SYS_OT_LV_MDL_SHW", OT_LEVEL_MDL_SHW},       {"SYS_OT_LV_MDL_STX_1ST", OT_LEVEL_MDL_STX_1ST},
      {"SYS_OT_LV_MDL_OBJ", OT_LEVEL_MDL_OBJ},       {"SYS_OT_LV_MDL_STX", OT_LEVEL_MDL_STX},
      {"SYS_OT_LV_MDL_POST_STX", OT_LEVEL_MDL_POST_STX}, {"SYS_OT_LV_MDL_SEMI", OT_LEVEL_MDL_SEMI},
  };
  for (const auto& level : kLevels) {
    if (Is(word, level.name)) return level.code;
  }
  return 0;
}

// The kind comes from the model data itself and not from the name or the key in the text. Data of
// another kind gives DEMO_MODEL_NONE, though ModelKey still stores its pointer and size.
int32_t ModelKindOf(const SDemoData& data) {
  switch (MdlGetKind(data.data, data.size)) {
    case MDL_KIND_MOD: return DEMO_MODEL_MOD;
    case MDL_KIND_EFM: return DEMO_MODEL_EFM;
    case MDL_KIND_SCM: return DEMO_MODEL_SCM;
    default: return DEMO_MODEL_NONE;
  }
}

Key ModelKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource* resource) {
  auto* c = static_cast<CModelClip*>(clip);
  char value[TEXT_SCAN_WORD_MAX];
  int32_t n = 0;
  if (Is(word, "Life")) return Done(in.Float(&c->mLife));
  if (Is(word, "Pos")) return Done(Floats(in, c->mPos, 3));
  if (Is(word, "Rot")) return Done(Floats(in, c->mRot, 3));
  // The key itself switches the constraint on; the track and then the bone follow as its two
  // values.
  if (Is(word, "CnsPos")) {
    c->mCnsPosOn = 1;
    IntAs(in, &c->mCnsPosTrack);
    return Done(IntAs(in, &c->mCnsPosBone));
  }
  if (Is(word, "UseCulling")) return Done(IntAs(in, &c->mUseCulling));
  if (Is(word, "CullingRange")) return Done(in.Float(&c->mCullingRange));
  if (Is(word, "UseStx")) return Done(IntAs(in, &c->mUseStx));
  if (Is(word, "StxU")) return Done(in.Float(&c->mStxU));
  if (Is(word, "StxV")) return Done(in.Float(&c->mStxV));
  if (Is(word, "UseScr")) return Done(IntAs(in, &c->mUseScr));
  if (Is(word, "ScrU")) return Done(in.Float(&c->mScrU));
  if (Is(word, "ScrV")) return Done(in.Float(&c->mScrV));
  if (Is(word, "OtLevel")) {
    in.Word(value);
    c->mOtLevel = OtLevelCode(value);
    c->mOtLevelOn = c->mOtLevel != 0 ? 1 : 0;
    return Key::kDone;
  }
  if (Is(word, "OtPri")) return Done(IntAs(in, &c->mOtPri));
  if (Is(word, "Special")) return Done(in.Int(&c->mSpecial));
  if (Is(word, "Crush")) return ModelCrushKey(c, in);
  if (Is(word, "RefMotion")) {
    c->mRefMotionOn = 1;
    return Done(IntAs(in, &c->mRefMotion));
  }
  if (Is(word, "CalcMatrix")) return Done(IntAs(in, &c->mCalcMatrix));
  // Any value other than zero is stored as 1, so these two fields only take 0 or 1.
  if (Is(word, "TexMode") || Is(word, "ClutMode")) {
    in.Int(&n);
    if (Is(word, "TexMode")) {
      c->mTexMode = n != 0 ? 1 : 0;
    } else {
      c->mClutMode = n != 0 ? 1 : 0;
    }
    return Key::kDone;
  }
  if (Is(word, "Light")) return Done(IntAs(in, &c->mLight));
  if (Is(word, "LightParent")) return Done(IntAs(in, &c->mLightParent));
  if (Is(word, "TexPaint")) return TexPaintKey(c, in);
  if (Is(word, "Constant")) {
    c->mConstant = 1;
    return Key::kDone;
  }
  if (Is(word, "VtxPaint")) {
    c->mVtxPaint = 1;
    IntAs(in, &c->mVtxRed);
    IntAs(in, &c->mVtxGreen);
    return Done(IntAs(in, &c->mVtxBlue));
  }
  if (Is(word, "Model") || Is(word, "Texture")) {
    const bool model = Is(word, "Model");
    in.Word(value);
    const SDemoData data = FindModelData(resource, value);
    // A model or texture that cannot be found ends the parse of the whole track. The other
    // resources of this clip are less strict: "Cloth" is left null without a word, while
    // "ClothSim1D" and "Shadow" are reported and the parse goes on.
    if (data.data == nullptr) {
      if (model) {
        KernelAssertMsg(false, "false", kModelMissing, SOURCE, __LINE__);
      } else {
        KernelAssert(false, "false", SOURCE, __LINE__);
      }
      return Key::kFail;
    }
    if (model) {
      c->mpModel = data.data;
      c->mModelSize = data.size;
      c->mModelKind = ModelKindOf(data);
    } else {
      c->mpTexture = data.data;
      c->mTextureSize = data.size;
    }
    return Key::kDone;
  }
  if (Is(word, "Cloth")) {
    in.Word(value);
    // Null when the name is unknown or the text has no closing NUL inside its entry.
    c->mpCloth = FindText(resource, value);
    return Key::kDone;
  }
  if (Is(word, "ClothSim1D")) {
    in.Word(value);
    c->mpClothSim1D = FindText(resource, value);
    KernelAssert(c->mpClothSim1D != nullptr, "ClothSim1D", SOURCE, __LINE__);
    return Key::kDone;
  }
  if (Is(word, "Shadow")) {
    in.Word(value);
    const SDemoData data = Find(resource, value);
    KernelAssert(data.data != nullptr, "Shadow", SOURCE, __LINE__);
    c->mpShadow = data.data;
    c->mShadowSize = data.size;
    return Key::kDone;
  }
  if (Is(word, "ClothSim1DCnsPos0") || Is(word, "ClothSim1DCnsPos1")) {
    int16_t* pos = Is(word, "ClothSim1DCnsPos0") ? c->mClothSim1DCnsPos0 : c->mClothSim1DCnsPos1;
    IntAs(in, &pos[0]);
    return Done(IntAs(in, &pos[1]));
  }
  return Key::kUnknown;
}

// Each option is a bit of its own, so several can be combined. An unknown word gives 0, which
// leaves the entry's flags unchanged.
uint32_t CrushOptionWord(const char* word) {
  static const struct {
    const char* name;
    uint32_t bit;
  } kOptions[] = {
      {"DELAY", 0x1000},    {"CLUSTER", 0x2000}, {"SPEED_CHG", 0x4000}, {"GRAVITY", 0x8000},  {"SPIN", 0x10000},
      {"CRUMBLE", 0x20000}, {"ASCEND", 0x40000}, {"BLINK", 0x80000},    {"REDUCE", 0x100000},
  };
  for (const auto& option : kOptions) {
    if (Is(word, option.name)) return option.bit;
  }
  return 0;
}

// The crush entry a "CrushPresetNo" or "CrushOption" line names: "ALL" the first, else the entry
// of that part; null (reported) when there is none.
SMotionCrush* NamedCrush(CMotionClip* c, const char* part) {
  if (Is(part, "ALL")) return &c->mCrush[0];
  // After an "ALL" line mCrushNum is a marker and not a count, and entry 0 is then the only one to
  // search.
  const int count = c->mCrushNum == CRUSH_ALL ? 1 : c->mCrushNum;
  const int16_t number = static_cast<int16_t>(TextToInt32(part));
  // The first match wins. If two "Crush" lines name the same part, later preset and option lines
  // reach only the first entry.
  for (int i = 0; i < count; ++i) {
    if (c->mCrush[i].part == number) return &c->mCrush[i];
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return nullptr;
}

Key MotionCrushKey(const char* word, CMotionClip* c, CDemoText& in) {
  char part[TEXT_SCAN_WORD_MAX];
  char value[TEXT_SCAN_WORD_MAX];
  // All three crush keys have the form part, value, so both words are read before the key is told
  // apart. That keeps the reader in step even when the line is then dropped.
  in.Word(part);
  in.Word(value);
  if (Is(word, "Crush")) {
    if (c->mCrushNum >= MODEL_CLIP_CRUSH_MAX) return Key::kDone;
    const int16_t preset = static_cast<int16_t>(TextToInt32(value));
    if (Is(part, "ALL")) {
      c->mCrushNum = CRUSH_ALL;
      // A new entry starts with CRUSH_OPTION_MOVE as its only flag; "CrushOption" lines add to it
      // afterwards.
      c->mCrush[0] = SMotionCrush{0, CRUSH_OPTION_MOVE, preset, 0};
    } else {
      c->mCrush[c->mCrushNum++] = SMotionCrush{static_cast<int16_t>(TextToInt32(part)), CRUSH_OPTION_MOVE, preset, 0};
    }
    c->mCrushOn = 1;
    return Key::kDone;
  }
  // "CrushPresetNo" and "CrushOption" change an entry that a "Crush" line has already made, so
  // they must come after it. Without one, NamedCrush reports the line and it has no effect.
  SMotionCrush* entry = NamedCrush(c, part);
  if (entry == nullptr) return Key::kDone;
  if (Is(word, "CrushPresetNo")) {
    entry->preset2 = static_cast<int16_t>(TextToInt32(value));
  } else {
    // Options add up over several lines: DELAY (0x1000) and then SPIN (0x10000) set 0x11000 on top
    // of the flags already there.
    entry->flags |= CrushOptionWord(value);
  }
  return Key::kDone;
}

Key MotionKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource* resource) {
  auto* c = static_cast<CMotionClip*>(clip);
  char value[TEXT_SCAN_WORD_MAX];
  if (Is(word, "Life")) return Done(in.Float(&c->mLife));
  if (Is(word, "Motion")) {
    in.Word(value);
    const SDemoData data = Find(resource, value);
    c->mpMotion = data.data;
    c->mMotionSize = data.size;
    return Key::kDone;
  }
  if (Is(word, "Cloth") || Is(word, "TexScroll")) {
    in.Word(value);
    if (Is(word, "Cloth")) {
      c->mpCloth = FindText(resource, value);
    } else {
      c->mpTexScroll = FindText(resource, value);
    }
    return Key::kDone;
  }
  if (Is(word, "UseCulling")) {
    // The extra flag records that the text gave a value, which tells a given 0 apart from a key
    // that is absent. "ClothMode" does the same with mClothModeOn.
    c->mUseCullingOn = 1;
    return Done(IntAs(in, &c->mUseCulling));
  }
  // Takes no value; the key alone selects the mode. Both reset keys write the same field, so the
  // later one in a block wins.
  if (Is(word, "ResetClt")) {
    c->mResetClt = 1;
    return Key::kDone;
  }
  if (Is(word, "ResetClt2")) {
    c->mResetClt = 2;
    return Key::kDone;
  }
  if (Is(word, "ResetCltLevel")) return Done(IntAs(in, &c->mResetCltLevel));
  if (Is(word, "Crush") || Is(word, "CrushPresetNo") || Is(word, "CrushOption")) return MotionCrushKey(word, c, in);
  if (Is(word, "UVScroll")) return Done(IntAs(in, &c->mUvScroll));
  if (Is(word, "UVScrollPartsNo")) return Done(IntAs(in, &c->mUvScrollPartsNo));
  if (Is(word, "UVScrollTexNo")) return Done(IntAs(in, &c->mUvScrollTexNo));
  if (Is(word, "UVScrollUV")) {
    in.Float(&c->mUvScrollU);
    return Done(in.Float(&c->mUvScrollV));
  }
  if (Is(word, "ClothMode")) {
    c->mClothModeOn = 1;
    return Done(IntAs(in, &c->mClothMode));
  }
  if (Is(word, "Pos")) {
    // The text gives only three numbers. The fourth component is fixed here, at 1 for a position
    // and 0 for a rotation.
    c->mPos[3] = 1.0f;
    return Done(Floats(in, c->mPos, 3));
  }
  if (Is(word, "Rot")) {
    c->mRot[3] = 0.0f;
    return Done(Floats(in, c->mRot, 3));
  }
  static const char* const kOffset[] = {"OffsetOn", "OffsetOff", "OffsetSet"};
  static const char* const kCns[] = {"CnsOn", "CnsOff", "CnsSet"};
  for (int i = 0; i < 3; ++i) {
    if (Is(word, kOffset[i])) {
      // The mode is the name's place in its table plus one: On is 1, Off is 2 and Set is 3. These
      // keys do not write 0.
      c->mOffsetMode = static_cast<uint8_t>(i + 1);
      return Key::kDone;
    }
    if (Is(word, kCns[i])) {
      c->mCnsMode = static_cast<uint8_t>(i + 1);
      return Key::kDone;
    }
  }
  if (Is(word, "CnsTrack")) return Done(IntAs(in, &c->mCnsTrack));
  if (Is(word, "CnsBone")) return Done(IntAs(in, &c->mCnsBone));
  return Key::kUnknown;
}

Key HideKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource* resource) {
  auto* c = static_cast<CHideClip*>(clip);
  char value[TEXT_SCAN_WORD_MAX];
  int32_t n = 0;
  if (Is(word, "Life")) return Done(in.Float(&c->mLife));
  if (Is(word, "Hide")) {
    in.Word(value);
    const SDemoData data = Find(resource, value);
    c->mpHide = data.data;
    c->mHideSize = data.size;
    return Key::kDone;
  }
  if (Is(word, "HideKind")) {
    in.Word(value);
    // The first letter decides, and 'D' selects HIDE_KIND_SHOW. Another letter is reported and the
    // kind stays as it was.
    if (value[0] == 'A') {
      c->mHideKind = HIDE_KIND_ANIME;
    } else if (value[0] == 'H') {
      c->mHideKind = HIDE_KIND_HIDE;
    } else if (value[0] == 'D') {
      c->mHideKind = HIDE_KIND_SHOW;
    } else {
      KernelAssert(false, "false", SOURCE, __LINE__);
    }
    return Key::kDone;
  }
  if (Is(word, "Shadow")) {
    in.Int(&n);
    // A number outside the range from HIDE_SHADOW_NONE to HIDE_SHADOW_DRAWN is ignored without a
    // report, and the clip keeps its setting.
    if (n >= HIDE_SHADOW_NONE && n <= HIDE_SHADOW_DRAWN) c->mShadow = static_cast<uint8_t>(n);
    return Key::kDone;
  }
  if (Is(word, "ShadowParamSet")) return Done(IntAs(in, &c->mShadowParamSet));
  if (Is(word, "ShadowDarkness")) return Done(IntAs(in, &c->mShadowDarkness));
  if (Is(word, "ShadowSoftness")) return Done(IntAs(in, &c->mShadowSoftness));
  if (Is(word, "ShadowSoftRange")) return Done(in.Float(&c->mShadowSoftRange));
  if (Is(word, "ColChange")) return Done(IntAs(in, &c->mColChange));
  if (Is(word, "ColChangeTexNo")) return Done(IntAs(in, &c->mColChangeTexNo));
  uint8_t* channel = Is(word, "ColChangeR")   ? c->mColChangeR
                     : Is(word, "ColChangeG") ? c->mColChangeG
                     : Is(word, "ColChangeB") ? c->mColChangeB
                     : Is(word, "ColChangeF") ? c->mColChangeF
                                              : nullptr;
  // Each of the four keys fills one channel with four values, so a full colour change needs all
  // four lines.
  if (channel != nullptr) {
    for (int i = 0; i < 4; ++i) IntAs(in, &channel[i]);
    return Key::kDone;
  }
  if (Is(word, "AlphaChange")) return Done(IntAs(in, &c->mAlphaChange));
  if (Is(word, "AlphaStart")) return Done(IntAs(in, &c->mAlphaStart));
  if (Is(word, "AlphaEnd")) return Done(IntAs(in, &c->mAlphaEnd));
  if (Is(word, "AlphaBlendMode")) return Done(IntAs(in, &c->mAlphaBlendMode));
  return Key::kUnknown;
}

Key EffectKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource*) {
  auto* c = static_cast<CEffectClip*>(clip);
  int32_t n = 0;
  if (Is(word, "Id")) {
    char value[TEXT_SCAN_WORD_MAX];
    in.Word(value);
    // The place of the letter is the stored kind: P is 0, E is 1, G is 2 and V is 3. Changing the
    // order changes the meaning of the kinds.
    static const char kLetters[] = "PEGV";
    // strchr also finds the closing NUL of kLetters, so without this test an empty word would pass
    // as kind 4.
    const char* at = value[0] != '\0' ? std::strchr(kLetters, value[0]) : nullptr;
    // KernelAssert hands back its condition, so an unknown letter is reported and mKind keeps its
    // value.
    if (KernelAssert(at != nullptr, "false", SOURCE, __LINE__)) c->mKind = static_cast<uint8_t>(at - kLetters);
    return Key::kDone;
  }
  if (Is(word, "No")) return Done(IntAs(in, &c->mNo));
  if (Is(word, "Pos")) return Done(Floats(in, c->mPos, 3));
  if (Is(word, "Rot")) return Done(Floats(in, c->mRot, 3));
  if (Is(word, "Sca")) return Done(Floats(in, c->mSca, 3));
  if (Is(word, "WaitTimer")) return Done(in.Float(&c->mWaitTimer));
  if (Is(word, "IsChain")) {
    in.Int(&n);
    c->mIsChain = n != 0 ? 1 : 0;
    return Key::kDone;
  }
  if (Is(word, "SpFlag")) return Done(IntAs(in, &c->mAttachMode));
  if (Is(word, "SpTrackNo")) return Done(IntAs(in, &c->mAttachTrack));
  if (Is(word, "SpBoneNo")) return Done(IntAs(in, &c->mBone));
  return Key::kUnknown;
}

Key LightKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource*) {
  auto* c = static_cast<CLightClip*>(clip);
  int32_t n = 0;
  if (Is(word, "ValidType")) return Done(IntAs(in, &c->mValidType));
  if (Is(word, "IsMinus") || Is(word, "Type")) {
    // Light texts are read in WORDS mode, where a missing value is noticed; it then fails the
    // parse before either field is written.
    if (!in.Int(&n)) return Key::kFail;
    if (Is(word, "IsMinus")) {
      c->mIsMinus = n != 0 ? 1 : 0;
    } else {
      c->mType = n != 0 ? 1 : 0;
    }
    return Key::kDone;
  }
  if (Is(word, "Life")) return Done(in.Float(&c->mLife));
  if (Is(word, "SrcPos")) return Done(Floats(in, c->mSrcPos, 3));
  if (Is(word, "SrcForce")) return Done(in.Float(&c->mSrcForce));
  if (Is(word, "SrcRange")) return Done(in.Float(&c->mSrcRange));
  if (Is(word, "DstPos")) return Done(Floats(in, c->mDstPos, 3));
  if (Is(word, "DstForce")) return Done(in.Float(&c->mDstForce));
  if (Is(word, "DstRange")) return Done(in.Float(&c->mDstRange));
  if (Is(word, "SrcRgb") || Is(word, "DstRgb")) {
    int16_t* rgb = Is(word, "SrcRgb") ? c->mSrcRgb : c->mDstRgb;
    for (int i = 0; i < 3; ++i) {
      if (!IntAs(in, &rgb[i])) return Key::kFail;
    }
    return Key::kDone;
  }
  if (Is(word, "MoveType")) return Done(IntAs(in, &c->mMoveType));
  return Key::kUnknown;
}

Key PadVibeKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource*) {
  auto* c = static_cast<CPadVibeClip*>(clip);
  float* motor = Is(word, "LMotorSt")   ? &c->mLMotorSt
                 : Is(word, "LMotorEd") ? &c->mLMotorEd
                 : Is(word, "SMotorSt") ? &c->mSMotorSt
                 : Is(word, "SMotorEd") ? &c->mSMotorEd
                                        : nullptr;
  if (motor != nullptr) {
    // The motor strengths are written as integers in the text and kept as floats in the clip.
    int32_t n = 0;
    in.Int(&n);
    *motor = static_cast<float>(n);
    return Key::kDone;
  }
  if (Is(word, "Life")) return Done(in.Float(&c->mLife));
  return Key::kUnknown;
}

Key FadeKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource*) {
  auto* c = static_cast<CFadeClip*>(clip);
  if (Is(word, "FadeType")) {
    char value[TEXT_SCAN_WORD_MAX];
    in.Word(value);
    static const char kLetters[] = "ION";
    const char* at = value[0] != '\0' ? std::strchr(kLetters, value[0]) : nullptr;
    if (KernelAssert(at != nullptr, "false", SOURCE, __LINE__)) c->mFadeType = static_cast<uint8_t>(at - kLetters);
    return Key::kDone;
  }
  if (Is(word, "DistRGBA")) {
    // The fourth value is read and not used: a fade is always opaque.
    int32_t unusedAlpha = 0;
    IntAs(in, &c->mRed);
    IntAs(in, &c->mGreen);
    IntAs(in, &c->mBlue);
    // The value still has to be taken from the text; left there, it would come back to ParseOpen
    // as an unknown key and be reported.
    in.Int(&unusedAlpha);
    return Key::kDone;
  }
  if (Is(word, "Life")) return Done(in.Float(&c->mLife));
  return Key::kUnknown;
}

Key ProgramKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource*) {
  auto* c = static_cast<CProgramClip*>(clip);
  if (Is(word, "No")) return Done(in.Int(&c->mNo));
  if (Is(word, "Arg")) {
    // Reads as many integers as mArg has entries, so the text must give them all. With fewer, the
    // words of the next key would be taken as arguments.
    for (int32_t& arg : c->mArg) in.Int(&arg);
    return Key::kDone;
  }
  return Key::kUnknown;
}

Key MessageKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource*) {
  if (Is(word, "No")) return Done(in.Int(&static_cast<CMessageClip*>(clip)->mNo));
  return Key::kUnknown;
}

Key SoundKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource*) {
  if (Is(word, "No")) return Done(in.Int(&static_cast<CSoundClip*>(clip)->mNo));
  return Key::kUnknown;
}

Key ScrEfcKey(const char* word, CDemoText& in, CClip* clip, const SDemoResource*) {
  auto* c = static_cast<CScrEfcClip*>(clip);
  if (Is(word, "Id")) {
    char tag[TEXT_SCAN_WORD_MAX];
    if (!in.Word(tag)) return Key::kFail;
    c->SetKind(tag);
    return Key::kDone;
  }
  if (Is(word, "Life")) return Done(in.Float(&c->mLife));
  // ParseParam goes on reading from the same reader, so any word it leaves is taken as the next
  // key.
  if (Is(word, "Param")) return Done(c->ParseParam(in));
  return Key::kUnknown;
}

// ---- the parse ----

using KeyParser = Key (*)(const char* word, CDemoText& in, CClip* clip, const SDemoResource* resource);

// What sets one track type's text apart from another: the function for its own keys, the reader it
// is read with and the block form.
struct TypeParser {
  KeyParser key;
  CDemoText::Mode mode;
  bool closed;  // closed blocks: "#" "Clip" ... "#" "End" per clip
};

// Fills *parser only when it returns true. False means that the type has no clip text, which
// DemoParseClips treats as success.
bool ParserOf(int type, TypeParser* parser) {
  switch (type) {
    case TRACK_TYPE_WORKRATE: *parser = {WorkRateKey, CDemoText::WORDS, false}; return true;
    case TRACK_TYPE_CAMERA: *parser = {CameraKey, CDemoText::SCANNER, true}; return true;
    case TRACK_TYPE_MODEL: *parser = {ModelKey, CDemoText::SCANNER, true}; return true;
    case TRACK_TYPE_MOTION: *parser = {MotionKey, CDemoText::SCANNER, true}; return true;
    case TRACK_TYPE_HIDE: *parser = {HideKey, CDemoText::SCANNER, true}; return true;
    case TRACK_TYPE_EFFECT: *parser = {EffectKey, CDemoText::SCANNER, false}; return true;
    case TRACK_TYPE_LIGHT: *parser = {LightKey, CDemoText::WORDS, false}; return true;
    case TRACK_TYPE_PADVIBE: *parser = {PadVibeKey, CDemoText::SCANNER, false}; return true;
    case TRACK_TYPE_FADE: *parser = {FadeKey, CDemoText::SCANNER, false}; return true;
    case TRACK_TYPE_PROGRAM: *parser = {ProgramKey, CDemoText::SCANNER, false}; return true;
    case TRACK_TYPE_MESSAGE: *parser = {MessageKey, CDemoText::SCANNER, false}; return true;
    case TRACK_TYPE_SOUND: *parser = {SoundKey, CDemoText::SCANNER, false}; return true;
    case TRACK_TYPE_SCREFC: *parser = {ScrEfcKey, CDemoText::WORDS, false}; return true;
    default: return false;
  }
}

// A new clip of the track; the clips that address a Model track take the track's number.
CClip* NewClip(CTrack* track) {
  CClip* clip = track->NewClip();
  if (clip == nullptr) return nullptr;
  // The track type decides the cast, so it relies on the track making clips of the class that
  // belongs to its type.
  if (track->mType == TRACK_TYPE_MOTION) static_cast<CMotionClip*>(clip)->mTrackNo = track->mNumber;
  if (track->mType == TRACK_TYPE_HIDE) static_cast<CHideClip*>(clip)->mTrackNo = track->mNumber;
  return clip;
}

Key ParseKey(const TypeParser& parser, const char* word, CDemoText& in, CClip* clip, const SDemoResource* resource) {
  // The shared keys are tried first, so a type's own parser does not see them. Only the camera
  // parser uses the loose match, and it is recognised by its function pointer.
  const Key common = CommonKey(word, in, clip, parser.key == CameraKey);
  if (common != Key::kUnknown) return common;
  return parser.key(word, in, clip, resource);
}

// "#" "Clip", keys, ..., "#" "End". A text that ends first, a marker before another word and keys
// before the first clip fail it; an unknown key is reported and skipped.
bool ParseOpen(const TypeParser& parser, CTrack* track, CDemoText& in, const SDemoResource* resource) {
  char word[TEXT_SCAN_WORD_MAX];
  CClip* clip = nullptr;
  for (;;) {
    if (!in.Next(word)) return Fail(__LINE__);
    if (word[0] == '#') {
      if (!in.Next(word)) return Fail(__LINE__);
      if (Is(word, "End")) return true;
      if (!Is(word, "Clip")) return Fail(__LINE__);
      // A new "Clip" marker ends the clip before it, with no "End" between them: "# Clip Life 30 #
      // Clip Life 10 # End" makes two clips.
      clip = NewClip(track);
      if (clip == nullptr) return Fail(__LINE__);
      continue;
    }
    if (clip == nullptr) return Fail(__LINE__);
    switch (ParseKey(parser, word, in, clip, resource)) {
      case Key::kDone: break;
      // Only the key itself is skipped. Its values come next as words of their own, so an unknown
      // key with one number is reported twice.
      case Key::kUnknown: KernelAssert(false, "false", SOURCE, __LINE__); break;
      case Key::kFail: return Fail(__LINE__);
    }
  }
}

// "#" "Clip", keys, "#" "End" for each clip, up to a final "#" "End" or the end of the text. Words
// outside a block are skipped; inside one, words that are no key are skipped silently.
bool ParseClosed(const TypeParser& parser, CTrack* track, CDemoText& in, const SDemoResource* resource) {
  char word[TEXT_SCAN_WORD_MAX];
  CClip* clip = nullptr;
  for (;;) {
    if (!in.Next(word)) return true;
    if (clip == nullptr) {
      // The marker may stand anywhere in the word here, while ParseOpen looks only at the first
      // character.
      if (std::strchr(word, '#') == nullptr) continue;
      if (!in.Next(word)) return true;
      if (Has(word, "Clip")) {
        clip = NewClip(track);
        if (clip == nullptr) return Fail(__LINE__);
      } else if (Is(word, "End")) {
        return true;
      }
      continue;
    }
    // Only "End" closes the block. Any other word after the marker falls through and is tried as a
    // key, so a second "Clip" before the "End" starts no new clip and the keys behind it still go
    // to the current one.
    if (std::strchr(word, '#') != nullptr) {
      if (!in.Next(word)) return true;
      if (Has(word, "End")) {
        clip = nullptr;
        continue;
      }
    }
    // kUnknown is dropped here, which is what lets leftover values pass. Only kFail, for example
    // from a model that was not found, stops the parse.
    if (ParseKey(parser, word, in, clip, resource) == Key::kFail) return Fail(__LINE__);
  }
}

}  // namespace

// Adds the clips of a text to the track and returns false when the text is refused. Clips are made
// while reading and are not taken back here, so after a failure the track can hold those read so
// far, the last one perhaps half filled.
bool DemoParseClips(CTrack* track, const char* text, const SDemoResource* resource) {
  TypeParser parser;
  // This comes before the check for a null text, so a track type without a parser may be passed
  // with no text at all.
  if (!ParserOf(track->mType, &parser)) return true;
  if (text == nullptr) return Fail(__LINE__);
  CDemoText in;
  in.Begin(text, parser.mode);
  return parser.closed ? ParseClosed(parser, track, in, resource) : ParseOpen(parser, track, in, resource);
}
