// The room's sound emitter.
#include "game/stage/scenery/CStageSetSe.h"

#include <cstring>
#include <initializer_list>

#include "game/stage/StageSetRead.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Plays sounds from a short list on a timer, either at a position in the room or without one. The
// list is held as parallel arrays that share one index, filled by ReadSeKey and copied by Create.
// The first enabled Move only arms the timer; later ones count it down, play the current entry,
// pick the next, and then either end the set or load a new delay.
constexpr char SOURCE[] = "game/CStageSetSe";
constexpr uint32_t kRateBits = 0x40;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// The word's choice of the list, or the value kept with a report.
int32_t Choose(const char* word, std::initializer_list<const char*> words, const int32_t* values, int32_t kept) {
  // The words and values are matched by position, so the value array needs at least as many
  // entries as there are words.
  int i = 0;
  for (const char* w : words) {
    if (Is(word, w)) return values[i];
    ++i;
  }
  KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
  return kept;
}

}  // namespace

bool CStageSetSe::ReadSeKey(SSSeParam* param, const char* key, CStageSetScan* scan) {
  static constexpr int32_t kOnOff[2] = {0, 1};
  // Bank numbers are not consecutive: "room" stands third in the list but gives 8.
  static constexpr int32_t kBanks[3] = {0, 1, 8};
  char word[SS_WORD_SIZE];
  if (Is(key, "move")) {
    scan->GetWord(word);
    param->loop = Choose(word, {"once", "loop"}, kOnOff, param->loop);
  } else if (Is(key, "valid")) {
    scan->GetWord(word);
    param->positional = static_cast<uint8_t>(Choose(word, {"2D", "3D"}, kOnOff, param->positional));
  } else if (Is(key, "settype")) {
    scan->GetWord(word);
    param->random = static_cast<uint8_t>(Choose(word, {"normal", "random"}, kOnOff, param->random));
  } else if (Is(key, "num")) {
    param->num = scan->GetInt();
    // The list holds four sounds.
    if (!KernelAssertMsg(param->num <= SSSE_MAX, "false", "se num over!!", SOURCE, __LINE__)) param->num = SSSE_MAX;
    // Kept within 0 to 4, the count bounds the loops of the list keys below. They read as many
    // values as it says, so "num" has to come before them in the block.
    if (param->num < 0) param->num = 0;
  } else if (Is(key, "bank")) {
    for (int i = 0; i < param->num; ++i) {
      scan->GetWord(word);
      param->bank[i] = Choose(word, {"system", "common", "room"}, kBanks, param->bank[i]);
    }
  } else if (Is(key, "code") || Is(key, "type") || Is(key, "id")) {
    int32_t* out = Is(key, "code") ? param->code : Is(key, "type") ? param->type : param->id;
    for (int i = 0; i < param->num; ++i) out[i] = scan->GetInt();
  } else if (Is(key, "pos")) {
    param->pos.x = scan->GetFloat();
    param->pos.y = scan->GetFloat();
    param->pos.z = scan->GetFloat();
    param->pos.w = 1.0f;
  } else if (Is(key, "interval")) {
    param->interval = scan->GetInt();
  } else if (Is(key, "width")) {
    param->width = scan->GetInt();
  } else {
    return false;
  }
  return true;
}

CStageSet* CStageSetSe::Factory(const SStageSetPackages&, CStageSetScan* scan) {
  SSSeParam param;
  if (!StageSetReadBlock(scan, SOURCE, [&](const char* key) { return ReadSeKey(&param, key, scan); })) return nullptr;
  CStageSetSe* set = Create(param);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSetSe* CStageSetSe::Create(const SSSeParam& param) {
  CWorkPull pull;
  CStageSetSe* set = pull.Start<CStageSetSe>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  set->mParam = param;
  set->mEnabled = 1;
  set->mTimer = 0.0f;
  set->mIndex = 0;
  set->Register();
  return set;
}

void CStageSetSe::Play() {
  // The index stays inside the list: it starts at 0, Move plays only when the list has entries,
  // and both ways of picking the next one stay below the count.
  const int i = mIndex;
  if (mParam.positional != 0) {
    gMseGrm.PlaySe3d(mParam.bank[i], mParam.code[i], mParam.pos, mParam.type[i], mParam.id[i], 0);
  } else {
    // Without a position only x is used, cut to a whole number: 3.7 is passed as 3.
    gMseGrm.PlaySe(mParam.bank[i], mParam.code[i], static_cast<int>(mParam.pos.x), mParam.type[i]);
  }
}

void CStageSetSe::Move() {
  UpdateSpeed();
  if (mEnabled == 0) return;
  if (mStarted == 0) {
    mStarted = 1;
    mTimer = 0.0f;
    mRateMask |= kRateBits;
    // The arming update plays nothing. With the timer at 0, the first sound comes on the next
    // update that has a positive speed.
    return;
  }
  mTimer -= mSpeed;
  if (mTimer >= 0.0f) return;
  // An empty list plays nothing (and has nothing to pick from).
  if (mParam.num > 0) {
    Play();
    if (mParam.random != 0) {
      // Drawn after playing, so even a random list opens with entry 0, and the same entry may come
      // twice in a row.
      mIndex = static_cast<int32_t>(gMtRandom.GetU32() % static_cast<uint32_t>(mParam.num));
    } else {
      // Goes through the list in order and wraps: with three sounds 0, 1, 2, then 0 again.
      mIndex = mIndex + 1 < mParam.num ? mIndex + 1 : 0;
    }
  }
  // Without looping the set ends after a single sound, not after the whole list.
  if (mParam.loop == 0) {
    RequestKill();
    return;
  }
  // A negative width or reload counts as none.
  const int32_t width = mParam.width > 0 ? mParam.width : 0;
  int64_t reload = mParam.interval;
  // Spreads the delay around the interval: 60 with a width of 20 gives 50 to 69. The 64-bit sum
  // keeps a large interval plus a large random part from overflowing.
  if (width != 0) reload = static_cast<int64_t>(gMtRandom.GetU32() % static_cast<uint32_t>(width)) + mParam.interval - width / 2;
  // A delay of 0 makes a sound due again on the next update with a positive speed.
  mTimer = reload > 0 ? static_cast<float>(reload) : 0.0f;
}
