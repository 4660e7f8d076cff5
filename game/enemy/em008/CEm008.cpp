/*
 * Runs a boss enemy from creation to removal. Setup binds models, motions, collision and AI to the
 * item pack, and everything later relies on the bones attached there. Each frame has two passes:
 * Move thinks, poses the body and steps the timed sequences, then PostMove applies the collision
 * correction to the body bones and only then hangs the chain models on them. Draw reads the
 * corrected matrices, so it has to follow both. The death sequences share state with the fades:
 * they raise flags in mFadeOn, and RunFades drains the matching counters in mFadeValue.
 */
#include "game/enemy/em008/CEm008.h"

#include <vector>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/effect/CAfterImage.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em006/CEm006.h"
#include "game/player/CPlayer.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/motion/CMotion.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"

namespace {

// Items 2 to 13 have no constant: SetUpModels computes them per chain model, text at 2(k+1) and
// model right after it. Chain index 0 uses items 2 and 3, index 5 uses 12 and 13.
constexpr int kItemTextures = 0;
constexpr int kItemBody = 1;
constexpr int kItemScroll = 16;
constexpr int kItemCarriedTextures = 17;
constexpr int kItemCarried = 18;
constexpr int kItemMotion = 19;
constexpr int kItemMotion2 = 20;
constexpr int kItemTable = 21;
constexpr int kItemCollision = 22;
constexpr int kItemShapes = 23;
constexpr int kItemEffects = 24;
constexpr int kBossId = 26;
constexpr const char* kSource = "game/CEm008";
constexpr int kCarriedFirst = EM008_BODY_BONES;
constexpr int kChainFirst = EM008_BODY_BONES + EM008_CARRIED_BONES;
// A full turn is 65536 units, so 0x4000 becomes 1.5708 radians.
constexpr float kRadPer16 = 6.2831855f / 65536.0f;

// The body bones the chain models hang on, and their OT levels below the body.
constexpr int kChainJoint[EM008_CHAINS] = {5, 3, 3, 8, 12, 14};
constexpr int kChainOtBelow[EM008_CHAINS] = {1, 1, 2, 1, 1, 1};
// The body bones the arm constraints follow: bones 1 to 3 of chain model 4, then of chain model 5.
constexpr int kArmJoint[6] = {9, 8, 7, 13, 12, 11};

// The body parts of part groups 0 to 5 (group 6 is part 0 of the chain models).
constexpr int8_t kGroupParts[6][7] = {
    {0, 2, 3, 4, 11, 12, -1}, {8, 9, 13, -1}, {5, 14, -1}, {6, -1}, {-1}, {1, 7, 10, 15, 16, -1},
};
// SetMotionA hides these body parts for type 1002 and shows them again for type 1003.
constexpr int kPartsShownByMotion[4] = {0, 1, 7, 10};

// The burn sequence feeds the same component numbers to its colour ramp: 34, 36, 43 with 128, and
// 84, 103, 119 with 110. Change both places together.
constexpr SEmColour kDeadColour{0x22242B, 128, 0x546777, 110};

// The translation sits in row 3 of the matrix; w is forced to 1 so that the result is a point.
FVECTOR Translation(const FMATRIX* m) { return FVECTOR{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f}; }

}  // namespace

// These counts must add up to the space left in mpBones: 23 body bones, 4 of the bone-9 model and
// 11 + 22 + 9 + 22 + 22 + 19 = 105 make the 132 of EM008_BONES. A larger count here without a
// larger EM008_BONES would run past the array.
const int kEm008ChainBones[EM008_CHAINS] = {11, 22, 9, 22, 22, 19};

// ---- Create ----

CNonPlayer* CEm008::Create(SEnemyCreateData* record, void* package) {
  return CreateBoss<CEm008>(record, package, CEm000::LoaderRecordOf(package, record));
}

CNonPlayer* CEm008::CreateFrom(SEnemyCreateData* record, const SLoadOne* load) {
  return CreateBoss<CEm008>(record, load != nullptr ? load->data : nullptr, load);
}

// Covers an object destroyed without OnExit having run; after OnExit this is a second Release of
// the same bones.
CEm008::~CEm008() { mBones.Release(); }

// The chains lie one after another in mpBones, so the start is a running sum: chain 2 begins at 27
// + 11 + 22 = 60 and chain 5 at 113. The index is not checked here; ChainBone is the checked way
// in.
CBone** CEm008::ChainBones(int chain) {
  int first = kChainFirst;
  for (int c = 0; c < chain; ++c) first += kEm008ChainBones[c];
  return &mpBones[first];
}

// Counts from 0 for both arguments. The bound on n matters because an index past one chain's end
// would land in the bones of the next.
CBone* CEm008::ChainBone(int chain, int n) {
  if (chain < 0 || chain >= EM008_CHAINS || n < 0 || n >= kEm008ChainBones[chain]) return nullptr;
  return ChainBones(chain)[n];
}

// ---- Set-up ----

