// The chained boss: object, creation, set-up, the frame, drawing, death and removal.
#include "game/enemy/em025/CEm025.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CStage.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "game/world/CCollisionScr.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "high/collision/CCollision.h"

namespace {

// Runs a boss made of a body and three mounted parts as a step machine. Creation reads the joint
// counts out of the package's models and allocates the bones; the first Move then runs the set-up,
// and later ones run the fight, the death or the fade. A running frame goes in a fixed order:
// motion tables, action, blend weights, bone matrices, then collision and chains, since the later
// stages read what the earlier ones wrote. The table, mount bone and motion bank of a part follow
// its role, which rotates, while its model, vitality and collision stay with its index.
constexpr const char* kSource = "game/CEm025";
constexpr float kRegrowStart[4] = {4000.0f, 2000.0f, 1800.0f, 1600.0f};
constexpr int kModelJointByte = 0x11;  // the joint count in a model's header

constexpr SComPowerUp kPowerUp{100.0f, 300.0f, {-0.02f, -0.04f, -0.07f, -0.15f, 0.05f}, -200.0f};
constexpr float kDistBands[2] = {300.0f, 600.0f};
constexpr float kLevelBands[6] = {100.0f, 140.0f, 300.0f, 800.0f, 900.0f, 1200.0f};
constexpr float kDesire[6] = {120.0f, 100.0f, 80.0f, 70.0f, 60.0f, 50.0f};
constexpr SComCone kCones[3] = {{500.0f, 30.0f, 3.0f}, {1500.0f, 20.0f, 1.0f}, {3000.0f, 10.0f, 0.5f}};
const SComParam kComParam{{}, {}, {}, kDistBands, kLevelBands, kDesire, kCones, &kPowerUp};

// The crush of a destroyed part.
constexpr SMdlCrushParam kCrushParam{0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 100.0f, 0.2f,
                                     0.9f, 0.9f, -0.1f, 1.0f, 1, 0, 3, 0x1000000};

}  // namespace

CPlayer* CEm025::MainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

FVECTOR CEm025::PlayerPos() {
  CPlayer* player = MainPlayer();
  return player != nullptr ? FVECTOR{player->mPos.x, player->mPos.y, player->mPos.z, 1.0f} : EM025_ARENA_CENTRE;
}

namespace {

// The joint count of model item n; -1 when the item is absent or too short to hold its header.
int ModelJoints(void* package, uint32_t size, int n) {
  uint32_t itemSize = 0;
  const uint8_t* item = PackageItem(package, size, static_cast<uint32_t>(n), &itemSize);
  // The count sits at byte 17, so an item needs at least 18 bytes. The -1 fails the lower bound of
  // the checks in CreateSized, which turns a bad package into a failed creation.
  if (item == nullptr || itemSize <= kModelJointByte) return -1;
  return item[kModelJointByte];
}

}  // namespace

CEm025::CEm025() {
  mAim.Init();
  for (CCnsRandom& jitter : mJitter) jitter.Init();
  for (CLockOnTarget& lockOn : mLockOn) lockOn.Init();
  SetDamageParam(&mDamageParam);
  Vu0UnitMatrix(&mBodyMtx);
  Vu0UnitMatrix(&mBodyMtxCopy);
}

CEm025::~CEm025() = default;

CNonPlayer* CEm025::Create(SEnemyCreateData* record, void* package) {
  return CreateSized(record, package, CNonPlayerDeath::LoadedPackageSize(package, record));
}

CNonPlayer* CEm025::CreateSized(SEnemyCreateData* record, void* package, uint32_t packageSize) {
  // The skeletons come from the models' headers; each must fit its array.
  const int body = ModelJoints(package, packageSize, EM025_ITEM_BODY);
  int parts[EM025_PARTS];
  for (int k = 0; k < EM025_PARTS; ++k) parts[k] = ModelJoints(package, packageSize, EM025_ITEM_PART + k);
  const int anchor = ModelJoints(package, packageSize, EM025_ITEM_ANCHOR);
  // The counts come from package data and the bone pointers go into fixed member arrays, so they
  // are checked before anything is allocated. A count above its limit would write past the array.
  if (!KernelAssert(body >= 0 && body <= EM025_BODY_BONES, "body joints <= 40", kSource, __LINE__)) return nullptr;
  for (int k = 0; k < EM025_PARTS; ++k) {
    if (!KernelAssert(parts[k] >= 0 && parts[k] <= EM025_PART_BONES, "part joints", kSource, __LINE__)) return nullptr;
  }
  if (!KernelAssert(anchor >= 0 && anchor <= EM025_ANCHOR_BONES, "anchor joints", kSource, __LINE__)) return nullptr;

  CWorkPull pull;
  CEm025* enemy = pull.Start<CEm025>(ENEMY_WORK_LIST);
  if (enemy == nullptr) return nullptr;
  // The bone frames live in the enemy's own 400-slot store, so this has to come before the first
  // AllocBones.
  pull.UseBoneFrames(&enemy->mBoneFrames);
  pull.AllocBones(enemy->mpBodyBone, body);
  for (int k = 0; k < EM025_PARTS; ++k) {
    pull.AllocBones(enemy->mpPartBone[k], parts[k]);
    // The second bone set of a part belongs to mPartPlayer. It lets another motion be posed beside
    // the main one, so that UpdateBones can blend the two.
    pull.AllocBones(enemy->mpPartBoneB[k], parts[k]);
  }
  pull.AllocBones(enemy->mpAnchorBone, anchor);
  // Fitting the separate arrays is not enough: at their limits the skeletons would need 40 + 3 x 2
  // x 60 + 40 = 440 slots, more than the 400 there are. This result is what catches that case.
  if (!pull.End()) return nullptr;
  enemy->mBoneFrameNum = pull.GetUsed();
  enemy->mBodyBones = body;
  for (int k = 0; k < EM025_PARTS; ++k) enemy->mPartBones[k] = parts[k];
  enemy->mAnchorBones = anchor;
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  enemy->mpPackage = package;
  enemy->mPackageSize = packageSize;
  return enemy;
}

