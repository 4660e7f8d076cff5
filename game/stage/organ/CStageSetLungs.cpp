// The lungs of the organ room: parser, creation, set-up, the fight with the heart, modes, hits.
#include "game/stage/organ/CStageSetLungs.h"

#include <algorithm>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameServices.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "game/stage/StageSetRead.h"
#include "game/stage/organ/CHeartShl02.h"
#include "game/stage/organ/CStageSetHeart.h"
#include "game/stage/organ/StageSetOrgan.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr char SOURCE[] = "game/CStageSetLungs";
constexpr uint32_t kRateBits = 0x10;
constexpr uint32_t kHitRateBits = 0x20;
constexpr int kSoundKind = 8;
constexpr int kBlend = 10;
// ApplyDamage costs the lungs 40 percent of the status damage: a hit of 100 takes 40 vitality.
constexpr float kAppliedShare = 40.0f * 0.01f;
constexpr float kAttractorScale = 0.1f;
constexpr float kDropRange = 100.0f;

// Rows: level x 2 + the heart's half flag.
constexpr int kRows = 10;
// The rows of these tables are picked by TableIndex: level 2 with the half flag set is row 2 x 2 +
// 1 = 5, so a rest of 400 and a collapse of 420. The times are counted down by mSpeed per step.
constexpr float kRestTime[kRows] = {600, 500, 600, 500, 500, 400, 600, 500, 500, 400};
constexpr float kCollapseTime[kRows] = {600, 540, 540, 480, 480, 420, 420, 360, 360, 300};
constexpr float kInhaleTime[kRows] = {200, 300, 200, 300, 300, 400, 200, 300, 300, 400};
constexpr float kDrainPerPulse[kRows] = {200, 200, 400, 400, 400, 400, 600, 600, 600, 600};
// Charge must exceed the entry, not just reach it. On row 0 a drain particle adds 30, so ten
// particles make 300 and ask for nothing; the eleventh makes 330 and requests the volley.
constexpr uint32_t kVolleyCharge[kRows] = {300, 200, 600, 400, 500, 300, 800, 600, 800, 500};
constexpr uint32_t kBeamCharge[kRows] = {500, 400, 500, 500, 600, 700, 1100, 1200, 1400, 1500};

// By level.
constexpr int kCollapseOrbs[5] = {400, 400, 500, 1000, 1200};
// Share of the absorbed green amount that reaches the heart as vitality. 100 absorbed heals 5 at
// level 0 but only 2.5 at level 4.
constexpr float kHealRate[5] = {0.05f, 0.05f, 0.04f, 0.0375f, 0.025f};
constexpr uint32_t kDrainPerParticle[5] = {30, 30, 40, 40, 40};

// By type.
constexpr float kVitality[2] = {1500.0f, 2000.0f};
constexpr int kGaugeKind[2] = {5, 4};
constexpr int kLockOnJoint[2] = {2, 4};
// Joints that the two body spheres of a type follow; Move hands the pair to OrganBodyStep on each
// active step.
constexpr int kFollowJoint[2][2] = {{1, 2}, {3, 4}};
constexpr float kSphere[2][2][4] = {{{-100.0f, -100.0f, 330.0f, 500.0f}, {-40.0f, 0.0f, 100.0f, 356.0f}},
                                    {{-330.0f, 110.0f, 150.0f, 1000.0f}, {0.0f, 0.0f, 0.0f, 300.0f}}};
constexpr FVECTOR kFixedDrop{5710.0f, 100.0f, 3354.0f, 1.0f};
constexpr int kDropJoint = 4;
constexpr int kRecoverJoint[2] = {2, 4};
constexpr int kAbsorbJoint = 4;
constexpr int kDrainJoint = 2;

// Motion of each mode index by type: rest, flinch, collapse, recover, support, support end,
// inhale, inhale end; -1 plays nothing.
enum : int { kRest = 0, kFlinch, kCollapse, kRecover, kSupport, kSupportEnd, kInhale, kInhaleEnd };
constexpr int kMotion[2][8] = {{0, 1, 2, 3, 5, 7, 4, 6}, {0, 1, 2, 3, 4, 5, -1, -1}};

