/*
 * Sets up the enemy whose charge answers to lost vitality, then drives that charge. Setup binds
 * body, charge, collision and motion tables from the package items, each step building on the one
 * before: bones are attached to a bound model, and the volumes take the bones' matrices. A missing
 * body or charge ends in FailSetup, while the effect, collision and table items may be absent.
 * FollowGround later compares the remaining vitality with the current row of kStages and moves
 * mChargeStage forward, never back.
 */
#include "game/enemy/em000/CEm004.h"

#include "game/core/CGameMediator.h"
#include "game/effect/EffectSystem.h"
#include "low/KernelAssert.h"

namespace {

constexpr int kItemBody = 18;
constexpr int kItemTextures = 0;
constexpr int kItemMotion = 35;
constexpr int kItemChargeModel = 34;
constexpr int kItemChargeTextures = 32;
constexpr int kItemChargeMotion = 36;
constexpr int kItemTable = 38;
constexpr int kItemCollision = 39;
constexpr int kItemShapes = 40;
constexpr int kItemEffects = 41;

// The factor applies while the stage lasts; the reaction and colours are used once, on the step
// out of it. A negative reaction marks the last stage.
struct SChargeStage {
  float factor;
  float leaveBelow;  // 0: never
  int32_t reaction;
  uint32_t colourA;
  uint32_t colourB;
  int32_t alphaA;
  int32_t alphaB;
};
// With kDamage004's vitality of 500 the first three stages end below 375, 250 and 125.
constexpr SChargeStage kStages[4] = {
    {1.0f, 0.75f, 36, 0x0051FF, 0x000064, 32, 64},
    {2.0f, 0.5f, 37, 0x0051FF, 0x000064, 64, 128},
    {3.0f, 0.25f, 38, 0x0051FF, 0x000064, 128, 255},
    {4.0f, 0.0f, -1, 0, 0, 0, 0},
};

}  // namespace

CNonPlayer* CEm004::Create(SEnemyCreateData* record, void* package) {
  return CreateClass<CEm004>(record, package, LoaderRecordOf(package, record), 4);
}

void CEm004::Setup() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = 4;
  if (!KnownVariant()) {
    KernelAssert(false, "false", "game/CEm004", 262);
    FailSetup();
    return;
  }
  uint32_t size = 0;
  if (void* effects = mItems.Get(kItemEffects, &size)) EffectSystemLoadPack(effects, size, 2);

  uint32_t texSize = 0;
  const void* textures = mItems.Get(kItemTextures, &texSize);
  uint32_t motionSize = 0;
  const void* motion = mItems.Get(kItemMotion, &motionSize);
  // The bank is a member because mDeathParam keeps its address beyond this call; a local would
  // leave that pointer dangling.
  mMotion = SMotionBank{motion, motionSize};
  mDeathParam[0] = textures;
  mDeathTexturesSize = texSize;
  mDeathParam[1] = &mMotion;
  void* body = mItems.Get(kItemBody);
  // Body and charge are bound with the texture flag: their colour records tint their palettes.
  mDrawBody.SetTexFlag(1);
  if (body == nullptr || !mDrawBody.SetModel(body, textures, texSize)) {
    FailSetup();
    return;
  }
  if (!AttachToBones(mDrawBody, &mMotion, mpJointWork, NPD_JOINT_REACHABLE, "game/CEm004", __LINE__)) {
    FailSetup();
    return;
  }
  mDrawBody.SetMaterialColorA(0, 0);
  mDrawBody.SetMaterialAlphaA(0, 60);
  mDrawBody.SetMaterialColorB(0, 0x8C0000);
  mDrawBody.SetMaterialAlphaB(0, 0);

  // The charge on the fourth bone group.
  uint32_t chargeTexSize = 0;
  const void* chargeTextures = mItems.Get(kItemChargeTextures, &chargeTexSize);
  void* charge = mItems.Get(kItemChargeModel);
  mDrawExtra.SetTexFlag(1);
  if (charge == nullptr || !mDrawExtra.SetModel(charge, chargeTextures, chargeTexSize)) {
    FailSetup();
    return;
  }
  uint32_t chargeMotionSize = 0;
  const void* chargeMotion = mItems.Get(kItemChargeMotion, &chargeMotionSize);
  mChargeMotion = SMotionBank{chargeMotion, chargeMotionSize};
  // The offset 12 skips the two groups of six behind the body's bones; the charge takes the four
  // that Create asks for on top.
  if (!AttachToBones(mDrawExtra, &mChargeMotion, &mpJointWork[NPD_JOINT_REACHABLE + 12], 4, "game/CEm004",
                     __LINE__)) {
    FailSetup();
    return;
  }
  // A package without the charge motion is accepted, which is why FollowGround tests IsMotionSet
  // before it advances the charge.
  if (chargeMotion != nullptr) mDrawExtra.SetMotionIndex(0, 0, 0, &mChargeMotion);
  mExtraShown = 1;

  mPos = mEnemyCreateData.Pos;
  SetYaw16(mEnemyCreateData.RotY);
  mScale = FVECTOR{1.0f, 1.0f, 1.0f, 1.0f};
  mBodyTransform.Reset();
  mBodyTransform.mTrans = mPos;
  mBodyTransform.CalcMatrix(0);
  mOffsetTransform.Reset();
  mOffsetTransform.SetTrans(2.0f, 20.0f, -72.0f);
  // The angles are radians: about -2, 6 and 95 degrees.
  mOffsetTransform.SetRot(-0.034906585f, 0.10471975f, 1.6580627f);
  mOffsetTransform.CalcMatrix(1);
  mExtraMatrix = *mOffsetTransform.GetMatrix();

  uint32_t listSize = 0;
  uint32_t shapesSize = 0;
  const auto* list = static_cast<const uint8_t*>(mItems.Get(kItemCollision, &listSize));
  const auto* shapes = static_cast<const uint8_t*>(mItems.Get(kItemShapes, &shapesSize));
  // A joint without a bone gets a null matrix, so the array stays indexed by joint number.
  for (int j = 0; j < NPD_JOINT_REACHABLE; ++j) mJointMatrices[j] = mpJointWork[j] != nullptr ? mpJointWork[j]->mpWorld : nullptr;
  if (list != nullptr && shapes != nullptr &&
      mCollision.Init(list, listSize, shapes, shapesSize, 2, kEm004AttackStatus, EM_SIMPLE_STATUS_ROWS, this, &mDamage)) {
    mCollision.mScale = mScale.y;
    // As the other simple enemies: the body volumes now, an attack volume when the table sets it.
    for (uint32_t n = 0; n < listSize / COLLISION_ENTRY_BYTES; ++n) {
      if ((list[COLLISION_ENTRY_BYTES * n] & COLLISION_ENTRY_ATTACK) != 0) continue;
      mCollision.SetCollision(static_cast<int>(n), -1, mJointMatrices, NPD_JOINT_REACHABLE);
    }
  }
  uint32_t tableSize = 0;
  const void* table = mItems.Get(kItemTable, &tableSize);
  mTableModels[0] = mDrawBody.GetModel();
  // The layers split the work: layer 0 gets the table models and no collision, layer 1 gets the
  // collision and no models, so only layer 1 can reach the volumes.
  for (int layer = 0; layer < 2; ++layer) {
    if (table != nullptr &&
        mTable[layer].Init(table, tableSize, layer, 1, &mMotion, 1, &mDrawBody, layer == 1 ? nullptr : mTableModels,
                           layer == 1 ? 0 : 1, &mSpeed, layer == 1 ? &mCollision : nullptr)) {
      mTable[layer].SetTable(0, 0);
    }
  }
  SetMotionTables(mpRow->data->motionA, EM_SIMPLE_MOTION_A, mpRow->data->motionB, EM_SIMPLE_MOTION_B);
  mDamageParam = EmDamageParam(*mpRow->data->damage);
  SetUpAiToShadow(2);
}

