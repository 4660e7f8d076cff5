// The final boss: object, create, set-up, removal, drawing and the event script's operations.
#include "game/enemy/em037/CEm037.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/camera/CCameraBoss.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/em037/CEm037Ball.h"
#include "game/enemy/em037/CEm037Shl00Ctrl.h"
#include "game/enemy/em037/CEm037Shl01Ctrl.h"
#include "game/enemy/em037/CEm037Shl02Ctrl.h"
#include "game/enemy/em037/CEm037Shl03.h"
#include "game/enemy/em037/CEm037Shl04Ctrl.h"
#include "game/enemy/em037/CEm037Shl05Ctrl.h"
#include "game/enemy/em037/CEm037Shl07.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"

namespace {

// Creates, sets up, draws and removes the final boss, and holds the small operations on its orb,
// effects and shells. The create functions end in CreateWith, which takes the work and its bones
// and publishes the boss in gpFinalBoss. Move then runs Setup, which advances to step 1 once the
// models are bound; from there it runs RunFrame, and step 2 asks for the kill. PreMove clears
// links to works that are gone, and the operations test a link before using it. OnKillRequest ends
// dependent works and clears the globals, while OnExit releases the models, the shadow and the
// bone frames.
constexpr const char* kSource = "game/CEm037";
constexpr int kJointCountOffset = 17;
// The body bones the class names (0..11) and the second model's root.
constexpr int kBodyBonesNamed = 12;
constexpr int kSecondBonesNamed = 1;

constexpr SComPowerUp kPowerUp{100.0f, 300.0f, {}, 0.0f};
// Of the parameter block only the power-up record is filled in; the tables before it stay empty.
constexpr SComParam kComParam{{}, {}, {}, {}, {}, {}, {}, &kPowerUp};

// Holds one boss. It is cleared only by the boss it points to, so an old one going away cannot
// wipe out a newer one.
CEm037* gpFinalBoss = nullptr;

// The joint count of a model item; -1 without one.
int JointsOf(const CEmItems& items, int n) {
  uint32_t size = 0;
  const auto* item = static_cast<const uint8_t*>(items.Get(n, &size));
  // The size must exceed 17 for byte 17 to exist. The -1 for a shorter or absent item fails
  // CreateWith's lower limits, so it needs no test of its own.
  return item != nullptr && size > kJointCountOffset ? item[kJointCountOffset] : -1;
}

}  // namespace

CEm037::CEm037() {
  mSecondRoot.CConstraint::Init();
  mSecondRoot.Init();
  for (CCnsChain& c : mChain) c.Init();
  for (CLockOnTarget& l : mLockOn) l.Init();
  // The shudders start disabled, so they do nothing until a hit turns them on.
  for (CCnsRandom& r : mShudder) {
    r.Init();
    r.mEnable = 0;
  }
  Vu0UnitMatrix(&mBodyMatrix);
  Vu0UnitMatrix(&mSecondMatrix);
  Vu0UnitMatrix(&mHideMatrix);
  SetDamageParam(&mDamageParam);
}

CEm037::~CEm037() {
  // A boss destroyed without its kill request (before it ran) lets the globals go as well.
  if (gpFinalBoss == this) gpFinalBoss = nullptr;
  if (gpCameraFinalBoss == this) gpCameraFinalBoss = nullptr;
  mBoneFrames.Release();
}

CEm037* CEm037::GetFinalBoss() { return gpFinalBoss; }

// ---- Create ----

CNonPlayer* CEm037::Create(SEnemyCreateData* record, void* package) {
  return CreateWith(record, EmItemsOf(package, record), package);
}

// Without a load entry the items are bound to null and the package is null. The joint counts then
// come out as -1, and CreateWith takes its refusing path.
CNonPlayer* CEm037::CreateFrom(SEnemyCreateData* record, const SLoadOne* load) {
  CEmItems items;
  items.Bind(load);
  return CreateWith(record, items, load != nullptr ? load->data : nullptr);
}