// Flash colours (RGBA bytes) of a hit, an orb and a drain.
constexpr uint32_t kFlashColour[3] = {0xA0E0E0E0u, 0xA00000E0u, 0xA0E00000u};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// Returns false for an unknown word without reading a value, so the scan still stands right behind
// that word. A known key consumes its own values, "uv" one integer per array element.
bool ReadKey(SSLungsParam* param, const char* key, CStageSetScan* scan) {
  if (Is(key, "model")) {
    param->model = scan->GetInt();
  } else if (Is(key, "type")) {
    param->type = scan->GetInt();
  } else if (Is(key, "pos")) {
    param->pos = StageSetReadPos(scan);
  } else if (Is(key, "uv")) {
    for (int32_t& v : param->uv) v = scan->GetInt();
  } else {
    return false;
  }
  return true;
}

CEnemySetCtrl* EnemySets() { return OrganEnemySets(); }

// Null while there is no mediator or no main player; callers test the result before use.
CPlayer* MainPlayer() {
  CGameMediator* m = GetGameMediator();
  return m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
}

FVECTOR TransOf(const FMATRIX* m) { return OrganTrans(m); }

}  // namespace

// ---- Parser and creation ----

CStageSet* CStageSetLungs::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  return StageSetCreateWithPackages<CStageSetLungs, SSLungsParam>(
      packages, scan, SOURCE, [scan](SSLungsParam* param, const char* word) { return ReadKey(param, word, scan); });
}

CStageSetLungs::CStageSetLungs() {
  for (CTransform& p : mPlace) p.Reset();
  mLockOn.Init();
}

CStageSetLungs::~CStageSetLungs() = default;

CUIDCockpit01* CStageSetLungs::GetGauge() const { return mGauge.Get(); }

// Type and model are checked before the set is pulled, so a refusal leaves nothing to release. The
// type must be 0 or 1 because it indexes the two-row tables. Type, uv and place have to be written
// before Setup, which reads them, and Register comes last, once the set is complete.
CStageSetLungs* CStageSetLungs::Create(const SStageSetPackages& packages, const SSLungsParam& param) {
  if (!KernelAssertMsg(param.type == 0 || param.type == 1, "false", "lungs type is 0 or 1.", SOURCE, __LINE__)) {
    return nullptr;
  }
  SStageSetBonedModel model;
  if (!StageSetFindBonedModel(packages, param.model, LUNGS_BONE_MIN, LUNGS_BONE_NUM, "BoneNum <= LUNGS_BONE_NUM",
                              "lungs model lacks joint 4.", SOURCE, &model)) {
    return nullptr;
  }
  CStageSetLungs* set = StageSetPullBoned<CStageSetLungs>(model, packages, SOURCE);
  if (set == nullptr) return nullptr;
  CStageSetSetup::ApplyLight(set->mpDraw, 1);
  set->mType = static_cast<uint8_t>(param.type);
  std::copy(std::begin(param.uv), std::end(param.uv), set->mUv);
  set->mPlace[0].SetTrans(param.pos.x, param.pos.y, param.pos.z);
  for (CTransform& p : set->mPlace) p.CalcMatrix(0);
  set->Setup();
  set->Register();
  return set;
}

// The pointer refers to the bone's own matrix, not to a copy, so a holder such as the lock-on sees
// the joint move. Null for an index outside the model or an empty bone slot.
const FMATRIX* CStageSetLungs::JointMatrix(int i) const {
  if (i < 0 || i >= mBoneNum || mpBones[i] == nullptr) return nullptr;
  return mpBones[i]->mpWorld;
}

// Level x 2 + the heart's half flag, with half taken as 0 while no heart is known. The modulo
// keeps the index inside the ten rows.
int CStageSetLungs::TableIndex() const {
  const int half = mpHeart != nullptr ? mpHeart->GetHalf() : 0;
  return (mLevel * 2 + half) % kRows;
}

void CStageSetLungs::Setup() {
  mKind = ACTOR_KIND_STAGE;
  // Forced, because an unforced call returns early when the mode already reads rest, and then no
  // motion would be started on the new model.
  EnterRest(true);

  OrganBodyCollision(&mCollision, this, mEntry, mShape, kSphere[mType], mPlace, mpFollow);

  if (mUv[0] >= 0) mpDraw->SetUvOffset(mUv[0], mUv[1], 0, 0);
  mVitality = kVitality[mType];

  mLockOn.Init();
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = JointMatrix(kLockOnJoint[mType]);
  mLockOn.mPos = TransOf(mLockOn.mpMatrix);

  // Part 0 of type 0 stays hidden until StartBattle shows it; Fight hides it again when the heart
  // dies.
  if (mType == 0) mpDraw->HidePart(0);
  CheckHeart();

  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = LUNGS_ACTOR_ID;
  mClass = LUNGS_CLASS;
  mRateMask |= kRateBits;
}

