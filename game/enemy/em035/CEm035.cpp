// The rival swordsman boss: object, creation, set-up, drawing and removal; the colour variant and
// item operations shared with the rival player and the head-up display.
#include "game/enemy/em035/CEm035.h"

#include <algorithm>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CAfterImage.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/EmBoundItem.h"
#include "game/enemy/EnemyHitMarks.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm035";
constexpr int kModelJointByte = 17;  // the joint count in a model's header
constexpr int kRivalCharType = 3;

// The model items of each bone list; the largest present model sizes the list.
struct SBoneListItems {
  int item[3];
};
// Rows stand in the order of the EM035_BONES enum, part C before part B, because CreateSized
// indexes them by list number; -1 fills an unused place. The EM035_DRAW enum has the same order,
// which lets SetupDraw use one number for both.
constexpr SBoneListItems kListItems[EM035_BONE_LISTS] = {
    {{EM035_ITEM_BODY0, EM035_ITEM_BODY1, EM035_ITEM_BODY_NO_COAT}},
    {{EM035_ITEM_COAT0, EM035_ITEM_COAT1, -1}},
    {{EM035_ITEM_FORM0_BODY, -1, -1}},
    {{EM035_ITEM_FORM0_PART_A, -1, -1}},
    {{EM035_ITEM_FORM0_PART_C, -1, -1}},
    {{EM035_ITEM_FORM0_PART_B, -1, -1}},
    {{EM035_ITEM_SWORD, -1, -1}},
    {{EM035_ITEM_SCABBARD, -1, -1}},
    {{EM035_ITEM_SUNDER, -1, -1}},
    {{EM035_ITEM_FORM1_BODY, -1, -1}},
    {{EM035_ITEM_FORM1_PART, -1, -1}},
    {{EM035_ITEM_EXTRA, -1, -1}},
};

// The joint count of model item n; -1 when the item is absent or too short for its header.
int ModelJoints(void* package, uint32_t size, int n) {
  uint32_t itemSize = 0;
  const uint8_t* item = PackageItem(package, size, static_cast<uint32_t>(n), &itemSize);
  // The count is byte 17, so an item needs at least 18 bytes: one of 17 bytes ends at index 16 and
  // gives -1.
  if (item == nullptr || itemSize <= kModelJointByte) return -1;
  return item[kModelJointByte];
}

// The variant operations below use this as their gate: the result is null without a mediator,
// without a main player, or when that player is of another character type.
CPlayer* RivalPlayer() {
  CGameMediator* mediator = GetGameMediator();
  CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  return player != nullptr && player->GetCharType() == kRivalCharType ? player : nullptr;
}

}  // namespace

// ---- Shared operations ----

void CEm035::SetPlayerVariantFlag(CDraw* draw) {
  // SetupDraw calls this ahead of SetModel, and the colours follow at the end of Setup, once the
  // draws have their models.
  if (draw != nullptr && RivalPlayer() != nullptr) draw->SetTexFlag(1);
}

void CEm035::SetPlayerVariantColour(CDraw* draw, int material, const SEm035Colour& colour) {
  // Materials belong to a set model, so a draw without one is left alone rather than written to.
  if (draw == nullptr || RivalPlayer() == nullptr || draw->IsModelSet() != 1) return;
  // The mask keeps the 24 colour bits and drops the top byte, so 0xFF32328C would be passed as
  // 0x32328C; the alphas travel separately in the next two calls.
  draw->SetMaterialColorA(material, colour.colourA & 0xFFFFFFu);
  draw->SetMaterialColorB(material, colour.colourB & 0xFFFFFFu);
  draw->SetMaterialAlphaA(material, colour.alphaA);
  draw->SetMaterialAlphaB(material, colour.alphaB);
}

void* CEm035::GetLoadOneItem(const SLoadOne* record, int16_t index) {
  // A negative index is refused here; an index past the end is left to GetChunk.
  if (record == nullptr || index < 0) return nullptr;
  return record->GetChunk(index);
}

void CEm035::BindDamage(int record) {
  // The clamp keeps the index inside the six records: -1 reads record 0 and 9 reads record 5. The
  // result overwrites mDamageParam in place, because the constructor and Setup hand out addresses
  // inside that member.
  mDamageParam = BossDamageParam(kEm035Damage[static_cast<size_t>(std::clamp(record, 0, 5))]);
}

// ---- Object ----

CEm035::CEm035() {
  ClearWork();
  mJitter.Init();
  mLockOn.Init();
  for (CCnsChain& chain : mCoatChain) chain.Init();
  for (CCnsChain& chain : mFormChain) chain.Init();
  mScabbardChain.Init();
  for (CCnsMatrix& attach : mAttach) attach.Init();
  mLight.Init();
  Vu0UnitMatrix(&mBodyMatrix);
  // The base keeps the address of the member, not its contents, so BindDamage can fill it later.
  SetDamageParam(&mDamageParam);
  if (CGameMediator* mediator = GetGameMediator()) mediator->mBossTransformed = 0;
}

