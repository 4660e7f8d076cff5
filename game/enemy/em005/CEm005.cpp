/*
 * Runs an enemy that carries a second work on its joint 9 and has slots for launched shells. Setup
 * builds the body, a further model, the carried part, the tables and the controller, and stops
 * early when a model or the part fails. Motion numbers 1000 to 1003 serve as commands to launch
 * and release shells. On death, DeathSequence steps two records, a burst and a burn, which switch
 * on part-group fades that RunFades carries out. The carried part, shells and shadow are separate
 * works that may end on their own, so ForgetGoneWorks clears stale references to them.
 */
#include "game/enemy/em005/CEm005.h"

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/effect/CEfcShadow.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/em005/CEm005Shl00.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr int kItemTextures = 0;
constexpr int kItemBody = 19;
constexpr int kItemThirdTextures = 32;
constexpr int kItemThird = 33;
constexpr int kItemMotion = 35;
constexpr int kItemSecondBank = 37;
constexpr int kCarryBone = 9;
constexpr int kColourRecordB = 3;

// The body parts of each part group.
constexpr int8_t kGroupParts[NPD_PART_GROUPS][7] = {
    {6, 16, -1}, {1, 7, 11, 2, 8, 12, -1}, {0, 9, 10, 17, -1}, {3, 13, -1}, {4, 14, 18, -1}, {5, 15, -1},
};

constexpr SEmColour kDeadFirst{0x22242B, 128, 0x546777, 110};
constexpr SEmColour kDeadSecond{0x637B8B, 110, 0x294051, 119};

}  // namespace

CNonPlayer* CEm005::Create(SEnemyCreateData* record, void* package) {
  return CreateBody<CEm005>(record, package, nullptr, 23 + 6 + 6 + 4);
}

// Takes the package from the load record, whereas Create passes a package without one; a null
// record gives a null package.
CNonPlayer* CEm005::CreateFrom(SEnemyCreateData* record, const SLoadOne* load) {
  return CreateBody<CEm005>(record, load != nullptr ? load->data : nullptr, load, 23 + 6 + 6 + 4);
}

CEm005Shl00* CEm005::Carried() const { return mCarried.GetLinked(); }

// Callers may pass any index: outside the slots the answer is null.
CEm005Shl01* CEm005::Shell(int k) const { return k >= 0 && k < EM005_SHELLS ? mShells[k].GetLinked() : nullptr; }

// Decides whether HideBody and ShowBody include the carried part; with other ids they leave its
// visibility alone.
bool CEm005::CarriesPartOnBody() const {
  const int id = mEnemyCreateData.EnemyID;
  return id == 20 || id == 21;
}

CEm005Shl00* CEm005::MakeCarriedPart() {
  CEm005Shl00* part = CEm005Shl00::Create(&mEnemyCreateData, mItems, this, GetJoint(kCarryBone));
  if (part == nullptr) return nullptr;
  // A part whose model cannot be set has already asked for its removal: it is not kept.
  return part->SetUpPart() ? part : nullptr;
}

void CEm005::Setup() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  const int id = mEnemyCreateData.EnemyID;
  mId = static_cast<uint8_t>(id);
  mClass = 5;
  // An unknown id does not stop the set-up: it skips the paint, takes its scale from mBodyScale
  // and reaches the assert below.
  const bool known = id >= 20 && id <= 23;
  static constexpr int kBanks[2] = {kItemMotion, kItemSecondBank};
  if (!SetUpBody(kItemBody, kItemTextures, kBanks, 2)) return;
  if (known) {
    Paint(mDrawBody, 0, SEmColour{0x000000, 60, 0x002800, 0});
    Paint(mDrawBody, kColourRecordB, SEmColour{0, 0, 0, 0});
  }
  if (!SetUpThird(kItemThird, kItemThirdTextures)) return;
  // A part that is already linked is kept; failing to make a needed one ends the enemy.
  if (Carried() == nullptr) {
    mCarried = MakeCarriedPart();
    if (mCarried.IsEmpty()) {
      RequestKill();
      return;
    }
  }
  Place(known ? FVECTOR{1.2f, 1.2f, 1.2f, 1.0f} : FVECTOR{mBodyScale[0], mBodyScale[1], mBodyScale[2], 1.0f});
  if (!known) KernelAssert(false, "false", "game/CEm005", 285);
  SetUpTables(kEm005Data);
  mpCom = &mCom;
  mCom.Init(&mEnemyCreateData, kEm005Data.ai, this, this, mpJointWork, &mCollision, &mSpeed);
  SetUpDamageToShadow(&mCom, 2);
}

// ---- Motions ----