void CEm004::SetMotionA(int index) {
  if (index == 1000) return;
  CNonPlayerDeath::SetMotionA(index);
}

void CEm004::FollowGround() {
  CNonPlayerDeath::FollowGround();
  // The range test keeps mChargeStage a valid index into the four rows.
  if (!KnownVariant() || mChargeStage < 0 || mChargeStage > 3) return;
  const SChargeStage& stage = kStages[mChargeStage];
  if (mDrawExtra.IsModelSet() != 0 && mDrawExtra.IsMotionSet() != 0) mDrawExtra.AdvanceMotion(mSpeed * stage.factor);
  const float maxHp = mDamageParam.calc.hp;
  // Without a positive maximum the ratio counts as full, which avoids a division by zero and holds
  // the stage.
  const float ratio = maxHp > 0.0f ? mDamageResult.hp / maxHp : 1.0f;
  // One stage per call: at 100 of 500 the ratio 0.2 is below all three limits, yet stage 3 is
  // reached after three calls, so that reactions 36, 37 and 38 are each started.
  if (stage.reaction < 0 || !(ratio < stage.leaveBelow)) return;
  SetReaction(stage.reaction, &mPos);
  // The colours are split red first: 0x0051FF gives 255, 81, 0.
  mChargeColour[0] = static_cast<uint8_t>(stage.colourA);
  mChargeColour[1] = static_cast<uint8_t>(stage.colourA >> 8);
  mChargeColour[2] = static_cast<uint8_t>(stage.colourA >> 16);
  mChargeColour[3] = static_cast<uint8_t>(stage.colourB);
  mChargeColour[4] = static_cast<uint8_t>(stage.colourB >> 8);
  mChargeColour[5] = static_cast<uint8_t>(stage.colourB >> 16);
  mChargeColour[6] = static_cast<uint8_t>(stage.alphaA);
  mChargeColour[7] = static_cast<uint8_t>(stage.alphaB);
  if (mDrawExtra.IsModelSet() != 0) {
    mDrawExtra.SetMaterialColorA(0, stage.colourA);
    mDrawExtra.SetMaterialColorB(0, stage.colourB);
    mDrawExtra.SetMaterialAlphaA(0, stage.alphaA);
    mDrawExtra.SetMaterialAlphaB(0, stage.alphaB);
  }
  // Done last because the row being left supplies the reaction and colours; the new factor counts
  // from the next call.
  ++mChargeStage;
}