CEm035::~CEm035() = default;

// Runs in the constructor and again at the start of Setup. It must come before the look is built,
// since it zeroes mPhase and SetupLook1 then raises it to 1. The fight number, coat flag and
// package set by CreateSized are left untouched.
void CEm035::ClearWork() {
  mActionNo = mPrevAction = 0;
  mAirborne = mReactParam1 = mReactParam2 = mGuardMelee = mGuardShot = 0;
  mHitStop = 0.0f;
  mThinkNo = mPrevThink = 0;
  mMotionRate = 1.0f;
  mKnockScale = 1.0f;
  mDreadOffCount = 1;
  mDreadOnCount = 0;
  mShowBody = 1;
  mLockOnActive = 1;
  mPhase = 0;
}

// Looks up the size of the loaded package and leaves the work to CreateSized, which needs it to
// bound the item lookups.
CNonPlayer* CEm035::Create(SEnemyCreateData* record, void* package) {
  return CreateSized(record, package, CNonPlayerDeath::LoadedPackageSize(package, record));
}

// Works in two passes: it first measures the models, then pulls the object and its bones. A body
// model that does not fit is thus refused before anything is taken from the work list. Setup runs
// later, from the first Move.
CNonPlayer* CEm035::CreateSized(SEnemyCreateData* record, void* package, uint32_t size) {
  int joints[EM035_BONE_LISTS] = {};
  for (int list = 0; list < EM035_BONE_LISTS; ++list) {
    for (const int item : kListItems[list].item) {
      // The largest count wins, whatever the order of the items: 20, 22 and -1 give 22. A list
      // whose models are all absent stays at 0.
      if (item >= 0) joints[list] = std::max(joints[list], ModelJoints(package, size, item));
    }
  }
  // The body list is fixed, and the boss reads bones of it by number.
  if (!KernelAssert(joints[EM035_BONES_BODY] <= EM035_BODY_BONES, "FALSE", kSource, __LINE__) ||
      !KernelAssert(joints[EM035_BONES_BODY] >= EM035_BODY_NAMED_BONES, "FALSE", kSource, __LINE__)) {
    return nullptr;
  }

  CWorkPull pull;
  CEm035* enemy = pull.Start<CEm035>(ENEMY_WORK_LIST);
  if (enemy == nullptr) return nullptr;
  // The pull has to know the boss's own bone pool before the first AllocBones call.
  pull.UseBoneFrames(&enemy->mBoneFrames);
  // The pool refuses (and reports) a list past its capacity before writing anything.
  int first = 0;
  // Lays the lists end to end in mpBone. Counts of 24, 10 and 8 start at 0, 24 and 34; an empty
  // list takes no room and shares its start with the next one.
  for (int list = 0; list < EM035_BONE_LISTS; ++list) {
    const int n = std::max(joints[list], 0);
    enemy->mBoneFirst[list] = first;
    enemy->mBoneCount[list] = n;
    if (!pull.AllocBones(&enemy->mpBone[first], n)) break;
    first += n;
  }
  // One check judges the whole pull, after the loop has either placed all the lists or stopped at
  // a refused one.
  if (!pull.End()) return nullptr;
  enemy->mBoneFrameNum = pull.GetUsed();
  // Without a record the default one stays, and its parameters are still read below.
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  // Just the pointer is kept. Setup looks up the items through it, and the tables and motion banks
  // go on pointing into the package, so it has to stay loaded while the boss lives.
  enemy->mpPackage = package;
  enemy->mPackageSize = size;
  // Limits the fight number to 0..2, so that later uses as a record index and as a bit number stay
  // in range: 7 becomes 2 and -1 becomes 0.
  enemy->mFightNo = std::clamp(enemy->mEnemyCreateData.Param[0], 0, EM035_FIGHTS - 1);
  enemy->mNoCoat = enemy->mEnemyCreateData.Param[1] == 1 ? 1 : 0;
  for (TWorkRef<CAfterImage>& trail : enemy->mAfterImage) trail.Clear();
  return enemy;
}

// Reads the normal body's list even while the boss is transformed; GetBodyBones follows the form
// instead. An index must lie below both the fixed limit and the real count: with 20 joints, index
// 20 gives null.
CBone* CEm035::GetBone(int index) const {
  if (index < 0 || index >= EM035_BODY_BONES || index >= mBoneCount[EM035_BONES_BODY]) return nullptr;
  return mpBone[mBoneFirst[EM035_BONES_BODY] + index];
}

// Must agree with GetBodyBoneCount form by form, because Draw uses the two together. An unknown
// form state is reported and falls back to the normal body in both.
CBone** CEm035::GetBodyBones() {
  switch (mFormState) {
    case EM035_FORM_LOOK0:
    case EM035_FORM_LOOK1:
      return Bones(EM035_BONES_BODY);
    case EM035_FORM_DREAD0:
      return Bones(EM035_BONES_FORM0_BODY);
    case EM035_FORM_DREAD1:
      return Bones(EM035_BONES_FORM1_BODY);
    default:
      KernelAssert(false, "false", kSource, 9220);
      return Bones(EM035_BONES_BODY);
  }
}