void CEm025::SetFreeSphereRadius(float radius) { WriteF32LE(&mFreeShape[0][32], radius); }

void CEm025::InitAi(const SEnemyCreateData* record, const SComParam* param, IComActionState* state, IActor* owner) {
  CCom::Init(record, param, state, owner);
  mBaseLevel = EmRoutineDifficulty();
  mTargetAngle = 0;
  mTargetDist = 0.0f;
  mWaitTimer = 0.0f;
  mHitStop = 0.0f;
  mComActionType = 0;
  mComActionChanged = 0;
  std::fill(std::begin(mComActionWord), std::end(mComActionWord), 0);
  InitPowerUp(&kPowerUp);
}

void CEm025::ChangeAction(int32_t type) {
  mComActionType = type;
  mComActionChanged = 1;
  std::fill(std::begin(mComActionWord), std::end(mComActionWord), 0);
}

// Sorts the level into four bands, with a boundary value belonging to the upper band: 129 gives 0,
// 130 gives 1, 500 gives 2 and 700 gives 3. LevelRow multiplies the result by 3 and adds the phase
// to index the twelve-value rows.
int CEm025::GetLevelIndex() const {
  const float level = GetLevel();
  if (level < 130.0f) return 0;
  if (level < 500.0f) return 1;
  if (level < 700.0f) return 2;
  return 3;
}

// Reads bone 4 of the part, the same bone its lock-on target uses. On false, out is left
// untouched.
bool CEm025::GetPartPoint(int k, FVECTOR* out) const {
  const FMATRIX* m = PartBoneMatrix(k, 4);
  if (m == nullptr) return false;
  Vu0GetMatrixTrans(out, m);
  return true;
}

const FMATRIX* CEm025::PartBoneMatrix(int k, int bone) const {
  // The range test on k has to stand first, because the same condition goes on to index mPartBones
  // and mpPartBone with it.
  if (k < 0 || k >= EM025_PARTS || bone < 0 || bone >= mPartBones[k] || mpPartBone[k][bone] == nullptr) return nullptr;
  return mpPartBone[k][bone]->mpWorld;
}

// ---- Set-up ----

void CEm025::Setup() {
  // Any missing item or failed check ends the boss through the normal kill path, so OnKillRequest
  // must cope with a set-up that stopped half way.
  if (!SetupParts()) {
    mDead = 1;
    RequestKill();
  }
}

