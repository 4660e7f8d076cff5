// The light-station boss: object, creation, set-up, the running frame, sensing, movement, size,
// the carried model, removal and drawing.
#include "game/enemy/em031/CEm031.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CAfterImage.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmStep.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em026/CEm026.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/stage/arena/CStageSetVurazed.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Runs one boss from its creation to its removal. CreateWith takes the work and its bones from the
// pool; Move calls Setup while CWork::mStep[0] is 0 and RunFrame once SetupParts has made it 1. A
// frame senses the player, runs the action, moves the boss, builds the body's matrices and updates
// collision. PostMove then applies the collision's push and places the second and the carried
// model, which hang on body joints. Sensing results, speeds and scale are members shared between
// these stages. OnKillRequest cuts the links to other objects, OnExit releases the boss's own
// resources.
constexpr const char* kSource = "game/CEm031";
constexpr uint32_t kRate = 0x10;
constexpr float kRadPerUnit = 0.000095873795f;
constexpr SComPowerUp kPowerUp{100.0f, 300.0f, {-0.02f, -0.04f, -0.07f, -0.15f, 0.05f}, -200.0f};
constexpr SComParam kComParam{{}, {}, {}, {}, {}, {}, {}, &kPowerUp};

// A turn step in 16-bit units at the work's speed.
int ScaledTurn(int step, float speed, bool unscaled) {
  // At speed 1 the step is returned untouched; otherwise it goes through radians and back,
  // 0.15915495 being 1 / (2 pi). A step of 100 at speed 0.5 gives 50.
  if (speed == 1.0f || unscaled) return step;
  const float radians = static_cast<float>(step) * kRadPerUnit * speed;
  return static_cast<int>(radians * 65536.0f * 0.15915495f + 0.5f);
}

}  // namespace

CEm031::CEm031() {
  mLockOn.Init();
  mJitter.Init();
  for (CCnsMatrix& f : mFollow) f.Init();
  mChain.Init();
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0UnitMatrix(&mCarryMatrix);
  SetDamageParam(&mDamageParam);
}

CEm031::~CEm031() = default;

// ---- Creation ----

CNonPlayer* CEm031::Create(SEnemyCreateData* record, void* package) {
  return CreateWith(record, EmItemsOf(package, record));
}

CNonPlayer* CEm031::CreateFrom(SEnemyCreateData* record, const SLoadOne* load) {
  CEmItems items;
  items.Bind(load);
  return CreateWith(record, items);
}

CNonPlayer* CEm031::CreateWith(SEnemyCreateData* record, const CEmItems& items) {
  // The joint counts come first because they size the bone arrays; SetupModel later refuses a
  // model whose joint number differs from them.
  const int body = Em026JointCount(items, EM031_ITEM_BODY);
  const int second = Em026JointCount(items, EM031_ITEM_SECOND);
  const int carried = Em026JointCount(items, EM031_ITEM_CARRIED);
  CWorkPull pull;
  CEm031* boss = pull.Start<CEm031>(ENEMY_WORK_LIST);
  if (boss == nullptr) return nullptr;
  // Every array holds all 34 frames: only the total can run out, and the pull reports it.
  pull.UseBoneFrames(&boss->mBoneFrames);
  pull.AllocBones(boss->mpBody, body);
  pull.AllocBones(boss->mpSecond, second);
  pull.AllocBones(boss->mpCarried, carried);
  if (!pull.End()) return nullptr;
  boss->mBodyBoneNum = body;
  boss->mSecondBoneNum = second;
  boss->mCarriedBoneNum = carried;
  if (record != nullptr) boss->mEnemyCreateData = *record;
  boss->mItems = items;
  boss->mRateMask |= kRate;
  return boss;
}

CBone* CEm031::GetJoint(int index) const {
  if (index < 0 || index >= mBodyBoneNum) return nullptr;
  return mpBody[index];
}

const FMATRIX* CEm031::JointMatrix(int index) const {
  const CBone* bone = GetJoint(index);
  return bone != nullptr ? bone->mpWorld : nullptr;
}

