// The twin-blade fighter: object, creation, set-up, release, post-move and drawing.
#include "game/enemy/em026/CEm026.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CAfterImage.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/em026/CEm026Shl00.h"
#include "game/enemy/em026/CEm027.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "high/motion/CBone.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm026";
constexpr SComPowerUp kPowerUp{100.0f, 300.0f, {-0.02f, -0.04f, -0.07f, -0.15f, 0.05f}, 0.0f};
constexpr SComParam kComParam{{}, {}, {}, {}, {}, {}, {}, &kPowerUp};

// The body's look by variant: the palette colours (0xBBGGRR) and their alpha bytes of its first
// material. Variant 0 keeps its textures as they are; the pair's two members are told apart by a
// steel-blue (1) and a copper (2) cast.
struct SBodyLook {
  // With the blue byte on top, 0x200A00 means blue 0x20, green 0x0A and red 0.
  uint32_t colorA;
  uint32_t colorB;
  uint8_t alphaA;
  uint8_t alphaB;
};
// Indexed by mVariant % 3, so the table must keep three entries; variant 0's row of zeros is still
// written to the material in SetupParts.
constexpr SBodyLook kBodyLook[3] = {
    {0x000000, 0x000000, 0, 0},
    {0x200A00, 0xB48C50, 96, 64},
    {0x00082A, 0x3C64B4, 96, 64},
};

// A model's joint count from its file; 0 when the item is missing or too short to say (the set-up
// then refuses the enemy).
int JointCountOf(const CEmItems& items, int item) {
  // Starts at 0 so that an item whose size is not reported falls under the 0x12 limit, and the
  // header is not read past its end.
  uint32_t itemSize = 0;
  const auto* model = static_cast<const uint8_t*>(items.Get(item, &itemSize));
  if (model == nullptr || itemSize < 0x12) return 0;
  return MdlHeader::JointCount(model);
}

}  // namespace

int Em026JointCount(const CEmItems& items, int item) { return JointCountOf(items, item); }

namespace {

bool HoldsFirst(uint8_t side) { return side == EM026_SIDE_FIRST || side == EM026_SIDE_BOTH; }
bool HoldsSecond(uint8_t side) { return side == EM026_SIDE_SECOND || side == EM026_SIDE_BOTH; }

// The texts the cloth chains parse must end where their items end.
std::string ItemText(const void* item, uint32_t size) {
  // Copying by explicit size gives the text a terminating zero of its own, so c_str() stops at the
  // item's end even when the item's bytes hold no zero.
  return item != nullptr ? std::string(static_cast<const char*>(item), size) : std::string();
}

}  // namespace

CEm026::CEm026() {
  mLockOn.Init();
  mLockOn.mDistance = 100000.0f;
  mJitter.Init();
  for (CCnsChain& chain : mChain) chain.Init();
  Vu0UnitMatrix(&mBodyMatrix);
  for (FMATRIX& m : mWeaponMatrix) Vu0UnitMatrix(&m);
  SetDamageParam(&mDamageParam);
}

CEm026::~CEm026() = default;

CNonPlayer* CEm026::Create(SEnemyCreateData* record, void* package, CEm027* controller, int pairSlot,
                           int weaponSide, int variant) {
  // Differs from CreateFrom only in how the items are found; the checks and the allocation are
  // shared in CreateWith.
  return CreateWith(record, EmItemsOf(package, record), controller, pairSlot, weaponSide, variant);
}

CNonPlayer* CEm026::CreateFrom(SEnemyCreateData* record, const SLoadOne* load, CEm027* controller, int pairSlot,
                               int weaponSide, int variant) {
  CEmItems items;
  items.Bind(load);
  return CreateWith(record, items, controller, pairSlot, weaponSide, variant);
}