bool CEm008::SetUpModels() {
  // Returns false when the body, a chain model or the bone-9 model cannot be bound, and Setup then
  // requests the kill. A missing effect pack, scroll text or cloth text is tolerated, and that
  // feature is simply left out.
  uint32_t size = 0;
  if (void* effects = mItems.Get(kItemEffects, &size)) EffectSystemLoadPack(effects, size, 2);
  // Slots 1 and 2 both hold the second motion item, because the motion tables are handed three
  // banks.
  const int banks[3] = {kItemMotion, kItemMotion2, kItemMotion2};
  for (int b = 0; b < 3; ++b) {
    uint32_t bankSize = 0;
    const void* bank = mItems.Get(banks[b], &bankSize);
    mBanks[b] = SMotionBank{bank, bankSize};
  }
  uint32_t texSize = 0;
  const void* textures = mItems.Get(kItemTextures, &texSize);
  mDeathParam[0] = textures;
  mDeathTexturesSize = texSize;
  mDeathParam[1] = &mBanks[0];

  std::vector<char> scroll;
  uint32_t scrollSize = 0;
  if (mItems.Get(kItemScroll, &scrollSize) != nullptr) {
    // The extra byte leaves room for a terminating zero. If the text cannot be read the buffer is
    // emptied, which makes bindScroll skip all eight scrolls.
    scroll.resize(static_cast<size_t>(scrollSize) + 1);
    if (!mItems.GetText(kItemScroll, scroll.data(), static_cast<uint32_t>(scroll.size()))) scroll.clear();
  }
  auto bindScroll = [&](int n, CDraw& draw) {
    if (!scroll.empty()) mUV[n].Setup(draw.GetModel(), scroll.data());
  };

  void* body = mItems.Get(kItemBody);
  // Bound with the texture flag: the model keeps a palette per texture for the death colours.
  mDrawBody.SetTexFlag(1);
  if (body == nullptr || !mDrawBody.SetModel(body, textures, texSize)) return false;
  if (!AttachToBones(mDrawBody, &mBanks[0], mpBones, EM008_BODY_BONES, kSource, __LINE__)) return false;
  bindScroll(0, mDrawBody);

  for (int k = 0; k < EM008_CHAINS; ++k) {
    // Index k is one less than the chain model's number, so k = 3 takes model item 9 and cloth
    // text item 8.
    void* model = mItems.Get(2 * (k + 1) + 1);
    if (model == nullptr || !mChainDraw[k].SetModel(model, textures, texSize)) return false;
    CBone** bones = ChainBones(k);
    if (!AttachToBones(mChainDraw[k], &mBanks[0], bones, kEm008ChainBones[k], kSource, __LINE__)) return false;
    uint32_t textSize = 0;
    const int clothItem = 2 * (k + 1);
    if (mItems.Get(clothItem, &textSize) != nullptr) {
      std::vector<char> text(static_cast<size_t>(textSize) + 1);
      if (mItems.GetText(clothItem, text.data(), static_cast<uint32_t>(text.size()))) {
        mChains[k].LoadParam(bones, kEm008ChainBones[k], text.data(), 0);
      }
    }
    bindScroll(k + 1, mChainDraw[k]);
    if (k == 3 || k == 4) {
      // The arms: bones 1 to 3 follow the body's arm bones (bound every post-move).
      for (int n = 1; n <= 3; ++n) {
        // Three constraints per arm, laid out in the order of kArmJoint: k = 4 with n = 2 gives
        // entry 4, which follows body bone 12.
        CCnsDirPos& arm = mArm[(k - 3) * 3 + n - 1];
        CBone* bone = bones[n];
        if (bone == nullptr) continue;
        bone->mAxis = 0;
        bone->mAxis2 = 1;
        // Only the up direction is fixed here. The aim and the origin change with the body, so
        // PostMove writes them before it places the arm chains.
        arm.mUpMode = CNS_DIR_STORED_DIR;
        arm.mUp = FVECTOR{0.0f, 1.0f, 0.0f, 0.0f};
        bone->mpConstraint = &arm;
      }
    }
  }
  // An identity local matrix adds no offset of its own between a chain's root and the body joint
  // it hangs on.
  for (int k = 0; k < EM008_CHAINS; ++k) {
    if (CBone* root = ChainBones(k)[0]) Vu0UnitMatrix(&root->mLocal);
  }
  Vu0UnitMatrix(&mRootMatrix);

  uint32_t carriedTexSize = 0;
  const void* carriedTextures = mItems.Get(kItemCarriedTextures, &carriedTexSize);
  void* carried = mItems.Get(kItemCarried);
  if (carried == nullptr || !mDrawExtra.SetModel(carried, carriedTextures, carriedTexSize)) return false;
  uint32_t motionSize = 0;
  // The bone-9 model plays from its own bank, built on the second motion item, so its motion can
  // change without touching the body's banks.
  const void* motion = mItems.Get(kItemMotion2, &motionSize);
  mCarriedMotion = SMotionBank{motion, motionSize};
  if (!AttachToBones(mDrawExtra, &mCarriedMotion, &mpBones[kCarriedFirst], EM008_CARRIED_BONES, kSource, __LINE__)) {
    return false;
  }
  mExtraShown = 1;
  bindScroll(7, mDrawExtra);
  return true;
}