bool CEm025::SetupParts() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM025_CLASS_CODE;
  for (int n = 0; n < EM025_ITEMS; ++n) {
    mpItem[n] = PackageItem(mpPackage, mPackageSize, static_cast<uint32_t>(n), &mItemSize[n]);
    // The pointer and size are stored even for these items, so mpItem[7] to mpItem[11] may be null
    // while the other entries are known to be present after this loop.
    if (n >= 7 && n <= 11) continue;  // not read by this boss
    if (!KernelAssert(mpItem[n] != nullptr, "package item", kSource, __LINE__)) return false;
  }

  // The player holds a bare pointer to the boss from here on. OnKillRequest clears it again,
  // provided it still points at this boss.
  if (CPlayer* player = MainPlayer()) player->mpChainedBoss = this;
  CWork::mStep[0] = 1;
  CWork::mStep[1] = EM025_ACT_IDLE;

  // Models.
  const void* textures = mpItem[EM025_ITEM_TEXTURES];
  const uint32_t texturesSize = mItemSize[EM025_ITEM_TEXTURES];
  // Maps a draw index to its package item. Draw 6 is the second part's armour, 13 + 6 - 5 = item
  // 14; draw 15 is the second ornament, 16 + 15 - 14 = item 17. Draws 8 to 12 share the one chain
  // model. The comparisons rely on the ascending order of the draw enum.
  auto itemOf = [](int draw) {
    if (draw == EM025_DRAW_BODY) return static_cast<int>(EM025_ITEM_BODY);
    if (draw == EM025_DRAW_BODY_ARMOR) return static_cast<int>(EM025_ITEM_BODY_ARMOR);
    if (draw < EM025_DRAW_PART_ARMOR) return EM025_ITEM_PART + draw - EM025_DRAW_PART;
    if (draw < EM025_DRAW_CHAIN) return EM025_ITEM_PART_ARMOR + draw - EM025_DRAW_PART_ARMOR;
    if (draw < EM025_DRAW_ANCHOR) return static_cast<int>(EM025_ITEM_CHAIN);
    if (draw == EM025_DRAW_ANCHOR) return static_cast<int>(EM025_ITEM_ANCHOR);
    return EM025_ITEM_ORNAMENT + draw - EM025_DRAW_ORNAMENT;
  };
  for (int d = 0; d < EM025_DRAWS; ++d) {
    if (!mDraw[d].SetModel(mpItem[itemOf(d)], textures, texturesSize)) return false;
  }
  mDraw[EM025_DRAW_BODY].SetTexFlag(1);
  for (int k = 0; k < EM025_PARTS; ++k) mDraw[EM025_DRAW_PART + k].SetTexFlag(1);
  for (int d = EM025_DRAW_CHAIN; d < EM025_DRAW_ANCHOR; ++d) mDraw[d].SetKeepMatrix(1);
  mDraw[EM025_DRAW_BODY_ARMOR].SetKeepMatrix(1);
  for (int k = 0; k < EM025_PARTS; ++k) mDraw[EM025_DRAW_PART_ARMOR + k].SetKeepMatrix(1);
  mDraw[EM025_DRAW_BODY_ARMOR].GetModel()->SetOtLvSemi();
  for (int k = 0; k < EM025_PARTS; ++k) mDraw[EM025_DRAW_PART_ARMOR + k].GetModel()->SetOtLvSemi();
  std::fill(std::begin(mCrushStarted), std::end(mCrushStarted), 0);
  for (int c = 0; c < 2; ++c) {
    if (!KernelAssert(mKeyCurve[c].SetChannel(c, mpItem[EM025_ITEM_KEYS], mItemSize[EM025_ITEM_KEYS]), "key curve",
                      kSource, __LINE__)) {
      return false;
    }
  }

  // Motions.
  mBodyMotion = SMotionBank{mpItem[EM025_ITEM_BODY_MOTION], mItemSize[EM025_ITEM_BODY_MOTION]};
  mDraw[EM025_DRAW_BODY].AttachMotion(&mBodyMotion, mpBodyBone);
  for (int k = 0; k < EM025_PARTS; ++k) {
    mPartMotion[k] = SMotionBank{mpItem[EM025_ITEM_PART_MOTION + k], mItemSize[EM025_ITEM_PART_MOTION + k]};
    mDraw[EM025_DRAW_PART + k].AttachMotion(&mPartMotion[k], mpPartBone[k]);
    // Same model as the main motion of the part, but with bone set B, so posing this player does
    // not overwrite the main pose.
    mPartPlayer[k].SetModel(mDraw[EM025_DRAW_PART + k].GetModel(), mpPartBoneB[k]);
  }
  mDraw[EM025_DRAW_ANCHOR].AttachMotion(nullptr, mpAnchorBone);

  // AI.
  mPhase = 0;
  for (int i = 0; i < 8; ++i) mDamageRates.rates.classRate[i] = kEm025DamageBlock.kindRate[i];
  for (int i = 0; i < 2; ++i) mDamageRates.rates.typeRate[i] = kEm025DamageBlock.typeRate[i];
  mpCom = this;
  InitAi(&mEnemyCreateData, &kComParam, this, this);

  // Placement.
  mPos = EM025_ARENA_CENTRE;
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  const FVECTOR rotation{0.0f, 3.1415927f, 0.0f, 0.0f};
  // The half turn about y is built first and the translation applied after it, so the boss turns
  // in place. MoveRun reads mPos back from mBodyMtx, so a move has to be made in the matrix; a
  // change to mPos alone is overwritten in the same frame.
  Vu0RotMatrix(&mBodyMtx, &unit, &rotation);
  Vu0TransMatrix(&mBodyMtx, &mBodyMtx, &EM025_ARENA_CENTRE);
  mBodyMtxCopy = mBodyMtx;
  mDraw[EM025_DRAW_BODY].CalcMatrix(&mBodyMtx);

  // Collision.
  const auto* list = static_cast<const uint8_t*>(mpItem[EM025_ITEM_COLLISION]);
  const auto* shapes = static_cast<const uint8_t*>(mpItem[EM025_ITEM_SHAPES]);
  // The body and the parts share one list, one shape table and one status table. They differ in
  // the damage receiver passed last, which is how a hit is told apart by where it landed.
  mBodyCollision.Init(list, mItemSize[EM025_ITEM_COLLISION], shapes, mItemSize[EM025_ITEM_SHAPES], 2, kEm025AttackStatus, 20, this,
                      &mBodyDamage);
  for (int k = 0; k < EM025_PARTS; ++k) {
    mPartCollision[k].Init(list, mItemSize[EM025_ITEM_COLLISION], shapes, mItemSize[EM025_ITEM_SHAPES], 2, kEm025AttackStatus, 20,
                           this, &mPartDamage[k]);
  }

  // The free attack volumes: a sphere of radius 100 and a box of extents 1000, 50, 1000.
  mFreeShape[0][0] = COLLISION_KIND_SPHERE;
  WriteF32LE(&mFreeShape[0][28], 1.0f);
  SetFreeSphereRadius(100.0f);
  mFreeShape[1][0] = COLLISION_KIND_BOX;
  WriteF32LE(&mFreeShape[1][28], 1.0f);
  WriteF32LE(&mFreeShape[1][40], 1000.0f);
  WriteF32LE(&mFreeShape[1][44], 50.0f);
  WriteF32LE(&mFreeShape[1][48], 1000.0f);
  for (int i = 0; i < 2; ++i) {
    // No damage receiver is given here, unlike for the body and the parts: these volumes serve
    // attacks and do not take hits.
    mFreeCollision[i].Init(mFreeList[i], sizeof(mFreeList[i]), mFreeShape[i], sizeof(mFreeShape[i]), 3,
                           kEm025AttackStatus, 20, this, nullptr);
  }

  // Vitality.
  mBodyHp = 2400.0f;
  mPartHp[0] = 1650.0f;
  mPartHp[1] = 1600.0f;
  mPartHp[2] = 1550.0f;
  mHp = EM025_HP_MAX;
  std::fill(std::begin(mPartAlive), std::end(mPartAlive), 1);
  for (int k = 0; k < EM025_PARTS; ++k) mPartDamage[k].Init(nullptr, nullptr, nullptr, this, k);
  // Index 3 stands for the body, after the parts' 0 to 2.
  mBodyDamage.Init(nullptr, nullptr, nullptr, this, 3);

  // The roles must be set before BindCharTables below, which picks the tables and motion banks by
  // them.
  for (int k = 0; k < EM025_PARTS; ++k) mPartRole[k] = static_cast<uint8_t>(k);
  mPartKillLeft = 3;
  mReqChainBreak = mReqStagger = mReqLeadTurn = mRegrowForced = 0;
  mRegrowTimer = kRegrowStart[GetLevelIndex()];
  BindCharTables();
  mLockOn[0].mpOwner = this;

  // The chains read five 4-byte collision entries.
  if (!KernelAssert(mItemSize[EM025_ITEM_CHAIN_ENTRIES] >= 5 * 4, "chain entries", kSource, __LINE__)) return false;
  CreateChains();

  EffectSystemLoadPack(mpItem[EM025_ITEM_EFFECTS], mItemSize[EM025_ITEM_EFFECTS], 2);
  for (CEffectRef& e : mIdleEffect) e.Clear();
  for (CEffectRef& e : mActionEffect) e.Clear();
  StartIdleEffects();
  // The gauge needs its resources loaded; without them the boss goes without one.
  if (SLoadOne* gaugeFile = gLoadCtrl.GetLoadedOne(6, 3)) {
    // The gauge is given the address of mHp rather than its value, and is held through a checked
    // reference because it can end on its own. OnKillRequest asks it to end together with the
    // boss.
    mGauge = CWorkRef::Of(CUIDCockpit01::Create(gaugeFile, &mHp, EM025_HP_MAX, 0));
  }

  // Ground below the centre; motion 0 everywhere.
  if (CGameMediator* mediator = GetGameMediator(); mediator != nullptr && mediator->mpStage != nullptr) {
    if (CCollisionScr* scenery = mediator->mpStage->GetCollisionScr()) {
      const FVECTOR probe{EM025_ARENA_CENTRE.x, EM025_ARENA_CENTRE.y + 100.0f, EM025_ARENA_CENTRE.z, 1.0f};
      // The probe starts 100 above the centre and falls back to the centre when it finds no
      // ground. Without a stage or its scenery mGroundPoint keeps its initial value.
      if (!scenery->CheckGround(&probe, &mGroundPoint, nullptr, 16)) mGroundPoint = EM025_ARENA_CENTRE;
    }
  }
  SetMotionAll(0);

  std::fill(std::begin(mPartBlend), std::end(mPartBlend), 1.0f);
  // The motion is chosen first, then the bones are posed, and the chains and collision follow. The
  // lock-on set-up further down also reads world matrices, so it too has to stay after this call.
  UpdateBones();
  SettleChains();
  mBodyCollision.Update(0, mSpeed);
  for (int k = 0; k < EM025_PARTS; ++k) {
    if (mPartAlive[k] != 0) mPartCollision[k].Update(0, mSpeed);
  }

  // Armour, the first decision.
  std::fill(std::begin(mArmorBroken), std::end(mArmorBroken), 0);
  std::fill(std::begin(mArmorCounter), std::end(mArmorCounter), 99.0f);
  std::fill(std::begin(mPartMotionState), std::end(mPartMotionState), 0);
  std::fill(std::begin(mPartMotionRequest), std::end(mPartMotionRequest), 0);
  Think(255);
  SetEnemyYaw(this, 0x7FFF);
  mDamageWindow = 1000.0f;
  mStaggerGauge = 1000.0f;
  mAimState = 0;

  // Aim at the player from body bone 5.
  mAim.Init();
  mAim.mAimMode = CNS_DIR_STORED_POS;
  mAim.mAimLimit = 1;
  // The limit is given as cosine and sine of 45 degrees, about 0.707 each, and the threshold as
  // the cosine of 60 degrees, 0.5. The weight of 1 lasts until the first running frame, when
  // UpdateAimWeight replaces it with mAimWeight.
  mAim.mAimLimitCos = std::cos(3.1415927f / 4.0f);
  mAim.mAimLimitSin = std::sin(3.1415927f / 4.0f);
  mAim.mAimThreshold = std::cos(3.1415927f / 3.0f);
  mAim.mAimWeight = 1.0f;
  if (CPlayer* player = MainPlayer()) mAim.mAim = FVECTOR{player->mPos.x, player->mPos.y, player->mPos.z, 1.0f};
  // The bones point at constraint members of this object. The joint counts are tested because a
  // package may hold a smaller skeleton than these fixed bone numbers expect, and the pointers
  // beyond the count are null.
  if (mBodyBones > 5) mpBodyBone[5]->mpConstraint = &mAim;

  mMotionSpeed = 1.0f;
  mColorOn = 0;
  mComboActive = 0;
  mComboRow = mComboPos = 0;
  for (int j = 0; j < 5; ++j) {
    mJitter[j].Init();
    mJitter[j].mEnable = 0;
  }
  for (int k = 0; k < EM025_PARTS; ++k) {
    // Jitters 0 to 2 sit on the root bones of the parts, 3 and 4 on two body bones. They are
    // attached once and start disabled, so switching mEnable is enough to use them.
    if (mPartBones[k] > 0) mpPartBone[k][0]->mpConstraint = &mJitter[k];
  }
  if (mBodyBones > 13) mpBodyBone[13]->mpConstraint = &mJitter[3];
  if (mBodyBones > 18) mpBodyBone[18]->mpConstraint = &mJitter[4];

  // Lock-on: body bones 15 and 20, bone 4 of each part; each a priority target (listed beyond
  // 3000, ahead of the others).
  auto lockOn = [this](CLockOnTarget& target, const FMATRIX* m) {
    target.Init();
    target.mOwnerFlags = LOCKON_PRIORITY;
    target.mpOwner = this;
    target.mpMatrix = m;
    // The target keeps the matrix pointer and so can follow the bone; this copy gives it a valid
    // position at once. With a missing bone both the pointer and the copy are left out.
    if (m != nullptr) Vu0GetMatrixTrans(&target.mPos, m);
  };
  lockOn(mLockOn[0], mBodyBones > 15 ? mpBodyBone[15]->mpWorld : nullptr);
  lockOn(mLockOn[1], mBodyBones > 20 ? mpBodyBone[20]->mpWorld : nullptr);
  for (int k = 0; k < EM025_PARTS; ++k) lockOn(mLockOn[2 + k], PartBoneMatrix(k, 4));

  // Set-up takes the place of a running frame, so the draw for this frame must be requested here.
  CWorkTrans::RequestDraw(this);
  UtilReqBossCamera(3, this, 0);
  return true;
}