int CEm005::SelectSpawnId(int32_t mode) {
  // The draw comes before the switch, so modes with a fixed result use up a random number too. The
  // limits are cumulative: in mode 7 a value of 40 passes 15 and 30, stays under 65 and gives 8.
  const float r = gMtRandom.GetFloat() * 100.0f;
  switch (mode) {
    case 1: return 8;
    case 2: return 12;
    case 3: return r < 50.0f ? 0 : 4;
    case 4: return r < 50.0f ? 0 : 8;
    case 5: return r < 50.0f ? 0 : 12;
    case 6: return r < 25.0f ? 0 : r < 50.0f ? 4 : r < 75.0f ? 8 : 12;
    case 7: return r < 15.0f ? 0 : r < 30.0f ? 4 : r < 65.0f ? 8 : 12;
    default: return 0;
  }
}

// Commands 1000 to 1003 return before the base sees them, so they start no motion; 1001, for
// example, fills slot 1. Other numbers go to the base and to the carried part, which gives both
// the same motion number.
void CEm005::SetMotionA(int type) {
  if (type >= 1000 && type <= 1002) {
    const int k = type - 1000;
    const int hatch = SelectSpawnId(mEnemyCreateData.Param[2]);
    // The shells leave from the carried part's bone 2, or from the bone it rides on once it is gone.
    const CEm005Shl00* carried = Carried();
    const CBone* start = carried != nullptr ? carried->mpBones[2] : GetJoint(kCarryBone);
    CEm005Shl01* shell =
        CEm005Shl01::Create(&mEnemyCreateData, mItems, mpPackage, this, start, k == 0 ? 0 : 1, hatch);
    if (shell != nullptr) shell->Setup();
    // Stored even when null, so a failed launch empties the slot instead of keeping the former
    // shell.
    mShells[k] = shell;
    return;
  }
  if (type == 1003) {
    // Releasing leaves the references in their slots; ForgetGoneWorks drops them once the shells
    // have gone.
    for (const TWorkRef<CEm005Shl01>& ref : mShells) {
      if (CEm005Shl01* shell = ref.Get()) shell->Release();
    }
    return;
  }
  CNonPlayerDeath::SetMotionA(type);
  if (CEm005Shl00* carried = Carried()) carried->SetMotion(type);
}

void CEm005::FollowGround() {
  CNonPlayerDeath::FollowGround();
  if (CEm005Shl00* carried = Carried(); mEnemyCreateData.EnemyID == 20 && carried != nullptr) carried->StepMotion();
}

// ---- The carried part ----

void CEm005::CreateCarriedPart() {
  if (Carried() == nullptr) mCarried = MakeCarriedPart();
}

void CEm005::ReleaseCarriedPart() {
  // DropOff needs the link, so Clear comes second. Afterwards CreateCarriedPart can make a new
  // part, and OnKillRequest no longer reaches the dropped one.
  if (CEm005Shl00* carried = Carried()) carried->DropOff();
  mCarried.Clear();
}

// ---- Show and hide ----

void CEm005::HideBody() {
  if (mDrawBody.IsModelSet() != 0) mDrawBody.GetModel()->HideAllParts();
  if (CEm005Shl00* carried = Carried(); CarriesPartOnBody() && carried != nullptr) carried->HideAll();
  if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
}

void CEm005::ShowBody() {
  if (mDrawBody.IsModelSet() != 0) mDrawBody.GetModel()->ShowAllParts();
  if (CEm005Shl00* carried = Carried(); CarriesPartOnBody() && carried != nullptr) carried->ShowAll();
  if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->ShowAllParts();
}

// ---- Works it keeps ----

void CEm005::ForgetGoneWorks() {
  mCarried.DropGone();
  for (TWorkRef<CEm005Shl01>& shell : mShells) shell.DropGone();
  mShadow.DropGone();
}

void CEm005::PreMove() {
  CNonPlayerDeath::PreMove();
  ForgetGoneWorks();
}

void CEm005::OnKillRequest() {
  CGameMediator* context = GetGameMediator();
  if (context != nullptr && context->mpEnemySetCtrl != nullptr) context->mpEnemySetCtrl->RemoveEnemy(this);
  mShadow.Kill();
  mCarried.Kill();
  // The death works and the effects; the launched spawn shells live on.
  CNonPlayerDeath::OnKillRequest();
}

// ---- Death ----

void CEm005::PaintBlend(float timer) {
  const double t = timer;
  auto ch = [&](int n) { return Trunc(Sixtieths(n, t)); };
  const SEmColour first{Bgr(ch(34), ch(36), ch(43)), Trunc(Sixtieths(128, t) + (60.0 - t)),
                        Bgr(ch(84), Trunc(Sixtieths(103, t) + Sixtieths(40, 60.0 - t)), ch(119)), ch(110)};
  const SEmColour second{Bgr(ch(99), ch(123), ch(139)), ch(110), Bgr(ch(41), ch(64), ch(81)), ch(119)};
  Paint(mDrawBody, 0, first);
  Paint(mDrawBody, kColourRecordB, second);
}

