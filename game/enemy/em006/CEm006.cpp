/*
 * Builds, draws and ends an enemy made of a body model, an optional second model on a chain and a
 * rigid third model. Setup runs the shared steps in a fixed order: the body fills the motion banks
 * and bones, and the second model, collision, look-at constraints and shadow then build on them. A
 * model that cannot be bound requests the kill and returns false, on which Setup stops at once.
 * Later the death updates advance records in mSequence: StandardDeath runs the ghost by speed,
 * while DeathSequence counts calls, starts part fades and finally removes the enemy.
 */
#include "game/enemy/em006/CEm006.h"

#include <vector>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CNonPlayerDeathEffect.h"
#include "game/player/CPlayer.h"
#include "high/model/CModel.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

constexpr int kItemTextures = 0;
constexpr int kItemBody = 1;
constexpr int kItemChain = 2;
constexpr int kItemSecond = 3;
constexpr int kItemGhost = 4;
constexpr int kItemGhostSecond = 5;
constexpr int kItemScroll = 6;
constexpr int kItemThirdTextures = 25;
constexpr int kItemThird = 26;
constexpr int kItemMotion = 35;
constexpr int kItemBanks = 36;
constexpr int kItemTable = 38;
constexpr int kItemCollision = 39;
constexpr int kItemShapes = 40;
constexpr int kItemEffects = 41;
constexpr int kSecondJoint = 14;
constexpr int kSecondBones = 6;
constexpr const char* kSource = "game/CEm006";

}  // namespace

// ---- The shared body ----

void CEm006Body::Paint(CDraw& draw, int record, const SEmColour& c) {
  // Only the body's own draw object, matched by address, is remembered, and this happens even
  // while no model is set. The index wraps to the four stored records, so record 5 would overwrite
  // entry 1, while the draw calls below receive the number unmasked.
  if (&draw == &mDrawBody) mColour[record & 3] = c;
  if (draw.IsModelSet() == 0) return;
  draw.SetMaterialColorA(record, c.colourA);
  draw.SetMaterialAlphaA(record, c.alphaA);
  draw.SetMaterialColorB(record, c.colourB);
  draw.SetMaterialAlphaB(record, c.alphaB);
}

bool CEm006Body::SetUpBody(int modelItem, int textureItem, const int* bankItems, int bankCount) {
  uint32_t size = 0;
  // The effect pack is optional: without the item the set-up simply goes on.
  if (void* effects = mItems.Get(kItemEffects, &size)) EffectSystemLoadPack(effects, size, 2);
  mBankCount = bankCount;
  // The banks must be filled before AttachToBones, which is handed the first one. bankCount may
  // not exceed EM_BODY_BANKS, the size of mBanks, and the same item may be named more than once.
  for (int b = 0; b < bankCount; ++b) {
    uint32_t bankSize = 0;
    const void* bank = mItems.Get(bankItems[b], &bankSize);
    mBanks[b] = SMotionBank{bank, bankSize};
  }
  uint32_t texSize = 0;
  const void* textures = mItems.Get(textureItem, &texSize);
  // Kept for RunGhost, which gives the same textures, size and first bank to the death effect.
  mDeathParam[0] = textures;
  mDeathTexturesSize = texSize;
  mDeathParam[1] = &mBanks[0];
  void* body = mItems.Get(modelItem);
  // Bound with the texture flag: the model keeps a palette per texture, which the colour records
  // of the set-up and of the deaths tint.
  mDrawBody.SetTexFlag(1);
  if (body == nullptr || !mDrawBody.SetModel(body, textures, texSize)) {
    RequestKill();
    return false;
  }
  // The body takes the joint entries from 0 up to NPD_JOINT_REACHABLE; SetUpSecond places its
  // bones directly after them.
  if (!AttachToBones(mDrawBody, &mBanks[0], mpJointWork, NPD_JOINT_REACHABLE, kSource, __LINE__)) {
    RequestKill();
    return false;
  }
  return true;
}