// ---- Motion ----

void CEm025::BindCharTables() {
  // Rebinds the tables after the roles were set or rotated. The item and motion bank go by role,
  // the draw and collision by part index. With roles 1, 2, 0, part 0 plays table item 26 + 1 = 27
  // from bank 1 on its own model. Table set A drives the main motion; set B drives the blended one
  // and gets no collision manager, so it does not steer the part's volumes.
  mBodyModels[0] = mDraw[EM025_DRAW_BODY].GetModel();
  mBodyTbl.Init(mpItem[EM025_ITEM_BODY_TABLE], mItemSize[EM025_ITEM_BODY_TABLE], 0, 1, &mBodyMotion, 1,
                &mDraw[EM025_DRAW_BODY], mBodyModels, 1, &mFrameStep, &mBodyCollision);
  for (int k = 0; k < EM025_PARTS; ++k) {
    const int role = mPartRole[k];
    mPartModels[k][0] = mDraw[EM025_DRAW_PART + k].GetModel();
    mPartTblA[k].Init(mpItem[EM025_ITEM_PART_TABLE + role], mItemSize[EM025_ITEM_PART_TABLE + role], 0, 1,
                      &mPartMotion[role], 1, &mDraw[EM025_DRAW_PART + k], mPartModels[k], 1, &mFrameStep,
                      &mPartCollision[k]);
    mPartTblB[k].Init(mpItem[EM025_ITEM_PART_TABLE + role], mItemSize[EM025_ITEM_PART_TABLE + role], 0, 1,
                      &mPartMotion[role], 1, &mPartPlayer[k], mPartModels[k], 1, &mFrameStep, nullptr);
  }
}

