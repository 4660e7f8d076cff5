// The screen-effect clip.
#include "high/demo/CScrEfcClip.h"

#include <cstddef>
#include <cstring>

#include "game/core/GameMemory.h"
#include "high/demo/CDemo.h"
#include "high/demo/CDemoParam.h"
#include "high/screen/CScrEfcParam.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Turns a text list of keys into a binary effect record and keeps a screen effect of that kind
// running with it for the clip's life. Tables give each kind its keys with storage type, offset
// and defaults, and Store writes both the defaults and the parsed values. SetKind has to come
// before ParseParam, which allocates and fills the record, and Start refuses to run without one.
// The effect itself lives in the cutscene's generator and is looked up by kind, so clips of the
// same kind share it: Start and Update create it when it is missing, and End releases it.
constexpr char SOURCE[] = "high/CScrEfcClip";
constexpr uint32_t kRateMask = 0x87;

// How a key's values are stored in the record.
enum class Field : uint8_t {
  kI32,
  kF32,
  kU8,
  kWait,       // an i32 that keeps the value's low 8 bits
  kObjectIds,  // 128 u8
};

// One text key and where its values go. The field type must match the width of the record member
// at the offset, since Store writes four bytes for kI32, kF32 and kWait and one for kU8 without
// looking at the member.
struct SParamKey {
  const char* name;
  Field field;
  uint16_t offset;
  uint8_t count;
  // A double holds a full 32-bit colour such as 0x80FFFFFF exactly and serves the float keys as
  // well; entries left out of a row are 0.
  double defaults[3];
};

struct SParamKind {
  const char* tag;
  const SParamKey* keys;
  int count;
};

template <int N>
constexpr SParamKind Kind(const char* tag, const SParamKey (&keys)[N]) {
  return SParamKind{tag, keys, N};
}

#define AT(record, field) static_cast<uint16_t>(offsetof(record, field))

using F = Field;

constexpr SParamKey kAntiFlicker[] = {
    {"SlideT", F::kI32, AT(SScrEfcAntiFlickerRecord, SlideT), 1, {0}},
    {"SlideB", F::kI32, AT(SScrEfcAntiFlickerRecord, SlideB), 1, {0}},
    {"SlideL", F::kI32, AT(SScrEfcAntiFlickerRecord, SlideL), 1, {0}},
    {"SlideR", F::kI32, AT(SScrEfcAntiFlickerRecord, SlideR), 1, {0}},
    {"Color", F::kI32, AT(SScrEfcAntiFlickerRecord, Color), 1, {0x40808080}},
    {"OtType", F::kU8, AT(SScrEfcAntiFlickerRecord, OtType), 1, {0}},
};

constexpr SParamKey kDepthField[] = {
    {"StartZ", F::kF32, AT(SScrEfcDepthFieldRecord, StartZ), 1, {1000.0}},
    {"EndZ", F::kF32, AT(SScrEfcDepthFieldRecord, EndZ), 1, {1100.0}},
    {"Color", F::kI32, AT(SScrEfcDepthFieldRecord, Color), 1, {0x80808080}},
    {"Power", F::kI32, AT(SScrEfcDepthFieldRecord, Power), 1, {3}},
    {"OtType", F::kU8, AT(SScrEfcDepthFieldRecord, OtType), 1, {0}},
};

constexpr SParamKey kFocus[] = {
    {"Distance", F::kF32, AT(SScrEfcFocusRecord, Distance), 1, {1000.0}},
    {"OutStartZ", F::kF32, AT(SScrEfcFocusRecord, OutStartZ), 1, {500.0}},
    {"OutEndZ", F::kF32, AT(SScrEfcFocusRecord, OutEndZ), 1, {1000.0}},
    {"InStartZ", F::kF32, AT(SScrEfcFocusRecord, InStartZ), 1, {500.0}},
    {"InEndZ", F::kF32, AT(SScrEfcFocusRecord, InEndZ), 1, {1000.0}},
    {"Color", F::kI32, AT(SScrEfcFocusRecord, Color), 1, {0x40808080}},
    {"Power", F::kI32, AT(SScrEfcFocusRecord, Power), 1, {1}},
    {"Range", F::kF32, AT(SScrEfcFocusRecord, Range), 1, {0.5}},
    {"Detail", F::kI32, AT(SScrEfcFocusRecord, Detail), 1, {0}},
    {"OtType", F::kU8, AT(SScrEfcFocusRecord, OtType), 1, {0}},
};