int CEm031::GetLevelTier() const { return Em031TierFor(GetLevel()); }

int CEm031::GetStunKind() const {
  if (mAction == EM031_ACT_STUN_LIGHT) return 2;
  if (mAction == EM031_ACT_STUN_STATION) return 1;
  return 0;
}

// ---- Set-up ----

void CEm031::Setup() {
  // SetupParts sets mStep[0] as its last act, so after a failure Draw and PostMove stay idle.
  if (SetupParts()) return;
  // A package without what the boss cannot fight without: it leaves at once.
  mCollisionOn = 0;
  mLockOnOn = 0;
  RequestKill();
}

bool CEm031::SetupModel(CDraw* draw, int item, CBone** bones, int boneNum, const SMotionBank* motion) {
  if (!KernelAssert(mpItem[item] != nullptr, "model", kSource, __LINE__)) return false;
  if (!draw->SetModel(mpItem[item], mpItem[EM031_ITEM_TEXTURES], mItemSize[EM031_ITEM_TEXTURES])) return false;
  CModel* model = draw->GetModel();
  // AttachMotion binds the bone array to the model, so its length must match the joint number
  // exactly. The second and the carried model pass no motion.
  if (!KernelAssert(model != nullptr && model->GetJointNum() == boneNum, "joints", kSource, __LINE__)) return false;
  draw->AttachMotion(motion, bones);
  model->SetCalcAlways();
  return true;
}

