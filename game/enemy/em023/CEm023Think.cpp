// The segmented boss's think: requests from the route triggers, the damage reactions and the
// attack desire; the thirteen actions (swim, flinch, three rolls, the charged shot); the vitality
// phase and the shell attacks.
#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/enemy/em023/CEm023Shl00.h"
#include "game/enemy/em023/CEm023Shl01.h"
#include "game/enemy/em023/CEm023Shl02.h"
#include "game/enemy/em023/CEm023Shl03.h"
#include "game/enemy/em023/CEm023Shl05.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"

namespace {

// Decides what the boss does each frame. SetAction files a request in a single slot, Think turns
// it into an action through the matching Start method, and UpdateAction runs that action's
// handler, which may file the next request. LiveThink comes before this with the vitality phase,
// the attack desire and the pattern events that repeat. The actions share mTimer, mTimer2 and the
// node rolls, so each Start method must set up what its handler reads.
constexpr float kDistBand[] = {300.0f, 600.0f, 0.0f};
constexpr float kLevelBand[] = {150.0f, 200.0f, 500.0f, 700.0f, 900.0f, 1200.0f, 0.0f};
constexpr float kAttackLimit[] = {80.0f, 70.0f, 70.0f, 70.0f, 60.0f, 60.0f};
constexpr SComCone kCones[] = {{500.0f, 30.0f, 3.0f}, {1500.0f, 20.0f, 1.0f}, {3000.0f, 10.0f, 0.5f}, {0.0f, 0.0f, 0.0f}};

// Tables by phase (rows) and level index 0 to 5 (columns).
constexpr float kDesireOnBody[3][6] = {{0.1f, 0.1f, 0.1f, 0.15f, 0.15f, 0.15f},
                                       {0.1f, 0.1f, 0.1f, 0.15f, 0.15f, 0.15f},
                                       {0.15f, 0.15f, 0.15f, 0.2f, 0.2f, 0.2f}};
constexpr float kDesireHeadHit[3][6] = {{3.0f, 3.0f, 3.5f, 3.5f, 3.5f, 3.5f},
                                        {3.0f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f},
                                        {3.5f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f}};
constexpr float kDesireSegmentHit[6] = {5.0f, 5.0f, 5.0f, 5.0f, 6.0f, 6.0f};
constexpr float kDesireTime = 240.0f;
constexpr float kRoll1Wait[3][6] = {{60, 60, 60, 40, 40, 30}, {60, 60, 50, 40, 30, 30}, {60, 50, 40, 30, 30, 30}};
constexpr float kRoll1Time = 64.0f;
constexpr float kRoll2Wait = 20.0f;
constexpr float kRoll2Time = 64.0f;
constexpr float kRoll3Wait = 120.0f;
constexpr float kRoll3Time = 300.0f;
constexpr float kShotTime = 60.0f;
// At 0 the head's forward axis adds nothing, and the ball leaves with the boss's own movement
// alone.
constexpr float kShotForward = 0.0f;
constexpr float kShotGravity = 0.5f;
// Shell values by level index (and phase).
constexpr float kShl00A[6] = {1.0f, 1.3f, 1.5f, 2.5f, 2.5f, 2.5f};
// Rows are levels and columns are phases here, the reverse of the desire and roll tables.
constexpr float kShl00B[6][3] = {{30, 40, 40}, {40, 40, 40}, {40, 40, 40}, {50, 50, 50}, {70, 70, 70}, {80, 80, 80}};
constexpr float kShl01[3] = {30.0f, 30.0f, 40.0f};
constexpr float kShellLife = 300.0f;

constexpr int kEffectNodeMark = 833;

int Phase(int phase) { return std::clamp(phase, 0, 2); }
// The tables in this file have six columns, so a level index of 6 reads column 5.
int Level(int level) { return std::clamp(level, 0, 5); }

}  // namespace

const SComPowerUp kEm023PowerUp{100.0f, 300.0f, {-0.02f, -0.04f, -0.07f, -0.15f, 0.05f}, -200.0f};
const SComParam kEm023ComParam{{}, {}, {}, kDistBand, kLevelBand, kAttackLimit, kCones, &kEm023PowerUp};

void CEm023::InitCom() {
  CCom::Init(&mEnemyCreateData, &kEm023ComParam, this, this);
  mTargetAngle = 0;
  mTargetDist = 0.0f;
  mAttackDesire = 0.0f;
  mPauseTime = 0.0f;
  SetTargetPlayer();
  mAction = EM023_ACT_SWIM;
  mActionWord[0] = 1;
  for (int i = 1; i < 5; ++i) mActionWord[i] = 0;
  mAppearMode = 0;
  // The first Think then runs StartSwim, which also sets the gauges.
  SetAction(EM023_REQ_SWIM);
  InitPowerUp(&kEm023PowerUp);
}