constexpr SParamKey kGradationFog[] = {
    {"Type", F::kI32, AT(SScrEfcGradationFogRecord, Type), 1, {0}},
    {"StartZ", F::kF32, AT(SScrEfcGradationFogRecord, StartZ), 1, {500.0}},
    {"EndZ", F::kF32, AT(SScrEfcGradationFogRecord, EndZ), 1, {1000.0}},
    {"MinColor", F::kI32, AT(SScrEfcGradationFogRecord, MinColor), 1, {0x80000000}},
    {"MaxColor", F::kI32, AT(SScrEfcGradationFogRecord, MaxColor), 1, {0x80FF4040}},
    {"MinAlpha", F::kU8, AT(SScrEfcGradationFogRecord, MinAlpha), 1, {0}},
    {"MaxAlpha", F::kU8, AT(SScrEfcGradationFogRecord, MaxAlpha), 1, {64}},
    {"OtType", F::kU8, AT(SScrEfcGradationFogRecord, OtType), 1, {0}},
};

// A count of 2 makes a key take two values in a row: Color puts 0 at its offset and 0x80FFFFFF
// four bytes on, Alpha fills two neighbouring bytes. The text cannot set just one of a pair.
constexpr SParamKey kColorCorrection[] = {
    {"Type", F::kI32, AT(SScrEfcColorCorrectionRecord, Type), 1, {0}},
    {"ObjectId", F::kObjectIds, AT(SScrEfcColorCorrectionRecord, ObjectId), 1, {0}},
    {"Color", F::kI32, AT(SScrEfcColorCorrectionRecord, Color), 2, {0, 0x80FFFFFF}},
    {"Alpha", F::kU8, AT(SScrEfcColorCorrectionRecord, Alpha), 2, {64, 64}},
    {"OtType", F::kU8, AT(SScrEfcColorCorrectionRecord, OtType), 1, {0}},
};

constexpr SParamKey kLightGlare[] = {
    {"Pos", F::kF32, AT(SScrEfcLightGlareRecord, Pos), 3, {0, 0, 300.0}},
    {"Type", F::kI32, AT(SScrEfcLightGlareRecord, Type), 1, {0}},
    {"Scale", F::kF32, AT(SScrEfcLightGlareRecord, Scale), 1, {100.0}},
    {"Detail", F::kI32, AT(SScrEfcLightGlareRecord, Detail), 1, {16}},
    {"Shape1", F::kF32, AT(SScrEfcLightGlareRecord, Shape1), 1, {0.1}},
    {"Shape2", F::kF32, AT(SScrEfcLightGlareRecord, Shape2), 1, {0.2}},
    {"Fluctuate", F::kF32, AT(SScrEfcLightGlareRecord, Fluctuate), 1, {0.5}},
    {"Speed", F::kF32, AT(SScrEfcLightGlareRecord, Speed), 1, {0.5}},
    {"CoverScale", F::kI32, AT(SScrEfcLightGlareRecord, CoverScale), 1, {48}},
    {"Cover", F::kU8, AT(SScrEfcLightGlareRecord, Cover), 2, {0, 128}},
    {"ColorIn", F::kI32, AT(SScrEfcLightGlareRecord, ColorIn), 1, {0x80F02040}},
    {"ColorOut", F::kI32, AT(SScrEfcLightGlareRecord, ColorOut), 1, {0}},
    {"OtType", F::kU8, AT(SScrEfcLightGlareRecord, OtType), 1, {0}},
};

constexpr SParamKey kStarGlare[] = {
    {"Color", F::kI32, AT(SScrEfcStarGlareRecord, Color), 1, {0x80808080}},
    {"Alpha", F::kU8, AT(SScrEfcStarGlareRecord, Alpha), 1, {64}},
    {"Scale", F::kI32, AT(SScrEfcStarGlareRecord, Scale), 1, {16}},
    {"DirNum", F::kI32, AT(SScrEfcStarGlareRecord, DirNum), 1, {4}},
    {"DirOffset", F::kI32, AT(SScrEfcStarGlareRecord, DirOffset), 1, {0}},
    {"Feedback", F::kI32, AT(SScrEfcStarGlareRecord, Feedback), 1, {5}},
    {"Attenuate", F::kF32, AT(SScrEfcStarGlareRecord, Attenuate), 1, {0.9}},
    {"Detail", F::kI32, AT(SScrEfcStarGlareRecord, Detail), 1, {0}},
    {"ObjectId", F::kObjectIds, AT(SScrEfcStarGlareRecord, ObjectId), 1, {0}},
    {"OtType", F::kU8, AT(SScrEfcStarGlareRecord, OtType), 1, {0}},
};