CNonPlayer* CEm037::CreateSized(SEnemyCreateData* record, void* package, uint32_t size) {
  CEmItems items;
  items.Bind(package, size);
  return CreateWith(record, items, package);
}

// Nothing is published until End has succeeded: gpFinalBoss is set last, so a failed create leaves
// the former value in place.
CNonPlayer* CEm037::CreateWith(SEnemyCreateData* record, const CEmItems& items, void* package) {
  // The joint counts come from the models: each must fit its list and hold the bones the class
  // names, or the create is refused like a request beyond the frames.
  const int body = JointsOf(items, EM037_ITEM_BODY);
  const int second = JointsOf(items, EM037_ITEM_SECOND);
  const bool fits = body >= kBodyBonesNamed && body <= EM037_BODY_BONES && second >= kSecondBonesNamed &&
                    second <= EM037_SECOND_BONES;
  CWorkPull pull;
  CEm037* boss = pull.Start<CEm037>(ENEMY_WORK_LIST);
  if (boss == nullptr) return nullptr;
  pull.UseBoneFrames(&boss->mBoneFrames);
  if (fits) {
    pull.AllocBones(boss->mpBody, body);
    pull.AllocBones(boss->mpSecond, second);
  } else {
    // One bone more than the frames can hold makes the request fail at End, so models that do not
    // fit leave through the same null return.
    pull.AllocBones(boss->mpBody, EM037_BONE_FRAMES + 1);
  }
  if (!pull.End()) return nullptr;
  boss->mBodyBoneNum = body;
  boss->mSecondBoneNum = second;
  boss->mItems = items;
  if (record != nullptr) boss->mEnemyCreateData = *record;
  boss->mpPackage = package;
  // The fight number picks rows of three-row tables: a larger one is the last fight.
  const uint8_t fight = reinterpret_cast<const uint8_t*>(&boss->mEnemyCreateData)[40];
  // The number is cut to 2 before the assert reports it, so the rows stay valid if the program
  // goes on: a 5 in the record plays as fight 2.
  boss->mFightNo = std::min<uint8_t>(fight, 2);
  KernelAssert(fight <= 2, "fight <= 2", kSource, __LINE__);
  gpFinalBoss = boss;
  return boss;
}

// ---- Services ----

CBone* CEm037::GetBone(int index) {
  // The model may have fewer bones than the class allows. CreateWith guarantees indices 0 to 11,
  // so a caller asking for a higher one must be ready for null.
  if (index < 0 || index >= EM037_BODY_BONES || index >= mBodyBoneNum) return nullptr;
  return mpBody[index];
}

// Step 0 sets up, 1 runs the fight and 2 ends it. Setup writes step 1 as its last act, so RunFrame
// does not see a half-built boss.
void CEm037::Move() {
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      RunFrame();
      break;
    case 2:
      RequestKill();
      break;
    default:
      KernelAssert(false, "false", kSource, 286);
      break;
  }
}

// Clears references whose work has ended, so that later tests for null are true to the state. A
// new reference member belongs in this list too.
void CEm037::DropGoneLinks() {
  mGauge.DropGone();
  mShadowEffect.DropGone();
  mBall.DropGone();
  auto drop = [](CEffectRef& e) {
    if (e.Get() == nullptr) e.Clear();
  };
  for (CEffectRef& e : mSlotEffect) drop(e);
  drop(mHideEffect);
  mJumpShell.DropGone();
  for (TWorkRef<CEm037ShotCtrl>& c : mShotCtrl) c.DropGone();
  mShl04Ctrl.DropGone();
  mShl05Ctrl.DropGone();
  mShl07.DropGone();
}

void CEm037::PreMove() { DropGoneLinks(); }

// ---- Set-up ----