int32_t CEm035::GetBodyBoneCount() const {
  switch (mFormState) {
    case EM035_FORM_DREAD0:
      return mBoneCount[EM035_BONES_FORM0_BODY];
    case EM035_FORM_DREAD1:
      return mBoneCount[EM035_BONES_FORM1_BODY];
    default:
      return mBoneCount[EM035_BONES_BODY];
  }
}

void CEm035::InitCom(const SEnemyCreateData* record, const SComParam* param, IComActionState* state, IActor* owner) {
  CCom::Init(record, param, state, owner);
  // The rank is derived from the base level, so these two lines keep their order. Setup later
  // reads mLevelRank to choose the Dreadfire start count.
  mBaseLevel = EmRoutineDifficulty();
  mLevelRank = LevelRankFor(mBaseLevel);
  mTargetAngle = 0;
  mTargetDist = 0.0f;
  ClearAttackDesire();
  mActionNo = mPrevAction = 0;
  mAirborne = mReactParam1 = mReactParam2 = mGuardMelee = mGuardShot = 0;
  mAppearMode = 0;
  // Comes last, after the action words are cleared, so the first think starts from a clean state.
  // Setup replaces it with think 23 before the first running frame.
  SetAction(22);
}

// ---- Set-up ----

bool CEm035::SetupDraw(int d, int modelItem, int texturesItem, int motionItem) {
  // Handles one draw from model to motion. The caller has to run it before SetupCloth or SetupBody
  // for the same number, since those take the draw, its model or its bank.
  void* model = EmBoundItem(mpItem[modelItem], mItemSize[modelItem]);
  if (!KernelAssert(model != nullptr, "model item", kSource, __LINE__)) return false;
  CDraw& draw = mDraw[d];
  if (d == EM035_DRAW_BODY || d == EM035_DRAW_COAT) SetPlayerVariantFlag(&draw);
  if (!draw.SetModel(model, mpItem[texturesItem], mItemSize[texturesItem])) return false;
  // Marked as soon as the model is set, before the joint check can fail, so that OnExit releases
  // the model even when the set-up is abandoned.
  mDrawSet[d] = 1;
  // The draw's bone list is the one of the same number.
  const int list = d;
  // The lists lie side by side in one array, so a model with more joints than its list would reach
  // into the bones of the next list.
  if (!KernelAssert(draw.GetModel()->GetJointNum() <= mBoneCount[list], "FALSE", kSource, __LINE__)) return false;
  // The bank is kept in a member because AttachMotion and the character tables receive its
  // address.
  mBank[list] = SMotionBank{mpItem[motionItem], mItemSize[motionItem]};
  draw.AttachMotion(&mBank[list], Bones(list));
  return true;
}

// Needs the draw and bones of the same list number to be ready, because the chains are loaded onto
// those bones and their pose is reset against that draw.
void CEm035::SetupCloth(int clothItem, int list, CCnsChain* first, int count, int slot, const char* check, int line) {
  const void* item = mpItem[clothItem];
  std::string& text = mClothText[slot];
  // The item is a block with a size, while the chain reader takes a C string; the copy supplies
  // the terminating null. Each text has a slot of its own: 0 the coat, 1 to 3 the Dreadfire parts,
  // 5 the scabbard.
  text.assign(item != nullptr ? static_cast<const char*>(item) : "", item != nullptr ? mItemSize[clothItem] : 0);
  const int inText = CCnsChain::GetClothNum(text.c_str());
  KernelAssert(inText == count, check, kSource, line);
  // A text of another count: only the chains the bones were laid out for, and no more than it has.
  const int read = std::clamp(inText, 0, count);
  // The coat is pushed out of the body's six collision shapes (none while the tables give none).
  const uint8_t* entries = nullptr;
  const uint8_t* shapes = nullptr;
  // The coat is recognised by the address of its first chain, which both looks pass; the scabbard
  // and the Dreadfire cloth get no collision shapes.
  const bool coatShapes = first == mCoatChain && read > 0 && Em035CoatShapes(&entries, &shapes);
  for (int k = 0; k < read; ++k) {
    first[k].LoadParam(Bones(list), mBoneCount[list], text.c_str(), k);
    if (coatShapes) {
      first[k].SetBoneCollision(Bones(EM035_BONES_BODY), mBoneCount[EM035_BONES_BODY], entries, shapes,
                                EM035_COAT_SHAPES, EM035_COAT_SHAPES);
    }
    // Done last, so the pose starts from the loaded parameters and the collision just bound.
    first[k].ResetPose(&mDraw[list], &mBodyMatrix, nullptr, 1);
  }
}