// ---- Stage-set operations and what others call ----

void CStageSetLungs::Start(int type) { OrganStart(type, &mActive, &mStartRequest, &mFightRequest, SOURCE); }

// Kind 0 fills the red charge, which Fight turns into a beam request; kinds 10 to 12 fill the
// green charge, which becomes healing. Any other kind adds no charge but still flashes and sounds.
void CStageSetLungs::AbsorbOrb(int kind, int amount) {
  if (kind == 0) {
    mRedCharge += static_cast<uint32_t>(amount);
  } else if (kind >= 10 && kind <= 12) {
    mGreenCharge += static_cast<uint32_t>(amount);
  }
  mFlash.Start(mpDraw, kFlashColour[1]);
  Sound(130, JointMatrix(kAbsorbJoint));
}

// Each arrival adds the level's share to the drain charge, which Fight compares with the volley
// threshold for type 0.
void CStageSetLungs::OnDrainArrived() {
  mDrainCharge += kDrainPerParticle[mLevel % 5];
  mFlash.Start(mpDraw, kFlashColour[2]);
  Sound(129, JointMatrix(kDrainJoint));
}

// ---- Frame ----

void CStageSetLungs::CheckHeart() {
  // Held by reference: a removed heart's memory is not read again.
  CWork* heart = mHeartRef.Get();
  // The search runs only while the reference is empty. mpHeart is a plain pointer refreshed from
  // the reference on each active step; the cast holds because the reference is filled from
  // CStageSetHeart::Find alone.
  if (heart == nullptr) {
    mHeartRef = CWorkRef::Of(CStageSetHeart::Find());
    heart = mHeartRef.Get();
  }
  mpHeart = static_cast<CStageSetHeart*>(heart);
}

// Start only latches requests; they are taken here, battle before fight, so both can take effect
// in one step. Fight comes before RunMode, so a mode entered by a request runs its step 0 in the
// same frame. Fight and RunMode use mpHeart without a test and must stay behind the null check. An
// inactive set returns early: it neither takes requests nor asks to be drawn.
void CStageSetLungs::Move() {
  UpdateSpeed();
  const float s = mSpeed;
  mGauge.DropGone();
  if (mActive == 0) return;
  CheckHeart();

  if (mStartRequest != 0) {
    mStartRequest = 0;
    if (mStarted == 0) StartBattle();
  }
  if (mFightRequest != 0) {
    mFightRequest = 0;
    mFighting = 1;
  }
  // Without their heart the lungs stand idle.
  if (mpHeart != nullptr) {
    if (mFighting != 0) {
      Fight();
    } else if (mType == 1) {
      OrbCollectorClear(this);
    }
    RunMode();
  } else if (mType == 1) {
    OrbCollectorClear(this);
  }

  OrganBodyStep(&mCollision, mpDraw, mPlace, JointMatrix(kFollowJoint[mType][0]), JointMatrix(kFollowJoint[mType][1]),
                mStarted != 0, mUv, s);
  mPos = mPlace[0].mTrans;
  // The lungs offer themselves as a lock-on target only while they can be hurt: Damage and
  // ApplyDamage ignore hits in the same two modes and outside the fight.
  if (mFighting != 0 && mMode != LUNGS_MODE_COLLAPSE && mMode != LUNGS_MODE_RECOVER) {
    mLockOn.mPos = TransOf(mLockOn.mpMatrix);
    CLockOnTarget::RegisterTarget(&mLockOn);
  }
  mFlash.Step(mpDraw, s);
  CWorkTrans::RequestDraw(this);
}

// Move calls this once, guarded by mStarted, so the set enters the enemy list a single time. The
// level is fixed here for the whole battle. The gauge is given the address of mVitality, and
// without the loaded file the battle goes on with no gauge.
void CStageSetLungs::StartBattle() {
  mStarted = 1;
  if (mType == 0) mpDraw->ShowPart(0);
  mDifficulty = OrganDifficultyValue();
  mLevel = static_cast<uint8_t>(CStageSetHeart::LevelOf(mDifficulty));
  if (SLoadOne* file = gLoadCtrl.GetLoadedOne(6, 3)) {
    mGauge = CUIDCockpit01::Create(file, &mVitality, kVitality[mType], kGaugeKind[mType]);
  }
  if (CEnemySetCtrl* sets = EnemySets()) sets->AddEnemy(this);
}