bool CEm037::SetupModels() {
  const auto* textures = mpItem[EM037_ITEM_TEXTURES];
  const uint32_t texturesSize = mItemSize[EM037_ITEM_TEXTURES];
  // Body and second model are required and share one texture item. The prop further down is
  // optional, has its own textures, and its failure does not stop the set-up.
  if (mpItem[EM037_ITEM_BODY] == nullptr || !mDraw[0].SetModel(mpItem[EM037_ITEM_BODY], textures, texturesSize)) {
    return false;
  }
  if (mpItem[EM037_ITEM_SECOND] == nullptr ||
      !mDraw[1].SetModel(mpItem[EM037_ITEM_SECOND], textures, texturesSize)) {
    return false;
  }
  // The models as bound must still fit the bones taken for them.
  if (!KernelAssert(mDraw[0].GetModel()->GetJointNum() <= mBodyBoneNum &&
                        mDraw[1].GetModel()->GetJointNum() <= mSecondBoneNum,
                    "joints <= bones", kSource, __LINE__)) {
    return false;
  }
  if (mpItem[EM037_ITEM_PROP] != nullptr) {
    mDraw[2].SetModel(mpItem[EM037_ITEM_PROP], mpItem[EM037_ITEM_PROP_TEXTURES], mItemSize[EM037_ITEM_PROP_TEXTURES]);
  }
  for (int b = 0; b < 4; ++b) mBank[b] = SMotionBank{mpItem[EM037_ITEM_MOTION + b], mItemSize[EM037_ITEM_MOTION + b]};
  mDraw[0].AttachMotion(&mBank[0], mpBody);
  // The second model gets bones but no motion bank; Setup ties its root to the body instead.
  mDraw[1].AttachMotion(nullptr, mpSecond);
  if (mpItem[EM037_ITEM_SHADOW] != nullptr) mShadow.Setup(mDraw[0].GetModel(), mpItem[EM037_ITEM_SHADOW]);
  return true;
}

// The chains of both models share one array: the body's start at 0, the second model's at
// EM037_BODY_CHAINS. Each set has its own limit, so one cannot run into the other.
void CEm037::SetupCloth() {
  CBone** bones[2] = {mpBody, mpSecond};
  const int boneNum[2] = {mBodyBoneNum, mSecondBoneNum};
  const int capacity[2] = {EM037_BODY_CHAINS, EM037_SECOND_CHAINS};
  for (int set = 0; set < 2; ++set) {
    const int n = EM037_ITEM_CLOTH_BODY + set;
    if (mpItem[n] == nullptr) continue;
    const auto* chars = static_cast<const char*>(mpItem[n]);
    // The item need not end in a zero, so the text is copied up to the first zero or the item's
    // size. The parser can then be given a terminated string.
    mClothText[set].assign(chars, std::find(chars, chars + mItemSize[n], '\0'));
    const int wanted = CCnsChain::GetClothNum(mClothText[set].c_str());
    // More chains than the class holds are cut to its count.
    KernelAssert(wanted <= capacity[set], "cloth <= chains", kSource, __LINE__);
    mChainNum[set] = std::clamp(wanted, 0, capacity[set]);
    CCnsChain* chains = &mChain[set == 0 ? 0 : EM037_BODY_CHAINS];
    for (int c = 0; c < mChainNum[set]; ++c) chains[c].LoadParam(bones[set], boneNum[set], mClothText[set].c_str(), c);
  }
}