// Shares its record layout and key names with kBloomGlow; the two tables differ in their defaults,
// so a change to the record concerns both.
constexpr SParamKey kBloomGlare[] = {
    {"Color", F::kI32, AT(SScrEfcBloomRecord, Color), 1, {0x80404040}},
    {"Alpha", F::kU8, AT(SScrEfcBloomRecord, Alpha), 1, {64}},
    {"Feedback", F::kI32, AT(SScrEfcBloomRecord, Feedback), 1, {3}},
    {"Detail", F::kI32, AT(SScrEfcBloomRecord, Detail), 1, {0}},
    {"ObjectId", F::kObjectIds, AT(SScrEfcBloomRecord, ObjectId), 1, {0}},
    {"OtType", F::kU8, AT(SScrEfcBloomRecord, OtType), 1, {0}},
};

constexpr SParamKey kBloomGlow[] = {
    {"Color", F::kI32, AT(SScrEfcBloomRecord, Color), 1, {0x80808080}},
    {"Alpha", F::kU8, AT(SScrEfcBloomRecord, Alpha), 1, {128}},
    {"Feedback", F::kI32, AT(SScrEfcBloomRecord, Feedback), 1, {6}},
    {"Detail", F::kI32, AT(SScrEfcBloomRecord, Detail), 1, {0}},
    {"ObjectId", F::kObjectIds, AT(SScrEfcBloomRecord, ObjectId), 1, {0}},
    {"OtType", F::kU8, AT(SScrEfcBloomRecord, OtType), 1, {0}},
};

constexpr SParamKey kDirectionalGlow[] = {
    {"Length", F::kI32, AT(SScrEfcDirectionalGlowRecord, Length), 1, {100}},
    {"Scale", F::kI32, AT(SScrEfcDirectionalGlowRecord, Scale), 1, {100}},
    {"Color", F::kI32, AT(SScrEfcDirectionalGlowRecord, Color), 1, {0x60808080}},
    {"Alpha", F::kU8, AT(SScrEfcDirectionalGlowRecord, Alpha), 1, {128}},
    {"Diffuse", F::kU8, AT(SScrEfcDirectionalGlowRecord, Diffuse), 1, {128}},
    {"Ambient", F::kU8, AT(SScrEfcDirectionalGlowRecord, Ambient), 1, {32}},
    {"Feedback", F::kI32, AT(SScrEfcDirectionalGlowRecord, Feedback), 1, {8}},
    {"Detail", F::kI32, AT(SScrEfcDirectionalGlowRecord, Detail), 1, {1}},
    {"Pitch", F::kI32, AT(SScrEfcDirectionalGlowRecord, Pitch), 1, {90}},
    {"Head", F::kI32, AT(SScrEfcDirectionalGlowRecord, Head), 1, {45}},
    {"ObjectId", F::kObjectIds, AT(SScrEfcDirectionalGlowRecord, ObjectId), 1, {0}},
    {"OtType", F::kU8, AT(SScrEfcDirectionalGlowRecord, OtType), 1, {0}},
};