void CStageSetLungs::Fight() {
  if (mpHeart->GetMode() == HEART_MODE_ATTACK) mSupportRequest = 1;
  // The heart's death ends the fight for the lungs too. The collapse request is raised before
  // TakeModeRequests so that it is served in this step; clearing mFighting then stops the charges
  // below and makes this collapse final.
  if (mpHeart->GetMode() == HEART_MODE_DEATH) {
    mCollapseRequest = 1;
    if (mType == 0) mpDraw->HidePart(0);
    if (CEnemySetCtrl* sets = EnemySets()) sets->RemoveEnemy(this);
    mVitality = -1.0f;
    mFighting = 0;
  }
  TakeModeRequests();
  if (mFighting == 0) {
    if (mType == 1) OrbCollectorClear(this);
    return;
  }
  const int row = TableIndex();
  // Type 0 feeds the orb volley from drained gauge and is done here; type 1 goes on to collect
  // orbs for the beam and the healing.
  if (mType == 0) {
    if (mDrainCharge > kVolleyCharge[row]) {
      mpHeart->mAttackRequest[1] = 1;
      mDrainCharge = 0;
    }
    return;
  }
  // While flinching or collapsed the lungs attract no orbs; otherwise the collector is registered
  // again on each fighting step.
  if (mMode == LUNGS_MODE_FLINCH || mMode == LUNGS_MODE_COLLAPSE) {
    OrbCollectorClear(this);
  } else {
    OrbCollectorRegister(1, this, JointMatrix(kAbsorbJoint), kAttractorScale);
  }
  if (mRedCharge > kBeamCharge[row]) {
    mpHeart->mAttackRequest[0] = 1;
    mRedCharge = 0;
  }
  if (mGreenCharge > 0) {
    mpHeart->Heal(static_cast<float>(mGreenCharge) * kHealRate[mLevel % 5]);
    mGreenCharge = 0;
  }
}

// Collapse outranks flinch, and flinch outranks support. Collapse also drops the two weaker
// requests, so none of them resurfaces after recovery. A flinch raised during support is not lost:
// it stays pending until the mode is rest, and holds back a new support meanwhile.
void CStageSetLungs::TakeModeRequests() {
  if (mCollapseRequest != 0) {
    Enter(LUNGS_MODE_COLLAPSE);
    mCollapseRequest = mFlinchRequest = mSupportRequest = 0;
    return;
  }
  if (mMode > LUNGS_MODE_INHALE) {
    KernelAssert(false, "false", SOURCE, __LINE__);
    return;
  }
  if (mFlinchRequest != 0) {
    // During a flinch the request is consumed but Enter returns early for the same mode, so
    // repeated hits do not restart the motion.
    if (mMode == LUNGS_MODE_REST || mMode == LUNGS_MODE_FLINCH || mMode == LUNGS_MODE_INHALE) {
      mFlinchRequest = 0;
      Enter(LUNGS_MODE_FLINCH);
    }
    return;
  }
  if (mSupportRequest != 0 && (mMode == LUNGS_MODE_REST || mMode == LUNGS_MODE_INHALE)) {
    mSupportRequest = 0;
    Enter(LUNGS_MODE_SUPPORT);
  }
}

// ---- Modes ----

void CStageSetLungs::PlayMotion(int index) {
  // The table gives one index a different motion per type: support is motion 5 for type 0 and 4
  // for type 1. Type 1 has -1 for both inhale entries, and MoveRest sends only type 0 to inhale.
  const int motion = kMotion[mType][index];
  if (motion >= 0) mpDraw->SetMotionIndex(motion, kBlend, 0, nullptr);
}

void CStageSetLungs::EnterRest(bool force) {
  if (!force && mMode == LUNGS_MODE_REST) return;
  mMode = LUNGS_MODE_REST;
  PlayMotion(kRest);
  mStep[0] = 0;
}

void CStageSetLungs::Enter(uint8_t mode) {
  if (mode == LUNGS_MODE_REST) {
    EnterRest(false);
    return;
  }
  // Entering the current mode changes nothing, so a collapse requested while collapsed neither
  // restarts the timer nor pays the reward again.
  if (mMode == mode) return;
  // Indexed by mode, so its order must match the mode values. It is needed because motion indices
  // differ from modes: the support end sits between support and inhale.
  static constexpr int kEntryMotion[6] = {kRest, kFlinch, kCollapse, kRecover, kSupport, kInhale};
  mMode = mode;
  PlayMotion(kEntryMotion[mode]);
  mStep[0] = 0;
}

