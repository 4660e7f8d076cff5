// The seizing boss's side of its satellites: refill, launch, arming, stopping, the census with
// its refill trigger, the guarded hits they take and the guard glow.
#include <algorithm>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em028/CEm028.h"
#include "game/enemy/em028/CEm028Shl00.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm028";

// By level class x 3 + phase.
constexpr int kMax[9] = {6, 11, 16, 11, 16, 16, 16, 16, 16};
// The most satellites one launch may send, paired with kLaunchStep: at index 0 three leave with
// delays of 0, 20 and 40.
constexpr int kLaunched[9] = {3, 5, 8, 5, 8, 10, 8, 10, 15};
constexpr float kLaunchStep[9] = {20, 15, 12, 15, 12, 10, 10, 8, 5};
// Starts only after a successful refill roll; a failed roll leaves the wait as it was.
constexpr float kRefillWait[9] = {60, 40, 20, 40, 30, 20, 30, 20, 10};
// By level class and loss grade 0..3.
constexpr int kRefillChance[3][4] = {{30, 20, 10, 0}, {40, 30, 20, 10}, {50, 40, 30, 20}};

}  // namespace

// The arena records' translations: the first six are the satellites' spawn points.
const FVECTOR kEm028ArenaPoint[8] = {
    {1550.66f, 1000.0f, 2525.51f, 1.0f}, {3449.34f, 1000.0f, 2525.51f, 1.0f}, {492.072f, 600.0f, 2310.63f, 1.0f},
    {4482.63f, 600.0f, 2883.96f, 1.0f},  {1300.0f, 1500.0f, 2500.0f, 1.0f},   {3700.0f, 1500.0f, 2650.0f, 1.0f},
    {1550.66f, 500.0f, 2525.51f, 1.0f},  {3449.34f, 500.0f, 2525.51f, 1.0f}};

int CEm028::MaxSatellites() const { return kMax[Index()]; }

// Creates what is lacking up to the maximum, and nothing when the count is already reached. Spawn
// points are taken in turn from a random start: with a maximum of 6, four alive and b at 5, the
// two new ones appear at points 5 and 0. It stops early when no slot is free or a creation fails.
void CEm028::RefillSatellites() {
  const int count = MaxSatellites() - mLiveSatellites;
  int b = static_cast<int>(gMtRandom.GetU32() % 6u);
  for (int n = 0; n < count; ++n) {
    int slot = 0;
    while (slot < EM028_SATELLITES && mSatelliteAlive[slot] != 0) ++slot;
    if (slot == EM028_SATELLITES) break;
    CEm028Shl00* sat = CEm028Shl00::Create(this, &kEm028ArenaPoint[b], false);
    if (sat == nullptr) break;
    mpSatellite[slot] = sat;
    sat->mFormation = static_cast<uint16_t>(slot);
    sat->mMode = EM028_SAT_SNAP;
    mSatelliteAlive[slot] = 1;
    ++mLiveSatellites;
    // The census count is raised along with the live count. Otherwise the next census would
    // compare against the number before the refill and could miss a loss among the new satellites.
    mCensusLive = mLiveSatellites;
    b = (b + 1) % 6;
  }
}

void CEm028::LaunchSatellites() {
  if (mThinkStep != 11) {
    const bool known = mThinkStep == 10 || mThinkStep == 12 || mThinkStep == 13;
    KernelAssert(false, "false", kSource, known ? 4410 : 4413);
    return;
  }
  int launched = 0;
  float delay = 0.0f;
  // Goes through the slots in order and takes only satellites that are in formation, so fewer than
  // the table's number may leave.
  for (int slot = 0; slot < EM028_SATELLITES && launched < kLaunched[Index()]; ++slot) {
    CEm028Shl00* sat = mpSatellite[slot].GetLinked();
    if (sat == nullptr || mSatelliteAlive[slot] == 0 || sat->mMode != EM028_SAT_FORMATION) continue;
    int row = static_cast<int>(gMtRandom.GetU32() % 16u);
    // Row 0 is not used; its share goes to row 1, which therefore comes up twice as often as each
    // of the others.
    if (row == 0) row = 1;
    sat->Launch(row, delay);
    delay += kLaunchStep[Index()];
    ++launched;
  }
}

void CEm028::ArmSatellites() {
  for (int slot = 0; slot < EM028_SATELLITES; ++slot) {
    CEm028Shl00* sat = mpSatellite[slot].GetLinked();
    if (sat != nullptr && mSatelliteAlive[slot] != 0 && sat->mMode == EM028_SAT_FORMATION) sat->Arm();
  }
}

// Unlike launching and arming, this reaches every live satellite whatever its mode.
void CEm028::StopSatellites() {
  for (int slot = 0; slot < EM028_SATELLITES; ++slot) {
    CEm028Shl00* sat = mpSatellite[slot].GetLinked();
    if (sat != nullptr && mSatelliteAlive[slot] != 0) sat->Stop();
  }
}