// The order matters. Items come before models, models before the orb and cloth, collision before
// the table that takes its address, and the damage parameters before the hit marks and damage
// objects that read them.
void CEm037::Setup() {
  for (int n = 0; n < EM037_ITEMS; ++n) mpItem[n] = mItems.Get(n, &mItemSize[n]);
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM037_CLASS_CODE;
  mRollInterval[0] = 10.0f;
  mRollInterval[1] = 8.0f;
  mRollEffect[0] = mRollEffect[1] = 0.0f;
  if (mpItem[EM037_ITEM_EFFECTS] != nullptr) EffectSystemLoadPack(mpItem[EM037_ITEM_EFFECTS], mItemSize[EM037_ITEM_EFFECTS], 2);
  if (!SetupModels()) {
    // Returning here leaves step 0 in place and happens before the orb, the gauge or the shadow
    // exist.
    RequestKill();
    return;
  }
  mBall = CEm037Ball::Create(this, &mBodyMatrix);
  // The second model's root takes its matrix straight from body bone 5, so it follows that bone
  // without motion data of its own.
  mSecondRoot.mMode = CNS_MATRIX_EXTERNAL;
  mSecondRoot.mpMatrix = mpBody[5]->mpWorld;
  mpSecond[0]->mpConstraint = &mSecondRoot;
  SetupCloth();

  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  Vu0UnitMatrix(&mBodyMatrix);
  BodyPos() = EM037_CENTRE;

  const auto* list = static_cast<const uint8_t*>(mpItem[EM037_ITEM_COLLISION]);
  const auto* shapes = static_cast<const uint8_t*>(mpItem[EM037_ITEM_SHAPES]);
  if (list != nullptr && shapes != nullptr) {
    mCollision.Init(list, mItemSize[EM037_ITEM_COLLISION], shapes, mItemSize[EM037_ITEM_SHAPES], 2, kEm037AttackStatus, 9,
                    this, nullptr);
  }
  mCollision.mPushWeight = 9;

  mTableSpeed = 1.0f;
  mTableModels[0] = mDraw[0].GetModel();
  if (mpItem[EM037_ITEM_TABLE] != nullptr) {
    mTable.Init(mpItem[EM037_ITEM_TABLE], mItemSize[EM037_ITEM_TABLE], 0, 1, mBank, 4, &mDraw[0], mTableModels, 1,
                &mTableSpeed, &mCollision);
  }
  mHoverHeight = 150.0f;
  const FVECTOR ground{0.0f, 0.0f, 0.0f, 1.0f};
  mTable.SetGroundInfo(&mPos, &ground, nullptr);

  mHpMax = kEm037Fight[mFightNo].maxHp;
  mDamageParam = EmDamageParam(kEm037Damage[0]);
  // The table's row is copied first and its vitality then replaced by that of the fight. This must
  // happen before the damage objects are initialised from it.
  mDamageParam.calc.hp = mHpMax;
  mDamageRow = 0;
  mpDamage = &mDamage;
  mHitMark.Init(this, mpBody, kEm037HitMarks, mDamageParam.damage.rates.classRate);
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamage.SetComHitMark(static_cast<CComAction*>(this), &mHitMark);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);

  const int lockBone[2] = {2, 0};
  for (int i = 0; i < 2; ++i) {
    mLockOn[i].Init();
    // Its word 16 is the owner flags' priority bit: listed beyond 3000, ahead of the others.
    mLockOn[i].mOwnerFlags = LOCKON_PRIORITY;
    mLockOn[i].mpOwner = this;
    mLockOn[i].mpMatrix = mpBody[lockBone[i]]->mpWorld;
  }

  CComAction::Init(&mEnemyCreateData, this, this);
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kComParam, this, this);
  mThinkLock = 0;
  mThinkNo = 0;
  mActionNo = 1;
  uint16_t word34 = 0;
  std::memcpy(&word34, reinterpret_cast<const uint8_t*>(&mEnemyCreateData) + 34, 2);
  // The 16-bit word at byte 34 of the create record picks the opening: 101 when it is 0, otherwise
  // 100, the action that EventResume and EventReset also start. It is copied out bytewise because
  // the record is viewed as raw bytes.
  SetAction(word34 != 0 ? 100 : 101);
  mLevelValue = EmRoutineDifficulty();
  mLevelRank = Em037LevelRank(mLevelValue);
  InitPowerUp(&kPowerUp);

  if (mGauge.IsEmpty()) {
    // The gauge is given the address of the live vitality, so it must not outlast the boss;
    // OnKillRequest kills it. Without the loaded file the fight goes on with no gauge.
    if (SLoadOne* gaugeFile = gLoadCtrl.GetLoadedOne(6, 3)) mGauge = CUIDCockpit01::Create(gaugeFile, &mDamageResult.hp, mHpMax, 0);
  }
  mAuraState = 0;
  mAuraTimer = 0.0f;
  UtilReqBossCamera(14, this, 0);
  gpCameraFinalBoss = this;
  mShadowEffect = EfcShadowCreate(0, this, 3.5f);
  mNextAttack = -1;
  // The hit shudder: rotation only, switched on by a hit.
  for (int i = 0; i < 4; ++i) {
    CCnsRandom& r = mShudder[i];
    r.Init();
    r.mEnable = 0;
    // Scale and translation ranges are zeroed, which leaves rotation as the one movement the
    // constraint can add.
    for (int axis = 0; axis < 3; ++axis) r.mScaleRange[axis] = r.mTranslationRange[axis] = 0.0f;
    mpBody[EM037_SHUDDER_BONES[i]]->mpConstraint = &r;
  }
  mPickStrike = mPickAttack = mPickExtra = -1;
  for (int d = 0; d < 2; ++d) {
    for (int p = 0; p < 6; ++p) {
      mDraw[d].SetMaterialColorA(p, 0x40);
      mDraw[d].SetMaterialColorB(p, 0x40);
    }
  }
  mDraw[2].SetMaterialColorA(0, 0x40);
  mDraw[2].SetMaterialColorB(0, 0x40);
  CWork::mStep[0] = 1;
}