bool CStageSetLungs::Advance() {
  const int state = mpDraw->AdvanceMotion(mSpeed);
  return state == 4 || state == 0;
}

bool CStageSetLungs::RunTimer(float* timer) const {
  *timer -= mSpeed;
  // Strictly below zero: at speed 1 a timer of 600 reaches 0 on the 600th call and reports true on
  // the 601st.
  return *timer < 0.0f;
}

void CStageSetLungs::RunMode() {
  switch (mMode) {
    case LUNGS_MODE_REST:
      MoveRest();
      break;
    case LUNGS_MODE_FLINCH:
      MoveFlinch();
      break;
    case LUNGS_MODE_COLLAPSE:
      MoveCollapse();
      break;
    case LUNGS_MODE_RECOVER:
      MoveRecover();
      break;
    case LUNGS_MODE_SUPPORT:
      MoveSupport();
      break;
    case LUNGS_MODE_INHALE:
      MoveInhale();
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetLungs::MoveRest() {
  switch (mStep[0]) {
    case 0:
      if (mType == 0) mTimer = kRestTime[TableIndex()];
      mStep[0] = 1;
      break;
    case 1:
      // The order of the tests matters: RunTimer is called only for type 0 in the fight, so the
      // rest time stands still before the fight. The break after Enter keeps Advance from stepping
      // the new inhale motion already.
      if (mFighting != 0 && mType == 0 && RunTimer(&mTimer)) {
        Enter(LUNGS_MODE_INHALE);
        break;
      }
      Advance();
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetLungs::MoveFlinch() {
  switch (mStep[0]) {
    case 0:
      mStep[0] = 1;
      break;
    case 1:
      if (Advance()) EnterRest(false);
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetLungs::MoveCollapse() {
  switch (mStep[0]) {
    case 0: {
      // Step 0 runs once per collapse, so style, orbs and sound are given once, when the motion
      // starts and not when it ends.
      if (CPlayer* player = MainPlayer()) player->AddStyleExp(LUNGS_STYLE_REWARD);
      const FVECTOR drop = DropPoint();
      ItemDropOrbs(kCollapseOrbs[mLevel % 5], &drop, kDropRange);
      Sound(123, drop);
      mStep[0] = 1;
      break;
    }
    case 1:
      if (Advance()) {
        mTimer = kCollapseTime[TableIndex()];
        // If an exposure request is still waiting at the heart, for instance from the other lungs,
        // this collapse asks for the long exposure instead of a second plain one.
        if (mpHeart->mExposureRequest != 0) {
          mpHeart->mLongExposureRequest = 1;
        } else {
          mpHeart->mExposureRequest = 1;
        }
        mStep[0] = 2;
      }
      break;
    case 2:
      // After the heart's death mFighting is 0, the timer no longer runs and the lungs stay
      // collapsed for good.
      if (mFighting != 0 && RunTimer(&mTimer)) Enter(LUNGS_MODE_RECOVER);
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetLungs::MoveRecover() {
  switch (mStep[0]) {
    case 0:
      // Vitality is refilled at the start of the recovery, while hits are still ignored; until
      // then TakeHit has left it at 1.
      mVitality = kVitality[mType];
      Sound(125, JointMatrix(kRecoverJoint[mType]));
      mStep[0] = 1;
      break;
    case 1:
      if (Advance()) EnterRest(false);
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetLungs::MoveSupport() {
  switch (mStep[0]) {
    case 0:
      mStep[0] = 1;
      break;
    case 1:
      if (Advance()) mStep[0] = 2;
      break;
    case 2:
      // The motion is not advanced here, so the support pose is held for as long as the heart
      // attacks; only then does the end motion play.
      if (mpHeart->GetMode() == HEART_MODE_ATTACK) break;
      PlayMotion(kSupportEnd);
      mStep[0] = 3;
      break;
    case 3:
      if (Advance()) EnterRest(false);
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetLungs::MoveInhale() {
  switch (mStep[0]) {
    case 0:
      mStep[0] = 1;
      break;
    case 1:
      if (Advance()) {
        mTimer = kInhaleTime[TableIndex()];
        mPulseTimer = LUNGS_DRAIN_PULSE;
        mStep[0] = 2;
      }
      break;
    case 2:
      Advance();
      // Pulse and duration timers run side by side. The pulse is tested first, so one falling due
      // on the last step still drains the player.
      if (RunTimer(&mPulseTimer)) {
        mPulseTimer = LUNGS_DRAIN_PULSE;
        Pulse();
      }
      if (RunTimer(&mTimer)) {
        PlayMotion(kInhaleEnd);
        mStep[0] = 3;
      }
      break;
    case 3:
      if (Advance()) EnterRest(false);
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetLungs::Pulse() {
  CPlayer* player = MainPlayer();
  // With an empty gauge nothing is taken and no shell is created, so that pulse brings the volley
  // no nearer.
  if (player == nullptr || !(player->mDtGauge > 0.0f)) return;
  player->SubDreadfireGauge(kDrainPerPulse[TableIndex()], 0);
  CHeartShl02::Create(&player->mPos, this);
}

FVECTOR CStageSetLungs::DropPoint() const {
  return mType == 0 ? kFixedDrop : TransOf(JointMatrix(kDropJoint));
}

void CStageSetLungs::Sound(int number, const FMATRIX* at) const { Sound(number, TransOf(at)); }

void CStageSetLungs::Sound(int number, const FVECTOR& at) const { gMseGrm.PlaySe3d(kSoundKind, number, at, 45, 0, 0); }

// ---- Hits ----

void CStageSetLungs::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (status == nullptr || attacker == nullptr || mFighting == 0) return;
  if (!KernelAssert(mMode <= LUNGS_MODE_INHALE, "false", SOURCE, __LINE__)) return;
  if (mMode == LUNGS_MODE_COLLAPSE || mMode == LUNGS_MODE_RECOVER) return;
  float damage = status->damage;
  damage *= OrganDifficultyFactor();
  damage *= attacker->GetDamageRate();

  FMATRIX at;
  Vu0UnitMatrix(&at);
  // Without a hit point the effect and the sound are placed at the set's own position.
  const FVECTOR point = hit != nullptr ? *hit : mPos;
  at.m[3][0] = point.x;
  at.m[3][1] = point.y;
  at.m[3][2] = point.z;
  CEffectBase::Create(3, status->hitType == 0 ? 880 : 881, &at, kHitRateBits);
  Sound(status->hitType == 0 ? 121 : 120, point);
  mFlash.Start(mpDraw, kFlashColour[0]);

  attacker->HitFeedback(status, damage, 1.0f, 1.0f, 0);
  attacker->OnDamageGiven(status, this);

  mVitality -= damage;
  // A non-lethal hit leaves at least 1: vitality 50 minus 80 gives -30, is raised to 1, and
  // TakeHit asks for a flinch instead of a collapse, unless the one-hit setting is on.
  if (status->nonLethal != 0 && mVitality < 1.0f) mVitality = 1.0f;
  TakeHit(damage, gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0);
}

void CStageSetLungs::ApplyDamage(const SAttackStatus* status, IActor* other) {
  if (status == nullptr || other == nullptr || mFighting == 0) return;
  if (mMode == LUNGS_MODE_COLLAPSE || mMode == LUNGS_MODE_RECOVER) return;
  mFlash.Start(mpDraw, kFlashColour[0]);
  // Neither the difficulty factor nor the attacker's rate enters here, unlike in Damage.
  const float damage = kAppliedShare * status->damage;
  mVitality -= damage;
  TakeHit(damage, gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0);
}

// Only raises requests; the mode changes in the next Fight. With the one-hit setting any accepted
// hit collapses the lungs, whatever vitality is left.
void CStageSetLungs::TakeHit(float, bool oneHit) {
  if (mVitality > 0.0f && !oneHit) {
    mFlinchRequest = 1;
  } else {
    mCollapseRequest = 1;
    mVitality = 1.0f;
  }
}

// ---- Work ----

void CStageSetLungs::Draw() {
  OrganDraw(mActive != 0, mpDraw, mPlace[0]);
}

void CStageSetLungs::OnKillRequest() {
  // Only type 1 registers as orb collector, with this set and its joint matrix, so the entry must
  // be cleared before the set goes away.
  if (mType == 1) OrbCollectorClear(this);
  OrganLeave(this, &mGauge);
}

void CStageSetLungs::OnExit() {
  OrganRelease(&mCollision, &mDrawFrame, &mpDraw);
  mBoneFrames.Release();
}