// Swaps two sets of body parts: a non-zero argument shows 5 and 6 and hides 7 to 12, zero does the
// reverse. One set must be hidden whenever the other is shown.
void CEm035::SetBodyParts(int intact) {
  CDraw& body = mDraw[EM035_DRAW_BODY];
  for (int p = 5; p <= 6; ++p) intact != 0 ? body.ShowPart(p) : body.HidePart(p);
  for (int p = 7; p <= 12; ++p) intact != 0 ? body.HidePart(p) : body.ShowPart(p);
}

void CEm035::SetLook1Parts() {
  CDraw& body = mDraw[EM035_DRAW_BODY];
  // The extra model belongs to look 1, so its presence is checked before its parts are counted;
  // the body parts below are switched either way.
  if (CModel* extra = mDraw[EM035_DRAW_EXTRA].GetModel(); extra != nullptr && mDrawSet[EM035_DRAW_EXTRA] != 0) {
    for (int p = 0; p < extra->GetPartNum(); ++p) mDraw[EM035_DRAW_EXTRA].ShowPart(p);
  }
  body.ShowPart(7);
  body.ShowPart(9);
  body.HidePart(8);
  body.HidePart(10);
}

// Runs before SetupForm0, which relies on the collision prepared by SetupBody. Any failing draw
// ends it at once, and Setup then removes the boss.
bool CEm035::SetupLook0() {
  mFormState = EM035_FORM_LOOK0;
  const int textures = mNoCoat != 0 ? EM035_ITEM_TEXTURES_NO_COAT : EM035_ITEM_TEXTURES0;
  const int body = mNoCoat != 0 ? EM035_ITEM_BODY_NO_COAT : EM035_ITEM_BODY0;
  if (!SetupDraw(EM035_DRAW_BODY, body, textures, EM035_ITEM_MOTION_BODY)) return false;
  mDraw[EM035_DRAW_BODY].HidePart(4);
  SetBodyParts(1);
  // Without the coat its draw is never set, so mDrawSet stays 0 for it and its chains are not
  // loaded. DrawnSet tests the same flag.
  if (mNoCoat == 0) {
    if (!SetupDraw(EM035_DRAW_COAT, EM035_ITEM_COAT0, textures, EM035_ITEM_MOTION_COAT)) return false;
    SetupCloth(EM035_ITEM_COAT0_CLOTH, EM035_BONES_COAT, mCoatChain, EM035_COAT_CHAINS, 0, "CnsNum == COAT_PARTS_NUM",
               1103);
  }
  if (!SetupDraw(EM035_DRAW_SWORD, EM035_ITEM_SWORD, EM035_ITEM_SWORD_TEXTURES, EM035_ITEM_MOTION_SWORD) ||
      !SetupDraw(EM035_DRAW_SCABBARD, EM035_ITEM_SCABBARD, EM035_ITEM_SCABBARD_TEXTURES, EM035_ITEM_MOTION_SCABBARD)) {
    return false;
  }
  // Unlike the coat chains, the scabbard's is loaded with or without the coat.
  SetupCloth(EM035_ITEM_SCABBARD_CLOTH, EM035_BONES_SCABBARD, &mScabbardChain, 1, 5, "CnsNum == 1", 1171);
  if (!SetupDraw(EM035_DRAW_SUNDER, EM035_ITEM_SUNDER, EM035_ITEM_SUNDER_TEXTURES, EM035_ITEM_MOTION_SUNDER)) {
    return false;
  }
  return SetupBody(true);
}

// Follows the pattern of SetupLook0 but adds the extra model, its UV animation, the four trails
// and the light, and has a coat of one chain instead of two.
bool CEm035::SetupLook1() {
  mFormState = EM035_FORM_LOOK1;
  const int textures = mNoCoat != 0 ? EM035_ITEM_TEXTURES_NO_COAT : EM035_ITEM_TEXTURES1;
  const int body = mNoCoat != 0 ? EM035_ITEM_BODY_NO_COAT : EM035_ITEM_BODY1;
  if (!SetupDraw(EM035_DRAW_BODY, body, textures, EM035_ITEM_MOTION_BODY)) return false;
  mDraw[EM035_DRAW_BODY].HidePart(2);
  if (mNoCoat == 0) {
    if (!SetupDraw(EM035_DRAW_COAT, EM035_ITEM_COAT1, textures, EM035_ITEM_MOTION_COAT)) return false;
    SetupCloth(EM035_ITEM_COAT1_CLOTH, EM035_BONES_COAT, mCoatChain, 1, 0, "CnsNum == 1", 1354);
  }
  if (!SetupDraw(EM035_DRAW_EXTRA, EM035_ITEM_EXTRA, EM035_ITEM_EXTRA_TEXTURES, EM035_ITEM_MOTION_EXTRA)) return false;
  // Set here because ClearWork has just put it to 0 at the start of Setup.
  mPhase = 1;
  SetLook1Parts();
  mUvAnim.Release();
  if (mpItem[EM035_ITEM_EXTRA_UV] != nullptr) {
    // The text is copied into a member for its terminating null and so that the string given to
    // Setup stays alive as long as the boss. The extra draw must already have its model, since
    // that is what gets animated.
    mUvText.assign(static_cast<const char*>(mpItem[EM035_ITEM_EXTRA_UV]), mItemSize[EM035_ITEM_EXTRA_UV]);
    mUvAnim.Setup(mDraw[EM035_DRAW_EXTRA].GetModel(), mUvText.c_str());
  }
  if (!SetupDraw(EM035_DRAW_SWORD, EM035_ITEM_SWORD, EM035_ITEM_SWORD_TEXTURES, EM035_ITEM_MOTION_SWORD) ||
      !SetupDraw(EM035_DRAW_SCABBARD, EM035_ITEM_SCABBARD, EM035_ITEM_SCABBARD_TEXTURES, EM035_ITEM_MOTION_SCABBARD)) {
    return false;
  }
  SetupCloth(EM035_ITEM_SCABBARD_CLOTH, EM035_BONES_SCABBARD, &mScabbardChain, 1, 5, "CnsNum == 1", 1426);
  if (!SetupDraw(EM035_DRAW_SUNDER, EM035_ITEM_SUNDER, EM035_ITEM_SUNDER_TEXTURES, EM035_ITEM_MOTION_SUNDER)) {
    return false;
  }
  for (int t = 0; t < 4; ++t) {
    // Trail t takes after-image type 5 + t, so the four are 5 to 8. A trail whose bone is missing
    // is skipped and its link stays empty.
    if (const FMATRIX* bone = TrailBone(t)) mAfterImage[t] = CAfterImage::CreateEx(5 + t, bone, 0);
  }
  mLight.Reset();
  return SetupBody(false);
}