// Needs SetUpBody first, since it attaches to mBanks[0] and uses the joint entries behind the
// body's. A missing model or a failed attach kills the enemy, but a missing chain text only leaves
// the chain without parameters.
bool CEm006Body::SetUpSecond(int modelItem, int textureItem, int chainItem) {
  mSubPresent[0] = 1;
  mSubJoint[0] = kSecondJoint;
  uint32_t texSize = 0;
  const void* textures = mItems.Get(textureItem, &texSize);
  void* model = mItems.Get(modelItem);
  mDrawSub[0].SetTexFlag(1);
  if (model == nullptr || !mDrawSub[0].SetModel(model, textures, texSize)) {
    RequestKill();
    return false;
  }
  // RunGhost passes this same offset as jointsB, so the two must change together.
  CBone** bones = &mpJointWork[NPD_JOINT_REACHABLE];
  if (!AttachToBones(mDrawSub[0], &mBanks[0], bones, kSecondBones, kSource, __LINE__)) {
    RequestKill();
    return false;
  }
  SetUpScroll(1, mDrawSub[0], kItemScroll);
  uint32_t textSize = 0;
  if (mItems.Get(chainItem, &textSize) != nullptr) {
    // One byte more than the item leaves room for a terminating zero.
    std::vector<char> text(static_cast<size_t>(textSize) + 1);
    if (mItems.GetText(chainItem, text.data(), static_cast<uint32_t>(text.size()))) {
      mChain[0].LoadParam(bones, kSecondBones, text.data(), 0);
    }
  }
  // The first chain bone starts with an identity local matrix, so it adds no offset of its own to
  // bone 14's world matrix, which Draw passes in.
  if (bones[0] != nullptr) Vu0UnitMatrix(&bones[0]->mLocal);
  return true;
}

// No bones are attached here: the third model is rigid and Draw places it with a single matrix.
// mExtraShown is set only after the bind succeeded, and Draw tests it.
bool CEm006Body::SetUpThird(int modelItem, int textureItem) {
  uint32_t texSize = 0;
  const void* textures = mItems.Get(textureItem, &texSize);
  void* model = mItems.Get(modelItem);
  if (model == nullptr || !mDrawExtra.SetModel(model, textures, texSize)) {
    RequestKill();
    return false;
  }
  mExtraShown = 1;
  return true;
}

void CEm006Body::SetUpScroll(int n, CDraw& draw, int item) {
  uint32_t size = 0;
  // Scrolling is optional, so a missing text or model returns quietly instead of killing the
  // enemy.
  if (draw.IsModelSet() == 0 || mItems.Get(item, &size) == nullptr) return;
  std::vector<char> text(static_cast<size_t>(size) + 1);
  if (mItems.GetText(item, text.data(), static_cast<uint32_t>(text.size()))) mUV[n].Setup(draw.GetModel(), text.data());
}

void CEm006Body::Place(const FVECTOR& scale) {
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  for (int v = 0; v < 3; ++v) mVector[v] = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // Position and yaw are stored before the transform is built, because mTrans copies mPos and
  // EnemyRotation works from this actor.
  SetYaw16(mEnemyCreateData.RotY);
  // The scale stays out of mBodyTransform, which gets only position and rotation. SetUpTables
  // reads entry 1 for the collision, so Place must run before it.
  mBodyScale[0] = scale.x;
  mBodyScale[1] = scale.y;
  mBodyScale[2] = scale.z;
  mBodyTransform.Reset();
  mBodyTransform.mTrans = mPos;
  mBodyTransform.mRot = EnemyRotation(this);
  mBodyTransform.CalcMatrix(0);
}