// A later request replaces one not yet taken. mRequest keeps its value after Think clears the
// pending flag, and LiveThink relies on that to see that the last request was the swim.
void CEm023::SetAction(int32_t action) {
  mRequest = action;
  mRequestPending = 1;
}

// Switches at once, unlike SetAction. The new handler first runs at the next UpdateAction when the
// call comes from a running handler.
void CEm023::ChangeAction(int32_t action) {
  mAction = action;
  mActionWord[0] = 1;
  for (int i = 1; i < 5; ++i) mActionWord[i] = 0;
}

// The limits are strict: 2000 is still phase 0, 1999 is phase 1, 500 is phase 1 and 499 is phase
// 2.
void CEm023::UpdatePhase() { mPhase = mHpView < 500.0f ? 2 : mHpView < 2000.0f ? 1 : 0; }

void CEm023::LiveThink() {
  UpdatePhase();
  if (IsAttackReady()) {
    // The desire is spent even when the test below asks for no roll.
    ClearAttackDesire();
    if (mRequest == EM023_REQ_SWIM && mPlayerOnBody == 1) SetAction(EM023_REQ_ROLL);
  }
  // These events repeat for as long as mPatternEvent holds them. The attack methods return while
  // their earlier shells are still listed, so a new volley starts only when the last one is gone.
  switch (mPatternEvent) {
    case 2:
      AttackShl00();
      break;
    case 4:
      AttackShl01();
      break;
    case 6:
      AttackShl02();
      break;
    case 9:
      AttackShl05();
      break;
    default:
      break;
  }
  Think();
}

void CEm023::Think() {
  // The flag is cleared before the Start method runs. Requests filed by the handler in
  // UpdateAction below therefore wait for the next Think.
  if (mRequestPending != 0) {
    mRequestPending = 0;
    switch (mRequest) {
      case EM023_REQ_SWIM:
        StartSwim();
        break;
      case EM023_REQ_FLINCH:
        StartFlinch();
        break;
      case EM023_REQ_ROLL:
        StartRoll();
        break;
      case EM023_REQ_ROLL2:
        StartRoll2();
        break;
      case EM023_REQ_ROLL3:
        StartRoll3();
        break;
      case EM023_REQ_SHOT:
        StartShot();
        break;
      default:
        break;
    }
  }
  UpdateAction();
}

void CEm023::UpdateAction() {
  static constexpr ActionFn kActions[EM023_ACTIONS] = {
      &CEm023::Swim,  &CEm023::Flinch,    nullptr,           nullptr,          &CEm023::RollWait,
      &CEm023::Roll,  &CEm023::Roll2Wait, &CEm023::Roll2,    &CEm023::Roll3Wait, &CEm023::Roll2,
      &CEm023::ShotCharge, &CEm023::ShotFire, &CEm023::ShotEnd};
  UpdatePowerUp();
  // Catches effects left over when a roll or shot is broken off, for example by a flinch.
  if (mAction < EM023_ACT_ROLL_WAIT || mAction > EM023_ACT_SHOT_END) KillNodeEffects();
  if (mAction < 0 || mAction >= EM023_ACTIONS) return;
  const ActionFn action = kActions[mAction];
  if (action != nullptr) (this->*action)();
}

// ---- Desire ----

void CEm023::AddDesireOnHit(int segment) {
  const int level = Level(LevelIndex());
  // Segment 0 uses the head table by phase and level; other segments depend on level alone. In
  // phase 0 at level 2 a head hit adds 3.5 and a segment hit 5.
  mAttackDesire += segment != 0 ? kDesireSegmentHit[level] : kDesireHeadHit[Phase(mPhase)][level];
  mDesireTimer = 0.0f;
}

// Gathers desire while the player is on the body and forgets all of it after more than 240 frames
// without contact or a hit. At 0.1 per frame, 60 frames on the body add 6. Only Swim calls this,
// so the clock stands still during other actions.
void CEm023::AddDesireOnBody() {
  if (mPlayerOnBody != 0) {
    mAttackDesire += kDesireOnBody[Phase(mPhase)][Level(LevelIndex())] * mSpeed;
    mDesireTimer = 0.0f;
  }
  mDesireTimer += mSpeed;
  if (mDesireTimer > kDesireTime) mAttackDesire = 0.0f;
}