// The order matters: the models attach the bones, the after-images, joint list and look
// constraints then take pointers from those bones, and the AI is initialised after the collision
// it is given.
void CEm008::Setup() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = 8;
  if (!SetUpModels()) {
    // Nothing below runs after a failed bind, so mpCom is not set here.
    RequestKill();
    return;
  }
  const CBone* carriedBone1 = mpBones[kCarriedFirst + 1];
  // The trails are given the bone's world matrix by pointer, so they can only be made once
  // SetUpModels has attached the bones. A slot already filled keeps its trail.
  if (mKept[NPD_KEPT_AFTER_IMAGE_A].IsEmpty() && carriedBone1 != nullptr) {
    Keep(NPD_KEPT_AFTER_IMAGE_A, CAfterImage::Create(12, carriedBone1->mpWorld));
  }
  if (mKept[NPD_KEPT_AFTER_IMAGE_B].IsEmpty() && mpBones[5] != nullptr) {
    Keep(NPD_KEPT_AFTER_IMAGE_B, CAfterImage::Create(22, mpBones[5]->mpWorld));
  }

  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  for (FVECTOR& v : mVector) v = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  SetYaw16(mEnemyCreateData.RotY);
  mBodyScale[0] = mBodyScale[1] = mBodyScale[2] = 1.5f;
  mBodyTransform.Reset();
  mBodyTransform.mTrans = mPos;
  mBodyTransform.mRot = EnemyRotation(this);
  mWorldMatrix = *mBodyTransform.GetMatrix();
  ResetAttach();
  mAttachTransform.mTrans = FVECTOR{-15.0f, -61.399399f, -18.932699f, 1.0f};
  // The resting offset, turned 0.2072579 radians or about 11.9 degrees about x. SetMotionA repeats
  // these numbers for ordinary motions, so both copies must change together.
  mAttachTransform.mRot = FVECTOR{0.2072579f, 0.0f, 0.0f, 1.0f};
  RebuildAttach();

  uint32_t listSize = 0;
  uint32_t shapesSize = 0;
  const auto* list = static_cast<const uint8_t*>(mItems.Get(kItemCollision, &listSize));
  const auto* shapes = static_cast<const uint8_t*>(mItems.Get(kItemShapes, &shapesSize));
  // The list holds pointers, not copies, so it stays current as Move and PostMove rewrite the bone
  // matrices. A missing bone leaves a null entry.
  for (int j = 0; j < EM008_BODY_BONES; ++j) mJointMatrices[j] = mpBones[j] != nullptr ? mpBones[j]->mpWorld : nullptr;
  if (list != nullptr && shapes != nullptr &&
      mCollision.Init(list, listSize, shapes, shapesSize, 2, kEm008AttackStatus, EM008_STATUS_ROWS, this, &mDamage)) {
    mCollision.mScale = mBodyScale[1];  // the volumes grow with the body
    // One pass per whole entry; the integer division drops an incomplete entry at the end of the
    // item.
    for (uint32_t n = 0; n < listSize / COLLISION_ENTRY_BYTES; ++n) {
      mCollision.SetCollision(static_cast<int>(n), -1, mJointMatrices, EM008_BODY_BONES);
    }
  }
  uint32_t tableSize = 0;
  const void* table = mItems.Get(kItemTable, &tableSize);
  mTableModels[0] = mDrawBody.GetModel();
  // Layer 0 gets the one-model list and no collision; layer 1 gets the collision and an empty
  // list.
  for (int layer = 0; layer < 2; ++layer) {
    if (table != nullptr && mTable[layer].Init(table, tableSize, layer, 1, mBanks, 3, &mDrawBody,
                                               layer == 1 ? nullptr : mTableModels, layer == 1 ? 0 : 1, &mSpeed,
                                               layer == 1 ? &mCollision : nullptr)) {
      mTable[layer].SetTable(0, 0);
    }
  }
  SetMotionTables(kEm008MotionA.data(), EM008_MOTIONS_A, kEm008MotionB.data(), EM008_MOTIONS_B);
  mDamageParam = EmDamageParam(kEm008Damage);

  mpCom = &mCom;
  mCom.Init(&mEnemyCreateData, &kComParamEm008, this, this, mpJointWork, &mCollision, &mSpeed);
  SetUpDamageAndLockOn(&mCom, 2, mpBones[3]);

  // The gauge needs its resources loaded; without them the boss goes without one.
  if (mEnemyCreateData.Param[1] == 1 && mGauge.IsEmpty()) {
    if (SLoadOne* gaugeFile = gLoadCtrl.GetLoadedOne(6, 3)) {
      // The gauge receives the address of the vitality, not its value, so it must not outlive this
      // object. OnKillRequest ends it for that reason.
      mGauge = CUIDCockpit01::Create(gaugeFile, &mDamageResult.hp, EM008_VITALITY, 0);
    }
  }

  SetUpLooks();
  CGameMediator* context = GetGameMediator();
  // The shadow is left out only when a mediator exists and forbids it; with no mediator it is
  // still created.
  mShadow = CWorkRef::Of(context != nullptr && context->mNoShadow != 0 ? nullptr : EfcShadowCreate(0, this, 2.5f));
}