void CEm006Body::SetUpAttach() {
  mAttachTransform.Reset();
  mAttachTransform.SetTrans(-15.0f, -61.399399f, -18.932699f);
  // Angles are in radians, so this tilts the model about 11.9 degrees around x.
  mAttachTransform.SetRot(0.2072579f, 0.0f, 0.0f);
  mAttachTransform.CalcMatrix(0);
  // Draw uses this copy, so a later change to mAttachTransform has no effect until the matrix is
  // copied again.
  mExtraMatrix = *mAttachTransform.GetMatrix();
}

void CEm006Body::SetUpTables(const SEmBodyData& data) {
  uint32_t listSize = 0;
  uint32_t shapesSize = 0;
  const auto* list = static_cast<const uint8_t*>(mItems.Get(kItemCollision, &listSize));
  const auto* shapes = static_cast<const uint8_t*>(mItems.Get(kItemShapes, &shapesSize));
  // These are pointers to the bones' world matrices, not copies, so the volumes can follow the
  // pose. A missing joint leaves a null entry, which keeps the indices equal to the joint numbers.
  for (int j = 0; j < NPD_JOINT_REACHABLE; ++j) {
    mJointMatrices[j] = mpJointWork[j] != nullptr ? mpJointWork[j]->mpWorld : nullptr;
  }
  // Without the list, the shapes or a successful Init no volume is set, yet the tables below are
  // still prepared.
  if (list != nullptr && shapes != nullptr &&
      mCollision.Init(list, listSize, shapes, shapesSize, 2, data.attackStatus, data.statusRows, this, &mDamage)) {
    mCollision.mScale = mBodyScale[1];  // the volumes grow with the body
    // The entry count comes from the item's size; the division drops an incomplete entry at the
    // end.
    for (uint32_t n = 0; n < listSize / COLLISION_ENTRY_BYTES; ++n) {
      mCollision.SetCollision(static_cast<int>(n), -1, mJointMatrices, NPD_JOINT_REACHABLE);
    }
  }
  uint32_t tableSize = 0;
  const void* table = mItems.Get(kItemTable, &tableSize);
  mTableModels[0] = mDrawBody.GetModel();
  // The two layers get different targets: layer 0 the body model in mTableModels and no collision,
  // layer 1 the collision and no models. mTableModels must therefore be filled before this loop.
  for (int layer = 0; layer < 2; ++layer) {
    if (table != nullptr && mTable[layer].Init(table, tableSize, layer, 1, mBanks, mBankCount, &mDrawBody,
                                               layer == 1 ? nullptr : mTableModels, layer == 1 ? 0 : 1, &mSpeed,
                                               layer == 1 ? &mCollision : nullptr)) {
      mTable[layer].SetTable(0, 0);
    }
  }
  SetMotionTables(data.motionA, data.motionCountA, data.motionB, data.motionCountB);
  mDamageParam = EmDamageParam(*data.damage);
}

void CEm006Body::ShowParts(bool show, bool second) {
  // A null entry stands for the second model when the caller leaves it out; models that were never
  // bound are skipped as well.
  for (CDraw* draw : {&mDrawBody, second ? &mDrawSub[0] : nullptr, &mDrawExtra}) {
    if (draw == nullptr || draw->IsModelSet() == 0) continue;
    if (show) {
      draw->GetModel()->ShowAllParts();
    } else {
      draw->GetModel()->HideAllParts();
    }
  }
}

// Comes last in Setup because it takes the joints, which must already be attached, and the action
// state that mCom provides.
void CEm006Body::SetUpDamageToShadow(IHitState* actionState, int calcMode) {
  SetUpDamageAndLockOn(actionState, calcMode, mpJointWork[3]);

  // Bone 5 looks at the main player's head while there is one; bones 3 and 14 aim at two points.
  LookAtPlayerHead(&mLook[0], mpJointWork[5]);
  // Both constraints read the same mAim array, so writing its points moves the aim of bones 3 and
  // 14 together.
  AimAtPoints(&mLook[1], mpJointWork[3], mAim, 0.0f);
  AimAtPoints(&mLook[2], mpJointWork[14], mAim, 0.0f);

  CGameMediator* context = GetGameMediator();
  // Only a mediator with mNoShadow set suppresses the shadow; with no mediator at all one is still
  // created.
  mShadow = context != nullptr && context->mNoShadow != 0 ? nullptr : EfcShadowCreate(0, this, 2.5f);
}