// The last step of either look: it takes the models of the body and sword draws, so both must be
// set before it. The argument is true for look 0, whose transformed body has a part C table.
bool CEm035::SetupBody(bool partC) {
  Vu0UnitMatrix(&mBodyMatrix);
  mGround = mPos;
  mMotionStep = 1.0f;
  mMotionRate = 1.0f;
  mCollision.Init(static_cast<const uint8_t*>(mpItem[EM035_ITEM_COLLISION]), mItemSize[EM035_ITEM_COLLISION],
                  static_cast<const uint8_t*>(mpItem[EM035_ITEM_SHAPES]), mItemSize[EM035_ITEM_SHAPES], 2,
                  Em035AttackStatus(), EM035_ATTACK_STATUS, this, &mDamage);
  mCollision.mPushWeight = EM035_TEST_KIND;
  // The one-element arrays are filled first because the tables below are given their addresses.
  mBodyModels[0] = mDraw[EM035_DRAW_BODY].GetModel();
  mSwordModels[0] = mDraw[EM035_DRAW_SWORD].GetModel();
  if (!KernelAssert(mpItem[EM035_ITEM_BODY_TABLE] != nullptr, "character table", kSource, __LINE__)) return false;
  for (int t = 0; t < 2; ++t) {
    // Both tables read the same item and drive the same draw, but share out the work: table 0 gets
    // the collision and no models, table 1 gets the models and no collision. The Dreadfire tables
    // are split the same way.
    if (!mTblBody[t].Init(mpItem[EM035_ITEM_BODY_TABLE], mItemSize[EM035_ITEM_BODY_TABLE], t, 1,
                          &mBank[EM035_BONES_BODY], 1, &mDraw[EM035_DRAW_BODY], t == 0 ? nullptr : mBodyModels,
                          t == 0 ? 0 : 1, &mMotionStep, t == 0 ? &mCollision : nullptr)) {
      return false;
    }
  }
  // A missing sword table is accepted and leaves the sword without one, whereas a missing body
  // table fails the set-up.
  if (mpItem[EM035_ITEM_SWORD_TABLE] != nullptr) {
    mTblSword.Init(mpItem[EM035_ITEM_SWORD_TABLE], mItemSize[EM035_ITEM_SWORD_TABLE], 0, 1, &mBank[EM035_BONES_SWORD],
                   1, &mDraw[EM035_DRAW_SWORD], mSwordModels, 1, &mMotionStep, nullptr);
  }
  mpTblMain = &mTblBody[0];
  mpTblSub = &mTblBody[1];
  for (CCharTblMgr* table : {&mTblBody[0], &mTblBody[1], &mTblSword}) {
    table->SetGroundInfo(&mPos, &mGround, &mGroundAttr);
  }
  if (partC) mTblFormPartC.SetGroundInfo(&mPos, &mGround, &mGroundAttr);
  return true;
}

