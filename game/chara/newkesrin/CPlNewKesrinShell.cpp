// The spectral blades: single shots, the ring of four to six blades, its releases and the target
// list the released blades fly at.
#include <cmath>

#include "game/chara/newkesrin/CPl021Shl00.h"
#include "game/chara/newkesrin/CPl021Shl01.h"
#include "game/chara/newkesrin/CPl021Shl02.h"
#include "game/chara/newkesrin/CPl021Shl03.h"
#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/ParamToInt.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* SOURCE = "game/CPlNewKesrin";
constexpr int kRingSoundSet = 13;
constexpr float kRingCost = 2000.0f;

// Which ring position a single release empties, by row (four, five, six blades) and 6 - live.
constexpr uint8_t kReleaseOrder[3][6] = {{0, 0, 3, 1, 2, 0}, {0, 4, 1, 3, 2, 0}, {5, 2, 4, 1, 3, 0}};

CWork* MakeBlade(CPlayer* owner, int kind, int index, char command) {
  return CPl021Shl01::Create(owner, kind, index, command);
}
// The cast is unchecked, so this may only be given blades that came from MakeBlade. Anyone
// swapping the blade maker in sShellMaker must swap the order function with it.
void OrderBlade(CWork* blade, int order) { static_cast<CPl021Shl01*>(blade)->SetOrder(order); }

}  // namespace

const CPlNewKesrin::SShellMaker CPlNewKesrin::kShellMaker = {MakeBlade, OrderBlade, CPl021Shl00::Create,
                                                             CPl021Shl02::Create, CPl021Shl03::Create};
// A changeable copy of the default table. Blades and waves are created through this one, so
// replacing its entries redirects them.
CPlNewKesrin::SShellMaker CPlNewKesrin::sShellMaker = CPlNewKesrin::kShellMaker;

int CPlNewKesrin::RingBladeCount() const {
  // The larger upgrade is tested first, so with both bits set the ring has six blades.
  if (mAbility[1] & 0x100000) return 6;
  if (mAbility[1] & 0x80000) return 5;
  return 4;
}

// Turns four, five or six blades into '2', '3' or '4', the same characters FireShell accepts.
char CPlNewKesrin::RingCommand() const { return static_cast<char>('2' + RingBladeCount() - 4); }