bool CEm031::SetupParts() {
  for (int n = 0; n < EM031_ITEMS; ++n) {
    mItemSize[n] = 0;
    mpItem[n] = mItems.Get(n, &mItemSize[n]);
  }
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = EM031_ENEMY_ID;
  mClass = EM031_CLASS_CODE;

  // 1, 2. Models, motion and effects. The motion, the table and the collision data are needed.
  if (!KernelAssert(mpItem[EM031_ITEM_MOTION] != nullptr, "motion", kSource, __LINE__) ||
      !KernelAssert(mpItem[EM031_ITEM_TABLE] != nullptr, "character table", kSource, __LINE__) ||
      !KernelAssert(mpItem[EM031_ITEM_COLLISION] != nullptr && mpItem[EM031_ITEM_SHAPES] != nullptr, "collision",
                    kSource, __LINE__)) {
    return false;
  }
  mMotion = SMotionBank{mpItem[EM031_ITEM_MOTION], mItemSize[EM031_ITEM_MOTION]};
  if (!SetupModel(&mBodyDraw, EM031_ITEM_BODY, mpBody, mBodyBoneNum, &mMotion)) return false;
  if (!SetupModel(&mSecondDraw, EM031_ITEM_SECOND, mpSecond, mSecondBoneNum, nullptr)) return false;
  if (!SetupModel(&mCarriedDraw, EM031_ITEM_CARRIED, mpCarried, mCarriedBoneNum, nullptr)) return false;
  if (mpItem[EM031_ITEM_EFFECTS] != nullptr) {
    EffectSystemLoadPack(mpItem[EM031_ITEM_EFFECTS], mItemSize[EM031_ITEM_EFFECTS], 2);
  }

  // 3. Size and the hidden inner body.
  InitScale(EM031_SCALE_DARK, EM031_SCALE_DARK);
  HideInnerBody();

  // 4. The armour pieces on their model parts.
  for (int i = 0; i < EM031_ARMOUR; ++i) {
    const SEm031Armour& piece = kEm031Armour[i];
    CModel* model = (piece.model == 0 ? mBodyDraw : mSecondDraw).GetModel();
    mCrushReady[i] = mCrush[i].Setup(model, piece.part, 0x20000000u) ? 1 : 0;
  }

  // 5. Collision.
  mCollision.Init(static_cast<const uint8_t*>(mpItem[EM031_ITEM_COLLISION]), mItemSize[EM031_ITEM_COLLISION],
                  static_cast<const uint8_t*>(mpItem[EM031_ITEM_SHAPES]), mItemSize[EM031_ITEM_SHAPES], 2,
                  kEm031Attacks, EM031_ATTACKS, this, &mDamage);
  mCollision.mPushWeight = 12;

  // 6. The AI: its level is read once, here.
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kComParam, this, this);
  CComAction::Init(&mEnemyCreateData, this, this);
  InitPowerUp(&kPowerUp);
  mLevelTier = GetLevelTier();

  // 7. Both table managers run the same table number on the body's two motion layers.
  mTableModels[0] = mBodyDraw.GetModel();
  for (int layer = 0; layer < 2; ++layer) {
    // Only layer 0 gets the collision manager, so the second layer, which runs the same table,
    // cannot drive the attack volumes a second time. Both layers are given the address of mSpeed.
    if (!mCharTbl[layer].Init(mpItem[EM031_ITEM_TABLE], mItemSize[EM031_ITEM_TABLE], layer, 1, &mMotion, 1,
                              &mBodyDraw, mTableModels, 1, &mSpeed, layer == 0 ? &mCollision : nullptr)) {
      return false;
    }
  }
  mTable = mTablePrev = -1;
  SetTable(0);
  UpdateCarryTrigger();

  // 8. Motion state and position.
  ZeroMotion();
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;

  // 9. The second model follows body joints 14, 3 and 2 with its bones 0, 1 and 8; the rest hangs.
  static constexpr int kFollow[3][2] = {{0, 14}, {1, 3}, {8, 2}};
  for (int i = 0; i < 3; ++i) {
    mFollow[i].Init();
    mFollow[i].mMode = CNS_MATRIX_EXTERNAL;
    // The constraint holds a pointer to the body joint's world matrix, not a copy, so the second
    // model must be calculated after the body; PostMove does that. A pair whose bone or joint is
    // absent is left out.
    mFollow[i].mpMatrix = JointMatrix(kFollow[i][1]);
    if (kFollow[i][0] < mSecondBoneNum && mFollow[i].mpMatrix != nullptr) {
      mpSecond[kFollow[i][0]]->mpConstraint = &mFollow[i];
    }
  }
  if (mpItem[EM031_ITEM_CLOTH] != nullptr) {
    mClothText.assign(static_cast<const char*>(mpItem[EM031_ITEM_CLOTH]), mItemSize[EM031_ITEM_CLOTH]);
    mChain.LoadParam(mpSecond, mSecondBoneNum, mClothText.c_str(), 0);
  }

  // 10. Trail, aura and glow.
  mThrowShell.Clear();
  mHandEffect.Clear();
  mChargeTrail.Clear();
  CreateAfterImage();
  CreateAuraEffect();
  CreateGlowEffect();

  // 11. Hit marks and damage.
  mHitMark.Init(this, mpBody, kEm031HitMarks, mDamageParam.damage.rates.classRate);
  mParam = kEm031Damage;
  mDamageParam = EmDamageParam(mParam);
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);

  // 12. Lock-on on body joint 2.
  // Its type word is the owner flags' priority bit: listed beyond 3000, ahead of the others.
  mLockOn.mOwnerFlags = LOCKON_PRIORITY;
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = JointMatrix(2);
  if (mLockOn.mpMatrix != nullptr) Vu0GetMatrixTrans(&mLockOn.mPos, mLockOn.mpMatrix);

  // The hit jitter shakes body joint 1; off until a hit.
  mJitter.mEnable = 0;
  if (CBone* bone = GetJoint(1)) bone->mpConstraint = &mJitter;

  // 13. The gauge; without its file the fight goes on without one.
  if (SLoadOne* file = gLoadCtrl.GetLoadedOne(6, 3)) {
    // The gauge is given the address of the boss's hp, so it must not outlive the boss;
    // OnKillRequest kills it.
    mGauge = CUIDCockpit01::Create(file, &mDamageResult.hp, mDamageResult.hp, 0);
  }

  // 14. Switches.
  mActionFlags &= EM031_FLAG_FRAME_KEEP;
  mStance = 255;
  mCarryIndex = 0;
  mFreezeTimer = 0.0f;
  UpdateHpRatio();
  mGroundCheck = mCollisionOn = mLockOnOn = mCanFlinch = mCanDie = 1;
  mCanStun = mCanStationStun = mThinkReady = 0;
  mReturnToCentre = mTargetInner = 0;
  ResetThinkTimer();

  // 15, 16.
  ChangeAction(EM031_ACT_IDLE);
  UtilReqBossCamera(EM031_CAMERA_MODE, this, 0);
  for (int i = 0; i < EM031_STATIONS; ++i) mStationLit[i] = i == EM031_CENTRE ? 1 : 0;
  mTargetStation = EM031_CENTRE;
  mOtherStation = 2;
  // Set last: it switches Move from Setup to RunFrame and opens Draw and PostMove, which rely on
  // the models and joints made above.
  CWork::mStep[0] = 1;
  return true;
}