// Binds a model for a draw object and checks that its joints fit the bones. The caller passes its
// own source and line so that the assert names that place. After a failed joint check the model is
// already set, so the caller must heed the false result.
bool Em037SetDrawModel(CDraw* draw, void* model, void* textures, uint32_t texturesSize, int bones,
                       const char* source, int line) {
  if (model == nullptr || !draw->SetModel(model, textures, texturesSize)) return false;
  return KernelAssert(draw->GetModel()->GetJointNum() <= bones, "joints <= bones", source, line);
}

// ---- Removal and drawing ----

void CEm037::OnExit() {
  for (CDraw& d : mDraw) d.Release();
  mShadow.Release();
  mBoneFrames.Release();
}

// Ends what depends on the boss as soon as the kill is asked for. The models and bone frames are
// not touched here but in OnExit.
void CEm037::OnKillRequest() {
  if (CGameMediator* m = GetGameMediator(); m != nullptr && m->mpEnemySetCtrl != nullptr) m->mpEnemySetCtrl->RemoveEnemy(this);
  mGauge.Kill();
  mShadowEffect.Kill();
  for (CEffectRef& e : mSlotEffect) e.Kill();
  AuraKill();
  mPowerUpEffect.Kill();
  KillJumpShell();
  if (gpCameraFinalBoss == this) gpCameraFinalBoss = nullptr;
  if (gpFinalBoss == this) gpFinalBoss = nullptr;
}

void CEm037::Draw() {
  if (mActive == 0 || mDraw[0].IsModelSet() == 0) return;
  mDraw[0].Draw(&mBodyMatrix);
  // The second model is drawn from the world matrix of body bone 0, or from the body matrix while
  // that bone has none.
  const FMATRIX* root = mpBody[0]->mpWorld != nullptr ? mpBody[0]->mpWorld : &mBodyMatrix;
  if (mDraw[1].IsModelSet() != 0) mDraw[1].Draw(root);
  if (mDraw[2].IsModelSet() != 0 && mpBody[9]->mpWorld != nullptr) {
    // The prop in the hand: rotations about X, Y and Z, then its offset, on bone 9.
    FMATRIX local;
    Vu0UnitMatrix(&local);
    constexpr float kDeg = VU0_PI / 180.0f;
    const FVECTOR rot{-7.5f * kDeg, -28.0f * kDeg, 6.0f * kDeg, 0.0f};
    Vu0RotMatrixXYZ(&local, &local, &rot);
    const FVECTOR offset{-15.5f, -1.0f, 10.0f, 1.0f};
    Vu0TransMatrix(&local, &local, &offset);
    FMATRIX world;
    // The local turn and offset are applied first and bone 9's matrix after them, so the prop
    // keeps its place in the hand as the hand moves.
    Vu0MulMatrix(&world, mpBody[9]->mpWorld, &local);
    mDraw[2].Draw(&world);
  }
  // Both the model shadow here and the effect shadow below are hidden while mFloat is set.
  if (mFloat == 0 && mShadow.IsReady()) mShadow.Draw();
  if (CEfcShadow* shadow = mShadowEffect.Get()) shadow->mVisible = mFloat != 0 ? 0 : 1;
}

