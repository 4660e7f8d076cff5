// The room light.
#include "game/stage/scenery/CStageSetLight.h"

#include <cstring>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "game/stage/StageSetRead.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

namespace {

// Runs one light source through blends between two stored states, index 0 for the start and 1 for
// the end. The first enabled Move prepares the light and calls StartBlend, which copies the states
// into the light in the chosen direction. Later updates go through a fixed order: the wait before,
// the matrix of whatever is followed, the blend step through Advance, the wait after, and then the
// choice of the next blend. Start can also begin a forward blend outside that order.
constexpr char SOURCE[] = "game/CStageSetLight";
constexpr uint32_t kRateBits = 0x40;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

}  // namespace

bool CStageSetLight::ReadLightKey(SSLightParam* param, const char* key, CStageSetScan* scan) {
  char word[SS_WORD_SIZE];
  // The first letter chooses between the start and end slot. It is worked out for any key but used
  // only by the paired keys such as "spos" and "epos".
  const bool start = key[0] == 's';
  const int at = start ? 0 : 1;
  if (Is(key, "move")) {
    scan->GetWord(word);
    // The position in this list is stored as the mode, so its order must match the SSLIGHT values:
    // "loop2" gives 3.
    static const char* const kWords[] = {"once", "loop0", "loop1", "loop2"};
    bool known = false;
    for (int i = 0; i < 4; ++i) {
      if (Is(word, kWords[i])) param->move = i, known = true;
    }
    if (!known) KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
  } else if (Is(key, "valid")) {
    scan->GetWord(word);
    if (Is(word, "obj")) {
      param->kind = 2;
    } else if (Is(word, "scr")) {
      param->kind = 3;
    } else if (Is(word, "objscr")) {
      param->kind = 1;
    } else {
      KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
    }
  } else if (Is(key, "minus")) {
    param->minus = scan->GetInt() != 0 ? 1 : 0;
  } else if (Is(key, "pl")) {
    scan->GetWord(word);
    if (Is(word, "true")) {
      param->player = 1;
    } else if (Is(word, "false")) {
      param->player = 0;
    } else {
      KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
    }
  } else if (Is(key, "life")) {
    param->life = scan->GetFloat();
  } else if (Is(key, "type")) {
    param->blend = scan->GetInt() != 0 ? 1 : 0;
  } else if (Is(key, "spos") || Is(key, "epos")) {
    for (float& v : param->pos[at]) v = scan->GetFloat();
  } else if (Is(key, "sforce") || Is(key, "eforce")) {
    // Converted once while reading, so StartBlend can copy it unchanged: 10 is stored as 0.01.
    param->force[at] = Vu0InvSquare(scan->GetFloat());
  } else if (Is(key, "srange") || Is(key, "erange")) {
    param->range[at] = Vu0InvSquare(scan->GetFloat());
  } else if (Is(key, "srgb") || Is(key, "ergb")) {
    for (uint16_t& v : param->rgb[at]) v = static_cast<uint16_t>(scan->GetInt());
  } else if (Is(key, "bwait") || Is(key, "await")) {
    const int i = key[0] == 'b' ? 0 : 1;
    // Naming the key is what turns the wait on, so a wait of 0 still counts as one and keeps
    // StartBlend from stepping the blend at once.
    param->hasWait[i] = 1;
    param->wait[i] = scan->GetFloat();
  } else {
    return StageSetReadParent(param, key, scan);
  }
  return true;
}

CStageSet* CStageSetLight::Factory(const SStageSetPackages&, CStageSetScan* scan) {
  return StageSetCreateFromBlock<CStageSetLight>(scan, SOURCE, &ReadLightKey);
}

CStageSetLight::CStageSetLight() { Vu0UnitMatrix(&mMatrix); }

CStageSetLight* CStageSetLight::Create(const SSLightParam& param) {
  CWorkPull pull;
  CStageSetLight* set = pull.Start<CStageSetLight>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  set->mParam = param;
  set->mEnabled = 1;
  set->mShining = 1;
  set->Register();
  return set;
}