void CEm031::FollowFlag(CEffectBase* effect) {
  // The boss's effects stay on their joints; the caller keeps them.
  (void)effect;
}

void CEm031::CreateAfterImage() {
  mAfterImage = CWorkRef::Of(CAfterImage::Create(23, mCarriedBoneNum > 0 ? mpCarried[0]->mpWorld : nullptr));
}

void CEm031::CreateAuraEffect() {
  CEffectBase* aura = CEffectBase::Create(2, 131, nullptr, kRate);
  if (aura != nullptr) aura->SetParent(nullptr, JointMatrix(14), 1);
  mAuraEffect = aura;
}

void CEm031::CreateGlowEffect() {
  CEffectBase* glow = CEffectBase::Create(3, 895, nullptr, kRate);
  mGlowEffect = glow;
  if (glow == nullptr) return;
  glow->SetParent(nullptr, JointMatrix(5), 0);
  glow->mHide = 1;
  glow->mOverrideColour[0] = 255;
  glow->mOverrideColour[1] = 0;
  glow->mOverrideColour[2] = 0;
  glow->mOverrideMode = 2;
}

// ---- Removal ----

void CEm031::OnKillRequest() {
  CGameMediator* mediator = GetGameMediator();
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
  for (int i = 0; i < EM031_STATIONS; ++i) {
    if (auto* station = dynamic_cast<CStageSetVurazed*>(CStageSet::SearchStageSet(i, SSTYPE_VURAZED))) {
      // Only a link to this boss is cleared; a station may be tied to another one.
      if (station->mBoss.GetLinked() == this) station->mBoss.Clear();
    }
  }
  for (CEffectRef* e : {&mAuraEffect, &mGlowEffect, &mHandEffect, &mChargeTrail}) e->Kill();
  if (CWork* trail = mAfterImage.Get()) trail->RequestKill();
  mAfterImage.Clear();
  mGauge.Kill();
}

void CEm031::OnExit() {
  // Released in the reverse order of creation: the crush parts were set up on the models, and the
  // models use the bones whose frames go last.
  for (int i = 0; i < EM031_ARMOUR; ++i) mCrush[i].Release();
  mBodyDraw.Release();
  mSecondDraw.Release();
  mCarriedDraw.Release();
  mBoneFrames.Release();
}

void CEm031::Draw() {
  if (CWork::mStep[0] != 1) return;
  mBodyDraw.Draw(&mWorldMatrix);
  mSecondDraw.Draw(&mWorldMatrix);
  mCarriedDraw.Draw(&mWorldMatrix);
}

// ---- The frame ----

void CEm031::Move() {
  if (CWork::mStep[0] == 0) {
    Setup();
  } else if (CWork::mStep[0] == 1) {
    RunFrame();
  }
}

void CEm031::ChangeAction(int action) {
  // Clearing steps 1 to 3 starts the new routine from its beginning. mStep[0] is the life stage of
  // the whole work and must stay as it is, or Move would run the set-up again.
  mActionPrev = mAction;
  mAction = static_cast<int16_t>(action);
  CWork::mStep[1] = CWork::mStep[2] = CWork::mStep[3] = 0;
}