// The first live satellite in slot order takes the whole hit with its damage unchanged. With none
// alive the call does nothing.
void CEm028::PassGuardedHit(const SAttackStatus* status, IActor* attacker) {
  for (int slot = 0; slot < EM028_SATELLITES; ++slot) {
    CEm028Shl00* sat = mpSatellite[slot].GetLinked();
    if (sat == nullptr || mSatelliteAlive[slot] == 0) continue;
    sat->TakeGuardedHit(status, attacker, status->damage);
    return;
  }
}

// Frees the slot at once but leaves mCensusLive alone, so that the next census still sees the
// drop. The search uses GetLinked because Get gives null for a satellite that is dead or being
// removed.
void CEm028::SatelliteLost(CEm028Shl00* satellite) {
  for (int slot = 0; slot < EM028_SATELLITES; ++slot) {
    if (mSatelliteAlive[slot] == 0 || mpSatellite[slot].GetLinked() != satellite) continue;
    mpSatellite[slot].Clear();
    mSatelliteAlive[slot] = 0;
    --mLiveSatellites;
    // The last loss raises no flag during the seize, hold and release actions, 35 to 37.
    if (mLiveSatellites == 0 && (mActionStatus < 35 || mActionStatus > 37)) mFlags[EM028_F_LAST_SATELLITE] = 1;
    return;
  }
  KernelAssert(false, "false", kSource, 4308);
}

// Rebuilds the counts from the links rather than trusting the running ones. Formation numbers are
// dealt out without gaps, so satellites in slots 0, 2 and 5 get 0, 1 and 2. RefillTrigger comes
// last because it needs both the old and the new count.
void CEm028::Census() {
  // Losses reported during the last frame count as a drop against the last census.
  mLiveBefore = mCensusLive;
  mLiveSatellites = 0;
  mArmedCount = 0;
  for (int slot = 0; slot < EM028_SATELLITES; ++slot) {
    // Null for a satellite that is free, being removed, dead or already freed.
    CEm028Shl00* sat = mpSatellite[slot].Get();
    if (sat == nullptr) {
      mpSatellite[slot].Clear();
      mSatelliteAlive[slot] = 0;
      continue;
    }
    mSatelliteAlive[slot] = 1;
    sat->mFormation = static_cast<uint16_t>(mLiveSatellites);
    if (sat->mArmed != 0) ++mArmedCount;
    ++mLiveSatellites;
  }
  mCensusLive = mLiveSatellites;
  if (CModel* b = mDraw[2].GetModel()) {
    const bool show = mArmedCount > 0 || mActionStatus == 24;
    for (int part : {2, 3}) show ? b->ShowPart(part) : b->HidePart(part);
  }
  RefillTrigger();
}

void CEm028::RefillTrigger() {
  if (mThinkStep == 14 || mActionStatus == 27 || mActionStatus == 29 || mActionPrev == 27) return;
  const int live = mLiveSatellites;
  const int before = mLiveBefore;
  if (!(live < before || live == 0)) return;
  const int q = MaxSatellites() / 4;
  int now = 0;
  // Grades the loss by quarters of the maximum. With 16, q is 4, and a fall from 13 to 12 moves
  // the grade from 0 to 1. With none left it stays 0, which selects the highest chance.
  if (live > 0) now = q >= live ? 3 : 2 * q >= live ? 2 : 3 * q >= live ? 1 : 0;
  const int then = q > before ? 3 : 2 * q > before ? 2 : 3 * q > before ? 1 : 0;
  if (now == then && live != 0) return;
  // The wait runs down only on calls that get this far. A drop is seen by one census only, while
  // having none left qualifies again on each call.
  mRefillWait -= mSpeed;
  if (!(mRefillWait < 0.0f)) return;
  const int roll = static_cast<int>(gMtRandom.GetU32() % 100u);
  if (roll < kRefillChance[mLevelClass][now]) {
    mFlags[EM028_F_REFILL] = 1;
    mRefillWait = kRefillWait[Index()];
  }
}

// Keeps the glow running while satellites live, starting it again if it has ended. The closing
// effect and sound need a glow that is still running, so they play once, when the last satellite
// is gone.
void CEm028::GuardGlow() {
  const FMATRIX* bone1 = mpBody[1] != nullptr ? mpBody[1]->mpWorld : &mBodyMatrix;
  if (mLiveSatellites > 0) {
    if (mGuardGlow.Get() == nullptr) {
      if (CEffectBase* e = CEffectBase::Create(3, 815, nullptr, 0x20)) {
        e->SetParent(nullptr, bone1, 1);
        mGuardGlow = e;
      }
    }
  } else if (mGuardGlow.Get() != nullptr) {
    mGuardGlow.Kill();
    CEffectBase::Create(3, 816, bone1, 0x10);
    UtilPlayEnemySe(54, &mPos, static_cast<int8_t>(mId), 0, 0);
  }
}