// The light goes to the manager only on updates where the blend still runs. The update that finds
// it over adds nothing and returns false, which lets Move go on to the wait after.
bool CStageSetLight::Advance() {
  mBlending = mLight.UpdateStep(mSpeed) ? 1 : 0;
  if (mBlending != 0 && gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
  return mBlending != 0;
}

void CStageSetLight::StartBlend(bool backward) {
  // Backward only swaps the indices, so the end state is copied as the light's start and the start
  // state as its end.
  const int from = backward ? 1 : 0;
  const int to = 1 - from;
  SLightParam& p = mLight.mParam;
  p.type = mParam.kind;
  p.negative = mParam.minus;
  p.duration = mParam.life;
  p.mode = mParam.blend;
  for (int i = 0; i < 3; ++i) {
    p.startPosition[i] = mParam.pos[from][i];
    p.endPosition[i] = mParam.pos[to][i];
    p.startColor[i] = mParam.rgb[from][i];
    p.endColor[i] = mParam.rgb[to][i];
  }
  p.startAttenuation = mParam.force[from];
  p.endAttenuation = mParam.force[to];
  p.startSelection = mParam.range[from];
  p.endSelection = mParam.range[to];
  mShining = 1;
  mBackward = backward ? 1 : 0;
  // Backward the waits swap roles.
  const int before = backward ? 1 : 0;
  const int after = 1 - before;
  // With a "bwait" of 10 and an "await" of 30, a forward blend waits 10 first and 30 after; a
  // backward one waits 30 first and 10 after.
  mWaitBefore = mParam.hasWait[before];
  mBeforeTimer = mParam.wait[before];
  mWaitAfter = mParam.hasWait[after];
  mAfterTimer = mParam.wait[after];
  // The parameter fields must all be filled before this call.
  mLight.ApplyParam();
  mBlending = 0;
  // With no wait before it, the blend takes its first step now. When Move chains blends, the
  // finished one added no light in this update, so this step fills the gap.
  if (mWaitBefore == 0) Advance();
}

void CStageSetLight::Start(int) {
  mEnabled = 1;
  // Only this mode restarts on Start, and only once Move has prepared the light; before that, Move
  // begins the first blend itself.
  if (mParam.move == SSLIGHT_LOOP2 && mStep != 0) {
    mParam.blend = 1;
    StartBlend(false);
  }
}

void CStageSetLight::Move() {
  UpdateSpeed();
  if (mEnabled == 0) {
    // Cleared so that IsBlending doesn't keep reporting the last update from before the stop.
    mBlending = 0;
    return;
  }
  const bool follows = mParam.player != 0 || mParam.parent != 0;
  if (mStep == 0) {
    Vu0UnitMatrix(&mMatrix);
    mLight.Reset();
    // A blank block: the blend started next fills the light's own.
    const SLightParam blank{};
    // This must come before StartBlend, which writes its values over the blank block.
    mLight.SetParam(&blank, &mMatrix, follows);
    StartBlend(false);
    mRateMask |= kRateBits;
    mStep = 1;
    return;
  }
  if (mStep == 1) {
    // Following something: wait for it to have placed itself.
    if (follows && mWait < 2) {
      ++mWait;
      return;
    }
    mStep = 2;
  }
  mBlending = 0;
  // After a single blend the set stays alive but idle, and Start alone doesn't light it again.
  if (mShining == 0) return;
  if (mWaitBefore != 0) {
    mBeforeTimer -= mSpeed;
    // The wait ends below zero, so 30 at speed 1 holds the blend back for 30 updates and lets it
    // run on the 31st.
    if (mBeforeTimer >= 0.0f) return;
    mWaitBefore = 0;
  }
  // The player takes precedence over a parent set. If the one followed can't be found, the last
  // matrix stays in use.
  if (mParam.player != 0) {
    CGameMediator* mediator = GetGameMediator();
    CPlayer* player = mediator != nullptr ? mediator->mpPlayer[0] : nullptr;
    if (player != nullptr) mMatrix = *player->GetWorldMatrix();
  } else if (mParam.parent != 0) {
    if (const FMATRIX* parent = StageSetParentMatrix(mParam.parentNo, mParam.parentJoint)) mMatrix = *parent;
  }
  if (Advance()) return;
  if (mWaitAfter != 0) {
    mAfterTimer -= mSpeed;
    if (mAfterTimer >= 0.0f) return;
    mWaitAfter = 0;
  }
  switch (mParam.move) {
    case SSLIGHT_ONCE:
      mShining = 0;
      break;
    case SSLIGHT_LOOP0:
      StartBlend(false);
      break;
    case SSLIGHT_LOOP1:
      // The direction is the opposite of the blend that just ended.
      StartBlend(mBackward == 0);
      break;
    default:
      // Whichever way the last blend ran, the next runs backward with blend mode 0, again and
      // again, until Start sets the mode to 1 and sends it forward.
      mParam.blend = 0;
      StartBlend(true);
      break;
  }
}