// Works in three stages: joint counts are checked against the fixed arrays, object and bones are
// taken through one CWorkPull, and the fields are filled only once End() has accepted the whole
// set. Setup does the rest later from the stored items, variant and weapon side.
CNonPlayer* CEm026::CreateWith(SEnemyCreateData* record, const CEmItems& items, CEm027* controller, int pairSlot,
                               int weaponSide, int variant) {
  // Every skeleton must fit its own bone array before anything is taken: the total alone would let
  // a large body overrun into the blades' bones.
  const int body = JointCountOf(items, EM026_ITEM_BODY);
  const int weapon0 = JointCountOf(items, EM026_ITEM_WEAPON0);
  const int weapon1 = JointCountOf(items, EM026_ITEM_WEAPON1);
  const int costume1 = JointCountOf(items, EM026_ITEM_COSTUME1);
  const int costume2 = JointCountOf(items, EM026_ITEM_COSTUME2);
  // A count of 0 passes here; SetupModel later rejects a null item for each model the variant
  // needs.
  if (!KernelAssert(body <= EM026_BODY_BONES && weapon0 <= EM026_WEAPON_BONES && weapon1 <= EM026_WEAPON_BONES &&
                        costume1 <= EM026_COSTUME_BONES && costume2 <= EM026_COSTUME_BONES,
                    "FALSE", kSource, __LINE__)) {
    return nullptr;
  }
  CWorkPull pull;
  CEm026* enemy = pull.Start<CEm026>(ENEMY_WORK_LIST);
  if (enemy == nullptr) return nullptr;
  pull.UseBoneFrames(&enemy->mBoneFrames);
  pull.AllocBones(enemy->mpBody, body);
  pull.AllocBones(enemy->mpWeapon[0], weapon0);
  pull.AllocBones(enemy->mpWeapon[1], weapon1);
  pull.AllocBones(enemy->mpCostume[0], costume1);
  pull.AllocBones(enemy->mpCostume[1], costume2);
  // Start and the bone requests count only if End() succeeds, so the bone totals below are never
  // stored for a half-built enemy.
  if (!pull.End()) return nullptr;
  enemy->mBodyBoneNum = body;
  enemy->mWeaponBoneNum[0] = weapon0;
  enemy->mWeaponBoneNum[1] = weapon1;
  enemy->mCostumeBoneNum[0] = costume1;
  enemy->mCostumeBoneNum[1] = costume2;
  // Without a record the value-initialised one stays, and the start position in SetupParts then
  // comes from that.
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  enemy->mItems = items;
  enemy->mPairSlot = static_cast<uint8_t>(pairSlot);
  enemy->mWeaponSide = static_cast<uint8_t>(weaponSide);
  enemy->mVariant = static_cast<uint8_t>(variant);
  // Pair slots keep their number, while the single slot 16 becomes 16 & 15 = 0, so a lone fighter
  // takes the same gauge as the first member.
  enemy->mPairIndex = static_cast<uint8_t>(pairSlot & 15);
  enemy->mController = controller;
  // Remembers that the enemy was created with a controller; DropGoneLinks lets go of the reference
  // only and leaves this flag as it is.
  enemy->mHasController = controller != nullptr ? 1 : 0;
  return enemy;
}

// The limit is the loaded model's joint count, not the array size, because entries between the two
// are null.
CBone* CEm026::GetBone(int index) {
  if (index < 0 || index >= mBodyBoneNum) return nullptr;
  return mpBody[index];
}

// Gives null for an index out of range, a missing bone and a bone without a world matrix alike, so
// callers need just one test.
const FMATRIX* CEm026::BoneMatrix(int index) const {
  if (index < 0 || index >= mBodyBoneNum || mpBody[index] == nullptr) return nullptr;
  return mpBody[index]->mpWorld;
}

bool CEm026::InArenaRoom() const {
  const int room = GetRoomNo();
  return room == 121 || room == 414 || room == 435;
}

// ---- Set-up ----

void CEm026::Setup() {
  if (SetupParts()) return;
  // A package that lacks what the enemy cannot fight without: it leaves at once.
  mCollisionOn = 0;
  mLockOnOn = 0;
  RequestKill();
}

// Sets the model with the shared texture item, then compares its joints with the number of bones
// allocated in CreateWith. A mismatch must stop here, since AttachMotion later pairs that model
// with the same bone array.
bool CEm026::SetupModel(CDraw* draw, int item, CBone** bones, int boneNum) {
  if (!KernelAssert(mpItem[item] != nullptr, "model", kSource, __LINE__)) return false;
  if (!draw->SetModel(mpItem[item], mpItem[EM026_ITEM_TEXTURES], mItemSize[EM026_ITEM_TEXTURES])) return false;
  CModel* model = draw->GetModel();
  return KernelAssert(model != nullptr && model->GetJointNum() == boneNum, "joints", kSource, __LINE__);
}