void CEm006Body::Draw() {
  if (mDrawBody.IsModelSet() == 0) return;
  uint8_t value = 0;
  float ratio = 0.0f;
  // The fade is measured at bone 3, with the enemy's own position as the fallback when that bone
  // has no matrix.
  FVECTOR at = mPos;
  if (const CBone* joint = mpJointWork[3]; joint != nullptr && joint->mpWorld != nullptr) {
    Vu0GetMatrixTrans(&at, joint->mpWorld);
    at.w = 1.0f;
  }
  const bool fade = GetCameraFade(&value, &ratio, &at);
  // Each model gets the same choice before it is drawn: the translucent level with the fade's
  // alpha, or a reset alpha and the object level.
  auto layer = [&](CDraw& draw) {
    if (fade) {
      draw.GetModel()->SetOtTrans();
      GraphSetTransAlpha(value);
    } else {
      draw.ResetAlpha();
      draw.GetModel()->SetOtLvObj();
    }
  };
  layer(mDrawBody);
  mDrawBody.Draw(&mWorldMatrix);
  const CBone* chainJoint = GetJoint(mSubJoint[0]);
  if (mSubPresent[0] != 0 && mDrawSub[0].IsModelSet() != 0 && chainJoint != nullptr) {
    layer(mDrawSub[0]);
    // Must follow both layer calls: the body's level is known only after its own call, and the
    // second model's call would overwrite the value set here.
    mDrawSub[0].GetModel()->SetOtLevel(mDrawBody.GetModel()->GetOtLevel() - 1);
    mDrawSub[0].Draw(chainJoint->mpWorld);
  }
  if (mExtraShown != 0 && mDrawExtra.IsModelSet() != 0 && mpJointWork[9] != nullptr) {
    layer(mDrawExtra);
    FMATRIX m;
    Vu0MulMatrix(&m, mpJointWork[9]->mpWorld, &mExtraMatrix);
    mDrawExtra.Draw(&m);
  }
}

// ---- CEm006 ----

CNonPlayer* CEm006::Create(SEnemyCreateData* record, void* package) {
  // With no load record given, CreateBody asks the loader for one and, failing that, binds the
  // items straight to the package.
  return CreateBody<CEm006>(record, package, nullptr, 23 + 6 + 6);
}

CNonPlayer* CEm006::CreateFrom(SEnemyCreateData* record, const SLoadOne* load) {
  return CreateBody<CEm006>(record, load != nullptr ? load->data : nullptr, load, 23 + 6 + 6);
}