// Direction 0 turns roles 0, 1, 2 into 1, 2, 0; any other value gives 2, 0, 1. The old values are
// copied first because the assignments overwrite one another's sources. The result stays a
// permutation, which GetLeadPosition relies on to find role 0, and the tables must be rebound
// since they were chosen by the old roles.
void CEm025::RotateRoles(int dir) {
  const uint8_t r0 = mPartRole[0], r1 = mPartRole[1], r2 = mPartRole[2];
  if (dir == 0) {
    mPartRole[0] = r1, mPartRole[1] = r2, mPartRole[2] = r0;
  } else {
    mPartRole[0] = r2, mPartRole[1] = r0, mPartRole[2] = r1;
  }
  BindCharTables();
}

int CEm025::GetLeadPosition() const {
  for (int k = 0; k < EM025_PARTS; ++k) {
    if (mPartRole[k] == 0) return k;
  }
  return -1;
}

void CEm025::SetMotionAll(int no) {
  mMotionNo = no;
  // Table set B is left alone: the extra part motions are started by UpdatePartMotions and run
  // beside this one.
  mBodyTbl.SetTable(0, no);
  for (CCharTblMgr& table : mPartTblA) table.SetTable(0, no);
}

void CEm025::SetMotionAllEx(int no, int frames) {
  mMotionNo = no;
  // The table call takes the frames as one byte. Without the cap, 300 would wrap to 44 instead of
  // becoming 255.
  const auto f = static_cast<uint8_t>(frames > 255 ? 255 : frames);
  mBodyTbl.SetTableEx(0, no, -1, 255, 255, f);
  for (CCharTblMgr& table : mPartTblA) table.SetTableEx(0, no, -1, 255, 255, f);
}

void CEm025::UpdateMotion() {
  mBodyTbl.SetGroundInfo(&mPos, &mGroundPoint, nullptr);
  // The tables were bound to the address of mFrameStep, so it must hold this frame's step before
  // the first Update.
  mFrameStep = mSpeed * mMotionSpeed;
  mBodyTbl.Update();
  for (int k = 0; k < EM025_PARTS; ++k) {
    mPartTblA[k].SetGroundInfo(&mPos, &mGroundPoint, nullptr);
    mPartTblA[k].Update();
    if (mPartMotionState[k] != 0) mPartTblB[k].Update();
  }
}