// Builds the enemy in an order that later steps rely on: items before models, models before
// motions and tables, damage values before the HP ratio and gauge, position before facing. False
// at any step makes Setup switch off collision and lock-on and ask for the kill.
bool CEm026::SetupParts() {
  // Absent items stay null with size 0; whether that matters is decided where each one is used.
  for (int n = 0; n < EM026_ITEMS; ++n) {
    mItemSize[n] = 0;
    mpItem[n] = mItems.Get(n, &mItemSize[n]);
  }
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = EM026_ENEMY_ID;
  mClass = EM026_CLASS_CODE;

  // 1. Models, shadows, motions, cloth, table, collision and effects. The costume and its cloth
  // are needed only by their variant.
  // The variants' body looks tint palettes of the body's own, which only the texture flag gives it.
  if (mVariant != 0) mBodyDraw.SetTexFlag(1);
  if (!SetupModel(&mBodyDraw, EM026_ITEM_BODY, mpBody, mBodyBoneNum)) return false;
  if (!SetupModel(&mWeaponDraw[0], EM026_ITEM_WEAPON0, mpWeapon[0], mWeaponBoneNum[0])) return false;
  if (!SetupModel(&mWeaponDraw[1], EM026_ITEM_WEAPON1, mpWeapon[1], mWeaponBoneNum[1])) return false;
  if (mVariant == 1 && !SetupModel(&mCostumeDraw[0], EM026_ITEM_COSTUME1, mpCostume[0], mCostumeBoneNum[0])) {
    return false;
  }
  if (mVariant == 2 && !SetupModel(&mCostumeDraw[1], EM026_ITEM_COSTUME2, mpCostume[1], mCostumeBoneNum[1])) {
    return false;
  }
  // Variants 0 and 2 share a table and variant 1 has its own, so just the chosen one has to be
  // present.
  const int tableItem = mVariant == 1 ? EM026_ITEM_TABLE_V1 : EM026_ITEM_TABLE;
  if (!KernelAssert(mpItem[EM026_ITEM_MOTION_BODY] != nullptr, "body motion", kSource, __LINE__) ||
      !KernelAssert(mpItem[tableItem] != nullptr, "character table", kSource, __LINE__) ||
      !KernelAssert(mpItem[EM026_ITEM_COLLISION] != nullptr && mpItem[EM026_ITEM_SHAPES] != nullptr, "collision",
                    kSource, __LINE__)) {
    return false;
  }
  // Shadows are drawn when their items are there.
  CDraw* const shadowed[3] = {&mBodyDraw, &mWeaponDraw[0], &mWeaponDraw[1]};
  for (int s = 0; s < 3; ++s) {
    // Relies on the three shadow items being numbered in sequence, 8, 9 and 10, in the same order
    // as the shadowed array.
    void* data = mpItem[EM026_ITEM_SHADOW_BODY + s];
    if (data != nullptr) mShadow[s].Setup(shadowed[s]->GetModel(), data);
  }
  // The banks are members because the draws and the character tables receive their addresses.
  mMotionBody = SMotionBank{mpItem[EM026_ITEM_MOTION_BODY], mItemSize[EM026_ITEM_MOTION_BODY]};
  mMotionWeapon[0] = SMotionBank{mpItem[EM026_ITEM_MOTION_WEAPON0], mItemSize[EM026_ITEM_MOTION_WEAPON0]};
  mMotionWeapon[1] = SMotionBank{mpItem[EM026_ITEM_MOTION_WEAPON1], mItemSize[EM026_ITEM_MOTION_WEAPON1]};
  mBodyDraw.AttachMotion(&mMotionBody, mpBody);
  mWeaponDraw[0].AttachMotion(&mMotionWeapon[0], mpWeapon[0]);
  mWeaponDraw[1].AttachMotion(&mMotionWeapon[1], mpWeapon[1]);
  for (int c = 0; c < 2; ++c) {
    // Costume c belongs to variant c + 1, so variant 2 uses index 1 and variant 0 passes through
    // without cloth.
    if (mVariant != c + 1) continue;
    mCostumeDraw[c].AttachMotion(nullptr, mpCostume[c]);
    const int clothItem = c == 0 ? EM026_ITEM_CLOTH1 : EM026_ITEM_CLOTH2;
    if (!KernelAssert(mpItem[clothItem] != nullptr, "cloth", kSource, __LINE__)) return false;
    // The member keeps the text alive, so the pointer handed to LoadParam stays valid after this
    // loop.
    mClothText[c] = ItemText(mpItem[clothItem], mItemSize[clothItem]);
    mChain[c].LoadParam(mpCostume[c], mCostumeBoneNum[c], mClothText[c].c_str(), 0);
  }
  mBodyDraw.GetModel()->SetCalcAlways();
  mWeaponDraw[0].GetModel()->SetCalcAlways();
  mWeaponDraw[1].GetModel()->SetCalcAlways();
  if (mpItem[EM026_ITEM_EFFECTS] != nullptr) {
    EffectSystemLoadPack(mpItem[EM026_ITEM_EFFECTS], mItemSize[EM026_ITEM_EFFECTS], 2);
  }

  // 2. Links.
  for (CEffectRef& e : mEffect) e.Clear();
  for (CWorkRef& t : mTrail) t.Clear();
  for (CEffectRef& e : mPowerEffect) e.Clear();

  // 3. Collision.
  const SEm026Data& data = Em026Data();
  mCollision.Init(static_cast<const uint8_t*>(mpItem[EM026_ITEM_COLLISION]), mItemSize[EM026_ITEM_COLLISION],
                  static_cast<const uint8_t*>(mpItem[EM026_ITEM_SHAPES]), mItemSize[EM026_ITEM_SHAPES], 2,
                  data.attacks, EM026_ATTACKS, this, &mDamage);
  mCollision.mPushWeight = 12;

  // 4. The AI.
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kComParam, this, this);
  CComAction::Init(&mEnemyCreateData, this, this);
  InitPowerUp(&kPowerUp);
  // Must precede ResetAttackWait, GuardLimit and the tolerance lookup below, because the band is
  // the index into the five-entry level tables.
  mLevelBand = Em026LevelBand(GetLevel());

  // 5. Both character tables on the body's two motion layers.
  mTableModels[0] = mBodyDraw.GetModel();
  // Layer 0 gets the collision manager and no model list; layer 1 gets the body model in the list
  // and no collision, so collision is tied to one layer alone.
  for (int layer = 0; layer < 2; ++layer) {
    if (!mCharTbl[layer].Init(mpItem[tableItem], mItemSize[tableItem], layer, 1, &mMotionBody, 1, &mBodyDraw,
                              layer == 0 ? nullptr : mTableModels, layer == 0 ? 0 : 1, &mSpeed,
                              layer == 0 ? &mCollision : nullptr)) {
      return false;
    }
  }
  // No table has the number -1, so neither the current nor the previous table counts as chosen
  // before SetTable(0).
  mTableNo = mPrevTableNo = -1;
  SetTable(0);

  // 6. Damage: block D for both blades, else the variant's.
  mpBlock = data.block[mWeaponSide == EM026_SIDE_BOTH ? 3 : mVariant % 3];
  // Needs mpBlock set, and must run before the hit marks and damage objects are initialised from
  // mDamageParam.
  BindBlock();
  mHitMark.Init(this, mpBody, data.marks, mDamageParam.damage.rates.classRate);
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);

  // 7. Lock-on on body bone 3, which also carries the jitter.
  // Its type word is the owner flags' priority bit: listed beyond 3000, ahead of the others.
  mLockOn.mOwnerFlags = LOCKON_PRIORITY;
  mLockOn.mpOwner = this;
  // A body with three joints or fewer has no bone 3; the position and the jitter link are then
  // both left out.
  mLockOn.mpMatrix = BoneMatrix(3);
  if (mLockOn.mpMatrix != nullptr) Vu0GetMatrixTrans(&mLockOn.mPos, mLockOn.mpMatrix);
  // The bone holds a pointer to this member, so the jitter is linked for good and is switched
  // through mEnable, which starts at 0.
  if (CBone* bone = GetBone(3)) bone->mpConstraint = &mJitter;
  mJitter.mEnable = 0;

  // 8. A member with one blade hides the other and the body part that would hold it.
  if (mWeaponSide == EM026_SIDE_FIRST) {
    mBodyDraw.HidePart(3);
    mWeaponDraw[1].GetModel()->HideAllParts();
    mWeaponDraw[1].GetModel()->ClearCalcAlways();
  } else if (mWeaponSide == EM026_SIDE_SECOND) {
    mBodyDraw.HidePart(2);
    mWeaponDraw[0].GetModel()->HideAllParts();
  }

  // 9, 10. Grips, the variant's body look, motion state, decisions and switches.
  mGrip[0] = 0;
  // With grips 0 and 1, PlaceWeapon hangs the first blade on body bone 7 and the second on bone
  // 11.
  mGrip[1] = 1;
  const SBodyLook& look = kBodyLook[mVariant % 3];
  mBodyDraw.SetMaterialColorA(0, look.colorA);
  mBodyDraw.SetMaterialColorB(0, look.colorB);
  mBodyDraw.SetMaterialAlphaA(0, look.alphaA);
  mBodyDraw.SetMaterialAlphaB(0, look.alphaB);
  EnemyRotation(this) = Velocity() = Acceleration() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mVelLimit = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mPitch = 0;
  Vu0UnitMatrix(&mBodyMatrix);
  for (FMATRIX& m : mWeaponMatrix) Vu0UnitMatrix(&m);
  mGuardRule = 255;
  mHpStep = 0;
  mAttackReady = 0;
  mGuardHits = 0;
  mLastPlayerAttack = mPlayerAttackCount = 0;
  mHighTime = 0.0f;
  mThinkTimer = mNextThinkTimer = mTimer1 = mTimer2 = mHitStop = 0.0f;
  mReqAction = -1;
  mMotionFlags = 0;
  UpdateHpRatio();
  mShellSignal = -1;
  mGravityOn = mCollisionOn = mLockOnOn = mTurnOn = mDeathCheckOn = mReactOn = 1;
  ResetAttackWait();
  mAttackTolerance = data.attackTolerance[mLevelBand];
  // Reads mLevelBand and the weapon side, so both must be final by now.
  mGuardLimit = GuardLimit();
  if (mWeaponSide == EM026_SIDE_BOTH) {
    CreatePowerEffects();
  } else {
    mCharged = 0;
  }
  // Opens the gate that PostMove and Draw test; until this is 1 neither places nor draws anything.
  CWork::mStep[0] = 1;

  // 11. Camera fade and the four blade trails.
  SetCameraFade(400.0f, 300.0f, 128, 32);
  // Joint 0 of a blade supplies the matrix its two trails follow, and null is passed when the
  // blade has no joints.
  const FMATRIX* tip0 = mWeaponBoneNum[0] > 0 ? mpWeapon[0][0]->mpWorld : nullptr;
  const FMATRIX* tip1 = mWeaponBoneNum[1] > 0 ? mpWeapon[1][0]->mpWorld : nullptr;
  // All four trails are created even for a member with one blade; the references are kept so that
  // EndTrails can end them.
  mTrail[0] = CWorkRef::Of(CAfterImage::Create(13, tip0));
  mTrail[1] = CWorkRef::Of(CAfterImage::Create(15, tip0));
  mTrail[2] = CWorkRef::Of(CAfterImage::Create(14, tip1));
  mTrail[3] = CWorkRef::Of(CAfterImage::Create(16, tip1));

  // 12. Where it starts and how.
  uint32_t standing = 0;
  // Takes the four bytes at offset 52 as raw bits, which avoids an unaligned or wrongly typed
  // read; only zero or non-zero matters below.
  std::memcpy(&standing, reinterpret_cast<const uint8_t*>(&mEnemyCreateData) + 52, sizeof(standing));
  if (InArenaRoom()) {
    mPos = mEnemyCreateData.Pos;
    // The pair starts 780 apart in x on the same z line, while the single slot 16 matches neither
    // test and keeps the record's x.
    if (mPairSlot == 0) mPos.x = 2900.0f;
    if (mPairSlot == 1) mPos.x = 2120.0f;
    mPos.y = standing != 0 ? 0.0f : 100.0f;
    mPos.z = 2125.0f;
    mPos.w = 1.0f;
    // A non-zero word starts action 2 at y = 0; zero starts action 1 at y = 100. Outside the arena
    // rooms the start is action 2 at the record's position.
    ChangeAction(standing != 0 ? 2 : 1);
  } else {
    mPos = mEnemyCreateData.Pos;
    mPos.w = 1.0f;
    ChangeAction(2);
  }

  // 13. Facing the player.
  SetTargetPlayer();
  CalcTargetDist();
  // Depends on mPos, so it has to follow the placement above.
  SetYaw16(CalcTargetAngle());

  // 14. The two thrown blades.
  CEm026Shl00::Create(this, 0);
  // Both are created whichever blades this member holds.
  CEm026Shl00::Create(this, 1);

  // 15, 16. The gauge and, in the arena, the pair camera. Without the gauge file the fight goes on.
  if (SLoadOne* file = gLoadCtrl.GetLoadedOne(6, 3)) {
    // The gauge receives the address of the HP value and not just its amount, so it is killed in
    // OnKillRequest before this object goes. Index 0 gives gauge 1, any other gives 2.
    mGauge = CUIDCockpit01::Create(file, &mDamageResult.hp, mDamageResult.hp, mPairIndex == 0 ? 1 : 2);
  }
  if (InArenaRoom()) UtilReqBossCamera(5, nullptr, 0);
  return true;
}