// Any early return leaves the enemy without collision, tables and mCom.Init, which is acceptable
// only because the failed step has already requested the kill.
void CEm006::Setup() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  const int id = mEnemyCreateData.EnemyID;
  mId = static_cast<uint8_t>(id);
  mClass = 6;
  // Banks 1 to 3 all name the same item, so a motion pair with bank 1, 2 or 3 reads the same data.
  static constexpr int kBanks[4] = {kItemMotion, kItemBanks, kItemBanks, kItemBanks};
  if (!SetUpBody(kItemBody, kItemTextures, kBanks, 4)) return;
  SetUpScroll(0, mDrawBody, kItemScroll);
  if ((id == 1 || id == 24) && !SetUpSecond(kItemSecond, kItemTextures, kItemChain)) return;
  if ((id >= 1 && id <= 3) || id == 24) {
    // Colours are 0xBBGGRR: 0x648782 is blue 100, green 135, red 130, here with alpha 20.
    const SEmColour first{0x000000, 0, 0x648782, 20};
    const SEmColour second{0x1E1400, 25, 0x554100, 70};
    Paint(mDrawBody, 0, first);
    Paint(mDrawBody, 1, second);
    // SetUpSecond sets this flag, so the second model has to be built before the painting.
    if (mSubPresent[0] != 0) {
      Paint(mDrawSub[0], 0, first);
      Paint(mDrawSub[0], 1, second);
    }
  }
  // Enemies 1 and 24 use item 26 and the others item 29; the textures are the same for both.
  const int third = id == 1 || id == 24 ? kItemThird : 29;
  if (!SetUpThird(third, kItemThirdTextures)) return;
  ShowBody();
  FVECTOR scale{1.0f, 1.0f, 1.0f, 1.0f};
  if (id == 24) {
    // The collision grows with this too: Place stores 1.3 and SetUpTables copies it to
    // mCollision.mScale.
    scale = FVECTOR{1.3f, 1.3f, 1.3f, 1.3f};
  } else if (id < 1 || id > 3) {
    KernelAssert(false, "false", "game/CEm006", 300);
  }
  Place(scale);
  SetUpAttach();
  SetUpTables(kEm006Data);
  mpCom = &mCom;
  // mCom receives the addresses of the collision and the speed and the joint array, so it works on
  // this enemy's live state.
  mCom.Init(&mEnemyCreateData, kEm006Data.ai, this, this, mpJointWork, &mCollision, &mSpeed);
  SetUpDamageToShadow(&mCom, 1);
}

void CEm006::OnExit() {
  for (CDrawUV& uv : mUV) uv.Release();
  CNonPlayerDeath::OnExit();
}

// The second model only on enemy 24.
void CEm006::HideBody() { ShowParts(false, mEnemyCreateData.EnemyID == 24); }

void CEm006::ShowBody() { ShowParts(true, mEnemyCreateData.EnemyID == 24); }

void CEm006::StandardDeath() {
  for (CDrawUV& uv : mUV) uv.Update(mSpeed);
  RunGhost();
  // Vanish and blink are the base's; the ghost above replaces its first record.
  SSequence& ghost = mSequence[NPD_SEQ_DEATH_EFFECT];
  // The base must not run this record a second time, so its flag is cleared around the call and
  // then put back. The saved value is the one RunGhost left: once the ghost has ended it is 0 and
  // stays 0.
  const uint8_t active = ghost.active;
  ghost.active = 0;
  CNonPlayerDeath::UpdateDeathA();
  ghost.active = active;
}

// State 0 creates the effect and starts the timer, state 1 waits, and any later state only clears
// the record. At speed 1 the wait takes 64 further calls, at speed 0.5 it takes 128.
void CEm006::RunGhost() {
  SSequence& record = mSequence[NPD_SEQ_DEATH_EFFECT];
  if (record.active == 0) return;
  if (record.state == 0) {
    CBone* joint = GetJoint(mSubJoint[0]);
    if (mSubPresent[0] != 0 && mDrawSub[0].IsModelSet() != 0 && joint != nullptr) {
      // The chain settles once on the body's pose before the ghost copies it.
      mChain[0].mRate = mSpeed;
      // The chain is off only while the matrices are calculated, and is switched on afterwards
      // whatever it was before.
      mChain[0].mEnable = 0;
      mDrawSub[0].CalcMatrix(joint->mpWorld);
      mChain[0].mEnable = 1;
    }
    SDeathEffectParam2 param{};
    param.a.owner = this;
    param.a.model = mItems.Get(kItemGhost);
    param.a.textures = mDeathParam[0];
    param.a.texturesSize = mDeathTexturesSize;
    param.a.motion = &mBanks[0];
    param.a.joints = mpJointWork;
    param.a.jointCount = NPD_JOINT_REACHABLE;
    param.modelB = mItems.Get(kItemGhostSecond);
    param.jointsB = &mpJointWork[NPD_JOINT_REACHABLE];
    // If the effect cannot be created, the timer still starts, so the record ends at the same
    // moment and nothing waits for a missing ghost.
    if (CNonPlayerDeathEffect2* effect = CNonPlayerDeathEffect2::Create(&param)) {
      effect->Start();
      Keep(NPD_KEPT_DEATH_SECOND, effect);
      DrawNormal();
    }
    mGhostTimer = 64.0f;
    record.state = 1;
  } else if (record.state == 1) {
    mGhostTimer -= mSpeed;
    if (mGhostTimer <= 0.0f) {
      DrawNormal();
      record.state = 2;
      record.active = 0;
    }
  } else {
    record.active = 0;
  }
}