constexpr SParamKey kHeatHaze[] = {
    {"StartZ", F::kF32, AT(SScrEfcHeatHazeRecord, StartZ), 1, {1000.0}},
    {"EndZ", F::kF32, AT(SScrEfcHeatHazeRecord, EndZ), 1, {1100.0}},
    {"Color", F::kI32, AT(SScrEfcHeatHazeRecord, Color), 1, {0x40808080}},
    {"AmplitudeH", F::kI32, AT(SScrEfcHeatHazeRecord, AmplitudeH), 1, {16}},
    {"AmplitudeV", F::kI32, AT(SScrEfcHeatHazeRecord, AmplitudeV), 1, {16}},
    {"SpeedH", F::kI32, AT(SScrEfcHeatHazeRecord, SpeedH), 1, {8}},
    {"SpeedV", F::kI32, AT(SScrEfcHeatHazeRecord, SpeedV), 1, {8}},
    {"DetailH", F::kI32, AT(SScrEfcHeatHazeRecord, DetailH), 1, {4}},
    {"DetailV", F::kI32, AT(SScrEfcHeatHazeRecord, DetailV), 1, {3}},
    {"Reduction", F::kI32, AT(SScrEfcHeatHazeRecord, Reduction), 1, {0}},
    {"OtType", F::kU8, AT(SScrEfcHeatHazeRecord, OtType), 1, {0}},
};

// Wait is the one key stored as kWait: a text value of 257 ends up as 1, yet the record field is
// still written as four bytes.
constexpr SParamKey kRandomNoise[] = {
    {"ScaleX", F::kI32, AT(SScrEfcRandomNoiseRecord, ScaleX), 1, {100}},
    {"ScaleY", F::kI32, AT(SScrEfcRandomNoiseRecord, ScaleY), 1, {100}},
    {"Modulate", F::kI32, AT(SScrEfcRandomNoiseRecord, Modulate), 1, {0x10808080}},
    {"Wait", F::kWait, AT(SScrEfcRandomNoiseRecord, Wait), 1, {1}},
    {"Shuffle", F::kI32, AT(SScrEfcRandomNoiseRecord, Shuffle), 1, {4}},
    {"Blend", F::kI32, AT(SScrEfcRandomNoiseRecord, Blend), 1, {0}},
    {"Color", F::kI32, AT(SScrEfcRandomNoiseRecord, Color), 2, {0x80000000, 0x80FFFFFF}},
    {"OtType", F::kU8, AT(SScrEfcRandomNoiseRecord, OtType), 1, {0}},
};

constexpr SParamKey kProceduralMist[] = {
    {"Type", F::kI32, AT(SScrEfcProceduralMistRecord, Type), 1, {0}},
    {"Octaves", F::kI32, AT(SScrEfcProceduralMistRecord, Octaves), 1, {4}},
    {"FreqH", F::kF32, AT(SScrEfcProceduralMistRecord, FreqH), 1, {0.25}},
    {"FreqV", F::kF32, AT(SScrEfcProceduralMistRecord, FreqV), 1, {0.5}},
    {"Velocity", F::kF32, AT(SScrEfcProceduralMistRecord, Velocity), 1, {1.0}},
    {"Zoom", F::kF32, AT(SScrEfcProceduralMistRecord, Zoom), 1, {1.0}},
    {"WindPitch", F::kF32, AT(SScrEfcProceduralMistRecord, WindPitch), 1, {0}},
    {"WindPower", F::kF32, AT(SScrEfcProceduralMistRecord, WindPower), 1, {0.2}},
    {"Seed", F::kI32, AT(SScrEfcProceduralMistRecord, Seed), 1, {0}},
    {"Detail", F::kI32, AT(SScrEfcProceduralMistRecord, Detail), 1, {0}},
    {"Color", F::kI32, AT(SScrEfcProceduralMistRecord, Color), 2, {0x80000000, 0x80FFFFFF}},
    {"Alpha", F::kU8, AT(SScrEfcProceduralMistRecord, Alpha), 2, {0, 128}},
    {"OtType", F::kU8, AT(SScrEfcProceduralMistRecord, OtType), 1, {0}},
};

constexpr SParamKey kEdgeDetect[] = {
    {"Type", F::kI32, AT(SScrEfcEdgeDetectRecord, Type), 1, {0}},
    {"Color", F::kI32, AT(SScrEfcEdgeDetectRecord, Color), 1, {0x80000000}},
    {"ThickH", F::kI32, AT(SScrEfcEdgeDetectRecord, ThickH), 1, {1}},
    {"ThickV", F::kI32, AT(SScrEfcEdgeDetectRecord, ThickV), 1, {1}},
    {"ObjectId", F::kObjectIds, AT(SScrEfcEdgeDetectRecord, ObjectId), 1, {0}},
    {"OtType", F::kU8, AT(SScrEfcEdgeDetectRecord, OtType), 1, {0}},
};