void CEm026::BindBlock() { EmRoutineBindDamage(&mDamageParam, *mpBlock); }

// Doubles the level's limit for a fighter with both blades: 3 becomes 6. The result is cut to a
// byte, so a table value above 127 would wrap when doubled.
uint8_t CEm026::GuardLimit() const {
  const uint8_t limit = Em026Data().guardLimit[mLevelBand];
  return static_cast<uint8_t>(mWeaponSide == EM026_SIDE_BOTH ? limit * 2 : limit);
}

// HP 250 of 1000 gives 0.25. A maximum of 0 gives 1.0, which avoids the division and reads as
// unhurt.
void CEm026::UpdateHpRatio() {
  const float max = mDamageParam.calc.hp;
  mHpRatio = max > 0.0f ? mDamageResult.hp / max : 1.0f;
}

// ---- Release ----

void CEm026::OnExit() {
  // The trails follow the blades' matrices and end with them, also when the member is destroyed
  // unasked.
  EndTrails();
  mBodyDraw.Release();
  for (CDraw& d : mWeaponDraw) d.Release();
  for (CDraw& d : mCostumeDraw) d.Release();
  for (int s = 0; s < 3; ++s) mShadow[s].Release();
  // Comes after the draws and shadows, which were set up on these bones.
  mBoneFrames.Release();
}