// Bone 5 follows the player's head, while bone 3 gets the glance that ClassHook1 and StartHitSwing
// trigger. Both need their bones attached.
void CEm008::SetUpLooks() {
  LookAtPlayerHead(&mLook[0], mpBones[5]);
  if (CBone* bone = mpBones[3]) {
    CCnsDirPos& look = mLook[1];
    look.Init();
    bone->mAxis = 1;
    bone->mAxis2 = 2;
    look.mAimMode = CNS_DIR_EXTERNAL_POS;
    look.mUpMode = CNS_DIR_EXTERNAL_POS;
    // The constraint points at mAim, which Move refills every frame with world positions, so no
    // further binding is needed.
    look.mpAim = &mAim[0];
    look.mpUp = &mAim[1];
    look.mAimLimit = look.mUpLimit = 1;
    // Cosine 0.5 and sine 0.8660254 belong to one angle, 60 degrees. Change them as a pair.
    look.mAimLimitCos = look.mUpLimitCos = 0.5f;
    look.mAimLimitSin = look.mUpLimitSin = 0.8660254f;
    look.mAimThreshold = look.mUpThreshold = 0.0f;
    // With zero weights the constraint starts without influence; Move raises them while a glance
    // runs.
    look.mAimWeight = look.mUpWeight = 0.0f;
    bone->mpConstraint = &look;
  }
  mLookPulse = 0;
  mSwingPhase = 0;
  mPulsePhase = 0;
}

// A glance already running is left to end; a new one starts from phase 0 so that it runs its full
// rise and fall (19 frames) however the last one ended.
void CEm008::ClassHook1() {
  if (mLookPulse != 0) return;
  mLookPulse = 1;
  mPulsePhase = 0;
}

// Whichever swing is asked, the one glance on bone 3 is the one started: flag set and phase 0x4000
// (sine 1.0), so it falls off over the next nine frames.
void CEm008::StartHitSwing(int) {
  mLookPulse = 1;
  mPulsePhase = 0x4000;
}

// Resets the transform only. mExtraMatrix, which places the model, keeps its old value until the
// caller rebuilds or copies it.
void CEm008::ResetAttach() {
  mAttachTransform.Reset();
  mAttachTransform.mTrans = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mAttachTransform.SetRot(0.0f, 0.0f, 0.0f);
  mAttachTransform.SetScale(1.0f, 1.0f, 1.0f);
  mAttachTransform.CalcMatrix(0);
  mAttachTransform.mTrans = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
}

// Composes the matrix straight from the transform's fields, in the rotate, translate, scale order
// that Move uses for the body. It must follow each change to the fields, or the change has no
// effect on the model.
void CEm008::RebuildAttach() {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixXYZ(&m, &m, &mAttachTransform.mRot);
  Vu0TransMatrix(&m, &m, &mAttachTransform.mTrans);
  Vu0ScaleMatrix(&m, &m, &mAttachTransform.mScale);
  mExtraMatrix = m;
}

// ---- Exit and kill ----

void CEm008::OnExit() {
  // The models are attached to the pooled bones, so the bones are released last.
  for (CDrawCrush& crush : mCrush) crush.Release();
  for (CDrawUV& uv : mUV) uv.Release();
  mDrawExtra.Release();
  for (CDraw& draw : mChainDraw) draw.Release();
  mDrawBody.Release();
  mBones.Release();
}

// Ends the works that depend on this enemy, first taking it off the enemy list. The shadow
// reference is cleared at once, so nothing here can reach that work again.
void CEm008::OnKillRequest() {
  CGameMediator* context = GetGameMediator();
  if (context != nullptr && context->mpEnemySetCtrl != nullptr) context->mpEnemySetCtrl->RemoveEnemy(this);
  if (CWork* shadow = mShadow.Get()) shadow->RequestKill();
  mShadow.Clear();
  // The two death works, the reactions' effects, then the two after-images.
  static constexpr int kKillOrder[NPD_KEPT_MAX] = {
      NPD_KEPT_DEATH_EFFECT, NPD_KEPT_DEATH_SECOND, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13,
      NPD_KEPT_AFTER_IMAGE_A, NPD_KEPT_AFTER_IMAGE_B};
  for (const int slot : kKillOrder) mKept[slot].Kill();
  // Last the gauge, which reads the vitality until it goes.
  mGauge.Kill();
}

void CEm008::ForgetGoneWorks() {
  // A reference whose work has ended on its own gives null; clearing it frees the slot. Move does
  // this before the death sequences are stepped.
  if (mShadow.Get() == nullptr) mShadow.Clear();
  DropGoneKept();
  mGauge.DropGone();
}

// ---- The frame ----