// Alpha is a full 32-bit word in this kind, unlike the one-byte Alpha of the other tables, so its
// default is 0xA0000000 rather than a number up to 255.
constexpr SParamKey kEdgeAntialias[] = {
    {"Type", F::kI32, AT(SScrEfcEdgeAntialiasRecord, Type), 1, {0}},
    {"Level", F::kU8, AT(SScrEfcEdgeAntialiasRecord, Level), 1, {255}},
    {"Mode", F::kI32, AT(SScrEfcEdgeAntialiasRecord, Mode), 1, {0}},
    {"Alpha", F::kI32, AT(SScrEfcEdgeAntialiasRecord, Alpha), 1, {0xA0000000}},
    {"OtType", F::kU8, AT(SScrEfcEdgeAntialiasRecord, OtType), 1, {0}},
};

#undef AT

// Kinds 1 to 15 by their tags.
constexpr SParamKind kKinds[SCREFC_RECORD_KIND_LAST + 1] = {
    {nullptr, nullptr, 0},
    Kind("ATF", kAntiFlicker),     Kind("DOF", kDepthField),      Kind("FCS", kFocus),
    Kind("GFG", kGradationFog),    Kind("CCT", kColorCorrection), Kind("LGA", kLightGlare),
    Kind("SGA", kStarGlare),       Kind("BGA", kBloomGlare),      Kind("BGO", kBloomGlow),
    Kind("DGO", kDirectionalGlow), Kind("HTH", kHeatHaze),        Kind("RDN", kRandomNoise),
    Kind("PDM", kProceduralMist),  Kind("EDT", kEdgeDetect),      Kind("EAA", kEdgeAntialias),
};

bool ValidKind(int kind) { return kind >= 1 && kind <= SCREFC_RECORD_KIND_LAST; }

void Store(uint8_t* record, const SParamKey& key, int index, double value) {
  switch (key.field) {
    case Field::kI32:
      // The step through int64_t keeps the conversion defined for both signs: 0x80808080 arrives
      // as 2155905152 from a default, or as -2139062144 when read as a signed number, and both are
      // stored as the same 32 bits.
      WriteU32LE(record + key.offset + 4 * index, static_cast<uint32_t>(static_cast<int64_t>(value)));
      break;
    case Field::kWait:
      WriteU32LE(record + key.offset, static_cast<uint32_t>(static_cast<int64_t>(value)) & 0xFFu);
      break;
    case Field::kF32:
      WriteF32LE(record + key.offset + 4 * index, static_cast<float>(value));
      break;
    case Field::kU8:
    case Field::kObjectIds:
      // The low 8 bits are kept, so 256 becomes 0 and -1 becomes 255; the index steps by single
      // bytes.
      record[key.offset + index] = static_cast<uint8_t>(static_cast<int64_t>(value));
      break;
  }
}

int ValueCount(const SParamKey& key) { return key.field == Field::kObjectIds ? SCREFC_OBJECT_IDS : key.count; }

}  // namespace

void CScrEfcClip::SetKind(const char* tag) {
  // Starts at 1 because entry 0 has a null tag, which strcmp must not be given. An unknown tag
  // leaves mKind as it was.
  for (int kind = 1; kind <= SCREFC_RECORD_KIND_LAST; ++kind) {
    if (std::strcmp(tag, kKinds[kind].tag) == 0) {
      mKind = static_cast<int8_t>(kind);
      return;
    }
  }
  KernelAssert(false, "false", SOURCE, 323);
}

uint8_t* CScrEfcClip::AllocParam() {
  Release();
  if (!KernelAssert(ValidKind(mKind), "false", SOURCE, 6367)) return nullptr;
  const uint32_t size = SCREFC_RECORD_SIZES[mKind];
  void* memory = MemAlloc(&mParamFrame, size, -1);
  if (memory == nullptr) return nullptr;
  // Clears the bytes that no key covers, padding included, so the record carries no old heap
  // contents.
  std::memset(memory, 0, size);
  mpParam = static_cast<uint8_t*>(memory);
  return mpParam;
}