void CEm031::RunAction() {
  if (mAction < 0 || mAction >= EM031_ACTIONS) return;
  if (const ActionFn routine = kActions[mAction]) (this->*routine)();
}

void CEm031::DropDeadLinks() {
  for (CEffectRef* e : {&mAuraEffect, &mGlowEffect, &mHandEffect}) {
    if (e->Get() == nullptr) e->Clear();
  }
  if (mThrowShell.Get() == nullptr) mThrowShell.Clear();
}

void CEm031::RunFrame() {
  // 1-3.
  UpdateSpeed();
  DropDeadLinks();
  if (mCanDie != 0 && mState == COM_STATE_FINAL && mAction != EM031_ACT_DEATH) BeginDeath();
  // 4.
  UpdateSensing();
  UpdateHpRatio();
  // Runs before the action flags are cleared below, so it sees the ones left by the previous
  // frame's action.
  KeepAfterImage();
  ScanStations();
  UpdateScale();
  // 5.
  if (CountDownByRate(&mFreezeTimer, 1.0f, 0.0f) || mState == COM_STATE_FINAL) {
    // While the freeze timer runs, this whole block is skipped: tables, action and root motion
    // stand still, but sensing, collision and damage go on. The final state overrides the freeze.
    // Each ChangeAction replaces the one before, so when several of these tests hold in one frame
    // the last one decides.
    if (CheckFall()) {
      ChangeAction(EM031_ACT_FALL);
      mCanFlinch = mCanStun = mCanStationStun = 0;
    }
    if (IsAllStationsLit()) {
      ChangeAction(EM031_ACT_STUN_LIGHT);
      mCanStun = mCanStationStun = mCanFlinch = 0;
      AddStylePoints(12, 800.0f);
    }
    if (IsOnLitStation()) {
      ChangeAction(EM031_ACT_STUN_STATION);
      mCanStationStun = mCanFlinch = 0;
      AddStylePoints(13, 400.0f);
    }
    mActionFlags &= EM031_FLAG_FRAME_KEEP;
    // The tables advance before the action runs, so its checks of triggers, frame and end see the
    // current frame.
    mCharTbl[0].Update();
    mCharTbl[1].Update();
    // Root motion is the default again each frame. An action that wants MoveByVelocity has to
    // clear the flag in every frame it runs: at 1 MoveByVelocity refuses and ApplyRootMotion moves
    // the boss, otherwise it is the other way round, so the two do not add up.
    mRootMotion = 1;
    UpdateCarryTrigger();
    RunAction();
    ApplyRootMotion();
    // Sinks the boss a little each frame so that it keeps touching the ground. The collision's
    // push in PostMove lifts it again, and an upward push is what tells CheckFall that it is
    // standing.
    if ((mCollisionOn == 1 && mGroundCheck == 1) || GetStunKind() != 0) mPos.y -= 10.0f;
  }
  // 6.
  UpdateThinkTimer();
  // 7.
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0RotMatrixY(&mWorldMatrix, &mWorldMatrix, static_cast<float>(static_cast<uint16_t>(Yaw16())) * kRadPerUnit);
  Vu0SetMatrixTrans(&mWorldMatrix, &mPos);
  ApplyScale();
  mBodyDraw.CalcMatrix(&mWorldMatrix);
  // 8.
  UpdateCrush();
  // 9-12.
  const uint32_t attribute = GetStunKind() != 0 ? EM031_ATTR_STUNNED : EM031_ATTR_NORMAL;
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    if (CCollision* volume = mCollision.GetVolume(slot)) volume->mHitMask = attribute;
  }
  if (mCollisionOn == 1) mCollision.Update(0, mSpeed);
  if (mLockOnOn != 0) CLockOnTarget::RegisterTarget(&mLockOn);
  mDamageCalc.Update();
  mHitMark.Update();
  CWorkTrans::RequestDraw(this);
}