void CEm037::UpdateLook() {
  if (CEfcShadow* shadow = mShadowEffect.Get()) {
    if (mFloat != 0) {
      shadow->mScale = 3.5f;
    } else if (mActive != 0) {
      shadow->mScale = 2.5f;
    }
  }
  // Translucent while the camera is close; nothing to measure without a camera.
  uint8_t alpha = 0;
  float ratio = 0.0f;
  const CView* view = CView::GetCurrent();
  // The fade is worked out once and applied to each model that is set, so body, second model and
  // prop turn translucent together.
  const bool faded = view != nullptr && view->GetCamera() != nullptr && GetOwnCameraFade(&alpha, &ratio);
  for (CDraw& d : mDraw) {
    if (d.IsModelSet() == 0) continue;
    if (faded) {
      d.SetAlpha(alpha, 1);
    } else {
      d.ResetAlpha();
    }
  }
}

// A valid slot makes the boss responsible for the effect, and OnKillRequest kills it. With a slot
// outside the array, such as -1, the caller gets the only pointer and must look after the effect.
CEffectBase* CEm037::ValueEffect(int no, const FMATRIX* at, int slot, bool keep) {
  CEffectBase* e = CEffectBase::Create(3, no, at, 0x10);
  if (slot >= 0 && slot < static_cast<int>(std::size(mSlotEffect))) {
    // The slot's old effect is killed even if the new one could not be created; the slot then
    // holds null.
    KillEffect(slot);
    mSlotEffect[slot] = e;
  }
  if (e != nullptr && keep) e->mEndFlag = 1;
  return e;
}

// The slot is not checked, so it must lie within mSlotEffect. ValueEffect tests the range before
// calling.
void CEm037::KillEffect(int slot) { mSlotEffect[slot].Kill(); }

// ---- Event operations ----

void CEm037::EventResume() {
  KillEffect(EM037_EFFECT_OPENING);
  mEventHold = 0;
  SetAction(100);
}

// Puts the fight back to a defined start: body at the centre, orb on motion 0, no down time left
// and the next attack already chosen.
void CEm037::EventReset() {
  BodyPos() = EM037_CENTRE;
  SetAction(100);
  BallMotion(0);
  mDownTime = 0;
  mDownTimer = 0.0f;
  mEventHold = 0;
  mNextAttack = PickAttack3();
  KillEffect(EM037_EFFECT_RISE);
}

// Ends the boss for good, and the orb with it. EventResume and EventReset lead back into action
// 100 instead.
void CEm037::EventEnd() {
  mEventHold = 0;
  if (CEffectBase* end2 = mSlotEffect[EM037_EFFECT_END2].Get()) end2->mEndFlag = 1;
  KillEffect(EM037_EFFECT_END);
  KillEffect(EM037_EFFECT_END2);
  mBall.Kill();
  RequestKill();
}

// ---- The orb ----

void* CEm037::Item(int n, uint32_t* size) const { return mItems.Get(n, size); }

CEm037Ball* CEm037::Ball() const { return mBall.GetLinked(); }