bool CEm023::PlayerSlow() const {
  const CPlayer* player = Em023Player();
  return player != nullptr && player->mTimeControlHold != 0;
}

bool CEm023::AnySegmentWithHitPoints() const {
  for (int i = 0; i < mBodyNum; ++i) {
    const CEm023Body* body = Segment(i);
    if (body != nullptr && body->mHitPoint > 0) return true;
  }
  return false;
}

void CEm023::SetGauges(float value) {
  mDamageParam.calc.gauge1Max = mDamageParam.calc.gauge2Max = value;
  mDamageResult.gauge1 = mDamageResult.gauge2 = value;
}

// ---- Node effects and rolls ----

void CEm023::NodeEffects() {
  for (int i = 1; i < mNodeNum && i < EM023_EFFECTS; ++i) {
    // Slots still in use are skipped, so a repeated call only fills the gaps.
    if (!mEffect[i].IsEmpty()) continue;
    CEffectBase* effect = CEffectBase::CreateStd(3, kEffectNodeMark, &mNodeMatrix[i]);
    if (effect == nullptr) continue;
    effect->SetParent(nullptr, &mNodeMatrix[i], 0);
    // Its end takes what it spawned with it.
    effect->mEndFlag = 1;
    mEffect[i] = effect;
  }
}

void CEm023::KillNodeEffects() {
  for (int i = 1; i < mNodeNum && i < EM023_EFFECTS; ++i) {
    mEffect[i].Kill();
  }
}

// Turns the head node at once and the others in sequence, so the roll travels down the body. The
// steps do not scale with mSpeed, which is why a smaller step is chosen while the player slows
// time. Angles wrap at 0x10000: 64 steps of 0x400 make a full turn, 64 steps of 0x200 half a turn.
void CEm023::TurnRolls(uint16_t step, uint16_t slowStep, uint16_t mask, uint16_t slowMask) {
  const bool slow = PlayerSlow();
  const uint16_t by = slow ? slowStep : step;
  // Masks must be powers of two, as this rounds down to a multiple of the mask. A roll of 0x100
  // left by a slow step goes to 0x500 with step 0x400 and is cut to 0x400, back on the coarse
  // grid.
  const uint16_t keep = static_cast<uint16_t>(~((slow ? slowMask : mask) - 1u));
  mNodeRoll[0] = static_cast<uint16_t>((mNodeRoll[0] + by) & keep);
  mTimer += mSpeed;
  for (int i = 1; i < mNodeNum; ++i) {
    // Node i joins once the timer passes 4 * i, so node 3 waits until it is above 12.
    if (4.0f * static_cast<float>(i) < mTimer) mNodeRoll[i] = static_cast<uint16_t>((mNodeRoll[i] + by) & keep);
  }
  if (mTimer > mTimer2) {
    SetAction(EM023_REQ_SWIM);
    KillNodeEffects();
  }
}

// ---- Actions ----

void CEm023::StartSwim() {
  ChangeAction(EM023_ACT_SWIM);
  if (mTableNo != 0) SetTable(0);
  SetGauges(200.0f);
}

void CEm023::Swim() {
  AddDesireOnBody();
  ++mIdleSeCount;
  if (mIdleSeCount % 40 == 0) UtilPlayEnemySe(36 + (gMtRandom.GetU32() & 1), &mPos, EM023_ENEMY_ID, 0, 0);
  // With no segment left that has hit points, the swim gives way to the third roll.
  if (!AnySegmentWithHitPoints()) {
    SetAction(EM023_REQ_ROLL3);
    mMoveSpeed = 5.0f;
    return;
  }
  // Rolls left over run on until they come round to 0.
  const bool slow = PlayerSlow();
  for (int i = 0; i < mNodeNum; ++i) {
    if (mNodeRoll[i] == 0) continue;
    // The rounding makes a roll land exactly on 0, where the test above stops it. 0xFE80 plus
    // 0x200 is 0x10080, which rounds to 0x10000 and wraps to 0 instead of passing on to 0x80.
    mNodeRoll[i] = slow ? static_cast<uint16_t>((mNodeRoll[i] + 0x80) & ~0x7F)
                        : static_cast<uint16_t>((mNodeRoll[i] + 0x200) & ~0x1FF);
  }
  const CPlayer* player = Em023Player();
  if (player != nullptr && player->mDeathFlag == 1 && mPlayerOnBody != 0) SetAction(EM023_REQ_ROLL2);
}

void CEm023::StartFlinch() {
  // No check of the current action, so a flinch interrupts rolls and shots, while those can start
  // only from certain actions.
  ChangeAction(EM023_ACT_FLINCH);
  SetTable(2);
  UtilPlayEnemySe(35, &mPos, EM023_ENEMY_ID, 0, 0);
  mTimer = 100.0f;
  SetGauges(500.0f);
}