// Prepares the transformed body in advance, so it is ready when the form changes. It reuses the
// normal body's table item and collision but has its own draw, bones, bank and models.
bool CEm035::SetupForm0() {
  if (!SetupDraw(EM035_DRAW_FORM0_BODY, EM035_ITEM_FORM0_BODY, EM035_ITEM_FORM0_TEXTURES, EM035_ITEM_MOTION_FORM0) ||
      !SetupDraw(EM035_DRAW_FORM0_PART_A, EM035_ITEM_FORM0_PART_A, EM035_ITEM_FORM0_TEXTURES,
                 EM035_ITEM_MOTION_PART_A) ||
      !SetupDraw(EM035_DRAW_FORM0_PART_C, EM035_ITEM_FORM0_PART_C, EM035_ITEM_FORM0_TEXTURES,
                 EM035_ITEM_MOTION_PART_C) ||
      !SetupDraw(EM035_DRAW_FORM0_PART_B, EM035_ITEM_FORM0_PART_B, EM035_ITEM_FORM0_TEXTURES,
                 EM035_ITEM_MOTION_PART_B)) {
    return false;
  }
  SetupCloth(EM035_ITEM_FORM0_CLOTH_A, EM035_BONES_FORM0_PART_A, &mFormChain[0], 1, 1, "CnsNum == 1", 1611);
  SetupCloth(EM035_ITEM_FORM0_CLOTH_B, EM035_BONES_FORM0_PART_B, &mFormChain[1], 1, 2, "CnsNum == 1", 1631);
  mForm0Models[0] = mDraw[EM035_DRAW_FORM0_BODY].GetModel();
  mPartCModels[0] = mDraw[EM035_DRAW_FORM0_PART_C].GetModel();
  for (int t = 0; t < 2; ++t) {
    if (!mTblForm0[t].Init(mpItem[EM035_ITEM_BODY_TABLE], mItemSize[EM035_ITEM_BODY_TABLE], t, 1,
                           &mBank[EM035_BONES_FORM0_BODY], 1, &mDraw[EM035_DRAW_FORM0_BODY],
                           t == 0 ? nullptr : mForm0Models, t == 0 ? 0 : 1, &mMotionStep,
                           t == 0 ? &mCollision : nullptr)) {
      return false;
    }
    mTblForm0[t].SetGroundInfo(&mPos, &mGround, &mGroundAttr);
  }
  // Part C's table is optional, like the sword's; its absence does not fail the set-up.
  if (mpItem[EM035_ITEM_PART_C_TABLE] != nullptr) {
    mTblFormPartC.Init(mpItem[EM035_ITEM_PART_C_TABLE], mItemSize[EM035_ITEM_PART_C_TABLE], 0, 1,
                       &mBank[EM035_BONES_FORM0_PART_C], 1, &mDraw[EM035_DRAW_FORM0_PART_C], mPartCModels, 1,
                       &mMotionStep, nullptr);
    mTblFormPartC.SetGroundInfo(&mPos, &mGround, &mGroundAttr);
  }
  return true;
}

// The look 1 counterpart of SetupForm0, with a single cloth part on chain 2 and text slot 3, and
// no part C.
bool CEm035::SetupForm1() {
  if (!SetupDraw(EM035_DRAW_FORM1_BODY, EM035_ITEM_FORM1_BODY, EM035_ITEM_FORM1_TEXTURES, EM035_ITEM_MOTION_FORM1) ||
      !SetupDraw(EM035_DRAW_FORM1_PART, EM035_ITEM_FORM1_PART, EM035_ITEM_FORM1_TEXTURES,
                 EM035_ITEM_MOTION_FORM1_PART)) {
    return false;
  }
  SetupCloth(EM035_ITEM_FORM1_CLOTH, EM035_BONES_FORM1_PART, &mFormChain[2], 1, 3, "CnsNum == 1", 1733);
  mForm1Models[0] = mDraw[EM035_DRAW_FORM1_BODY].GetModel();
  for (int t = 0; t < 2; ++t) {
    if (!mTblForm1[t].Init(mpItem[EM035_ITEM_BODY_TABLE], mItemSize[EM035_ITEM_BODY_TABLE], t, 1,
                           &mBank[EM035_BONES_FORM1_BODY], 1, &mDraw[EM035_DRAW_FORM1_BODY],
                           t == 0 ? nullptr : mForm1Models, t == 0 ? 0 : 1, &mMotionStep,
                           t == 0 ? &mCollision : nullptr)) {
      return false;
    }
    mTblForm1[t].SetGroundInfo(&mPos, &mGround, &mGroundAttr);
  }
  return true;
}