void CEm008::Move() {
  // Comes first because the timers, scrolls and motions of this frame all step by mSpeed.
  UpdateSpeed();
  mStarted = 1;
  CCollisionScr* scenery = EmScenery();
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  // An enemy more than the margin of 1000 outside the room grid is removed, and the rest of the
  // frame is skipped, draw request included. With no grid there is no such test.
  if (grid != nullptr && !grid->IsInside(&mPos, 1000.0f)) {
    Remove();
    return;
  }
  if (mpCom != nullptr) mpCom->Think();
  mHitMark.Update();
  mDamageCalc.Update();

  // The cast wraps the yaw to one positive turn: a yaw of -0x4000 becomes 0xC000 and gives 4.7124
  // radians. This runs after Think, so a turn chosen there counts in the same frame.
  EnemyRotation(this).y = static_cast<float>(static_cast<uint16_t>(Yaw16())) * kRadPer16;
  if (mpCom != nullptr) mpCom->MoveBody();
  // Copied after MoveBody so that rotation and position changes made there reach this frame's
  // matrix.
  mBodyTransform.mRot = EnemyRotation(this);
  mPos.w = 1.0f;
  mBodyTransform.mTrans = mPos;
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0RotMatrixXYZ(&mWorldMatrix, &mWorldMatrix, &mBodyTransform.mRot);
  Vu0TransMatrix(&mWorldMatrix, &mWorldMatrix, &mBodyTransform.mTrans);
  Vu0ScaleMatrix(&mWorldMatrix, &mWorldMatrix, &mBodyTransform.mScale);
  if (CBone* root = mpBones[0]) {
    // The root's scale channels: the walk that builds the world matrices reads them.
    for (int k = 0; k < 3; ++k) root->SetCurveValue(BONE_CURVE_SX + k, mBodyScale[k]);
  }
  // Must precede the bone-9 model below, which reads bone 9's fresh world matrix. Draw forms that
  // product again, because PostMove moves bone 9 in between.
  if (mDrawBody.IsModelSet() != 0) mDrawBody.CalcMatrix(&mWorldMatrix);
  if (mEnemyCreateData.EnemyID == kBossId && mDrawExtra.IsModelSet() != 0 && mpBones[9] != nullptr) {
    FMATRIX at;
    Vu0MulMatrix(&at, mpBones[9]->mpWorld, &mExtraMatrix);
    mDrawExtra.CalcMatrix(&at);
  }
  ForgetGoneWorks();
  StandardDeath();
  DeathSequence();

  // 13107 is almost a fifth of 65536, so the second aim point swings through one cycle in about
  // five frames, whatever mSpeed is.
  mSwingPhase = static_cast<uint16_t>(mSwingPhase + 13107);
  if (const CBone* bone2 = mpBones[2]; bone2 != nullptr && bone2->mpWorld != nullptr) {
    // Both aim points are given in the space of body bone 2 and turned into world positions, so
    // the glance moves along with the body.
    const FVECTOR up{0.0f, 400.0f, -50.0f, 1.0f};
    const FVECTOR side{100.0f * Vu0CosAngle16(mSwingPhase), 0.0f, 400.0f, 1.0f};
    Vu0ApplyMatrix(&mAim[0], bone2->mpWorld, &up);
    Vu0ApplyMatrix(&mAim[1], bone2->mpWorld, &side);
  }
  if (mLookPulse != 0) {
    // From phase 0, 18 steps reach 32760, just short of the half turn at 32768; the next gives
    // 34580, where the sine is negative and the glance ends with weight 0. The step does not scale
    // with mSpeed.
    mPulsePhase = static_cast<uint16_t>(mPulsePhase + 1820);
    float v = Vu0SinAngle16(mPulsePhase);
    if (v < 0.0f) {
      mLookPulse = 0;
      v = 0.0f;
    }
    mLook[1].mAimWeight = v;
    mLook[1].mUpWeight = v;
    mLook[1].mEnable = 1;
  }
  if (mLockOnOn != 0) CLockOnTarget::RegisterTarget(&mLockOn);
  if (mpCom != nullptr) mpCom->UpdateCollision();
  for (CDrawUV& uv : mUV) uv.Update(mSpeed);
  // The test keeps the enemy from being queued for drawing twice.
  if (mDrawBody.IsModelSet() != 0 && !IsDrawRequested()) CWorkTrans::RequestDraw(this);
}

void CEm008::PostMove() {
  // Correction 0 is applied to position, yaw and body bones; correction 1 is only recorded as an
  // offset here.
  const FMATRIX carry = mCollision.mCorrection[0];
  const FMATRIX& push = mCollision.mCorrection[1];
  FVECTOR position = mPos;
  position.w = 1.0f;
  Vu0ApplyMatrix(&mPos, &carry, &position);
  mPos.w = 1.0f;
  TurnByCarry(carry);
  mCarryOffset = FVECTOR{carry.m[3][0], carry.m[3][1], carry.m[3][2], 1.0f};
  mPushBackOffset = FVECTOR{push.m[3][0], push.m[3][1], push.m[3][2], 1.0f};
  // Move built these matrices before the correction was known, so they are shifted here. Only the
  // 23 body bones are covered: the chains are placed from them below, and Draw recomposes the
  // bone-9 model.
  for (int j = 0; j < EM008_BODY_BONES; ++j) {
    CBone* bone = mpBones[j];
    if (bone == nullptr || bone->mpWorld == nullptr) continue;
    Vu0MulMatrix(bone->mpWorld, &carry, bone->mpWorld);
    bone->mpWorld->m[3][3] = 1.0f;
  }
  // Set after mPos has been corrected, so that the cloth floor matches where the body now stands,
  // 10 units added to its y.
  for (CCnsChain& chain : mChains) {
    chain.mFloorLevel = mPos.y + 10.0f;
    chain.mRate = mSpeed;
  }
  auto place = [&](int k) {
    const CBone* joint = mpBones[kChainJoint[k]];
    if (mChainDraw[k].IsModelSet() != 0 && joint != nullptr) mChainDraw[k].CalcMatrix(joint->mpWorld);
  };
  for (int k = 0; k < 3; ++k) place(k);
  // Row 0 of each joint matrix becomes the aim direction and its translation the origin. The six
  // pointers must be filled before the arm chains are placed, which is why the placing is split
  // into two loops.
  for (int i = 0; i < 6; ++i) {
    const CBone* joint = mpBones[kArmJoint[i]];
    if (joint == nullptr || joint->mpWorld == nullptr) continue;
    const FMATRIX& m = *joint->mpWorld;
    mArmAim[i] = FVECTOR{m.m[0][0], m.m[0][1], m.m[0][2], 0.0f};
    mArmOrigin[i] = Translation(&m);
    mArm[i].mAimMode = CNS_DIR_EXTERNAL_DIR;
    mArm[i].mpAim = &mArmAim[i];
    mArm[i].mOriginMode = 1;
    mArm[i].mpOrigin = &mArmOrigin[i];
  }
  for (int k = 3; k < 6; ++k) place(k);
  // Done after placing, since placing computes the world matrices afresh. Entry 4 scales bone 2 of
  // chain index 4 by the scale of body bone 12.
  for (int i = 0; i < 6; ++i) {
    CBone* bone = ChainBone(i < 3 ? 3 : 4, i % 3 + 1);
    const CBone* joint = mpBones[kArmJoint[i]];
    if (bone == nullptr || bone->mpWorld == nullptr || joint == nullptr) continue;
    const FVECTOR scale{joint->mScale[0], joint->mScale[1], joint->mScale[2], 1.0f};
    Vu0ScaleMatrix(bone->mpWorld, bone->mpWorld, &scale);
  }
  // Taken at the end, so it includes the correction.
  if (mpBones[0] != nullptr && mpBones[0]->mpWorld != nullptr) mRootMatrix = *mpBones[0]->mpWorld;
}

