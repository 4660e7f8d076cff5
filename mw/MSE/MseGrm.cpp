/*
 * Turns game sound requests into plays of sequence entries on the sound driver. A positional play
 * first remaps its number by player form and set, then derives a volume from the distance curve
 * its entry names and a pan from the listener matrix, and hands both to Play, which builds the
 * driver parameters. Slot, enemy, room and random plays choose a bank and number and then go
 * through PlaySe3d. The engine also owns the table and header buffers of the banks; Init allocates
 * them, so it must run before LoadBank. The remapping, pitch and quiet rules depend on the game
 * context and flags at the time of the call.
 */
#include "mw/MSE/MseGrm.h"

#include <cmath>
#include <cstring>

#include "game/core/GameMemory.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseDrv.h"
#include "win32/WinClock.h"
#include "win32/WinSound.h"

MseGrm gMseGrm;

namespace {

// Buffer sizes per bank (sequence table, bank header); banks without buffers have none.
constexpr int kTsbSize[MseGrm::BANK_COUNT] = {4096, 4096, 20480, 0, 0, 0, 0, 16384, 6144};
// LoadBank needs both buffers, so a bank takes data only when its size is above zero in both
// tables.
constexpr int kPhdSize[MseGrm::BANK_COUNT] = {4096, 4096, 20480, 0, 0, 0, 0, 16384, 8192};

// Number offsets: entries 0 to 14 for kinds 3 to 6 by set index, from 15 for kind 2.
// Entries past the last listed one come with the sound data; a set index beyond them
// plays nothing.
constexpr int kNumberOffsets[] = {40,  80,  120, 160, 200, 240, 280, 320, 360, 400, 0,   40,
                                  80,  120, 400, 440, 440, 440, 440, 440, 440, 440, 440, 450};
constexpr int kNumberOffsetCount = sizeof kNumberOffsets / sizeof kNumberOffsets[0];
// Set index 0 of kind 2 reads entry 15. With 24 entries listed, kind 2 takes set indexes 0 to 8.
// The same constant is the upper bound for the sets of kinds 3 to 6.
constexpr int kKindTwoOffsets = 15;

// The first enemy-bank number of each enemy kind.
constexpr int kEnemyBase[] = {130, 0,  0,  0,  0,  0,  430, 20, 200, 0,  320, 70, 100,
                              230, 260, 0, 290, 380, 380, 380, 380, 380, 380, 20, 0,
                              20,  20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
constexpr int kEnemyKinds = sizeof kEnemyBase / sizeof kEnemyBase[0];

struct CurvePoint {
  uint16_t distance;
  uint16_t volume;
};

// Distance curves: volume percent by distance, ascending distances. The curves not listed
// come with the sound data; until then they keep full volume like curve 0.
constexpr CurvePoint kFlat[8] = {{0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}};
// The struct wraps the array because a function cannot return a bare array, and MakeCurves has to
// return the table as a constant.
struct CurveTable {
  CurvePoint points[MseGrm::CURVE_COUNT][8];
};
constexpr CurveTable MakeCurves() {
  CurveTable t{};
  // Every curve starts flat so that an unlisted one gives 100 percent at any distance; the listed
  // curves then overwrite theirs.
  for (auto& curve : t.points) {
    for (int i = 0; i < 8; ++i) {
      curve[i] = kFlat[i];
    }
  }
  // Beyond the last point a curve keeps its last volume: curves 1 and 11 end silent, while curve
  // 16 never falls below 30 percent.
  const CurvePoint one[8] = {{700, 100}, {1200, 80}, {2000, 50}, {3000, 30}, {4000, 20}, {5000, 10}, {6000, 0}, {7000, 0}};
  const CurvePoint eleven[8] = {{500, 100}, {750, 85}, {1000, 60}, {1500, 40}, {3000, 10}, {5000, 0}, {6000, 0}, {7000, 0}};
  const CurvePoint sixteen[8] = {{500, 100}, {1000, 100}, {1500, 100}, {1800, 95}, {2100, 90}, {2500, 80}, {4000, 70}, {7000, 30}};
  for (int i = 0; i < 8; ++i) {
    t.points[1][i] = one[i];
    t.points[11][i] = eleven[i];
    t.points[16][i] = sixteen[i];
  }
  return t;
}
constexpr CurveTable kCurveTable = MakeCurves();

// Random effect rows: four entries of {weight in percent, kind, number}.
struct RandomEntry {
  int weight;
  // A numbering of its own, decoded in PlayRandomSe3d: 0 to 2 are banks, 3 is the room bank, 4 to
  // 18 are sets 0 to 14, and 19 to 57 are enemy kinds 0 to 38.
  int kind;
  int number;
};
// Weights may add up to less than 100; the rest is the chance of silence. This row plays enemy
// number 40 or 41 of enemy kind 0 at 40 percent each, and nothing in 20 percent of the calls.
constexpr RandomEntry kRandomRows[][4] = {
    {{40, 19, 40}, {40, 19, 41}, {0, 0, 0}, {0, 0, 0}},
};
constexpr int kRandomRowCount = sizeof kRandomRows / sizeof kRandomRows[0];

// The bank groups the fades and stops act on.
constexpr int kSeBanks[] = {1, 2, 7, 8};
constexpr int kFadeSpeed = 8523849;
constexpr int kFastFadeSpeed = 4261412;

// Null means that the context comes from GameGetSoundContext.
MseGrm::ContextSource gContextSource = nullptr;

GameSoundContext Context() { return gContextSource ? gContextSource() : GameGetSoundContext(); }

bool ValidBank(int bank) { return bank >= 0 && bank < MseGrm::BANK_COUNT; }

// The split player's frame raises the split flag: its sounds are the quiet ones, like those
// played while the quiet flag is set.
bool Quiet(const MseGrm& engine) { return engine.IsQuiet() || engine.IsSplitFlag(); }

// An item of a resource package: offsets from offset 8, counted from the start; an item
// ends where the next one starts, the last one at the end of the block.
bool PackageItem(const MseBankFile& file, uint32_t item, const uint8_t** data, uint32_t* size) {
  const auto* base = static_cast<const uint8_t*>(file.data);
  if (base == nullptr) {
    return false;
  }
  // A single file has no offset table, so the whole block is returned whatever item is asked for.
  if (file.single) {
    *data = base;
    *size = file.size;
    return true;
  }
  if (file.size < 8) {
    return false;
  }
  const uint32_t count = ReadU32LE(base + 4);
  // The sum is done in 64 bits because a large count times 4 would wrap in 32 bits and pass the
  // size check.
  if (item >= count || 8 + static_cast<uint64_t>(count) * 4 > file.size) {
    return false;
  }
  const uint32_t start = ReadU32LE(base + 8 + item * 4);
  // Offset 0 marks an absent item.
  if (start == 0 || start >= file.size) {
    return false;
  }
  uint32_t end = file.size;
  if (item + 1 < count) {
    const uint32_t next = ReadU32LE(base + 8 + (item + 1) * 4);
    // A next offset that is 0, not past the start or beyond the block is ignored, and the item
    // runs to the end. In a 1000-byte block with offsets 32, 200 and 0, item 0 has 168 bytes, item
    // 1 has 800 and item 2 is refused.
    if (next > start && next <= file.size) {
      end = next;
    }
  }
  *data = base + start;
  *size = end - start;
  return true;
}

}  // namespace

MseGrm::MseGrm()
    : mOutputMode(1),
      mListenerPosition{},
      mListenerW{0.0f, 0.0f, 0.0f, 1.0f},
      mListenerDirA{},
      mListenerDirB{},
      mListenerMatrix{},
      mMapData(nullptr),
      mTsbData{},
      mPhdData{},
      mSlotSets{SLOT_FREE, SLOT_FREE, SLOT_FREE, SLOT_FREE},
      mQuiet(0) {}

void MseGrm::Init() {
  KernelStep("MseGrm::Init");
  MseDrvInit(0);
  mListenerPosition = FVECTOR{};
  mListenerDirA = FVECTOR{};
  mListenerDirB = FVECTOR{};
  mMapData = StaticMemAlloc(MAP_SIZE);
  KernelAssertMsg(mMapData != nullptr, "mpSpuMapData", "can't mpSpuMapData malloc mem!", __FILE__, __LINE__);
  for (int bank = 0; bank < BANK_COUNT; ++bank) {
    // Banks of size 0 keep a null pointer, which LoadBank checks before it copies anything.
    mTsbData[bank] = kTsbSize[bank] > 0 ? StaticMemAlloc(kTsbSize[bank]) : nullptr;
    KernelAssertMsg(kTsbSize[bank] == 0 || mTsbData[bank] != nullptr, "mpTsbData[bank]", "can't mpTsbData malloc mem!",
                    __FILE__, __LINE__);
    mPhdData[bank] = kPhdSize[bank] > 0 ? StaticMemAlloc(kPhdSize[bank]) : nullptr;
    KernelAssertMsg(kPhdSize[bank] == 0 || mPhdData[bank] != nullptr, "mpPhdData[bank]", "can't mpPhdData malloc mem!",
                    __FILE__, __LINE__);
  }
  // The driver calls MseVoiceJitter at each key-on, so the random variation reaches chained
  // entries as well.
  MseDrvSetVoiceCallback(MseVoiceJitter);
  MseRandSeed(static_cast<unsigned>(WinClock()));
  MseDrvSetCoreValue(0, 4032);
  MseDrvSetCoreValue(1, 4047);
}

void MseGrm::Update() {
  KernelStep("MseGrm::Update");
  // The number is thrown away. Drawing one per update moves the random sequence on, so later picks
  // also depend on how many updates have passed.
  MseRand();
}

// Modes 1 and 2 are the same to the driver; only PlaySe3d tells them apart, for sources behind the
// listener. Another mode changes nothing and returns a nonzero value, for example 1 for mode 3 and
// -3 for mode -1.
int MseGrm::SetOutputMode(int mode) {
  if (mode == 0) {
    mOutputMode = 0;
    MseDrvSetMono(true);
    return 0;
  }
  if (mode == 1 || mode == 2) {
    mOutputMode = mode;
    MseDrvSetMono(false);
    return 0;
  }
  return mode - 2;
}

void MseGrm::SetMasterVolume(int volume) { MseDrvSetVolume(MSE_BANK_ALL, volume); }

int MseGrm::SetMapData(const void* map, size_t size) { return MseDrvSetMap(map, size); }
int MseGrm::MemMapSet(int map) { return MseDrvSelectMap(map); }
int MseGrm::MemMapGetBankSize(int bank) { return MseDrvGetBankSize(bank); }

// A negative size stands for the full size of the bank's own buffer, which is 0 for a bank without
// buffers. SetTsbData follows the same rule.
int MseGrm::SetPhdData(int bank, void* header, long size) {
  return MseDrvSetPhd(bank, header, static_cast<size_t>(size < 0 ? GetPhdDataSize(bank) : size));
}

int MseGrm::SetTsbData(int bank, void* table, long size) {
  return MseDrvSetTsb(bank, table, static_cast<size_t>(size < 0 ? GetTsbDataSize(bank) : size));
}

void* MseGrm::GetTsbData(int bank) const { return ValidBank(bank) ? mTsbData[bank] : nullptr; }
void* MseGrm::GetPhdData(int bank) const { return ValidBank(bank) ? mPhdData[bank] : nullptr; }
int MseGrm::GetTsbDataSize(int bank) const { return ValidBank(bank) ? kTsbSize[bank] : 0; }
int MseGrm::GetPhdDataSize(int bank) const { return ValidBank(bank) ? kPhdSize[bank] : 0; }
int MseGrm::GetBdDataSize(const void* header) const { return header ? MseHdrGetBdSize(header) : -1; }

int MseGrm::CombinePhdData(void* out, size_t outSize, const void* const* headers, int count) {
  return MseHdrCombine(out, outSize, headers, count);
}

// The target address comes from the driver's sound-memory map, so a map must be set and selected
// before any transfer.
void MseGrm::TransBd(int bank, const void* data, int size, int offset) {
  MseDrvTransfer(data, MseDrvGetBankAddr(bank) + offset, size);
}

int MseGrm::CheckVtransStatus(int mode) { return mseCheckVtransStatus(mode); }

// The parts are copied into the bank's buffers only when they fit; the sample data must
// hold the size the header states.
bool MseGrm::LoadBank(int bank, const MseBankFile* file) {
  // The package holds the sequence table as item 0, the header as item 1 and the sample data as
  // item 2. They are registered one by one, so a false return can leave the new table, or the
  // table and header, in place; the bank is not put back as it was.
  if (!ValidBank(bank) || file == nullptr || mTsbData[bank] == nullptr || mPhdData[bank] == nullptr) {
    return false;
  }
  const uint8_t* part;
  uint32_t size;
  if (!PackageItem(*file, 0, &part, &size) ||
      !KernelAssert(size <= static_cast<uint32_t>(GetTsbDataSize(bank)), "size <= GetTsbDataSize(bank)", __FILE__,
                    __LINE__)) {
    return false;
  }
  std::memcpy(mTsbData[bank], part, size);
  if (SetTsbData(bank, mTsbData[bank], size) != 0) {
    return false;
  }
  if (!PackageItem(*file, 1, &part, &size) ||
      !KernelAssert(size <= static_cast<uint32_t>(GetPhdDataSize(bank)), "size <= GetPhdDataSize(bank)", __FILE__,
                    __LINE__)) {
    return false;
  }
  std::memcpy(mPhdData[bank], part, size);
  if (SetPhdData(bank, mPhdData[bank], size) != 0) {
    return false;
  }
  // The sample size is read from the header just copied, so this has to follow the header step. A
  // negative result is tested before the cast to unsigned.
  const int bdSize = GetBdDataSize(mPhdData[bank]);
  if (!PackageItem(*file, 2, &part, &size) || bdSize < 0 || static_cast<uint32_t>(bdSize) > size) {
    return false;
  }
  TransBd(bank, part, bdSize, 0);
  // The transfer above only goes to the driver; this upload gives the samples to the sound store
  // that is actually heard, so its result decides success.
  return WinUploadSeBank(bank, part, mPhdData[bank], false) >= 0;
}

// The direction vectors are normalized in place, so the caller's own vectors change too.
void MseGrm::SetListener(const FVECTOR& position, FVECTOR& dirA, FVECTOR& dirB) {
  Vu0Normalize(&dirA, &dirA);
  Vu0Normalize(&dirB, &dirB);
  mListenerPosition = position;
  mListenerDirA = dirA;
  mListenerDirB = dirB;
}

// PlaySe3d takes distance and pan from this matrix, not from the vectors SetListener stores, so it
// must be set whenever the listener moves.
void MseGrm::SetListenerMatrix(const FMATRIX& matrix) { mListenerMatrix = matrix; }

// Takes up to four sets, with -1 for none. A set's slot decides the kind GetSlotKind reports, so a
// set that stays keeps its slot. With slots 5 and 7 in use, asking for 7 and 9 leaves 7 in slot 1,
// puts 9 into slot 0 and drops 5.
void MseGrm::SetSlots(int set0, int set1, int set2, int set3) {
  const int sets[SLOT_COUNT] = {set0, set1, set2, set3};
  uint8_t slots[SLOT_COUNT] = {SLOT_FREE, SLOT_FREE, SLOT_FREE, SLOT_FREE};
  bool placed[SLOT_COUNT] = {};
  // Sets already in a slot stay there.
  for (int i = 0; i < SLOT_COUNT; ++i) {
    for (int s = 0; s < SLOT_COUNT && sets[i] != -1; ++s) {
      if (mSlotSets[s] == sets[i] && slots[s] == SLOT_FREE) {
        slots[s] = mSlotSets[s];
        placed[i] = true;
        break;
      }
    }
  }
  // The others take the free slots in order; what finds none is dropped.
  for (int i = 0; i < SLOT_COUNT; ++i) {
    if (sets[i] == -1 || placed[i]) {
      continue;
    }
    // A set passed twice was placed at most once above; this check keeps the repeat from taking a
    // second slot.
    bool present = false;
    for (uint8_t slot : slots) {
      present = present || slot == sets[i];
    }
    for (int s = 0; s < SLOT_COUNT && !present; ++s) {
      if (slots[s] == SLOT_FREE) {
        slots[s] = static_cast<uint8_t>(sets[i]);
        break;
      }
    }
  }
  // The result is built in a local array because the first loop still compares against the old
  // slots.
  std::memcpy(mSlotSets, slots, sizeof slots);
}

// Slots 0 to 3 give kinds 3 to 6; a set in no slot gives -1.
int MseGrm::GetSlotKind(int set) const {
  if (set == -1) {
    return -1;
  }
  for (int s = 0; s < SLOT_COUNT; ++s) {
    if (mSlotSets[s] != SLOT_FREE && mSlotSets[s] == set) {
      return s + 3;
    }
  }
  return -1;
}

// The alternate form's numbers, then the set offsets (kinds 3 to 6 become kind 2).
// Returns -1 when the set index is beyond the offset table.
int MseGrm::RemapNumber(int* kind, int number, int setIndex) const {
  const GameSoundContext c = Context();
  // The form shift comes first because its ranges apply to the number before any set offset. Kind
  // 4, number 22, set 2 in the alternate form becomes 32, then 152 with offset 120, and the kind
  // becomes 2.
  if (c.exists && c.hasPlayer && c.playerForm != 0) {
    if (*kind == 1 && number >= 30 && number <= 49) {
      number += 20;
    } else if (*kind == 2 && number >= 40 && number <= 49) {
      number += 10;
    } else if (*kind >= 3 && *kind <= 6 && number >= 20) {
      number += 10;
    }
  }
  // Kind 2 is tested before kinds 3 to 6 in one chain, so a number whose kind turns into 2 below
  // does not get a second offset.
  if (*kind == 2) {
    if (setIndex < 0 || kKindTwoOffsets + setIndex >= kNumberOffsetCount) {
      return -1;
    }
    number += kNumberOffsets[kKindTwoOffsets + setIndex];
  } else if (*kind >= 3 && *kind <= 6) {
    if (setIndex < 0 || setIndex >= kKindTwoOffsets) {
      return -1;
    }
    number += kNumberOffsets[setIndex];
    *kind = 2;
  }
  return number;
}

// One octave down for kind 8 (and kind 7 in positional plays) while the player's flag
// byte is 1 in normal play.
int MseGrm::PitchFor(int kind, bool positional) const {
  if (kind != 8 && !(positional && kind == 7)) {
    return 0;
  }
  const GameSoundContext c = Context();
  // The unit is cents, so -1200 is twelve semitones down.
  return c.exists && c.hasPlayer && c.playerFlag == 1 && c.playByte == 0 ? -1200 : 0;
}

// The kind serves as the bank. Parameters not in the pairs stay neutral: 0, or 100 for the
// percentage. The driver's result is dropped, so a missing entry is simply not heard.
void MseGrm::Play(int bank, int number, const MseParamPair* pairs, int count) {
  int params[MSE_PARAM_COUNT];
  MseBuildParams(params, pairs, count);
  MsePlayRequest(bank, number, params);
}

void MseGrm::PlaySe(int kind, int number, int pan, int setIndex) {
  number = RemapNumber(&kind, number, setIndex);
  if (number < 0) {
    return;
  }
  // Input from -256 to 256 becomes a pan offset from -16 to 16. The division rounds toward zero,
  // so inputs between -15 and 15 stay centred.
  pan = pan < -256 ? -256 : (pan > 256 ? 256 : pan);
  const MseParamPair pairs[] = {
      {MSE_P_PAN, pan * 32 / 512},
      {MSE_P_PROGRAM, setIndex},
      {MSE_P_PITCH, PitchFor(kind, false)},
  };
  Play(kind, number, pairs, 3);
}

float MseGrm::CurveVolume(int curve, float d) {
  const CurvePoint* p = kCurveTable.points[curve];
  // This has to come first: every comparison with NaN is false, so the search below would match no
  // segment and run past the table.
  if (std::isnan(d)) {
    return 0.0f;  // no distance: silent
  }
  if (d <= p[0].distance) {
    return p[0].volume;
  }
  if (d >= p[7].distance) {
    return p[7].volume;
  }
  // The two checks above leave a distance strictly between the first and last points, so with
  // ascending distances the search always ends at a segment of nonzero length.
  int i = 0;
  while (!(p[i].distance < d && d <= p[i + 1].distance)) {
    ++i;
  }
  const float x0 = p[i].distance;
  const float x1 = p[i + 1].distance;
  const float y0 = p[i].volume;
  const float y1 = p[i + 1].volume;
  // Straight line between the two points. On curve 1, distance 1600 lies between 1200 at 80 and
  // 2000 at 50, which gives 80 + 400 * -30 / 800 = 65.
  return y0 + (d - x0) * (y1 - y0) / (x1 - x0);
}

void MseGrm::PlaySe3d(int kind, int number, const FVECTOR& position, int setIndex, int param2, int param3) {
  number = RemapNumber(&kind, number, setIndex);
  if (number < 0) {
    return;
  }
  float scale = 1.0f;
  // The kind is the one after remapping, so sounds of kinds 3 to 6 count as kind 2 and are
  // quietened too.
  if (Quiet(*this) && (kind == 1 || kind == 2)) {
    scale = 0.5f;
    param2 += 1;
  }
  const uint8_t* entry = MseDrvGetEntry(kind, number);
  if (entry == nullptr) {
    return;
  }
  // The entry itself names its distance curve. An index outside the table plays nothing, which
  // also protects the lookup in CurveVolume.
  const int curve = ReadI16LE(entry + 28);
  if (curve < 0 || curve >= CURVE_COUNT) {
    return;
  }
  // The fourth component is 1 so that the translation in the listener matrix takes effect.
  const FVECTOR point{position.x, position.y, position.z, 1.0f};
  FVECTOR local;
  Vu0ApplyMatrix(&local, &mListenerMatrix, &point);
  const float distance = Vu0Length(&local);
  if (!std::isfinite(distance)) {
    return;  // a position or listener that is not finite has no place to sound from
  }
  const float volume = CurveVolume(curve, distance);
  // The limit applies to the curve volume before the quiet scale, so a quiet sound may still be
  // started at 0 percent.
  if (volume < 1.0f) {
    return;
  }
  FVECTOR u;
  Vu0Normalize(&u, &local);
  u.y = 0.0f;
  float angle = static_cast<float>(Vu0AcosAngle16(u.z)) * 360.0f / 65536.0f;
  // Angles behind the listener are folded onto the front, since pan only tells left from right. An
  // angle of 120 degrees becomes 60 and gives a pan of 42, negated when the source is on the left.
  if (angle > 90.0f) {
    angle = 180.0f - angle;
  }
  int pan = static_cast<int>(angle * 0.011111111f * 64.0f);
  if (u.x < 0.0f) {
    pan = -pan;
  }
  int flags = u.x >= 0.0f ? 64 : 1;
  // Only output mode 2 marks sources that are not in front. The flags are 65 for the right and 1
  // for the left; in mode 2 from behind they are 192 and 129.
  if (mOutputMode != 2 || u.z > 0.0f) {
    flags |= 1;
  } else {
    flags |= 128;
  }
  const MseParamPair pairs[] = {
      {MSE_P_PAN, pan},
      {MSE_P_PROGRAM, setIndex},
      {MSE_P_BYTE10, param2},
      {MSE_P_BYTE11, param3},
      {MSE_P_PERCENT, static_cast<int>(volume * scale)},
      {MSE_P_FLAGS, flags},
      {MSE_P_PITCH, PitchFor(kind, true)},
  };
  Play(kind, number, pairs, 7);
}

// Returns -1 only when the set is in no slot. A result of 0 does not promise a sound, because
// PlaySe3d may still drop it for distance or a missing entry.
int MseGrm::PlaySlotSe3d(int number, const FVECTOR& position, int set) {
  const int kind = GetSlotKind(set);
  if (kind < 0) {
    return -1;
  }
  PlaySe3d(kind, number, position, set, 0, 0);
  return 0;
}

namespace {

// Enemy numbers from 20 on count from the enemy kind's base; the context flag moves
// numbers 20 to 49 on by 30. Numbers below 20 are shared by every kind and need no base;
// a number from 20 on of a kind without a base is -1.
int EnemyNumber(int number, int enemyKind) {
  int result = number;
  if (number >= 20) {
    if (enemyKind < 0 || enemyKind >= kEnemyKinds) {
      return -1;
    }
    result = kEnemyBase[enemyKind] + number - 20;
  }
  // The range is tested on the number passed in, not on the result. Enemy kind 0 with number 25
  // gives 130 + 25 - 20 = 135, and 165 with the context flag set.
  if (Context().flag != 0 && number >= 20 && number <= 49) {
    result += 30;
  }
  return result;
}

}  // namespace

// The enemy kind is passed on as the set index, so it also becomes the program offset of the play.
void MseGrm::PlayEnemySe3d(int number, const FVECTOR& position, int enemyKind, int param2) {
  const int n = EnemyNumber(number, enemyKind);
  if (n >= 0) {
    PlaySe3d(SND_BANK_ENEMY, n, position, enemyKind, param2, 0);
  }
}

void MseGrm::PlayEnemySe(int number, int, int enemyKind) {
  const int n = EnemyNumber(number, enemyKind);
  if (n >= 0) {
    PlaySe(SND_BANK_ENEMY, n, 0, enemyKind);
  }
}

void MseGrm::PlayRoomVariantSe3d(int variant, int setIndex, const FVECTOR& position) {
  if (Quiet(*this) || setIndex == 0) {
    return;
  }
  int number;
  if (variant >= 0 && variant <= 3) {
    // Variants 0 to 3 own two neighbouring numbers each, and one is picked at random: variant 2
    // plays 4 or 5.
    number = 2 * variant + static_cast<int>(Random(2));
  } else if (variant == 4) {
    number = 8;
  } else if (variant == 5) {
    number = 9;
  } else {
    return;
  }
  PlaySe3d(SND_BANK_ROOM, number, position, 0, 0, 0);
}

// Variants 0 to 3 play numbers 10 to 13. The set index is added to entry byte 11 instead of
// choosing a number, and the quiet state does not suppress these sounds.
void MseGrm::PlayRoomSe3d(int variant, int setIndex, const FVECTOR& position) {
  if (setIndex == 0 || variant < 0 || variant > 3) {
    return;
  }
  PlaySe3d(SND_BANK_ROOM, 10 + variant, position, 0, 0, setIndex);
}

void MseGrm::PlayRandomSe3d(int row, const FVECTOR& position) {
  if (row < 0 || row >= kRandomRowCount) {
    return;
  }
  const int r = static_cast<int>(Random(100));
  int sum = 0;
  for (const RandomEntry& e : kRandomRows[row]) {
    sum += e.weight;
    // The draw runs from 0 to 99 and falls to the first entry whose running sum exceeds it. With
    // weights 40 and 40, draws 0 to 39 take the first, 40 to 79 the second, and 80 to 99 pass
    // every entry and play nothing.
    if (r >= sum) {
      continue;
    }
    if (e.kind >= 0 && e.kind <= 2) {
      PlaySe3d(e.kind, e.number, position, 0, 0, 0);
    } else if (e.kind == 3) {
      PlaySe3d(SND_BANK_ROOM, e.number, position, 0, 0, 0);
    } else if (e.kind >= 4 && e.kind <= 18) {
      PlaySlotSe3d(e.number, position, e.kind - 4);
    } else if (e.kind >= 19 && e.kind <= 57) {
      PlayEnemySe3d(e.number, position, e.kind - 19, 0);
    } else {
      continue;   // not a playable kind: the next entry takes its place
    }
    return;
  }
}

void MseGrm::PlayRandomSeIfIdle(int row, const FVECTOR& position) {
  // This request only serves the status query; the sound itself is started by PlayRandomSe3d when
  // the result is below 1.
  MseVoiceRequest request{};
  request.flags = 40;
  request.bank = SND_BANK_ENEMY;
  request.volume = 100;
  if (MseDrvQueryStatus(&request) < 1) {
    PlayRandomSe3d(row, position);
  }
}

void MseGrm::SetEffectMode(const MseEffectMode* mode) {
  KernelStep("MseGrm::SetEffectMode");
  if (mode != nullptr) {
    MseDrvSetEffect(mode->core, mode->mode, static_cast<int16_t>(mode->depth), 0, 0);
  }
}

void MseGrm::StopSeBanks() {
  for (int bank : kSeBanks) {
    MseDrvStopBank(bank);
  }
}

void MseGrm::FadeOutSe() {
  for (int bank : kSeBanks) {
    MseDrvFade(bank, 0, kFadeSpeed);
  }
}

// The target is always 127, not the volume the banks had before they were faded out.
void MseGrm::FadeInSe() {
  for (int bank : kSeBanks) {
    MseDrvFade(bank, 127, kFadeSpeed);
  }
}

void MseGrm::FadeOutSeBanks() {
  for (int bank : kSeBanks) {
    MseDrvFade(bank, 0, kFastFadeSpeed);
  }
  MseDrvFade(SND_BANK_ROOM, 0, kFastFadeSpeed);
}

void MseGrm::ClearSeBanks() {
  for (int bank : kSeBanks) {
    MseDrvClearBank(bank);
  }
}

// Every bank of the group is told to stop before the first one is cleared.
void MseGrm::StopAndClearSeBanks() {
  StopSeBanks();
  ClearSeBanks();
}

// Gives 0 to n - 1. Zero is handled apart because a remainder by zero is undefined.
unsigned MseGrm::Random(unsigned n) { return n == 0 ? 0 : MseRand() % n; }

void MseGrm::SetContextSource(ContextSource source) { gContextSource = source; }

// Adds a random offset from -range to range - 1; a range of 10 gives -10 to 9. A range of zero or
// less switches that variation off, which also keeps the divisor above zero.
void MseVoiceJitter(MseVoiceRequest* request, const uint8_t* entry) {
  int pitchRange = ReadI16LE(entry + 24);
  int volumeRange = ReadI16LE(entry + 26);
  pitchRange = pitchRange > 8192 ? 8192 : pitchRange;
  volumeRange = volumeRange > 127 ? 127 : volumeRange;
  // Pitch varies only when the voice flags have bit 0x8000 set; the volume variation below does
  // not depend on it.
  if (pitchRange > 0 && (request->flags & 0x8000) != 0) {
    request->finePitch = static_cast<int16_t>(request->finePitch + static_cast<int>(MseRand() % (2u * pitchRange)) - pitchRange);
  }
  if (volumeRange > 0) {
    int volume = request->volume + static_cast<int>(MseRand() % (2u * volumeRange)) - volumeRange;
    // The sum can leave the volume range, so it is held between 0 and 127: volume 120 with an
    // offset of 20 becomes 127.
    volume = volume < 0 ? 0 : (volume > 127 ? 127 : volume);
    request->volume = static_cast<int16_t>(volume);
  }
}