void CEm006::End() {
  HideBody();
  Remove();
}

// Both records are tested on each call, then the fades run, so a group started here takes its
// first fade step in the same call. The state is read before it is incremented: state 0 is the
// first call and state 70 the 71st.
void CEm006::DeathSequence() {
  // The reactions of each burst with the part group they start (-1 none).
  struct SBurst {
    int reaction;
    int group;
  };
  SSequence& burst = mSequence[NPD_SEQ_BURST];
  if (burst.active != 0) {
    if (burst.state == 0) {
      SetReaction(105, &mPos);
      if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
      SetReaction(40, &mPos);
      static constexpr SBurst kOrder[] = {{200, 0}, {202, -1}, {203, 1}, {201, 2}, {205, 3}, {204, 4}, {206, 5}};
      for (const SBurst& b : kOrder) {
        SetReaction(b.reaction, &mPos);
        if (b.group >= 0) StartPartFade(b.group);
      }
    }
    // The reward comes before End removes the enemy, and clearing the flag keeps it from being
    // given twice.
    if (burst.state == 70) {
      GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
      burst.active = 0;
      End();
    } else {
      ++burst.state;
    }
  }
  SSequence& burn = mSequence[NPD_SEQ_BURN];
  if (burn.active != 0) {
    // The burn rewards at state 70, breaks apart at 90 and removes the enemy only at 200, which
    // leaves 110 calls for the fades and effects.
    if (burn.state == 70) {
      GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
      SetReaction(105, &mPos);
      if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
      SetReaction(40, &mPos);
    } else if (burn.state == 90) {
      static constexpr SBurst kOrder[] = {{200, 0}, {103, -1}, {202, -1}, {203, 1}, {201, 2},
                                          {103, -1}, {205, 3}, {204, 4}, {103, -1}, {206, 5}};
      for (const SBurst& b : kOrder) {
        SetReaction(b.reaction, &mPos);
        if (b.group >= 0) StartPartFade(b.group);
      }
    }
    if (burn.state == 200) {
      burn.active = 0;
      End();
    } else {
      ++burn.state;
    }
  }
  RunFades();
}

void CEm006::RunFades() {
  // The whole body and second model fade together, whatever group asked.
  for (int g = 0; g < NPD_PART_GROUPS; ++g) {
    // Several groups can be on at once and all write the same two models, so within one call the
    // highest active group sets the alpha last.
    if (mPartFadeOn[g] == 0) continue;
    const int c = mPartFadeValue[g];
    CDraw* draws[2] = {&mDrawBody, &mDrawSub[0]};
    for (CDraw* draw : draws) {
      if (draw->IsModelSet() == 0) continue;
      CModel* model = draw->GetModel();
      if (c >= 1) {
        model->SetAlpha(c, 1);
        model->SetPartAlpha(0, c, 1);
        model->SetPartAlpha(1, c, 3);
      } else {
        model->HideAllParts();
      }
    }
    if (c >= 1) {
      // The value is applied before it drops: 128 shows alpha 128, then 64, and the third call
      // finds 0, hides the parts and ends the group.
      mPartFadeValue[g] = c - 64;
    } else {
      mPartFadeValue[g] = 0;
      mPartFadeOn[g] = 0;
    }
  }
}