void CEm023::Flinch() {
  mTimer -= mSpeed;
  // The timer caps the flinch at about 100 frames if its motion lasts longer.
  if (mCharTbl.IsEnd() || mTimer < 0.0f) {
    SetAction(EM023_REQ_ROLL3);
    mMoveSpeed = 5.0f;
  }
}

bool CEm023::BeginRoll(int32_t action, float wait, float time, uint16_t step) {
  if (mTableNo != 0) SetTable(0);
  // A roll starts only from the swim or the flinch; otherwise the request is lost.
  if (mAction != EM023_ACT_SWIM && mAction != EM023_ACT_FLINCH) return false;
  ChangeAction(action);
  // mTimer first counts the wait down; the length of the roll is kept in mTimer2 until TurnRolls
  // needs it.
  mTimer = wait;
  mTimer2 = time;
  mRollStep = step;
  mNodeRoll[0] = 0;
  NodeEffects();
  return true;
}

void CEm023::StartRoll() {
  BeginRoll(EM023_ACT_ROLL_WAIT, kRoll1Wait[Phase(mPhase)][Level(LevelIndex())], kRoll1Time, 0x400);
}

void CEm023::StartRoll2() { BeginRoll(EM023_ACT_ROLL2_WAIT, kRoll2Wait, kRoll2Time, 0x200); }

void CEm023::StartRoll3() {
  if (BeginRoll(EM023_ACT_ROLL3_WAIT, kRoll3Wait, kRoll3Time, 0x200)) mMoveSpeed = 5.0f;
}

void CEm023::WaitThen(int32_t next) {
  mTimer -= mSpeed;
  if (mTimer < 0.0f) {
    ChangeAction(next);
    // TurnRolls counts up from here, so the leftover negative wait must not carry over.
    mTimer = 0.0f;
  }
}

void CEm023::RollWait() { WaitThen(EM023_ACT_ROLL); }

void CEm023::Roll2Wait() { WaitThen(EM023_ACT_ROLL2); }

void CEm023::Roll3Wait() { WaitThen(EM023_ACT_ROLL3); }

void CEm023::Roll() { TurnRolls(mRollStep, 0x100, 0x400, 0x100); }

// Serves the second and the third roll, which differ in their wait and length.
void CEm023::Roll2() { TurnRolls(mRollStep, 0x80, 0x200, 0x80); }

void CEm023::StartShot() {
  if (mAction != EM023_ACT_SWIM) return;
  ChangeAction(EM023_ACT_SHOT_CHARGE);
  SetTable(4);
  mTimer = kShotTime;
  UtilPlayEnemySe(32 + (gMtRandom.GetU32() & 1), &mPos, EM023_ENEMY_ID, 0, 0);
  NodeEffects();
}

namespace {
void SpinRolls(uint16_t* rolls, int count) {
  for (int i = 0; i < count; ++i) {
    // Nodes at 0 stay at rest, and one that wraps to exactly 0 stops. There is no rounding, so a
    // roll of 0x80 steps past 0 and is brought to rest later by Swim.
    if (rolls[i] != 0) rolls[i] = static_cast<uint16_t>(rolls[i] + 0x200);
  }
}
}  // namespace

void CEm023::ShotCharge() {
  SpinRolls(mNodeRoll, mNodeNum);
  mTimer -= mSpeed;
  if (mTimer < 0.0f) {
    ChangeAction(EM023_ACT_SHOT_FIRE);
    // kShotTime sets the charge, this firing action and the hold time given to the ball, so
    // changing it moves all three.
    mTimer = kShotTime;
    AttackShl03();
  }
}

void CEm023::ShotFire() {
  mShotSeTime -= mSpeed;
  if (mShotSeTime < 0.0f) {
    mShotSeTime = mShotSeInterval;
    UtilPlayEnemySe(40 + (gMtRandom.GetU32() & 1), &mPos, EM023_ENEMY_ID, 0, 0);
  }
  // The charging ball reads its position from mShotMatrix every frame, so the matrix must follow
  // the bone while the ball is held.
  if (CBone* bone = GetBone(2)) Vu0MulMatrix(&mShotMatrix, bone->mpWorld, &mShotRot);
  SpinRolls(mNodeRoll, mNodeNum);
  mTimer -= mSpeed;
  if (mTimer < 0.0f) {
    ChangeAction(EM023_ACT_SHOT_END);
    SetTable(5);
    KillNodeEffects();
  }
}