bool CPlNewKesrin::FireShell(int command) {
  // Single shots are refused while the wait is running and for as long as the ring is up.
  if (mShotWait > 0.0f || mRingOn == 1) return false;
  sShellMaker.blade(this, 0, mShotIndex, static_cast<char>(command));
  // The index runs from 0 to 5 and starts over, so consecutive shots get different numbers.
  if (++mShotIndex >= 6) mShotIndex = 0;
  switch (command) {
    case '2':
      mShotWait = Param(0xC4);
      break;
    case '3':
      mShotWait = Param(0xC8);
      break;
    case '4':
      mShotWait = Param(0xCC);
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
  mResumeFlag = 1;
  return true;
}

bool CPlNewKesrin::SummonShellRing() {
  if (mDtGauge < kRingCost) return false;
  SubDreadfireGauge(kRingCost, 1);
  const int count = RingBladeCount();
  const char command = RingCommand();
  for (int i = 0; i < count; ++i) {
    // Only empty places are filled, so a second summon tops up a damaged ring and leaves the
    // living blades in place. The full cost has already been taken by then, however few are
    // missing.
    if (mRing[i].Get() != nullptr) continue;
    mRing[i] = CWorkRef::Of(sShellMaker.blade(this, 1, i, command));
  }
  mRingCount = static_cast<uint8_t>(count);
  mRingShot = 0;
  ResetCommand(53);
  SetPadVibe(5);
  // Topping up a ring that is already on skips this: no second sound, and the release mode is not
  // touched.
  if (mRingOn != 1) {
    mReleaseMode = 0;
    gMseGrm.PlaySlotSe3d(13, mPos, kRingSoundSet);
    mRingOn = 1;
  }
  return true;
}

void CPlNewKesrin::ReleaseShellRing(int kind) {
  if (mRingOn != 1) return;
  int live = 0;
  for (const CWorkRef& blade : mRing) live += blade.Get() != nullptr ? 1 : 0;
  // With no blade left there is nothing to release, and 6 - live below would run past the end of
  // the row.
  if (live == 0) return;
  switch (kind) {
    case 0: {
      const int row = (mAbility[1] & 0x100000) ? 2 : (mAbility[1] & 0x80000) ? 1 : 0;
      // With four blades the row gives places 3, 1, 2, 0 as live falls from 4 to 1.
      int j = kReleaseOrder[row][6 - live];
      if (mRing[j].Get() == nullptr) {
        // The planned place can be empty if a blade went away out of turn. The first living one is
        // taken then, and the check on live guarantees that there is one.
        for (j = 0; j < 6 && mRing[j].Get() == nullptr; ++j) {
        }
      }
      // Stored one higher than the place, which leaves 0 to mean that no blade has been released.
      mRingShot = static_cast<uint8_t>(j + 1);
      mRing[j].Clear();
      // The count was taken before the blade was cleared, so 1 means this was the last one and the
      // ring is finished.
      if (live == 1) mRingOn = 0;
      return;
    }
    case 1: {
      mReleaseMode = 1;
      mReleaseTime = Param(0x108);
      mRingCount = static_cast<uint8_t>(live);
      mTargetIndex = PushShellTarget();
      int order = 0;
      for (CWorkRef& blade : mRing) {
        CWork* work = blade.Get();
        if (work == nullptr) continue;
        // Numbers only the living blades: with places 0, 2 and 5 filled they get 0, 1 and 2, so
        // gaps in the ring leave none in the release. mRingCount was cut to the same number above.
        sShellMaker.order(work, order++);
        blade.Clear();
      }
      mRingOn = 0;
      gMseGrm.PlaySlotSe3d(12, mPos, kRingSoundSet);
      return;
    }
    case 2:
      mReleaseMode = 2;
      mReleaseTime = Param(0x10C);
      mTargetIndex = PushShellTarget();
      // All blades are let go together, so unlike kind 1 they get no order numbers.
      for (CWorkRef& blade : mRing) blade.Clear();
      mRingOn = 0;
      gMseGrm.PlaySlotSe3d(12, mPos, kRingSoundSet);
      return;
    default:
      return;
  }
}

uint8_t CPlNewKesrin::PushShellTarget() {
  // 255 stands for no target. GetShellTargetPos refuses it like any other slot above 3.
  if (mLockFlag == 0 || mpLockTarget == nullptr) return 255;
  // Four slots are used in turn, so blades already in flight keep their target through the next
  // three locked releases; the fourth reuses their slot.
  if (++mTargetSel >= 4) mTargetSel = 0;
  mTarget[mTargetSel] = mpLockTarget;
  // The owner is kept beside the plain target pointer so that it can later be told whether that
  // pointer may still be used.
  mTargetWork[mTargetSel] = CWorkRef::Of(mpLockTarget->mpOwner);
  return static_cast<uint8_t>(mTargetSel);
}

int16_t CPlNewKesrin::RingAngleStep(float degrees, float rate) {
  // Through a 32-bit integer: a large step wraps on the circle instead of overflowing a 16-bit cast.
  const int32_t units = ParamToInt(degrees * rate * 65536.0f / 360.0f + 0.5f);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(units)));
}

void CPlNewKesrin::UpdateShellRing() {
  const float rate = TimeRate();
  mShotWait = std::fmax(mShotWait - rate, 0.0f);
  mRingAngle = static_cast<int16_t>(static_cast<uint16_t>(mRingAngle + RingAngleStep(Param(0xF8), rate)));
  mReleaseTime = std::fmax(mReleaseTime - rate, 0.0f);
  // The clamp above makes the comparison with exactly zero dependable. A ring in mode 0 stays on
  // while it has a blade; after a release, or with all blades gone, it is switched off.
  if (mReleaseTime == 0.0f) {
    bool any = false;
    for (const CWorkRef& blade : mRing) any = any || blade.Get() != nullptr;
    if (mReleaseMode != 0 || !any) mRingOn = 0;
  }
}

// ---- What the blades read ----