void CEm031::PostMove() {
  if (CWork::mStep[0] != 1) return;
  if (mCollisionOn == 1) {
    // The body's joints were calculated in Move, so the push is added to their world matrices
    // directly instead of computing the body again. mPushBackOffset keeps it for the next frame's
    // CheckFall.
    const FMATRIX& push = mCollision.mCorrection[0];
    const FVECTOR out{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
    mPos.x += out.x;
    mPos.y += out.y;
    mPos.z += out.z;
    mPushBackOffset = out;
    for (int i = 0; i < mBodyBoneNum; ++i) {
      FMATRIX* world = mpBody[i] != nullptr ? mpBody[i]->mpWorld : nullptr;
      if (world == nullptr) continue;
      world->m[3][0] += out.x;
      world->m[3][1] += out.y;
      world->m[3][2] += out.z;
    }
  }
  // Only now are the body joints final. Both models take their place from them, so calculating
  // them earlier would leave them off by the push.
  mSecondDraw.CalcMatrix(&mWorldMatrix);
  UpdateCarryMatrix();
  mCarriedDraw.CalcMatrix(&mCarryMatrix);
}

// ---- Sensing ----

void CEm031::UpdateSensing() {
  SetTargetPlayer();
  CalcTargetDist();
  mPlayerAngle = static_cast<int16_t>(SubAngle(CalcTargetAngle(), static_cast<uint16_t>(Yaw16())));
  // The AI's measure of the player (mTargetDist of the boss measures toward its target station).
  mPlayerDist = CCom::mTargetDist;
  mDistBand = static_cast<uint8_t>(Em031DistBand(mPlayerDist));
  mDirCode = static_cast<uint8_t>(EmSubGetDirSector(mPlayerAngle));
  CPlayer* player = EmMainPlayer();
  const float dy = player != nullptr ? player->mPos.y - mPos.y : 0.0f;
  // 1 is a player more than 300 above, 2 one more than 200 below, 0 the band between, bounds
  // included. Without a player the result is 0.
  mHeightBand = dy > 300.0f ? 1 : (dy < -200.0f ? 2 : 0);
}

void CEm031::UpdateHpRatio() {
  const float max = mParam.calc.hp;
  mHpRatio = max > 0.0f ? mDamageResult.hp / max : 1.0f;
}

void CEm031::CalcPlayerFacing() {
  CPlayer* player = EmMainPlayer();
  const int playerYaw = player != nullptr ? static_cast<uint16_t>(GetEnemyYaw(player)) : 0;
  // The quarter-turn offset puts the answer in the sign. Facing the same way as the boss gives
  // -0x4000, facing the opposite way 0x4000, so a positive value means the player is turned more
  // than a quarter circle from the boss's own heading.
  mPlayerFacing = static_cast<int16_t>(playerYaw - static_cast<uint16_t>(Yaw16()) - 0x4000);
}

bool CEm031::PlayerInGunStance() const {
  CPlayer* player = EmMainPlayer();
  return player != nullptr && player->mGunStance == 1;
}

void CEm031::AddStylePoints(int entry, float points) {
  if (CPlayer* player = EmMainPlayer()) {
    player->GetStylishCount()->AddHitPoint(reinterpret_cast<uintptr_t>(&kEm031Attacks[entry]), 1.0f, points);
  }
}

// ---- Movement ----

void CEm031::TurnToPlayer(int max, bool unscaled) {
  // max must not be negative, or the bounds of the clamp cross. mPlayerAngle is measured once a
  // frame, so a second call in the same frame turns by the same amount again. An angle of 3000
  // with max 500 at speed 0.5 turns the boss by 250.
  const int step = std::clamp<int>(mPlayerAngle, -max, max);
  SetYaw16(Yaw16() + ScaledTurn(step, mSpeed, unscaled));
}

void CEm031::TurnToTarget(int max, bool unscaled) {
  const int step = std::clamp<int>(mTargetAngle, -max, max);
  SetYaw16(Yaw16() + ScaledTurn(step, mSpeed, unscaled));
}

void CEm031::Turn(int amount, bool unscaled) {
  if (amount == 0) return;
  SetYaw16(Yaw16() + ScaledTurn(amount, mSpeed, unscaled));
}

bool CEm031::MoveByVelocity() {
  // False while root motion is in charge. Otherwise true means there is nothing left to change:
  // both speeds are at their limits, or both are zero, in which case no move is made.
  if (mRootMotion == 1) return false;
  const bool side = EmStepToLimit(&mSpeedSide, mAccelSide, mLimitSide);
  const bool fwd = EmStepToLimit(&mSpeedFwd, mAccelFwd, mLimitFwd);
  if (mSpeedSide == 0.0f && mSpeedFwd == 0.0f) return true;
  const FVECTOR local{mSpeedSide * mSpeed, 0.0f, mSpeedFwd * mSpeed, 0.0f};
  FVECTOR world{};
  EmSubRotateVecY(&world, static_cast<float>(static_cast<uint16_t>(Yaw16())) * kRadPerUnit, &local);
  mPos.x += world.x;
  mPos.z += world.z;
  return side && fwd;
}

bool CEm031::MoveVertical() {
  // The height moves with the old speed before gravity changes it. The result is true only on the
  // frame the speed passes from zero or above to below zero, the top of a jump.
  const float before = mSpeedY;
  mPos.y += mSpeed * mSpeedY;
  mSpeedY += mSpeed * mGravity;
  // mLimitFall is the lowest speed allowed and must be negative for a fall: after ZeroMotion it is
  // 0, which holds the boss in the air. At work speed 1, a speed of -38 with gravity -5 and limit
  // -40 ends at -40.
  if (mSpeedY < 0.0f && mSpeedY < mLimitFall) mSpeedY = mLimitFall;
  return before >= 0.0f && mSpeedY < 0.0f;
}

void CEm031::ApplyRootMotion() {
  mRootMove = mBodyDraw.GetRootDelta();
  if (mRootMotion != 1) return;
  const FVECTOR local{mRootMove.x, 0.0f, mRootMove.z, 0.0f};
  FVECTOR world{};
  EmSubRotateVecY(&world, static_cast<float>(static_cast<uint16_t>(Yaw16())) * kRadPerUnit, &local);
  mPos.x += world.x;
  mPos.z += world.z;
}

bool CEm031::CheckFall() {
  if (mGroundCheck != 1) return false;
  CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr || mediator->mpStage == nullptr) return false;
  // The probe starts 100 above mPos, so ground slightly higher than the boss is still found. If
  // nothing is found, the last known height stays in use.
  const FVECTOR probe{mPos.x, mPos.y + 100.0f, mPos.z, 1.0f};
  FVECTOR ground = probe;
  if (mediator->mpStage->GetCollisionScr()->CheckGround(&probe, &ground, nullptr, 0xFFFFFFFFu)) {
    mGroundHeight = ground.y;
  }
  // A gap of 80 still counts as standing; one of 150 is a fall, unless the last push went upward.
  return mPushBackOffset.y <= 0.0f && mPos.y - mGroundHeight > 100.0f;
}