void CEm037::AlignBall() {
  // Dropping a finished orb first keeps AlignToOwner from being called on it.
  mBall.DropGone();
  if (CEm037Ball* ball = Ball()) ball->AlignToOwner();
}

void CEm037::BallScale(float x, float y, float z) {
  if (CEm037Ball* ball = Ball()) ball->SetScale(x, y, z);
}

// Does nothing once the orb is gone, so callers need not test for it; BallScale works the same
// way.
void CEm037::BallMotion(int n, int blend) {
  if (CEm037Ball* ball = Ball()) ball->PlayMotion(n, blend);
}

// Breaking the orb brings the boss to the ground and starts a down time whose length depends on
// the level rank. EventReset clears that down time again.
void CEm037::BallBroken() {
  mThinkNo = 126;
  ChangeAction(59);
  Block(0, 3);
  mFloat = 0;
  mDownTime = 1;
  mInRoll = 1;
  mDownTimer = kEm037Level[mLevelRank].downTimeOrbBreak;
}

void CEm037::ResetRollTimer() {
  // Action 63 is the only one whose timer is reset here; in others mTimer may serve something else
  // and is left alone.
  if (mActionNo == 63) mTimer = 0.0f;
}

// ---- Shells ----

void CEm037::JumpShell(int mode, float life) {
  // The old shell goes first, so mJumpShell does not lose track of a running one.
  KillJumpShell();
  mJumpShell = CEm037Shl03::Create(this, &mBodyMatrix, life, mode);
}

void CEm037::KillJumpShell() {
  mJumpShell.Kill();
}

// The attack number is also the slot in mShotCtrl. Numbers other than 0 to 2 have no controller
// and are ignored.
void CEm037::CreateShotCtrl(int attack) {
  switch (attack) {
    case 0:
      mShotCtrl[0] = CEm037Shl00Ctrl::Create(this);
      break;
    case 1:
      mShotCtrl[1] = CEm037Shl01Ctrl::Create(this);
      break;
    case 2:
      mShotCtrl[2] = CEm037Shl02Ctrl::Create(this);
      break;
    default:
      break;
  }
}

// mExtraKind picks the extra and the level rank its strength. The tables have four entries, so the
// rank must be 0 to 3. For kind 0 the interval falls from 140 at rank 0 to 20 at rank 3, and the
// spin of kind 2 is 0 at ranks 0 and 1.
void CEm037::CreateExtra() {
  static constexpr float kBombInterval[4] = {140.0f, 80.0f, 40.0f, 20.0f};
  static constexpr float kPillarInterval[4] = {180.0f, 120.0f, 90.0f, 60.0f};
  static constexpr float kSpin[4] = {0.0f, 0.0f, -0.13f, -0.25f};
  switch (mExtraKind) {
    case 0:
      mShl04Ctrl = CEm037Shl04Ctrl::Create(this, 0.0f, kBombInterval[mLevelRank], 10000.0f);
      break;
    case 1:
      mShl05Ctrl = CEm037Shl05Ctrl::Create(this, 0.0f, kPillarInterval[mLevelRank], 10000.0f);
      break;
    case 2:
      mShl07 = CEm037Shl07::Create(this, 10000.0f, kSpin[mLevelRank], 0.0f);
      break;
    default:
      break;
  }
}

// Stops whichever extra runs without looking at mExtraKind, so it still works after the kind has
// changed. The third is told to end by its own End rather than being killed.
void CEm037::EndExtra() {
  mShl04Ctrl.Kill();
  mShl05Ctrl.Kill();
  if (CEm037Shl07* spin = mShl07.Get()) spin->End();
}

bool CEm037::ExtraBusy() {
  mShl04Ctrl.DropGone();
  const CEm037Shl04Ctrl* bombs = mShl04Ctrl.Get();
  // Only kind 0 can report busy. For the other kinds, or once its controller is gone, the answer
  // is false and nobody has to wait.
  return mExtraKind == 0 && bombs != nullptr && bombs->mBusy != 0;
}