void CEm025::UpdateBones() {
  // The body comes first because the parts and the anchor hang from its bones.
  mDraw[EM025_DRAW_BODY].CalcMatrix(&mBodyMtx);
  for (int k = 0; k < EM025_PARTS; ++k) {
    // The mount follows the role, so a rotation moves a part to another place on the body: role 0
    // hangs from bone 6, role 2 from bone 8. When the bone is missing, the part is skipped and
    // keeps its last pose.
    const int mount = 6 + mPartRole[k];
    if (mount >= mBodyBones || mpBodyBone[mount] == nullptr) continue;
    const FMATRIX* root = mpBodyBone[mount]->mpWorld;
    if (mPartMotionState[k] == 0) {
      mDraw[EM025_DRAW_PART + k].CalcMatrix(root);
    } else {
      CMotion* own = mDraw[EM025_DRAW_PART + k].GetMotionPlayer();
      if (own != nullptr) own->CalcBlendMatrix(root, &mPartPlayer[k], mPartBlend[k]);
    }
  }
  if (mBodyBones > 22) mDraw[EM025_DRAW_ANCHOR].CalcMatrix(mpBodyBone[22]->mpWorld);
  // The armour overlays take their models' joints one by one.
  auto copyJoints = [](CDraw& overlay, CBone* const* bones, int count) {
    CModel* model = overlay.GetModel();
    if (model == nullptr) return;
    const int joints = model->GetJointNum();
    for (int j = 0; j < joints; ++j) {
      // Joints are matched by index, so an overlay must list its joints in the order of the
      // skeleton it covers. Copying stops at the end of the skeleton rather than reading past it.
      if (!KernelAssert(j < count, "false", "high/CMotion", 298)) return;
      if (model->mpWorldMatrices != nullptr && bones[j] != nullptr) model->mpWorldMatrices[j] = *bones[j]->mpWorld;
    }
  };
  copyJoints(mDraw[EM025_DRAW_BODY_ARMOR], mpBodyBone, mBodyBones);
  for (int k = 0; k < EM025_PARTS; ++k) copyJoints(mDraw[EM025_DRAW_PART_ARMOR + k], mpPartBone[k], mPartBones[k]);
}

// ---- Frame ----

void CEm025::Move() {
  // Steps advance in one direction: SetupParts sets 1, StartDeath sets 2 and MoveDeath sets 3.
  // Each step requests its own draw.
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      MoveRun();
      break;
    case 2:
      MoveDeath();
      break;
    case 3:
      MoveFade();
      break;
    default:
      KernelAssert(false, "false", kSource, 804);
      break;
  }
}

void CEm025::ForgetEndedEffects() {
  for (CEffectRef& e : mIdleEffect) e.DropGone();
  for (CEffectRef& e : mActionEffect) e.DropGone();
}

void CEm025::PreMove() { ForgetEndedEffects(); }

void CEm025::MoveRun() {
  UpdateSpeed();
  ForgetEndedEffects();
  if (mHitStop > 0.0f) {
    // Hit-stop freezes the motion tables alone; the action, chains, counters and collision carry
    // on. It counts down by the global work rate instead of mSpeed. With a hit-stop of 3 and a
    // rate of 1, three frames pass without motion and the fourth moves again.
    mHitStop -= gWorkRate.mRate[0];
  } else {
    UpdateMotion();
  }
  GetSector();
  CLockOnTarget::RegisterTarget(&mLockOn[0]);
  CLockOnTarget::RegisterTarget(&mLockOn[1]);
  for (int k = 0; k < EM025_PARTS; ++k) {
    // Targets are registered anew in each running frame, so a destroyed part drops out of the
    // lock-on list by not being registered.
    if (mPartAlive[k] != 0) CLockOnTarget::RegisterTarget(&mLockOn[2 + k]);
  }
  // The flag is acted on further down, after the action, bones and chains of this frame, so
  // StartDeath finds a complete pose.
  if (mPartAlive[0] == 0 && mPartAlive[1] == 0 && mPartAlive[2] == 0) mDead = 1;

  // The player is kept inside the arena's depth.
  if (CPlayer* player = MainPlayer()) {
    // The boss stands at z 3250, so the upper bound of 3000 keeps the player in front of it. The
    // aim is taken after the clamp to use the corrected position; without a player it keeps the
    // last one.
    player->mPos.z = std::clamp(player->mPos.z, 1400.0f, 3000.0f);
    mAim.mAim = FVECTOR{player->mPos.x, player->mPos.y, player->mPos.z, 1.0f};
  }
  mAim.mAimMode = CNS_DIR_STORED_POS;

  // Tested before RunAction so that the stagger takes over within this frame.
  if (mReqStagger != 0) StartAction(EM025_ACT_STAGGER);
  RunAction();
  // The blend weights are settled here because UpdateBones below uses them.
  UpdatePartMotions();
  UpdateAimWeight();

  UpdateBones();
  mBodyCollision.Update(0, mSpeed);
  for (int k = 0; k < EM025_PARTS; ++k) {
    if (mPartAlive[k] != 0) mPartCollision[k].Update(0, mSpeed);
  }
  UpdateChains();
  mPartHitThisFrame = 0;

  if (mDead != 0) StartDeath();
  UpdateCrush(true);
  UpdateCounters();
  if (mColorOn != 0) UpdateColorAnim();
  Vu0GetMatrixTrans(&mPos, &mBodyMtx);
  mPos.w = 1.0f;
  CWorkTrans::RequestDraw(this);
}

