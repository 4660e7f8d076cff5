// The colour changer.
#include "game/stage/scenery/CStageSetColor.h"

#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/stage/StageSetRead.h"
#include "game/world/CStage.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

namespace {

// Steps an RGB colour between a start and an end value and writes it to the stage's scene model or
// to another set. Create copies the parsed parameters, and the first enabled Move loads the start
// colour. From then on each enabled Move calls Step, which advances the colour, applies it and
// reports whether the leg is done; Move then ends the set or loads the colour for the next leg.
// The target is looked up at each application, so no pointer to it is kept between updates.
constexpr char SOURCE[] = "game/CStageSetColor";
constexpr uint32_t kRateBits = 0x40;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

}  // namespace

bool CStageSetColor::ReadColorKey(SSColorParam* param, const char* key, CStageSetScan* scan) {
  char word[SS_WORD_SIZE];
  if (Is(key, "move")) {
    scan->GetWord(word);
    if (Is(word, "once")) {
      param->move = SSCOLOR_ONCE;
    } else if (Is(word, "loop0")) {
      param->move = SSCOLOR_LOOP0;
    } else if (Is(word, "loop1")) {
      param->move = SSCOLOR_LOOP1;
    } else {
      KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
    }
  } else if (Is(key, "valid")) {
    scan->GetWord(word);
    if (Is(word, "direct")) {
      param->linear = 0;
    } else if (Is(word, "linear")) {
      param->linear = 1;
    } else {
      KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
    }
  } else if (Is(key, "time")) {
    // Truncated to a whole count of frames, which must fit 32 bits.
    float time = 0.0f;
    // The upper bound is the largest float below 2^31, since converting anything beyond the
    // integer's range is undefined. 12.9 becomes 12, and a rejected value leaves the time as it
    // was.
    if (scan->GetFloatIn(&time, -2147483648.0f, 2147483520.0f, "time out of range.", SOURCE, __LINE__)) {
      param->time = static_cast<int32_t>(time);
    }
  } else if (Is(key, "id")) {
    param->id = scan->GetInt();
  } else if (Is(key, "parts")) {
    param->parts = scan->GetInt();
  } else if (Is(key, "srgb") || Is(key, "ergb")) {
    // Both keys share this branch, and the first letter picks the array. Channels are cut to a
    // byte, so 256 would be stored as 0.
    uint8_t* out = key[0] == 's' ? param->start : param->end;
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(scan->GetInt());
  } else if (Is(key, "clut")) {
    param->clut = static_cast<uint8_t>(scan->GetInt());
  } else {
    return false;
  }
  return true;
}

CStageSet* CStageSetColor::Factory(const SStageSetPackages&, CStageSetScan* scan) {
  SSColorParam param;
  // A block that fails to read yields no set; only a failed Create after a good read is asserted.
  if (!StageSetReadBlock(scan, SOURCE, [&](const char* key) { return ReadColorKey(&param, key, scan); })) return nullptr;
  CStageSetColor* set = Create(param);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSetColor* CStageSetColor::Create(const SSColorParam& param) {
  CWorkPull pull;
  CStageSetColor* set = pull.Start<CStageSetColor>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  set->mParam = param;
  set->mEnabled = 1;
  set->Register();
  return set;
}

// Red sits in the lowest byte: {255, 128, 0} packs to 0x800080FF. Masking each channel keeps the
// sign bits of a negative value out of its neighbours.
uint32_t CStageSetColor::Pack(const int16_t rgb[3]) {
  return 0x80000000u | (static_cast<uint32_t>(rgb[2]) & 0xFFu) << 16 | (static_cast<uint32_t>(rgb[1]) & 0xFFu) << 8 |
         (static_cast<uint32_t>(rgb[0]) & 0xFFu);
}

// Colour and clock are reset together, so each leg starts from an exact colour and rounding from
// the leg before isn't carried over.
void CStageSetColor::Load(const uint8_t rgb[3]) {
  for (int i = 0; i < 3; ++i) mColour[i] = rgb[i];
  mElapsed = 0.0f;
}

void CStageSetColor::Apply() const {
  const uint32_t colour = Pack(mColour);
  // An id of -1 means the stage's own model and any other id a set; in both cases parts -1 means
  // all of it.
  if (mParam.id == -1) {
    CGameMediator* mediator = GetGameMediator();
    CStage* stage = mediator != nullptr ? mediator->mpStage : nullptr;
    if (stage == nullptr) return;
    if (mParam.parts == -1) {
      // A part number outside the stage model is ignored. For another set the number is passed on
      // as it is.
      stage->GetDraw().SetPartsColor(colour);
    } else if (mParam.parts >= 0 && mParam.parts < stage->GetDraw().GetModel()->GetPartNum()) {
      stage->GetDraw().GetModel()->SetPartColorScm(mParam.parts, colour);
    }
    return;
  }
  CStageSet* set = CStageSet::SearchStageSet(mParam.id, SSTYPE_ANY);
  // A missing target only skips this write; the blend's clock in Step runs on.
  if (set == nullptr) return;
  if (mParam.parts == -1) {
    set->SetColor(static_cast<int>(colour));
  } else {
    set->SetPartColor(mParam.parts, static_cast<int>(colour));
  }
}

bool CStageSetColor::Step(bool backward) {
  // A blend of no time has nothing to blend over: it sets its colour at once.
  const bool linear = mParam.linear != 0 && mParam.time > 0;
  if (linear) {
    const uint8_t* target = backward ? mParam.start : mParam.end;
    const uint8_t* origin = backward ? mParam.end : mParam.start;
    for (int i = 0; i < 3; ++i) {
      // Each update adds the same whole-number share, with the division truncating toward zero.
      // From 0 to 255 over 51 it adds 5; at speed 1 the leg takes 52 steps, so the last would give
      // 260 without the clamp.
      const int v = mColour[i] + (target[i] - origin[i]) / mParam.time;
      // A channel stays within a byte: it neither goes below 0 nor wraps past 255.
      mColour[i] = static_cast<int16_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
  // Applied before the return below, so a direct colour is written in the same update that reports
  // the step done.
  Apply();
  if (!linear) return true;
  mElapsed += mSpeed;
  return mElapsed > static_cast<float>(mParam.time);
}

void CStageSetColor::Move() {
  UpdateSpeed();
  if (mEnabled == 0) return;
  // Start values are loaded on the first enabled update, not in Create. A later Stop and Start
  // resumes the blend where it stood, as this part doesn't run again.
  if (mStarted == 0) {
    mStarted = 1;
    Load(mParam.start);
    mRateMask |= kRateBits;
  }
  switch (mParam.move) {
    case SSCOLOR_ONCE:
      // The last colour has already been applied when the set asks for removal, and nothing here
      // puts the old one back.
      if (Step(false)) RequestKill();
      break;
    case SSCOLOR_LOOP0:
      // A direct change is done on each step, so in this mode it writes the start colour again at
      // every update.
      if (Step(false)) Load(mParam.start);
      break;
    default:
      // Each turn loads the exact colour of the end just reached, then flips direction. With a
      // direct change the start and end colours alternate from one update to the next.
      if (mBack == 0) {
        if (Step(false)) {
          Load(mParam.end);
          mBack = 1;
        }
      } else if (Step(true)) {
        Load(mParam.start);
        mBack = 0;
      }
      break;
  }
}