// ---- Motions ----

void CEm008::FollowGround() {
  CNonPlayerDeath::FollowGround();
  if (mEnemyCreateData.EnemyID == kBossId && mDrawExtra.IsMotionSet() != 0) mDrawExtra.AdvanceMotion(mSpeed);
}

void CEm008::SetMotionA(int type) {
  // Stays null without a bone-9 model. Types 1000 to 1004 return before the base class is called,
  // so they leave the body's own motion running.
  CMotion* carried = mDrawExtra.IsModelSet() != 0 ? mDrawExtra.GetMotionPlayer() : nullptr;
  switch (type) {
    case 1000:
    case 1004:
      ResetAttach();
      if (type == 1000) {
        RebuildAttach();
      } else {
        mAttachTransform.CalcMatrix(1);
        mExtraMatrix = *mAttachTransform.GetMatrix();
      }
      if (mDrawExtra.IsModelSet() != 0) mDrawExtra.SetMotionIndex(type == 1000 ? 5 : 7, 0, 0, &mCarriedMotion);
      return;
    case 1001:
      ResetAttach();
      // These angles are -140, -30 and 140 degrees, with the offset left at zero by ResetAttach.
      mAttachTransform.mRot = FVECTOR{-2.4434609f, -0.5235987f, 2.4434609f, 1.0f};
      RebuildAttach();
      if (carried != nullptr) carried->SetBasePose();
      return;
    case 1002:
    case 1003:
      for (const int part : kPartsShownByMotion) {
        if (mDrawBody.IsModelSet() == 0) break;
        if (type == 1002) {
          mDrawBody.HidePart(part);
        } else {
          mDrawBody.ShowPart(part);
        }
      }
      return;
    default: break;
  }
  // An ordinary motion also undoes any special pose of the bone-9 model: resting offset and base
  // pose come back.
  CNonPlayerDeath::SetMotionA(type);
  ResetAttach();
  mAttachTransform.mTrans = FVECTOR{-15.0f, -61.399399f, -18.932699f, 1.0f};
  mAttachTransform.mRot = FVECTOR{0.2072579f, 0.0f, 0.0f, 1.0f};
  RebuildAttach();
  if (carried != nullptr) carried->SetBasePose();
}

// ---- Drawing ----

void CEm008::Layer(CModel* model, bool fade, uint8_t value) const {
  // While the burn runs, the blending state of the models is left as it is, so that the camera
  // fade does not override it.
  if (model == nullptr || mSequence[NPD_SEQ_BURN].active != 0) return;
  if (fade) {
    model->SetOtTrans();
    // This alpha belongs to the graphics environment, not to the model, so Layer is called just
    // before each model is drawn.
    GraphSetTransAlpha(value);
  } else {
    model->ResetAlpha();
    model->SetOtLvObj();
  }
}

void CEm008::Draw() {
  if (mDrawBody.IsModelSet() == 0) return;
  uint8_t value = 0;
  float ratio = 0.0f;
  FVECTOR at = mPos;
  // The camera fade is measured from body bone 3 when it has a matrix, otherwise from the enemy's
  // position.
  if (const CBone* joint = mpBones[3]; joint != nullptr && joint->mpWorld != nullptr) at = Translation(joint->mpWorld);
  const bool fade = GetCameraFade(&value, &ratio, &at);
  CModel* body = mDrawBody.GetModel();
  Layer(body, fade, value);
  mDrawBody.Draw(&mWorldMatrix);
  for (int k = 0; k < EM008_CHAINS; ++k) {
    CModel* model = ChainModel(k);
    const CBone* joint = mpBones[kChainJoint[k]];
    if (model == nullptr || joint == nullptr) continue;
    Layer(model, fade, value);
    // Has to follow Layer, which may reset the level. Chain indices 1 and 2 share body bone 3 but
    // sit one and two levels below the body, which keeps them apart.
    model->SetOtLevel(body->GetOtLevel() - kChainOtBelow[k]);
    mChainDraw[k].Draw(joint->mpWorld);
  }
  if (mDrawExtra.IsModelSet() != 0 && mpBones[9] != nullptr) {
    Layer(mDrawExtra.GetModel(), fade, value);
    FMATRIX m;
    Vu0MulMatrix(&m, mpBones[9]->mpWorld, &mExtraMatrix);
    mDrawExtra.Draw(&m);
  }
}