// Runs from Move at step 0 and fills the object in dependent order: package items, looks and
// forms, damage, AI, then gauge, lock-on and camera. Step 1 is set on the last line, so MoveRun
// follows a completed set-up.
void CEm035::Setup() {
  KernelAssert(mEnemyCreateData.EnemyID == EM035_ENEMY_ID, "mEnemyCreateData.EnemyID == eEnemyKesrin", kSource, 771);
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = EM035_ENEMY_ID;
  mClass = EM035_CLASS_CODE;
  SetEnemyYaw(this, static_cast<uint16_t>(mEnemyCreateData.RotY));
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  ClearWork();

  for (int n = 0; n < EM035_ITEMS; ++n) {
    // Cleared before the lookup, so an item that is not found is not left with an old size.
    mItemSize[n] = 0;
    mpItem[n] = PackageItem(mpPackage, mPackageSize, static_cast<uint32_t>(n), &mItemSize[n]);
  }
  bool ok = false;
  switch (mFightNo) {
    case 0:
    case 2:
      // The look comes first because the form's tables take the collision it initialises; if the
      // look fails, the form is not attempted. Fights 0 and 2 share both.
      ok = SetupLook0() && SetupForm0();
      break;
    case 1:
      ok = SetupLook1() && SetupForm1();
      break;
    default:
      KernelAssert(false, "false", kSource, 814);
      break;
  }
  // The look is the body's; the Dreadfire draws wait for the form change.
  mFormState = mFightNo == 1 ? EM035_FORM_LOOK1 : EM035_FORM_LOOK0;
  // Leaves before the shadow, gauge and AI are made; OnExit releases the draws that did get a
  // model.
  if (!ok) {
    RequestKill();
    return;
  }
  ResetAttach();

  if (CGameMediator* mediator = GetGameMediator(); mediator != nullptr && mediator->mpGameW != nullptr) {
    // One bit per fight: fight 0 sets 1, fight 1 sets 2 and fight 2 sets 4, added to the bits
    // already there.
    mediator->mpGameW->mExtraFlag |= static_cast<uint8_t>(1u << mFightNo);
  }
  if (GetGameMediator() == nullptr || GetGameMediator()->mNoShadow == 0) {
    mShadow = EfcShadowCreate(0, this, 2.5f);
  }

  // Has to precede the two damage Inits, which read the record through mDamageParam. The maximum
  // vitality is taken from the result after both have run.
  BindDamage(mFightNo);
  mHitMark.Init(this, Bones(EM035_BONES_BODY), EnemyHitMarkEffects(EM035_CLASS_CODE), nullptr);
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 2);
  mHpMax = mDamageResult.hp;

  // The boss is its own AI, action state and owner, hence the same object in all three roles.
  mpCom = this;
  BindComParam();
  InitCom(&mEnemyCreateData, &mComParam, this, this);
  InitPowerUp(Em035PowerUp());

  mGauge.Clear();
  if (SLoadOne* gaugeFile = gLoadCtrl.GetLoadedOne(6, 3)) {
    // The gauge receives the address of the vitality, so it can follow it without being told, and
    // its maximum by value. For that reason OnKillRequest kills the gauge together with the boss.
    mGauge = CUIDCockpit01::Create(gaugeFile, &mDamageResult.hp, mDamageResult.hp, 0);
  }
  if (mpItem[EM035_ITEM_EFFECTS] != nullptr && mItemSize[EM035_ITEM_EFFECTS] != 0) {
    EffectSystemLoadPack(mpItem[EM035_ITEM_EFFECTS], mItemSize[EM035_ITEM_EFFECTS], 2);
  }

  mLockOn.Init();
  mLockOn.mpOwner = this;
  // Its 16-bit word is the owner flags' priority bit: listed beyond 3000, ahead of the others.
  mLockOn.mOwnerFlags = LOCKON_PRIORITY;
  // Holds a pointer to the matrix of bone 2, so the lock-on point moves with the body; it is null
  // when the bone is missing.
  mLockOn.mpMatrix = GetBone(2) != nullptr ? GetBone(2)->mpWorld : nullptr;
  mLockOn.mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mLockOn.mDistance = 100000.0f;

  mJitter.Init();
  // 0.17453292 radians is 10 degrees. The jitter hangs on bone 2 from the start but is switched
  // off until something enables it.
  mJitter.mRotationRange[0] = mJitter.mRotationRange[1] = 0.17453292f;
  mJitter.mEnable = 0;
  if (CBone* bone = GetBone(2)) bone->mpConstraint = &mJitter;

  SetAction(23);
  ChangeAction(0);
  // Replaces the 0 from ClearWork, and needs the rank that InitCom has worked out above.
  mDreadOnCount = Em035DreadOnCount(mLevelRank);
  mDreadOffCount = 1;
  SelectThinkTables();
  UtilReqBossCamera(9, this, 0);
  // The colours can be written from here on, as the models are now set; for any other main player
  // these calls do nothing. The coat is coloured only when there is one.
  SetPlayerVariantColour(&mDraw[EM035_DRAW_BODY], 0, EM035_VARIANT_COLOUR);
  SetPlayerVariantColour(&mDraw[EM035_DRAW_BODY], 1, EM035_VARIANT_COLOUR);
  if (mNoCoat == 0) SetPlayerVariantColour(&mDraw[EM035_DRAW_COAT], 0, EM035_VARIANT_COLOUR);
  CWork::mStep[0] = 1;
}

// ---- Frame ----

void CEm035::Move() {
  // Step 0 sets the boss up, step 1 runs him, step 2 is his end and step 3 does nothing. Other
  // values are reported and the frame is skipped.
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      MoveRun();
      break;
    case 2:
      MoveEnd();
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", kSource, 760);
      break;
  }
}