// The burst steps of the two records: when, the bursts, the group started, the reward, the end.
struct CEm005::SBurstStep {
  float at;
  int16_t a, b;
  int8_t group;
  uint8_t reward;
  uint8_t end;
};

namespace {

// The groups start 5 units apart, from 0 to 25. The step at 30 does nothing but advance the state,
// and the removal waits until 60.
constexpr CEm005::SBurstStep kBurst3[8] = {
    {0.0f, 200, -1, 0, 0, 0},  {5.0f, 202, 203, 1, 0, 0},  {10.0f, 201, -1, 2, 0, 0}, {15.0f, 205, -1, 3, 0, 0},
    {20.0f, 204, -1, 4, 1, 0}, {25.0f, 206, -1, 5, 0, 0},  {30.0f, -1, -1, -1, 0, 0}, {60.0f, -1, -1, -1, 0, 1},
};
// The same bursts shifted by 90, since this record's timer runs on from the tint. No step pays the
// reward, because DeathSequence has already paid it in the burn's state 1.
constexpr CEm005::SBurstStep kBurst5[7] = {
    {90.0f, 200, -1, 0, 0, 0},  {95.0f, 202, 203, 1, 0, 0},  {100.0f, 201, -1, 2, 0, 0}, {105.0f, 205, -1, 3, 0, 0},
    {110.0f, 204, -1, 4, 0, 0}, {115.0f, 206, -1, 5, 0, 0},  {120.0f, -1, -1, -1, 0, 1},
};

}  // namespace

// Runs at most one due step per call; first is the state that stands for step 0. With first 3,
// state 5 is step 2 of kBurst5 and waits for timer 100. True means the enemy was removed, and the
// caller then leaves the timer alone.
bool CEm005::RunBursts(SSequence& record, const SBurstStep* steps, int count, int first) {
  const int n = record.state - first;
  if (n < 0 || n >= count || record.timer < steps[n].at) return false;
  const SBurstStep& s = steps[n];
  if (s.end != 0) {
    HideBody();
    Remove();
    record.active = 0;
    return true;
  }
  if (s.a >= 0) SetReaction(s.a, &mPos);
  if (s.b >= 0) SetReaction(s.b, &mPos);
  if (s.reward != 0) GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
  if (s.group >= 0) mPartFadeOn[s.group] = 1;
  ++record.state;
  return false;
}

void CEm005::DeathSequence() {
  SSequence& burst = mSequence[NPD_SEQ_BURST];
  if (burst.active != 0) {
    // Holds for one call: the step at 0.0 is due at once, so RunBursts moves the state to 1 below.
    if (burst.state == 0) {
      burst.timer = 0.0f;
      Paint(mDrawBody, 0, kDeadFirst);
      Paint(mDrawBody, kColourRecordB, kDeadSecond);
    }
    if (!RunBursts(burst, kBurst3, 8, 0)) burst.timer += mSpeed;
  }
  SSequence& burn = mSequence[NPD_SEQ_BURN];
  // The burst above may have removed the enemy in this same call, hence the second test.
  if (burn.active != 0 && !IsGone()) {
    bool removed = false;
    switch (burn.state) {
      case 0:
        burn.timer = 0.0f;
        burn.state = 1;
        break;
      case 1:
      case 2:
        // Painting comes before the state tests, so the call that first sees 60 or more still
        // paints the end of the blend.
        PaintBlend(burn.timer);
        if (burn.state == 1 && burn.timer >= 30.0f) {
          GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
          // Leaving state 1 here keeps the reward to a single payment.
          burn.state = 2;
        } else if (burn.state == 2 && burn.timer >= 60.0f) {
          burn.state = 3;
        }
        break;
      default: removed = RunBursts(burn, kBurst5, 7, 3); break;
    }
    if (!removed) burn.timer += mSpeed;
  }
  // Comes after both records, so a group switched on in this call makes its first fade step at
  // once.
  RunFades();
  ForgetGoneWorks();
}

void CEm005::RunFades() {
  for (int g = 0; g < NPD_PART_GROUPS; ++g) {
    if (mPartFadeOn[g] == 0) continue;
    // The value falls by 64 per call, whatever mSpeed is: a group at 128 is drawn at 128, then at
    // 64, and the third call hides it and clears its flag.
    const int c = mPartFadeValue[g];
    for (const int8_t part : kGroupParts[g]) {
      if (part < 0 || mDrawBody.IsModelSet() == 0) continue;
      if (c >= 1) {
        mDrawBody.SetPartAlpha(part, c & 0xFF, 1);
      } else {
        mDrawBody.HidePart(part);
      }
    }
    if (c >= 1) {
      mPartFadeValue[g] = c - 64;
    } else {
      mPartFadeValue[g] = 0;
      mPartFadeOn[g] = 0;
    }
  }
}