void CEm031::ZeroMotion() {
  mSpeedSide = mSpeedY = mSpeedFwd = 0.0f;
  mAccelSide = mGravity = mAccelFwd = 0.0f;
  mLimitSide = mLimitFall = mLimitFwd = 0.0f;
}

void CEm031::SetTable(int n) {
  // Both layers take the same number, so TablesEnded waits for both while Frame can read layer 0
  // alone.
  mTablePrev = mTable;
  mTable = static_cast<int16_t>(n);
  mCharTbl[0].SetTable(0, n);
  mCharTbl[1].SetTable(0, n);
}

bool CEm031::TablesEnded() const { return mCharTbl[0].IsEnd() && mCharTbl[1].IsEnd(); }

float CEm031::Frame() { return mCharTbl[0].GetFrame(); }

// ---- Size ----

void CEm031::InitScale(float max, float factor) {
  mScaleMax = max;
  mScale[0] = mScale[1] = mScale[2] = factor;
}

void CEm031::UpdateScale() {
  const bool lit = mOwnStation >= 0 && IsStationLit(mOwnStation);
  SetScaleMax(lit ? EM031_SCALE_LIGHT : EM031_SCALE_DARK);
  // At the limit the step is -0.025 and AddScale snaps it straight back, so a boss at its full
  // size keeps it. Toward a larger limit it grows by 0.04 a frame: from 1.0 to 1.5 takes 13 steps,
  // the last one cut back from 1.52.
  AddScale(mScale[0] >= mScaleMax ? -0.025f : 0.04f);
}