void CEm008::DrawOverEffects() {
  // Layer sets the level afresh in Draw, so this choice carries through a Draw only while the burn
  // is active.
  if (mDrawBody.IsModelSet() != 0) mDrawBody.GetModel()->SetOtLvPostStx();
  if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->SetOtLvPostStx();
  for (int k = 0; k < EM008_CHAINS; ++k) {
    if (CModel* model = ChainModel(k)) model->SetOtLvPostStx();
  }
}

void CEm008::DrawNormal() {
  if (mDrawBody.IsModelSet() != 0) mDrawBody.GetModel()->SetOtLvObj();
  if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->SetOtLvObj();
  for (int k = 0; k < EM008_CHAINS; ++k) {
    if (CModel* model = ChainModel(k)) model->SetOtLvObj();
  }
}

// ---- Disappearances ----

void CEm008::HideBody() {
  if (mDrawBody.IsModelSet() != 0) mDrawBody.GetModel()->HideAllParts();
  if (mEnemyCreateData.EnemyID == kBossId) {
    for (int k = 0; k < EM008_CHAINS; ++k) {
      if (CModel* model = ChainModel(k)) model->HideAllParts();
    }
  }
  if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
  SetReaction(42, &mPos);
}

void CEm008::ShowBody() {
  // Shows every part, so it also brings back the four that SetMotionA type 1002 hid.
  if (mDrawBody.IsModelSet() != 0) mDrawBody.GetModel()->ShowAllParts();
  if (mEnemyCreateData.EnemyID == kBossId) {
    for (int k = 0; k < EM008_CHAINS; ++k) {
      if (CModel* model = ChainModel(k)) model->ShowAllParts();
    }
  }
  if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->ShowAllParts();
  SetReaction(41, &mPos);
}

// Steps two timed disappearances, neither of which kills: the first hides the enemy for 40 units
// of mSpeed, the second for 30. A sequence is restarted by setting its state to 0 as well as its
// active flag; with an end state left over it switches itself off on the next call.
void CEm008::StandardDeath() {
  SSequence& hide = mSequence[NPD_SEQ_VANISH];
  if (hide.active != 0) {
    if (hide.state == 0) {
      SetReaction(26, &mPos);
      HideBody();
      hide.timer = 40.0f;
      hide.state = 1;
    } else if (hide.state == 1) {
      hide.timer -= mSpeed;
      if (hide.timer <= 0.0f) {
        ShowBody();
        hide.state = 2;
        hide.active = 0;
      }
    } else {
      hide.active = 0;
    }
  }
  SSequence& blink = mSequence[NPD_SEQ_BLINK];
  if (blink.active != 0) {
    switch (blink.state) {
      case 0:
        HideBody();
        blink.timer = 30.0f;
        blink.state = 1;
        break;
      case 1:
        blink.timer -= mSpeed;
        if (blink.timer <= 0.0f) {
          ShowBody();
          // The second wait keeps the record active for another 30 units after the enemy is back
          // in view.
          blink.timer = 30.0f;
          blink.state = 2;
        }
        break;
      case 2:
        blink.timer -= mSpeed;
        if (blink.timer <= 0.0f) {
          blink.state = 3;
          blink.active = 0;
        }
        break;
      default: blink.active = 0; break;
    }
  }
}

// ---- Death ----

void CEm008::PaintBody(const SEmColour& colour) {
  // Remembered even when no body model is set, so mColour0 holds the last colour asked for.
  mColour0 = colour;
  if (mDrawBody.IsModelSet() == 0) return;
  mDrawBody.SetMaterialColorA(0, colour.colourA);
  mDrawBody.SetMaterialAlphaA(0, colour.alphaA);
  mDrawBody.SetMaterialColorB(0, colour.colourB);
  mDrawBody.SetMaterialAlphaB(0, colour.alphaB);
}

void CEm008::StartWind() {
  for (CCnsChain& chain : mChains) {
    for (auto& wind : chain.mWind) {
      wind[0] = 0.0f;
      wind[1] = 0.0f;
      wind[2] = -0.1f;
    }
  }
}

// Steps after step 0: the timer grows first, then the step is taken when it has reached `at`.
bool CEm008::RecordStep(SSequence& record, float at) {
  // The timer is not reset between steps, so the times in the step tables count from the start of
  // the sequence. At most one step is taken per call, even when a large mSpeed passes several
  // times at once.
  record.timer += mSpeed;
  return record.timer >= at;
}