void CEm025::UpdatePartMotions() {
  for (int k = 0; k < EM025_PARTS; ++k) {
    CCharTblMgr& table = mPartTblB[k];
    // Hands the part back to its main motion. A blend of 1 is the main pose and 0 the extra one,
    // so state 0 with blend 1 continues without a jump.
    auto rest = [&] {
      mPartMotionState[k] = 0;
      mPartMotionRequest[k] = 0;
      mPartBlend[k] = 1.0f;
      mPartMotionTable[k] = 0;
    };
    switch (mPartMotionState[k]) {
      case 0:
        if (mPartMotionRequest[k] == 0) break;
        // The same one of tables 25 to 27 is not played twice running: the repeat becomes 28. As
        // 28 is then remembered, requests for 26, 26, 26 play 26, 28, 26.
        if (mPartMotionTable[k] >= 25 && mPartMotionTable[k] <= 27 && mPartMotionTable[k] == mPartMotionLast[k]) {
          mPartMotionTable[k] = 28;
        }
        table.SetTable(0, mPartMotionTable[k]);
        mPartMotionLast[k] = mPartMotionTable[k];
        mPartMotionRequest[k] = 0;
        mPartBlend[k] = 1.0f;
        mPartMotionState[k] = 1;
        break;
      case 1:
        if (mPartMotionHold == 1) {
          mPartMotionState[k] = 3;
          break;
        }
        // At speed 1 the extra motion takes over in 4 frames, 4 x 0.25 = 1. A hold turns round to
        // state 3 from whatever blend was reached.
        mPartBlend[k] -= mSpeed * 0.25f;
        if (mPartBlend[k] <= 0.0f) {
          mPartBlend[k] = 0.0f;
          mPartMotionState[k] = 2;
        } else if (table.IsEnd()) {
          rest();
        }
        break;
      case 2:
        if (mPartMotionHold == 1) mPartMotionState[k] = 3;
        // The fade back starts 20 frames before the end because state 3 adds 0.05 per frame: 20 x
        // 0.05 = 1 at speed 1, so the main pose is back about when the extra motion runs out.
        if (table.GetFrame() >= mPartPlayer[k].GetEndFrame() - 20.0f) {
          mPartBlend[k] = 0.0f;
          mPartMotionState[k] = 3;
        } else if (table.IsEnd()) {
          rest();
        }
        break;
      case 3:
        mPartBlend[k] += mSpeed * 0.05f;
        if (table.IsEnd() || mPartBlend[k] >= 1.0f) rest();
        break;
      default:
        rest();
        break;
    }
  }
}

void CEm025::UpdateAimWeight() {
  switch (mAimState) {
    case 0:
      if (mAimFadeIn != 0) mAimState = 1;
      // The second test wins when both requests are set. The fade-in request stays raised then,
      // and starts once the fade-out is over. Either fade takes about 10 frames at speed 1 over
      // the full range.
      if (mAimFadeOut != 0) mAimState = 2;
      break;
    case 1:
      mAimWeight += mSpeed * 0.1f;
      if (mAimWeight >= 1.0f) {
        mAimWeight = 1.0f;
        mAimFadeIn = 0;
        mAimState = 0;
      }
      break;
    case 2:
      mAimWeight -= mSpeed * 0.1f;
      if (mAimWeight < 0.0f) {
        mAimWeight = 0.0f;
        mAimFadeOut = 0;
        mAimState = 0;
      }
      break;
    default:
      mAimFadeIn = mAimFadeOut = 0;
      mAimState = 0;
      mAimWeight = 0.0f;
      break;
  }
  mAim.mAimWeight = mAimWeight;
}

void CEm025::UpdateCrush(bool runningStep) {
  for (int k = 0; k < EM025_PARTS; ++k) {
    CModel* model = mDraw[EM025_DRAW_PART + k].GetModel();
    switch (mCrushState[k]) {
      case 1:
        if (!runningStep || model == nullptr) break;
        // State 1 is a request to break the part. When the pieces cannot be set up, or were
        // already used once, the piece is hidden at once and state 5 ends the matter.
        if (mCrushStarted[k] == 0 && mCrush[k].Setup(model, 1, 0x10000000)) {
          mCrushStarted[k] = 1;
          mCrushTimer[k] = 0.0f;
          mCrush[k].Start(3, 0x1000000, &kCrushParam);  // the pieces fly from joint 3
          mCrushState[k] = 2;
        } else {
          mCrushState[k] = 5;
          model->HidePart(1);
        }
        break;
      case 2:
        mCrushTimer[k] += mSpeed;
        if (mCrushTimer[k] < 120.0f) {
          mCrush[k].Update();
        } else {
          mCrushState[k] = 3;
        }
        break;
      case 3:
        // Starting and releasing a crush are left to the running step. During death and fade a
        // flight in progress still advances, but then waits in state 3, and OnExit releases it.
        if (!runningStep) break;
        mCrush[k].Release();
        if (model != nullptr) model->HidePart(1);
        mCrushState[k] = 4;
        break;
      default:
        break;
    }
  }
}