// Cuts the ties that others have to this enemy while it still exists: gauge, power effects, trails
// and its entry with the enemy set controller.
void CEm026::OnKillRequest() {
  mGauge.Kill();
  RemovePowerEffect(0);
  RemovePowerEffect(1);
  EndTrails();
  mLifeStage = 4;
  CGameMediator* mediator = GetGameMediator();
  // Either pointer may be null, and the enemy then simply has no list to leave.
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
}

// Runs from both OnKillRequest and OnExit. Clearing each reference makes the second call do
// nothing, and Get() gives null for a trail that has already ended.
void CEm026::EndTrails() {
  for (CWorkRef& trail : mTrail) {
    if (CWork* t = trail.Get()) t->RequestKill();
    trail.Clear();
  }
}

void CEm026::DropGoneLinks() {
  // The effect and trail references answer null by themselves once theirs ended.
  mController.DropGone();
}

// ---- Post-move and drawing ----

void CEm026::PlaceWeapon(int hand) {
  struct Grip {
    FVECTOR offset;
    FVECTOR rotation;
  };
  // Half turns about x and z with -10 degrees about y, in radians.
  static constexpr FVECTOR kTurned{3.1415927f, -0.17453292f, 3.1415927f, 0.0f};
  // Indexed by grip: 0 is on body bone 7, 1 and 2 are on bone 11 with equal offsets, and 3 sits 64
  // units along negative z from joint 2 of the other blade.
  static constexpr Grip kGrips[4] = {{{-20.0f, -5.5f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
                                     {{20.0f, -5.5f, 0.0f, 1.0f}, kTurned},
                                     {{20.0f, -5.5f, 0.0f, 1.0f}, kTurned},
                                     {{0.0f, 0.0f, -64.0f, 1.0f}, kTurned}};
  // The mask keeps the index inside the four entries whatever the byte holds.
  const int grip = mGrip[hand] & 3;
  const FMATRIX* bone = nullptr;
  if (grip == 0) {
    bone = BoneMatrix(7);
  } else if (grip == 3) {
    // XOR with 1 turns hand 0 into 1 and 1 into 0. PostMove places hand 0 first, so a second blade
    // in grip 3 follows the first blade's pose of this same frame.
    const int other = hand ^ 1;
    bone = mWeaponBoneNum[other] > 2 ? mpWeapon[other][2]->mpWorld : nullptr;
  } else {
    bone = BoneMatrix(11);
  }
  FMATRIX m;
  Vu0UnitMatrix(&m);
  // Rotation goes in before the offset, so the offset is measured along the bone's axes and not
  // along the turned blade's. Multiplying by the bone matrix comes last and carries both into the
  // world.
  Vu0RotMatrixXYZ(&m, &m, &kGrips[grip].rotation);
  Vu0TransMatrix(&m, &m, &kGrips[grip].offset);
  // Without a bone the grip matrix is used as it stands, which puts the blade near the world
  // origin.
  if (bone != nullptr) Vu0MulMatrix(&m, bone, &m);
  // Kept for Draw, which uses the same matrix later in the frame.
  mWeaponMatrix[hand] = m;
  mWeaponDraw[hand].CalcMatrix(&mWeaponMatrix[hand]);
}

void CEm026::PostMove() {
  // Applies the collision push after the move. The translation is in row 3 of the correction
  // matrix, and w is 0 because it is a displacement: a push of (5, 0, -2) shifts the actor and its
  // bones by just that.
  if (mCollisionOn != 0) {
    const FMATRIX& push = mCollision.mCorrection[0];
    const FVECTOR out{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
    mPos.x += out.x;
    mPos.y += out.y;
    mPos.z += out.z;
    // The bones' world matrices are already computed, so changing mPos alone would leave the body
    // drawn at the place before the push.
    for (int i = 0; i < mBodyBoneNum; ++i) {
      FMATRIX* world = mpBody[i] != nullptr ? mpBody[i]->mpWorld : nullptr;
      if (world == nullptr) continue;
      world->m[3][0] += out.x;
      world->m[3][1] += out.y;
      world->m[3][2] += out.z;
      world->m[3][3] = 1.0f;
    }
    mPushBackOffset = out;
  }
  // The push above still applies when this returns; only the attached parts wait for the set-up to
  // finish.
  if (CWork::mStep[0] != 1) return;
  // Must follow the push, because the grips read the corrected bone matrices.
  if (HoldsFirst(mWeaponSide)) PlaceWeapon(0);
  if (HoldsSecond(mWeaponSide)) PlaceWeapon(1);
  for (int c = 0; c < 2; ++c) {
    if (mVariant != c + 1) continue;
    // The cloth takes the actor's current speed each frame, so it slows or stops along with the
    // motion.
    mChain[c].mRate = mSpeed;
    // The costume hangs on body bone 12 and keeps its last pose if the body has no such bone.
    if (const FMATRIX* bone12 = BoneMatrix(12)) mCostumeDraw[c].CalcMatrix(bone12);
  }
}

void CEm026::Draw() {
  if (CWork::mStep[0] != 1) return;
  // 128 is full opacity; below it the models are switched to translucent drawing before the alpha
  // is set, and both must happen before the first Draw call.
  if (mFadeAlpha < 128) {
    // The closing fade of a lone death.
    mBodyDraw.GetModel()->SetOtTrans();
    if (mVariant == 1 || mVariant == 2) mCostumeDraw[mVariant - 1].GetModel()->SetOtTrans();
    GraphSetTransAlpha(mFadeAlpha);
  }
  mBodyDraw.Draw(&mBodyMatrix);
  mShadow[0].Draw();
  // Skipping by the opposite side lets EM026_SIDE_BOTH pass this test and the next, so such a
  // fighter draws both blades and their shadows.
  if (mWeaponSide != EM026_SIDE_SECOND) {
    mWeaponDraw[0].Draw(&mWeaponMatrix[0]);
    mShadow[1].Draw();
  }
  if (mWeaponSide != EM026_SIDE_FIRST) {
    mWeaponDraw[1].Draw(&mWeaponMatrix[1]);
    mShadow[2].Draw();
  }
  if (mVariant == 1 || mVariant == 2) mCostumeDraw[mVariant - 1].Draw(&mBodyMatrix);
}