void CEm008::DeathSequence() {
  SSequence& burst = mSequence[NPD_SEQ_BURST];
  if (burst.active != 0) {
    struct SStep {
      float at;
      int16_t a, b;
      int8_t group;
    };
    static constexpr SStep kSteps[8] = {{0.0f, 200, -1, 0},  {5.0f, 202, 203, 1},  {10.0f, 201, -1, 2},
                                        {15.0f, 205, -1, 3}, {20.0f, 204, -1, 4},  {25.0f, 206, -1, 5},
                                        {30.0f, -1, -1, -1}, {60.0f, -1, -1, -1}};
    // The state doubles as the row number. State 1 waits for time 5, plays reactions 202 and 203
    // and starts group 1; state 6 gives the reward at 30; state 7 removes the enemy at 60.
    const int n = burst.state;
    if (n == 0) {
      StartWind();
      burst.timer = 0.0f;
      PaintBody(kDeadColour);
      SetReaction(105, &mPos);
      if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
      SetReaction(200, &mPos);
      mFadeOn[0] = 1;
      burst.state = 1;
    } else if (n >= 1 && n <= 7 && RecordStep(burst, kSteps[n].at)) {
      if (n == 7) {
        HideBody();
        Remove();
        burst.active = 0;
        return;
      }
      const SStep& s = kSteps[n];
      if (s.a >= 0) SetReaction(s.a, &mPos);
      if (s.b >= 0) SetReaction(s.b, &mPos);
      if (s.group >= 0) mFadeOn[s.group] = 1;
      // The state moves on in the same call, so the reward is given once.
      if (n == 6) GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
      burst.state = n + 1;
    }
  }
  SSequence& burn = mSequence[NPD_SEQ_BURN];
  if (burn.active != 0) {
    // The states do not run in numeric order: 0, 1, 2, 10, 3 to 8, 9, 11, 12. State 10 waits until
    // time 70 between the colour change and the bursts.
    switch (burn.state) {
      case 0:
        StartWind();
        burn.timer = 0.0f;
        burn.state = 1;
        break;
      case 1:
      case 2: {
        // The colour uses the timer before RecordStep advances it. At mSpeed 1 the last colour
        // painted is the one for 59, not 60.
        const double t = burn.timer;
        auto ch = [&](int n) { return CEm006Body::Trunc(CEm006Body::Sixtieths(n, t)); };
        PaintBody(SEmColour{CEm006Body::Bgr(ch(34), ch(36), ch(43)), ch(128), CEm006Body::Bgr(ch(84), ch(103), ch(119)),
                            ch(110)});
        if (RecordStep(burn, burn.state == 1 ? 30.0f : 60.0f)) burn.state = burn.state == 1 ? 2 : 10;
        break;
      }
      case 10:
        if (RecordStep(burn, 70.0f)) {
          SetReaction(105, &mPos);
          if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
          burn.state = 3;
        }
        break;
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
      case 8: {
        struct SStep {
          float at;
          int16_t a, b;
          int8_t group;
        };
        static constexpr SStep kSteps[6] = {{90.0f, 200, -1, 0},  {95.0f, 202, 203, 1}, {100.0f, 201, -1, 2},
                                            {105.0f, 205, -1, 3}, {110.0f, 204, -1, 4}, {115.0f, 206, -1, 5}};
        // State 3 reads row 0 and state 8 row 5, so the last burst comes at 115 and starts the
        // chains' group 6 together with group 5.
        const SStep& s = kSteps[burn.state - 3];
        if (RecordStep(burn, s.at)) {
          SetReaction(s.a, &mPos);
          if (s.b >= 0) SetReaction(s.b, &mPos);
          mFadeOn[s.group] = 1;
          if (burn.state == 8) mFadeOn[6] = 1;
          ++burn.state;
        }
        break;
      }
      case 9:
        if (RecordStep(burn, 140.0f)) {
          SetReaction(31, &mPos);
          // At mSpeed 1 group 5 has run out by now, so raising it again just hides its parts once
          // more. Group 6 is still counting, at 78, and is not restarted.
          mFadeOn[5] = mFadeOn[6] = 1;
          burn.state = 11;
        }
        break;
      case 11:
        if (RecordStep(burn, 150.0f)) {
          GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
          mFadeOn[5] = mFadeOn[6] = 1;
          burn.state = 12;
        }
        break;
      case 12:
        if (RecordStep(burn, 200.0f)) {
          HideBody();
          Remove();
          burn.active = 0;
          return;
        }
        break;
      default: break;
    }
  }
  // Runs after both sequences, so a group raised in this call takes its first fade step at once.
  RunFades();
}

// Each raised group shows its counter as alpha, then lowers it; at zero the parts are hidden and
// the flag drops. Body groups step by 64, giving 128, 64, hidden. Group 6 steps by 2 and is hidden
// on the 65th call. The steps count calls, not mSpeed.
void CEm008::RunFades() {
  for (int g = 0; g < EM008_PART_GROUPS; ++g) {
    if (mFadeOn[g] == 0) continue;
    const int c = mFadeValue[g];
    auto touch = [&](CDraw& draw, int part) {
      if (draw.IsModelSet() == 0) return;
      if (c >= 1) {
        draw.SetPartAlpha(part, c & 0xFF, 1);
      } else {
        draw.HidePart(part);
      }
    };
    if (g < 6) {
      for (const int8_t part : kGroupParts[g]) {
        if (part >= 0) touch(mDrawBody, part);
      }
    } else if (mEnemyCreateData.EnemyID == kBossId) {
      // Only part 0 of each chain model fades. For another enemy id the counter still runs down,
      // with nothing drawn from it.
      for (CDraw& draw : mChainDraw) touch(draw, 0);
    }
    if (c >= 1) {
      mFadeValue[g] = c - (g == 6 ? 2 : 64);
    } else {
      // The counter stays at zero instead of going back to 128, so a group raised again is hidden
      // at once without a new fade.
      mFadeValue[g] = 0;
      mFadeOn[g] = 0;
    }
  }
}