void CScrEfcClip::SetDefaultParam() {
  if (mpParam == nullptr || !ValidKind(mKind)) return;
  const SParamKind& kind = kKinds[mKind];
  for (int k = 0; k < kind.count; ++k) {
    const SParamKey& key = kind.keys[k];
    // Object ids get 0.0 directly: there are 128 of them, and indexing defaults that far would
    // read past its three entries.
    for (int i = 0; i < ValueCount(key); ++i) Store(mpParam, key, i, key.field == Field::kObjectIds ? 0.0 : key.defaults[i]);
  }
}

// Fills the record from key and value words until the text ends or a word starting with # comes
// up. Defaults go in first, so keys the text leaves out still have values, and a repeated key
// overwrites the earlier one. The result can be true even if no record could be allocated; Start
// is what refuses the clip then.
bool CScrEfcClip::ParseParam(CDemoText& in) {
  AllocParam();
  SetDefaultParam();
  char word[TEXT_SCAN_WORD_MAX];
  for (;;) {
    // Peek leaves the # word unread, so it is still there for the caller.
    if (!in.Peek(word) || word[0] == '#') return true;
    in.Next(word);
    const SParamKey* key = nullptr;
    // Without a record, each word falls through to the assertion below and is skipped, which still
    // brings the reader to the next #.
    if (mpParam != nullptr) {
      const SParamKind& kind = kKinds[mKind];
      for (int k = 0; k < kind.count && key == nullptr; ++k) {
        if (std::strcmp(word, kind.keys[k].name) == 0) key = &kind.keys[k];
      }
    }
    if (key == nullptr) {
      KernelAssert(false, "false", SOURCE, __LINE__);
      // An unknown key drops just that one word; its values are then tried as keys in their turn.
      continue;
    }
    for (int i = 0; i < ValueCount(*key); ++i) {
      char value[TEXT_SCAN_WORD_MAX];
      if (!in.Next(value)) {
        KernelAssert(false, "false", "high/CDemo", 1201);
        return false;
      }
      Store(mpParam, *key, i, key->field == Field::kF32 ? TextToFloat(value) : TextToInt32(value));
    }
  }
}

void CScrEfcClip::ApplyParam() {
  CDemo* demo = GetDemo();
  if (demo != nullptr && mKind >= 0) demo->mScrEfcGenerator.SetParam(mKind, mpParam, 0);
}

bool CScrEfcClip::Start() {
  if (!ScaleUsable()) return false;
  if (!KernelAssert(mpParam != nullptr, "false", SOURCE, __LINE__)) return false;
  CDemo* demo = GetDemo();
  if (demo == nullptr) return false;
  mRemain = mLife;
  CScrEfcGenerator& generator = demo->mScrEfcGenerator;
  // Bit 0x8000 in Search's result is read here and below as "no effect of this kind". An existing
  // effect is reused, so a second clip of the same kind does not create another but sets its own
  // parameters on the shared one.
  if ((generator.Search(mKind) & 0x8000) != 0 && generator.Create(mKind) < 0) return false;
  ApplyParam();
  return true;
}

void CScrEfcClip::Update() {
  mRemain -= gWorkRate.GetRate(kRateMask) * mScale;
  // Exactly 0 still counts as running: with a life of 2, and rate and scale both 1, the first two
  // updates leave 1 and 0, and the third ends the clip.
  if (mRemain < 0.0f) {
    End();
    return;
  }
  CDemo* demo = GetDemo();
  if (demo == nullptr) return;
  CScrEfcGenerator& generator = demo->mScrEfcGenerator;
  // While the effect exists nothing needs doing, as Start has already set the parameters. It can
  // be missing when another clip of the same kind has ended, and then it is created again with
  // this clip's record.
  if ((generator.Search(mKind) & 0x8000) == 0) return;
  if (generator.Create(mKind) < 0) {
    End();
  } else {
    ApplyParam();
  }
}

// The release goes by kind, so it also takes the effect from another clip of this kind that is
// still running; that clip's next Update makes it again. The parameter record is kept, so this
// clip can start again without parsing.
void CScrEfcClip::End() {
  CDemo* demo = GetDemo();
  if (demo == nullptr) return;
  if ((demo->mScrEfcGenerator.Search(mKind) & 0x8000) == 0) demo->mScrEfcGenerator.Release(mKind, 0);
}

// The pointer is cleared along with the memory, so Start refuses the clip until a new record is
// allocated.
void CScrEfcClip::Release() {
  mParamFrame.Release();
  mpParam = nullptr;
}