void CEm023::ShotEnd() {
  SpinRolls(mNodeRoll, mNodeNum);
  if (mCharTbl.IsEnd()) SetAction(EM023_REQ_SWIM);
}

// ---- Pattern triggers ----

void CEm023::OnPatternTrigger(int trigger, int path, int, float, int32_t event) {
  // Returns without touching mPatternEvent, so a repeating event goes on.
  if (trigger == 1 && path == 14) {
    SetTable(4);
    UtilPlayEnemySe(32, &mPos, EM023_ENEMY_ID, 0, 0);
    return;
  }
  RunPatternEvent(event);
}

void CEm023::RunPatternEvent(int32_t event) {
  // Storing the event is all that 2, 4, 6 and 9 need, since LiveThink repeats them. Events 1, 3, 5
  // and 8 fire once here, and any new value ends an earlier repeat.
  mPatternEvent = event;
  switch (event) {
    case 1:
      AttackShl00();
      break;
    case 3:
      AttackShl01();
      break;
    case 5:
      AttackShl02();
      break;
    case 8:
      AttackShl05();
      break;
    case 7:
      SetAction(EM023_REQ_SHOT);
      break;
    case 10:
      SetAction(EM023_REQ_ROLL2);
      break;
    case 11:
      SetAction(EM023_REQ_ROLL3);
      break;
    default:
      break;
  }
}

// ---- Shell attacks ----

bool CEm023::SegmentSeen(const CEm023Body* body) const {
  // At this difficulty value segments attack even when out of view.
  if (gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY) == 4) return true;
  const CView* view = CView::GetCurrent();
  return view != nullptr && view->IsVisibleSphere(body->mPos.x, body->mPos.y, body->mPos.z, -200.0f) != 0;
}

void CEm023::AttackShl00() {
  // One remaining shell holds back the whole volley. Five segments that pass the tests below give
  // ten shells, one for each side.
  if (mShlNum[EM023_LIST_SHL00] != 0) return;
  const int level = Level(LevelIndex());
  const int phase = Phase(mPhase);
  for (int i = 0; i < mBodyNum; ++i) {
    const CEm023Body* body = Segment(i);
    if (body == nullptr || body->mHitPoint <= 0 || !SegmentSeen(body)) continue;
    for (int side = 0; side < 2; ++side) {
      EntryShl00(CEm023Shl00::Create(i, side, this, kShl00A[level], kShl00B[level][phase], kShellLife, phase, level));
    }
  }
}

void CEm023::AttackShl01() {
  if (mShlNum[EM023_LIST_SHL01] != 0) return;
  const int level = Level(LevelIndex());
  const int phase = Phase(mPhase);
  for (int i = 0; i < mBodyNum; ++i) {
    const CEm023Body* body = Segment(i);
    if (body == nullptr || body->mHitPoint <= 0 || !SegmentSeen(body)) continue;
    for (int side = 0; side < 2; ++side) {
      EntryShl01(CEm023Shl01::Create(i, side, this, kShl01[phase], kShellLife, phase, level));
    }
  }
}

void CEm023::AttackShl02() {
  if (mShlNum[EM023_LIST_SHL02] != 0) return;
  const int level = Level(LevelIndex());
  const int phase = Phase(mPhase);
  // Every second segment takes part, with no view test. Six live segments give beams on 0, 2 and
  // 4, two on each.
  for (int i = 0; i < mBodyNum; i += 2) {
    const CEm023Body* body = Segment(i);
    if (body == nullptr || body->mHitPoint <= 0) continue;
    for (int beam = 0; beam < 2; ++beam) EntryShl02(CEm023Shl02::Create(i, this, phase, level));
  }
}

void CEm023::AttackShl03() {
  // Needs no count check: ShotCharge leaves its action in the same call, so each shot makes one
  // ball at most.
  CEm023Shl03::Create(this, kShotTime, kShotForward, kShotGravity, Phase(mPhase), Level(LevelIndex()));
}

// The segment given here sets only where a bolt first hangs, as Strike moves it to a random live
// segment. The limit of three is thus a limit on bolts per volley.
void CEm023::AttackShl05() {
  if (mShlNum[EM023_LIST_SHL05] != 0) return;
  const int level = Level(LevelIndex());
  const int phase = Phase(mPhase);
  // Bolts drop from the first three segments only.
  for (int i = 0; i < std::min(mBodyNum, 3); ++i) {
    const CEm023Body* body = Segment(i);
    if (body == nullptr || body->mHitPoint <= 0) continue;
    EntryShl05(CEm023Shl05::Create(i, this, phase, level));
  }
}