void CEm025::UpdateCounters() {
  // The row is the level index times 3 plus the phase: level 600 in phase 1 gives 2 x 3 + 1 = 7.
  // Both gauges refill up to 1000, while the regrow timer runs down and keeps raising its flag for
  // as long as it stays at or below zero.
  const int row = LevelRow();
  mDamageWindow = std::min(1000.0f, mDamageWindow + kEm025WindowRate.value[row] * mSpeed);
  mStaggerGauge = std::min(1000.0f, mStaggerGauge + kEm025StaggerRate.value[row] * mSpeed);
  mRegrowTimer -= kEm025RegrowRate.value[row] * mSpeed;
  if (mRegrowTimer <= 0.0f) mRegrowForced = 1;
}

// ---- Death ----

void CEm025::StartDeath() {
  CWork::mStep[0] = 2;
  if (mEnemyCreateData.AppearType == 1) {
    SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
    SetMotionAll(14);
    if (CEffectBase* e = CEffectBase::Create(3, 691, &mBodyMtx, 0x10)) (void)e;
  } else {
    FVECTOR at = EM025_ARENA_CENTRE;
    UtilPlayEnemySe(12, &at, static_cast<int8_t>(mId), 0, 1);
  }
}

void CEm025::GiveReward() {
  SetRoomEventReward(static_cast<int32_t>(ScaleOrbAmount(static_cast<uint32_t>(EM025_HP_MAX))), 7000.0f);
}

void CEm025::MoveDeath() {
  UpdateSpeed();
  mMotionSpeed = 1.0f;
  ForgetEndedEffects();
  UpdateMotion();
  // Word 1 alone plays the death motion, but every word other than 0 fades the boss out.
  if (mEnemyCreateData.AppearType == 0) {
    // This case moves on at once and does not request a kill: the boss leaves the enemy list, pays
    // its reward and stays in place, with MoveFade repeating motion 0.
    CWork::mStep[0] = 3;
    GiveReward();
    if (mRemoved == 0) {
      mRemoved = 1;
      if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
    }
    // Stores the index of the first part still alive, or 3 when none is left.
    int first = 0;
    while (first < EM025_PARTS && mPartAlive[first] == 0) ++first;
    gAppli.mPartState = first;
    if (mBodyTbl.IsEnd()) SetMotionAll(0);
  } else if (mBodyTbl.IsEnd()) {
    CWork::mStep[0] = 3;
    // The alpha drops by 4 a frame whatever the speed, but the timer falls by mSpeed. At speed 1
    // the timer passes below zero on the 61st fade frame, after 61 x 4 = 244 of the 255 has been
    // taken off.
    mFadeTimer = 60.0f;
    for (CDraw& draw : mDraw) {
      if (CModel* model = draw.GetModel()) model->SetOtTrans();
    }
    GraphSetTransAlpha(255);
  }
  UpdateCrush(false);
  UpdateBones();
  UpdateChains();
  CWorkTrans::RequestDraw(this);
}

void CEm025::MoveFade() {
  ForgetEndedEffects();
  UpdateMotion();
  if (mEnemyCreateData.AppearType == 0) {
    if (mBodyTbl.IsEnd()) SetMotionAll(0);
  } else {
    GraphAddTransAlpha(-4);
    mFadeTimer -= mSpeed;
    if (mFadeTimer < 0.0f) {
      GiveReward();
      if (mRemoved == 0) {
        mRemoved = 1;
        if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
      }
      RequestKill();
      // Leaves before the draw request, so nothing more is drawn for a boss that is about to go.
      return;
    }
  }
  UpdateCrush(false);
  UpdateBones();
  UpdateChains();
  CWorkTrans::RequestDraw(this);
}

// ---- Drawing and removal ----

void CEm025::Draw() {
  for (int d = 0; d < EM025_DRAWS; ++d) {
    if (mDraw[d].IsModelSet() == 0) continue;
    if (d >= EM025_DRAW_ORNAMENT) {
      // An ornament hangs from bone 3 of its part, and falls back to the body's matrix if the part
      // has no such bone.
      const FMATRIX* m = PartBoneMatrix(d - EM025_DRAW_ORNAMENT, 3);
      mDraw[d].Draw(m != nullptr ? m : &mBodyMtx);
    } else {
      mDraw[d].Draw(&mBodyMtx);
    }
  }
}

void CEm025::OnKillRequest() {
  for (CEffectRef& e : mActionEffect) e.Kill();
  if (CWork* gauge = mGauge.Get()) gauge->RequestKill();
  mGauge.Clear();
  // The part-0 attack's effects end with the boss.
  for (CEffectRef& e : mAttackEffect) e.Kill();
  // A kill can come without the death steps, so the list removal is repeated here. mRemoved,
  // shared with MoveDeath and MoveFade, keeps it to a single call.
  if (mRemoved == 0) {
    mRemoved = 1;
    if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
  }
  if (CPlayer* player = MainPlayer(); player != nullptr && player->mpChainedBoss == this) player->mpChainedBoss = nullptr;
  // The fade changed one alpha value that is not tied to this boss, so it has to be put back for
  // whatever is drawn next.
  GraphResetTransAlpha();
}

void CEm025::OnExit() {
  // The crushes were set up from models held by the draws, so they go first. The bone frames go
  // last, as the draws' motions were attached to those bones.
  for (CDrawCrush& crush : mCrush) crush.Release();
  for (CDraw& draw : mDraw) draw.Release();
  for (CClothSim1D& chain : mChain) chain.Release();
  mBoneFrames.Release();
}

void CEm025::OnReaction(const SAttackStatus* status, IActor*) {
  // A new hit replaces the remaining hit-stop instead of adding to it, and a status with zero
  // cancels it. A null status leaves it running.
  if (status != nullptr) mHitStop = status->hitStop;
}