void CEm031::AddScale(float step) {
  for (float& s : mScale) s += step;
  // Within a thousandth counts as there: twenty steps of -0.025 from 1.5 stop just above 1.0 in
  // single precision and would take a twenty-first frame.
  constexpr float kNear = 0.001f;
  // Testing mScale[0] alone is enough because InitScale and AddScale keep the three values equal.
  if ((step > 0.0f && mScale[0] > mScaleMax - kNear) || (step < 0.0f && mScale[0] < mScaleMax + kNear)) {
    for (float& s : mScale) s = mScaleMax;
  }
}

void CEm031::ApplyScale() {
  // The size goes to the body's root joint, whose scale channels the walk of the joint matrices
  // reads: the world matrix, with which the models draw and on which effects start, keeps only the
  // turn and the position.
  if (CBone* root = GetJoint(0)) {
    for (int k = 0; k < 3; ++k) root->SetCurveValue(BONE_CURVE_SX + k, mScale[k]);
  }
  // The volumes get the same factor as the root joint, so that hits match the drawn size.
  mCollision.mScale = mScale[0];
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    if (CCollision* volume = mCollision.GetVolume(slot)) volume->mScale = mScale[0];
  }
}

// ---- The carried model ----

void CEm031::UpdateCarryTrigger() {
  const uint8_t trigger = mCharTbl[0].GetTrigger(0, 1);
  if (trigger < EM031_CARRY_POINTS) {
    mCarryIndex = trigger;
  } else if (mCarryReported == 0) {
    // A table asking for a point the boss does not have keeps the last one.
    mCarryReported = 1;
    KernelAssert(false, "carry point < 5", kSource, __LINE__);
  }
}

void CEm031::UpdateCarryMatrix() {
  const SEm031CarryPoint& point = kEm031CarryPoints[mCarryIndex < EM031_CARRY_POINTS ? mCarryIndex : 0];
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixXYZ(&m, &m, &point.rotation);
  Vu0TransMatrix(&m, &m, &point.translation);
  const FVECTOR one{1.0f, 1.0f, 1.0f, 1.0f};
  Vu0ScaleMatrix(&m, &m, &one);
  // The point's own offset is carried into the joint's space; without that joint the model ends up
  // at the offset from the world origin.
  if (const FMATRIX* joint = JointMatrix(point.joint)) Vu0MulMatrix(&m, joint, &m);
  mCarryMatrix = m;
}

void CEm031::KeepAfterImage() {
  if ((mActionFlags & EM031_FLAG_BUSY) == 0 || mCharTbl[0].GetTrigger(1, 0) == 0) return;
  if (auto* trail = static_cast<CAfterImage*>(mAfterImage.Get())) trail->Restart();
}

// ---- Effects ----

void CEm031::ShowGlow(bool on) {
  // Hiding keeps the effect alive so that it can be shown again, whereas RemoveHandEffect ends its
  // effect. Nothing happens when the glow has already gone.
  if (CEffectBase* glow = mGlowEffect.Get()) glow->mHide = on ? 0 : 1;
}

void CEm031::ShowAura(bool on) {
  if (CEffectBase* aura = mAuraEffect.Get()) aura->mHide = on ? 0 : 1;
}

void CEm031::RemoveHandEffect() {
  mHandEffect.Kill();
}