SPl021RingView CPlNewKesrin::GetRingView() const {
  SPl021RingView view;
  view.ringOn = mRingOn;
  view.releaseMode = mReleaseMode;
  view.ringAngle = mRingAngle;
  view.ringCount = mRingCount;
  view.ringShot = mRingShot;
  view.targetIndex = mTargetIndex;
  view.frameCount = mFrameCount;
  return view;
}

bool CPlNewKesrin::GetShellTargetPos(int slot, FVECTOR* pos) const {
  // The owner is checked before the target is read, since the target pointer may outlive the actor
  // it belongs to. On false, pos is left unwritten.
  if (slot < 0 || slot > 3 || mTarget[slot] == nullptr || mTargetWork[slot].Get() == nullptr) return false;
  const CLockOnTarget* target = mTarget[slot];
  *pos = target->mpMatrix != nullptr ? FVECTOR{target->mpMatrix->m[3][0], target->mpMatrix->m[3][1], target->mpMatrix->m[3][2], 1.0f} : target->mPos;
  return true;
}

const CLockOnTarget* CPlNewKesrin::GetBladeTargetLock() const {
  // The entry lives in the struck actor and is looked up once a frame: an actor that ended since
  // (while this player's own frame was held) takes its entry with it. It is only ever the entry
  // of the actor now held (SetBladeTarget drops it when another one is struck).
  return mBladeTarget.Get() != nullptr ? mBladeTargetLock : nullptr;
}

void CPlNewKesrin::SetBladeTarget(IActor* target) {
  // A null target, or an actor that is not a CWork, becomes null here, which drops the cached
  // entry if an actor was held before.
  CWork* work = dynamic_cast<CWork*>(target);
  // The entry looked up for another actor is not this one's: the next look-up finds it.
  if (mBladeTarget.Get() != work) mBladeTargetLock = nullptr;
  mBladeTarget = CWorkRef::Of(work);
}

void CPlNewKesrin::OnRingShellGone(CPl021Shl01* shell) {
  for (CWorkRef& blade : mRing) {
    // Compares pointers only and does not touch the shell itself. The emptied place can be filled
    // by the next summon, and ReleaseShellRing steps around it.
    if (blade.GetLinked() == shell) blade.Clear();
  }
}

// ---- The names the player framework calls ----

namespace {
// Gives null for a null player or one of another class, and the functions below rely on that to do
// nothing for other characters.
CPlNewKesrin* AsKesrin(CPlayer* player) { return dynamic_cast<CPlNewKesrin*>(player); }
const CPlNewKesrin* AsKesrin(const CPlayer* player) { return dynamic_cast<const CPlNewKesrin*>(player); }
}  // namespace

bool CPlNewKesrin::FireShell(CPlayer* player, int command) {
  CPlNewKesrin* kesrin = AsKesrin(player);
  return kesrin != nullptr && kesrin->FireShell(command);
}

bool CPlNewKesrin::RaiseSwordRing(CPlayer* player) {
  CPlNewKesrin* kesrin = AsKesrin(player);
  return kesrin != nullptr && kesrin->SummonShellRing();
}

bool CPlNewKesrin::LaunchSwordRing(CPlayer* player, int pattern) {
  CPlNewKesrin* kesrin = AsKesrin(player);
  if (kesrin == nullptr) return false;
  // The release's outcome is not reported: true only says that the player is of this class, even
  // if no ring was up.
  kesrin->ReleaseShellRing(pattern);
  return true;
}

void CPlNewKesrin::OnFormChange(CPlayer* player) {
  if (CPlNewKesrin* kesrin = AsKesrin(player)) kesrin->SetAccessoryTable(0, 0);
}

// Reads the flag that FireShell raises straight from the base class, so this one needs no cast.
bool CPlNewKesrin::HasSummonedSword(const CPlayer* player) { return player != nullptr && player->mResumeFlag != 0; }

uint8_t CPlNewKesrin::GetSwordEffect(const CPlayer* player) {
  const CPlNewKesrin* kesrin = AsKesrin(player);
  return kesrin != nullptr ? kesrin->mGlowOn : 0;
}