// Drops links to works that have ended by themselves, ahead of the frame's own update, so that it
// does not use a work that is gone.
void CEm035::PreMove() {
  for (TWorkRef<CWork>& e : mEffect) e.DropGone();
  mThrownSword.DropGone();
  mShadow.DropGone();
  for (TWorkRef<CAfterImage>& trail : mAfterImage) trail.DropGone();
}

// ---- Drawing and removal ----

int CEm035::DrawnSet(int* out) const {
  // Writes at most five numbers, while Draw offers room for all the draws. An unknown form writes
  // none, so nothing is drawn.
  int n = 0;
  switch (mFormState) {
    case EM035_FORM_LOOK0:
      out[n++] = EM035_DRAW_BODY;
      if (mNoCoat == 0) out[n++] = EM035_DRAW_COAT;
      out[n++] = EM035_DRAW_SCABBARD;
      out[n++] = EM035_DRAW_SWORD;
      // The second sword's draw is set up in fight 0 as well, but is listed only in fight 2.
      if (mFightNo == 2) out[n++] = EM035_DRAW_SUNDER;
      break;
    case EM035_FORM_LOOK1:
      out[n++] = EM035_DRAW_BODY;
      if (mNoCoat == 0) out[n++] = EM035_DRAW_COAT;
      out[n++] = EM035_DRAW_SCABBARD;
      out[n++] = EM035_DRAW_SWORD;
      out[n++] = EM035_DRAW_EXTRA;
      break;
    case EM035_FORM_DREAD0:
      out[n++] = EM035_DRAW_FORM0_BODY;
      out[n++] = EM035_DRAW_FORM0_PART_C;
      // Parts A and B are alternatives: A while the boss is off the ground, B while he stands.
      out[n++] = mAirborne != 0 ? EM035_DRAW_FORM0_PART_A : EM035_DRAW_FORM0_PART_B;
      out[n++] = EM035_DRAW_SWORD;
      if (mFightNo == 2) out[n++] = EM035_DRAW_SUNDER;
      break;
    case EM035_FORM_DREAD1:
      out[n++] = EM035_DRAW_FORM1_BODY;
      out[n++] = EM035_DRAW_FORM1_PART;
      out[n++] = EM035_DRAW_EXTRA;
      out[n++] = EM035_DRAW_SCABBARD;
      out[n++] = EM035_DRAW_SWORD;
      break;
    default:
      break;
  }
  return n;
}

void CEm035::Draw() {
  if (mShowBody == 0) return;
  int set[EM035_DRAWS];
  const int n = DrawnSet(set);
  FVECTOR at = mPos;
  const int boneCount = GetBodyBoneCount();
  CBone** bones = GetBodyBones();
  // The camera fade is measured from bone 1 of the current body, which moves with the animation;
  // the actor position serves when that bone or its matrix is missing.
  if (boneCount > 1 && bones[1] != nullptr && bones[1]->mpWorld != nullptr) Vu0GetMatrixTrans(&at, bones[1]->mpWorld);
  uint8_t alpha = 0;
  float ratio = 0.0f;
  const bool faded = GetCameraFade(&alpha, &ratio, &at);
  for (int i = 0; i < n; ++i) {
    CDraw& draw = mDraw[set[i]];
    // The set flag is tested before GetModel is used below, since a draw that was not set up has
    // no model to return.
    if (mDrawSet[set[i]] == 0) continue;
    if (faded) {
      draw.GetModel()->SetOtTrans();
      GraphSetTransAlpha(alpha);
    } else {
      // The unfaded branch resets the alpha and the draw order too, so a fade does not last beyond
      // the frames that need it.
      draw.ResetAlpha();
      draw.GetModel()->SetOtLvObj();
    }
    draw.Draw(&mBodyMatrix);
  }
}

// Ends the works that depend on the boss, while OnExit frees what he owns himself. The gauge in
// particular points at his vitality and must not outlive him.
void CEm035::OnKillRequest() {
  for (TWorkRef<CWork>& e : mEffect) e.Kill();
  mThrownSword.Kill();
  for (TWorkRef<CAfterImage>& trail : mAfterImage) trail.Kill();
  mGauge.Kill();
  mShadow.Kill();
  // A boss removed in its transformed form leaves the flag set otherwise.
  if (CGameMediator* mediator = GetGameMediator()) mediator->mBossTransformed = 0;
  LeaveEnemyList();
}

// Releases only the draws that received a model, which also covers a set-up that stopped halfway.
// Clearing the flag keeps a second call from releasing the same draw again.
void CEm035::OnExit() {
  for (int d = 0; d < EM035_DRAWS; ++d) {
    if (mDrawSet[d] != 0) mDraw[d].Release();
    mDrawSet[d] = 0;
  }
  mUvAnim.Release();
  mBoneFrames.Release();
}

void CEm035::OnReaction(const SAttackStatus* status, IActor*) {
  // Without an attack status the previous hit stop is kept.
  if (status != nullptr) mHitStop = status->hitStop;
}
