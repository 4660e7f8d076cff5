// The segmented boss: object, creation, set-up, the step machine, the death sequence, the reward,
// the event entry points, damage and the shell lists.
#include "game/enemy/em023/CEm023.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CAppli.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/core/CEventMissionLight.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "high/motion/CBone.h"
#include "high/work/CTextScan.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CEm023";
constexpr uint32_t kRateBit = 0x10;
constexpr int kRoomDimLight = 413;

constexpr SEm023DamageTable kDamage{{100.0f, 80.0f, 105.0f, 120.0f, 100.0f, 105.0f, 100.0f, 12.0f, 75.0f, 10.0f},
                                    0.0f,
                                    EM023_VITALITY,
                                    200.0f,
                                    200.0f,
                                    {0.0f, 5.0f, 5.0f},
                                    7000.0f,
                                    {0.0f, 0.0f, 0.0f}};

// A record of the head's and the shells' table: attack kind 1, second-gauge damage 60, push values
// 200 and 120, hit stop 5, closing float 30, first closing byte 1.
constexpr SAttackStatus MakeStatus(uint8_t kind, float damage, float critical, float gauge1, uint8_t reaction,
                                   float reactionValue, uint8_t element, uint8_t guard) {
  // Value initialisation sets every field not named below to zero, so a row differs from zero only
  // where it says so.
  SAttackStatus s{};
  s.attackClass = kind;
  s.damage = damage;
  s.critical = critical;
  s.gauge1Damage = gauge1;
  s.gauge2Damage = 60.0f;
  s.playerReaction = reaction;
  s.gaugeValue = reactionValue;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 5.0f;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  s.element = element;
  s.guardKind = guard;
  return s;
}

// The style key of a struck orb: not an attack.
constexpr SAttackStatus MakeStyleKey() {
  SAttackStatus s{};
  s.enemyReaction = 2;
  s.attackClass = 4;
  s.gaugeValue = 1000.0f;
  s.sparkDirection = 8;
  s.stylePoints = 200.0f;
  s.hitStop = 7.0f;
  return s;
}

// The four shell lists' report lines when a list below its capacity has no free slot.
constexpr int kListFullLine[EM023_LISTS] = {1842, 1866, 1890, 1914};

CGameMediator* Mediator() { return GetGameMediator(); }

CEnemySetCtrl* EnemySets() {
  CGameMediator* m = Mediator();
  return m != nullptr ? m->mpEnemySetCtrl : nullptr;
}

// The body collision shapes (group 4) and the head's two defence spheres (group 2).
struct SEm023CollisionData {
  // All bytes start at zero; the Put functions fill in only the fields they need.
  uint8_t list[3 * COLLISION_ENTRY_BYTES] = {};
  uint8_t shapes[3 * COLLISION_SHAPE_BYTES] = {};
  uint8_t list2[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t shapes2[2 * COLLISION_SHAPE_BYTES] = {};
};

void PutFloat(uint8_t* at, float value) {
  // The bits are copied rather than read through a cast pointer, which the language does not
  // allow, and are then written in little-endian order whatever the host uses.
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  WriteU32LE(at, bits);
}

void PutBox(uint8_t* shape, FVECTOR centre, FVECTOR size) {
  shape[0] = COLLISION_KIND_BOX;
  for (int i = 0; i < 3; ++i) PutFloat(shape + 16 + 4 * i, centre[i]);
  PutFloat(shape + 28 + 12, 0.0f);
  for (int i = 0; i < 3; ++i) PutFloat(shape + 40 + 4 * i, size[i]);
}

void PutSphere(uint8_t* shape, float radius) {
  shape[0] = COLLISION_KIND_SPHERE;
  PutFloat(shape + 28, 1.0f);
  PutFloat(shape + 32, radius);
}

void PutEntry(uint8_t* entry, uint8_t flags, uint16_t shape) {
  entry[0] = flags;
  entry[1] = 0;
  WriteU16LE(entry + 2, shape);
}

const SEm023CollisionData& CollisionData() {
  // Built once on the first call and kept until the program ends. SetupCollision passes the
  // address of these arrays to the collision objects, so they must not be a temporary.
  static const SEm023CollisionData data = [] {
    SEm023CollisionData d;
    // PutEntry fills four bytes, hence the step of 4, and entry i names shape i. SetupCollision
    // refers to these entries by number: 0 for the segments and 2 for the head.
    for (uint16_t i = 0; i < 3; ++i) PutEntry(d.list + 4 * i, COLLISION_ENTRY_PUSH, i);
    PutBox(d.shapes, {0.0f, -20.0f, 0.0f, 1.0f}, {150.0f, 60.0f, 300.0f, 0.0f});
    PutBox(d.shapes + COLLISION_SHAPE_BYTES, {0.0f, -50.0f, -50.0f, 1.0f}, {50.0f, 100.0f, 350.0f, 0.0f});
    PutBox(d.shapes + 2 * COLLISION_SHAPE_BYTES, {0.0f, -50.0f, 200.0f, 1.0f}, {170.0f, 60.0f, 250.0f, 0.0f});
    PutEntry(d.list2, COLLISION_ENTRY_DEFENCE, 0);
    PutEntry(d.list2 + 4, COLLISION_ENTRY_PUSH, 1);
    PutSphere(d.shapes2, 200.0f);
    PutSphere(d.shapes2 + COLLISION_SHAPE_BYTES, 200.0f);
    return d;
  }();
  return data;
}

// The light: type 1 for 30 frames from blue to red; force, range and colour come from the text.
constexpr SLightParam MakeLight() {
  SLightParam p{};
  p.type = 1;
  p.duration = 30.0f;
  p.mode = 1;
  p.startColor[0] = 32;
  p.startColor[1] = 32;
  p.startColor[2] = 196;
  p.endColor[0] = 196;
  p.endColor[1] = 32;
  p.endColor[2] = 32;
  return p;
}
constexpr SLightParam kLightTemplate = MakeLight();

}  // namespace

// Rows are chosen by position, as SetAttackStatus(0) does in SetupCollision, so a row put in the
// middle would shift the meaning of those after it.
const SAttackStatus kEm023AttackStatus[EM023_SHELL_STATUS_ROWS] = {
    MakeStatus(1, 250.0f, 10, 20.0f, 0, 100.0f, 17, 1),  MakeStatus(1, 400.0f, 10, 30.0f, 0, 200.0f, 0, 1),
    MakeStatus(1, 400.0f, 10, 30.0f, 0, 100.0f, 0, 1),   MakeStatus(1, 1200.0f, 10, 0.0f, 5, 600.0f, 0, 4),
    MakeStatus(1, 200.0f, 30, 30.0f, 1, 300.0f, 0, 2),   MakeStatus(1, 100.0f, 10, 0.0f, 5, 100.0f, 17, 1),
    MakeStatus(1, 300.0f, 10, 30.0f, 1, 300.0f, 0, 4),   MakeStatus(1, 1000.0f, 10, 30.0f, 3, 1000.0f, 0, 4),
    MakeStatus(3, 600.0f, 10, 0.0f, 0, 10.0f, 0, 255),   MakeStyleKey(),
};

const SHitMarkEffect kEm023HitMarks[HIT_MARK_ENTRY_COUNT] = {{3, 0, 747}, {3, 0, 0}, {3, 0, 748}, {3, 0, 0}, {3, 0, 0},
                                                             {3, 0, 0},   {3, 0, 0}, {3, 0, 0},   {3, 0, 0}};

// The first eight table rates are the class rates and the last two the type rates. The guard rates
// are copied only after both are filled, so a guarded hit starts from the same numbers.
SEnemyDamageParam Em023DamageParam(const SEm023DamageTable& table) {
  SEnemyDamageParam p;
  std::copy(table.rate, table.rate + 8, p.damage.rates.classRate);
  p.damage.rates.typeRate[0] = table.rate[8];
  p.damage.rates.typeRate[1] = table.rate[9];
  p.damage.guardRates = p.damage.rates;
  p.calc = SDamageCalcParam{table.hp, table.gauge1, table.gauge2};
  p.styleExp = table.styleExp;
  return p;
}

CPlayer* Em023Player() {
  CGameMediator* m = Mediator();
  return m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
}

// The roll is the right-hand factor and carries no translation, so the position held in m comes
// out unchanged and only the two axes across the forward one turn.
void Em023RollAboutForward(FMATRIX* out, const FMATRIX& m, float angle) {
  FMATRIX roll;
  Vu0UnitMatrix(&roll);
  Vu0RotMatrixZ(&roll, &roll, angle);
  Vu0MulMatrix(out, &m, &roll);
}

CEm023::CEm023() {
  mShake.Init();
  mLockOn.Init();
  Vu0UnitMatrix(&mMatrix);
  Vu0UnitMatrix(&mShotRot);
  Vu0UnitMatrix(&mShotMatrix);
  Vu0UnitMatrix(&mLightMatrix);
  for (FMATRIX& m : mNodeMatrix) Vu0UnitMatrix(&m);
  for (FMATRIX& m : mBodyCollisionMatrix) Vu0UnitMatrix(&m);
  for (FMATRIX& m : mBoneRelative) Vu0UnitMatrix(&m);
  // Only the address is registered here; SetupParts fills in the values later and registers it
  // again.
  SetDamageParam(&mDamageParam);
}

// ---- Creation ----

CNonPlayer* CEm023::Create(SEnemyCreateData* record, void* package) {
  return CreateSized(record, package, CNonPlayerDeath::LoadedPackageSize(package, record));
}

// The joint counts are read from the models before anything is allocated, because the bones are
// pulled together with the work itself. The item sizes are checked first, so a model shorter than
// its header is refused before its count is read.
CEm023* CEm023::CreateSized(SEnemyCreateData* record, void* package, uint32_t packageSize) {
  uint32_t headSize = 0;
  uint32_t pathSize = 0;
  const uint8_t* head = PackageItem(package, packageSize, EM023_ITEM_MODEL, &headSize);
  const uint8_t* path = PackageItem(package, packageSize, EM023_ITEM_PATH_MODEL, &pathSize);
  if (!KernelAssert(head != nullptr && path != nullptr && headSize >= MDL_HEADER_BYTES && pathSize >= MDL_HEADER_BYTES,
                    "model items", kSource, __LINE__)) {
    return nullptr;
  }
  const int headBones = MdlHeader::JointCount(head);
  const int pathBones = MdlHeader::JointCount(path);
  // The node row reads bones 1 and 2 of a path skeleton and keeps three of each.
  if (!KernelAssert(pathBones <= EM023_PATH_BONES, "path joints <= 3", kSource, __LINE__)) return nullptr;

  CWorkPull pull;
  CEm023* enemy = pull.Start<CEm023>(EM023_WORK_LIST);
  if (enemy != nullptr) {
    pull.UseBoneFrames(&enemy->mBoneFrames);
    pull.AllocBones(enemy->mpBones, headBones);
    for (auto& bones : enemy->mpPathBones) pull.AllocBones(bones, pathBones);
  }
  // Start can fail to give a work, and End can report that the pull did not succeed. Both end in
  // null, so a caller never gets a head without its bones.
  if (enemy == nullptr || !pull.End()) {
    KernelAssert(false, "false", kSource, 272);
    return nullptr;
  }
  enemy->mBoneFrameNum = enemy->mBoneFrames.mNum;
  enemy->mBoneCount = headBones;
  enemy->mPathBoneCount = pathBones;
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  enemy->mpPackage = package;
  enemy->mPackageSize = packageSize;
  // Counts and slots are reset together because EntryShl looks at the count before it searches the
  // slots.
  for (int list = 0; list < EM023_LISTS; ++list) {
    enemy->mShlNum[list] = 0;
    for (TWorkRef<CWork>& slot : enemy->mShl[list]) slot.Clear();
  }
  return enemy;
}

CBone* CEm023::GetBone(int index) {
  // Callers ask for fixed bones such as 1 and 2, which a small skeleton may not have, so each of
  // them tests for null.
  if (index < 0 || index >= mBoneCount) return nullptr;
  return mpBones[index];
}

// ---- Set-up ----

void CEm023::Setup() {
  if (SetupParts()) return;
  // A head that cannot be set up never runs a live frame; its next frame removes it.
  CWork::mStep[0] = 3;
  RequestKill();
}

// The first missing item stops the set-up. Everything after this call uses the items without
// testing them again, so an item newly used there belongs in this list too.
bool CEm023::TakeItems() {
  constexpr int kNeeded[] = {EM023_ITEM_TEXTURES,   EM023_ITEM_CLOTH,        EM023_ITEM_MODEL,  EM023_ITEM_BODY_MODEL,
                             EM023_ITEM_PATH_MODEL, EM023_ITEM_TEXT,         EM023_ITEM_PATH_MOTIONS,
                             EM023_ITEM_MOTION,     EM023_ITEM_BODY_MOTION,  EM023_ITEM_TABLE, EM023_ITEM_EFFECTS};
  for (int n : kNeeded) {
    mpItem[n] = PackageItem(mpPackage, mPackageSize, static_cast<uint32_t>(n), &mItemSize[n]);
    if (!KernelAssert(mpItem[n] != nullptr, "package item", kSource, __LINE__)) return false;
  }
  return true;
}

void CEm023::ReadText() {
  // The item need not end in a NUL: the scan reads a copy that does.
  const auto* text = static_cast<const char*>(mpItem[EM023_ITEM_TEXT]);
  mText.assign(text, strnlen(text, mItemSize[EM023_ITEM_TEXT]));
  CTextScan scan;
  scan.SetText(mText.c_str());
  char word[TEXT_SCAN_WORD_MAX];
  // Unknown words are passed over, and a word that does not appear leaves its field as it was.
  while (scan.GetToken(word) != nullptr) {
    if (std::strcmp(word, "Force") == 0) {
      float f = scan.GetFloat();
      // A zero would be divided by below; the old force is kept instead and the scan goes on.
      if (!KernelAssert(f > 0.0f, "Force > 0", kSource, __LINE__)) continue;
      if (GetRoomNo() == kRoomDimLight) f *= 0.7f;
      // The light takes the inverse square: a Force of 200 is stored as 1/40000. In the dim room
      // it first becomes 140 and is stored as 1/19600, so the attenuation is stronger.
      mForce = 1.0f / (f * f);
    } else if (std::strcmp(word, "Range") == 0) {
      const float r = scan.GetFloat();
      if (!KernelAssert(r > 0.0f, "Range > 0", kSource, __LINE__)) continue;
      mRange = 1.0f / (r * r);
    } else if (std::strcmp(word, "Rgb") == 0) {
      for (uint16_t& c : mRgb) c = static_cast<uint16_t>(scan.GetInt());
    }
  }
}

// Each failing return comes before the first segment is created, so a set-up that gives up leaves
// no body behind. Later steps build on earlier ones: the pattern needs the measured paths, and the
// segments need the node row.
bool CEm023::SetupParts() {
  UpdateSpeed();
  if (!TakeItems()) return false;
  ReadText();
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM023_CLASS_CODE;

  const uint32_t textureSize = mItemSize[EM023_ITEM_TEXTURES];
  if (!mDraw.SetModel(mpItem[EM023_ITEM_MODEL], mpItem[EM023_ITEM_TEXTURES], textureSize)) return false;
  mMotion = SMotionBank{mpItem[EM023_ITEM_MOTION], mItemSize[EM023_ITEM_MOTION]};
  mDraw.AttachMotion(&mMotion, mpBones);
  mPathMotion = SMotionBank{mpItem[EM023_ITEM_PATH_MOTIONS], mItemSize[EM023_ITEM_PATH_MOTIONS]};
  for (int k = 0; k < EM023_PATHS; ++k) {
    CDrawSCM& path = mPathDraw[k];
    if (!path.SetModel(mpItem[EM023_ITEM_PATH_MODEL], mpItem[EM023_ITEM_TEXTURES], textureSize)) return false;
    path.AttachMotion(&mPathMotion, mpPathBones[k]);
    // All paths share one model and one motion bank; path k differs only by playing motion k.
    path.SetMotionIndex(k, 0, 0, nullptr);
  }

  // Paths, the first pattern, the node row and the segments.
  if (!MeasurePaths()) return false;
  mPhase = 0;
  const auto* raw = reinterpret_cast<const uint8_t*>(&mEnemyCreateData);
  // A 2 in the 16-bit field at byte 34 of the creation record asks for pattern 12, with the body
  // laid out along it at the end of the set-up. Any other value starts pattern 11.
  const bool layBody = ReadU16LE(raw + 34) == 2;
  SelectPattern(layBody ? 12 : 11);
  RelayNodes();
  mNodeLap[0] = mNodePath[0];
  for (int i = 1; i < EM023_NODE_MAX; ++i) mNodeLap[i] = 0;
  // 0 asks for the usual seven segments, n for n - 1; a body needs at least one.
  const uint32_t count = ReadU32LE(raw + 44);
  // A count of 0 gives 7 segments, 5 gives 4, and 20 is held at 9 and gives 8. A count of 1 is
  // raised to 2, which still leaves one segment, and is reported by the check below.
  mBodyNum = count == 0 ? 7 : static_cast<int32_t>(std::clamp<uint32_t>(count, 2, 9) - 1);
  KernelAssert(count != 1, "body count >= 1", kSource, __LINE__);
  mBodyAlive = mBodyNum == EM023_BODY_MAX ? EM023_BODY_MAX : 0;
  // There are two nodes more than segments. Node 0 leads the row, and node 1 is the one LiveFrame
  // copies into the head's matrix.
  mNodeNum = mBodyNum + 2;
  for (TWorkRef<CEm023Body>& body : mBody) body.Clear();
  for (int i = 0; i < mBodyNum; ++i) {
    // Each segment is given the one before it, so they have to be made in order. For the first,
    // Segment(-1) gives null.
    CEm023Body* body = CEm023Body::Create(&mEnemyCreateData, mpPackage, mPackageSize, i, Segment(i - 1), this);
    mBody[i] = body;
    // Stopping here keeps a later segment from being made with no predecessor; the slots left over
    // stay cleared.
    if (body == nullptr) break;
  }
  for (int i = 0; i < EM023_NODE_MAX; ++i) {
    Vu0UnitMatrix(&mNodeMatrix[i]);
    mNodeMatrix[i].m[3][0] = 100.0f * static_cast<float>(i);
    mNodePrevPos[i] = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  }

  // Its type word is the owner flags' priority bit: listed beyond 3000, ahead of the others.
  mLockOn.mOwnerFlags = LOCKON_PRIORITY;
  mLockOn.mpOwner = this;
  if (CBone* bone = GetBone(2)) {
    // The target holds a pointer to the bone's matrix, so it follows the head without being set
    // again.
    mLockOn.mpMatrix = bone->mpWorld;
    Vu0GetMatrixTrans(&mLockOn.mPos, bone->mpWorld);
  }

  // The values go in first, because the calculator, the hit marks and the damage object below are
  // all initialised from mDamageParam. The vitality shown is read from mDamageResult only once the
  // calculator's Init has run.
  mDamageParam = Em023DamageParam(kDamage);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  mHpMax = mDamageParam.calc.hp;
  mHpView = mDamageResult.hp;
  SetupCollision();
  mHitMark.Init(this, mBoneCount > 2 ? &mpBones[2] : mpBones, kEm023HitMarks, mDamageParam.damage.rates.classRate);
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mpDamage = &mDamage;
  SetDamageParam(&mDamageParam);
  mDamage.SetComHitMark(this, &mHitMark);
  Vu0UnitMatrix(&mMatrix);
  SetupLight();

  mDead = 0;
  mShake.mEnable = 0;
  // The shake is hooked to the bone while switched off, so starting it later only takes the enable
  // flag.
  if (CBone* bone = GetBone(1)) bone->mpConstraint = &mShake;
  CWork::mStep[0] = 1;
  mPatternEvent = 0;
  mCharStep = 1.0f;
  // The table is given the address of mCharStep, which is why LiveFrame and Writhe store the speed
  // there before each Update.
  if (mCharTbl.Init(mpItem[EM023_ITEM_TABLE], mItemSize[EM023_ITEM_TABLE], 0, 1, &mMotion, 1, &mDraw, nullptr, 0,
                    &mCharStep, &mCollision2)) {
    SetTable(0);
  }
  EffectSystemLoadPack(mpItem[EM023_ITEM_EFFECTS], mItemSize[EM023_ITEM_EFFECTS], 2);
  // Without its resources the fight goes on without a gauge.
  if (SLoadOne* gaugeFile = gLoadCtrl.GetLoadedOne(6, 3)) {
    // The gauge reads mHpView through a pointer. LiveFrame refreshes that copy, so the gauge shows
    // the vitality as of the frame's start.
    mHpGauge = CWorkRef::Of(CUIDCockpit01::Create(gaugeFile, &mHpView, mHpMax, 0));
  }
  mpCom = this;
  InitCom();

  mMoveSpeed = mMoveSpeedTarget = 1.0f;
  // This bit stays set for the whole fight; StartDeath takes it out again before the death
  // sequence.
  mRateMask |= kRateBit;
  mMoveSeCount = 0;
  mMoveSeBody[0] = 0;
  // The remainder keeps the index inside a short body: seven segments give 3, two give 1 and a
  // single one gives 0.
  mMoveSeBody[1] = static_cast<uint8_t>(3 % mBodyNum);
  mIdleSeCount = 0;
  mShotSeTime = 0.0f;
  mShotSeInterval = 20.0f;
  mDesireTimer = 0.0f;
  mEffectCount = 0;
  Vu0UnitMatrix(&mShotRot);
  // An eighth of a turn, 45 degrees in radians.
  Vu0RotMatrixX(&mShotRot, &mShotRot, 0.7853981f);
  UtilReqBossCamera(4, this, 0);
  // Left until here because laying out the body needs the segments, which are created further up.
  if (layBody) RelayBody(0);
  mPauseTime = 0.0f;
  mSpecialHitTime = 0.0f;
  mSpecialHitCount = 0;
  return true;
}

void CEm023::SetupCollision() {
  const SEm023CollisionData& data = CollisionData();
  if (mCollision.Init(data.list, sizeof(data.list), data.shapes, sizeof(data.shapes), 4, kEm023AttackStatus, EM023_STATUS_ROWS, this,
                      nullptr)) {
    mCollision.SetAttackStatus(0);
    mCollision.mHitMask = 0x1000;
    mCollision.mPushWeight = 13;
    mCollision.NewAttackNo();
    // Every segment uses entry 0 but follows a matrix of its own, so one shape serves the whole
    // body. The head uses entry 2 on bone 2.
    for (int i = 0; i < mBodyNum; ++i) {
      Vu0UnitMatrix(&mBodyCollisionMatrix[i]);
      const FMATRIX* follow[1] = {&mBodyCollisionMatrix[i]};
      mpBodyCollision[i] = mCollision.SetCollision(0, -1, follow, 1);
    }
    if (CBone* bone = GetBone(2)) {
      Vu0UnitMatrix(bone->mpWorld);
      const FMATRIX* follow[1] = {bone->mpWorld};
      mCollision.SetCollision(2, -1, follow, 1);
    }
  }
  if (mCollision2.Init(data.list2, sizeof(data.list2), data.shapes2, sizeof(data.shapes2), 2, kEm023AttackStatus, EM023_STATUS_ROWS,
                       this, nullptr)) {
    mCollision2.SetAttackStatus(0);
    mCollision2.mHitMask = 0x3F;
    mCollision2.mPushWeight = 13;
    mCollision2.NewAttackNo();
  }
}

void CEm023::SetupLight() {
  mLight.Reset();
  SLightParam param = kLightTemplate;
  // Start and end get the same values, here and in the colour loop below, so the light stays even
  // over its 30 frames and can restart without a visible jump.
  param.startAttenuation = param.endAttenuation = mForce;
  param.startSelection = param.endSelection = mRange;
  for (int i = 0; i < 3; ++i) param.startColor[i] = param.endColor[i] = mRgb[i];
  mLight.SetParam(&param, &mLightMatrix, true);
  // The parameters are applied before the light is listed, so the manager does not receive it with
  // the values left by Reset.
  mLight.ApplyParam();
  if (gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
}

void CEm023::UpdateLight() {
  Vu0UnitMatrix(&mLightMatrix);
  if (CBone* bone = GetBone(1)) {
    const FVECTOR offset{0.0f, -28.0f, 351.0f, 1.0f};
    FVECTOR at;
    // The offset has a w of 1, so the bone's position is added as well as its turn. An unturned
    // bone at (100, 200, 0) puts the light at (100, 172, 351).
    Vu0ApplyMatrix(&at, bone->mpWorld, &offset);
    mLightMatrix.m[3][0] = at.x;
    mLightMatrix.m[3][1] = at.y;
    mLightMatrix.m[3][2] = at.z;
  }
  CLightMgr* lights = gAppli.mpLightMgr;
  if (mLight.UpdateStep(mSpeed)) {
    // The dynamic lights are gathered again every frame.
    if (lights != nullptr) mLight.AddToMgr(lights);
    return;
  }
  // Its time ran out: the light starts again from its template.
  SetupLight();
  mLight.Update();
}

// Both OnKillRequest and OnExit call this, so it has to do nothing for a light that is already out
// of the chain.
void CEm023::UnlinkLight() {
  CLightMgr* lights = gAppli.mpLightMgr;
  CChainNode* node = &mLight.mNode;
  if (lights == nullptr) return;
  CChain& chain = lights->mDynamicLights;
  // A node alone in the chain has no neighbour on either side, so the head of the chain is
  // compared as well.
  const bool linked = node->GetPrev() != nullptr || node->GetNext() != nullptr || chain.GetHead() == node;
  if (linked) chain.Remove(node);
  // The manager keeps this pointer apart from the chain; left set, it would point into a head that
  // is gone.
  if (lights->mpSpecial == &mLight.mNode) lights->mpSpecial = nullptr;
}

// The table and the defence sphere change together. The sphere is set again even for the same
// table, and without bone 2 there is none until the next call.
void CEm023::SetTable(int n) {
  mTableNo = n;
  mCharTbl.SetTable(0, n);
  // One defence sphere at a time: the previous table's goes.
  mCollision2.ReleaseAll();
  if (CBone* bone = GetBone(2)) {
    const FMATRIX* follow[1] = {bone->mpWorld};
    mCollision2.SetCollision(0, -1, follow, 1);
  }
}

// ---- Shell lists ----

void CEm023::CountShells() {
  for (int list = 0; list < EM023_LISTS; ++list) {
    int live = 0;
    for (int i = 0; i < mShlMax[list]; ++i) {
      mShl[list][i].DropGone();
      if (!mShl[list][i].IsEmpty()) ++live;
    }
    mShlNum[list] = live;
  }
  for (TWorkRef<CWork>& effect : mEffect) effect.DropGone();
}

// Returns the slot taken, or -1. The list takes charge of the shell in either case: one that finds
// no place is told to end, so after -1 the caller must not go on using it.
int CEm023::EntryShl(int list, CWork* shell) {
  if (shell == nullptr) return -1;
  if (mShlNum[list] < mShlMax[list]) {
    for (int i = 0; i < mShlMax[list]; ++i) {
      if (!mShl[list][i].IsEmpty()) continue;
      mShl[list][i] = shell;
      ++mShlNum[list];
      return i;
    }
    // Counted below the capacity without a free slot: an untracked shell would outlive the head.
    KernelAssert(false, "false", kSource, kListFullLine[list]);
  }
  shell->RequestKill();
  return -1;
}

void CEm023::KillEffects(int first, int last) {
  // Both ends are clamped to the array, so callers may pass a node count that goes past it. A last
  // of -1, as from an effect count of zero, makes the loop do nothing.
  for (int i = std::max(first, 0); i <= std::min(last, EM023_EFFECTS - 1); ++i) {
    mEffect[i].Kill();
  }
}

void CEm023::ShowAllParts(bool show) {
  CModel* model = mDraw.IsModelSet() != 0 ? mDraw.GetModel() : nullptr;
  if (model == nullptr) return;
  show ? model->ShowAllParts() : model->HideAllParts();
}

// An index outside the row gives null, as does an empty slot. Callers can therefore ask for the
// segment before the first and need only one test.
CEm023Body* CEm023::Segment(int i) const { return i >= 0 && i < EM023_BODY_MAX ? mBody[i].GetLinked() : nullptr; }

void CEm023::ClearGoneSegments() {
  for (TWorkRef<CEm023Body>& body : mBody) body.DropGone();
}

// ---- The step machine ----

void CEm023::Move() {
  // Step 0 sets up, 1 fights, 2 dies and 3 removes the work. Inside step 2 the second counter goes
  // from the writhing to the fall and then to a wait, after which the reward is handed over.
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      LiveFrame();
      break;
    case 2:
      switch (CWork::mStep[1]) {
        case 0:
          Writhe();
          break;
        case 1:
          Fall();
          break;
        default:
          CountShells();
          // Fall leaves 180 in the timer, which is counted down here at the work's speed.
          mTimer -= mSpeed;
          if (mTimer < 0.0f) {
            HandOverReward();
            CWork::mStep[0] = 3;
          }
          break;
      }
      break;
    case 3:
      RequestKill();
      break;
    default:
      break;
  }
}

// The order matters: gone shells and segments are dropped before the thinking uses them, the nodes
// move before the head takes its matrix from node 1, and the light, collision and sound then work
// from the new pose.
void CEm023::LiveFrame() {
  CountShells();
  UpdateSpeed();
  mCharStep = mSpeed;
  mCharTbl.Update();
  mHpView = mDamageResult.hp;
  // Death is noticed here, not at the moment of the hit: OnDeath only sets the flag and the
  // vitality, and the next live frame starts the sequence.
  if (mHpView <= 0.0f) mDead = 1;
  if (mDead != 0) {
    StartDeath();
    CWorkTrans::RequestDraw(this);
    // StartDeath has already moved the step on and placed the nodes, so the rest of a live frame
    // must not run over them.
    return;
  }
  ClearGoneSegments();
  LiveThink();
  // The hit stop from OnReaction holds the node row still while the thinking, collision and
  // drawing go on. It runs down by the work rate rather than by mSpeed.
  if (mPauseTime > 0.0f) {
    mPauseTime -= gWorkRate.GetRate(1);
  } else {
    FVECTOR before;
    Vu0GetMatrixTrans(&before, &mNodeMatrix[0]);
    MoveNodes(false);
    FVECTOR after;
    Vu0GetMatrixTrans(&after, &mNodeMatrix[0]);
    mMoveVec = FVECTOR{after.x - before.x, after.y - before.y, after.z - before.z, 0.0f};
  }
  mMatrix = mNodeMatrix[1];
  // The position is taken before the path-change sound below, so the sound comes from where the
  // head is now.
  Vu0GetMatrixTrans(&mPos, &mMatrix);
  if (mPathChanged != 0) {
    UtilPlayEnemySe(34, &mPos, EM023_ENEMY_ID, 0, 0);
    mPathChanged = 0;
  }
  mDraw.CalcMatrix(&mMatrix);
  UpdateLight();
  UpdateBodyCollision();
  if (mDead == 0) CLockOnTarget::RegisterTarget(&mLockOn);
  mCollision.Update(0, 1.0f);
  mCollision2.Update(0, 1.0f);
  mHitMark.Update();
  mDamageCalc.Update();
  if (const CView* view = CView::GetCurrent()) {
    const FMATRIX& node = mNodeMatrix[1];
    // The head's parts are hidden when a sphere of 300 around node 1 is out of view. Without a
    // current view they stay as they were.
    ShowAllParts(view->IsVisibleSphere(node.m[3][0], node.m[3][1], node.m[3][2], 300.0f) != 0);
  }
  const float moved = std::sqrt(mMoveVec.x * mMoveVec.x + mMoveVec.y * mMoveVec.y + mMoveVec.z * mMoveVec.z);
  // The sound level follows the distance covered: 35 gives 2, 25 gives 1 and exactly 20 still
  // gives 0.
  PlayMoveSe(moved > 30.0f ? 2 : moved > 20.0f ? 1 : 0);
  mSpecialHitTime -= mSpeed;
  // Special hits add up only while this time lasts; once it runs out the count starts again from
  // zero.
  if (mSpecialHitTime < 0.0f) {
    mSpecialHitTime = 0.0f;
    mSpecialHitCount = 0;
  }
  CWorkTrans::RequestDraw(this);
}

// ---- Death ----

void CEm023::StartDeath() {
  mRateMask &= ~kRateBit;
  UpdateSpeed();
  if (CGameMediator* m = Mediator(); m != nullptr && m->mpEvent != nullptr) m->mpEvent->SendSignal(0);
  for (int list = EM023_LIST_SHL00; list <= EM023_LIST_SHL02; ++list) {
    for (const TWorkRef<CWork>& shell : mShl[list]) {
      if (CWork* work = shell.Get()) work->RequestKill();
    }
  }
  KillEffects(1, mNodeNum - 1);
  SelectPattern(10);
  RelayNodes();
  mMoveSpeed = 2.0f;
  CWork::mStep[0] = 2;
  CWork::mStep[1] = 0;
  mTimer = 0.0f;
  // A full turn is 65536, so this rolls a node by 1/256 of a turn, about 1.4 degrees, each frame.
  mRollStep = 0x100;
  mMoveSpeed = 10.0f;
  // At the raised speed of 10, these passes carry the whole row along the new pattern within this
  // one frame. The speed then goes back to 2 for the writhing that is seen.
  for (int i = 0; i < 130; ++i) MoveNodes(true);
  mMoveSpeed = 2.0f;
  mDiveCount = 0;
  SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
  SetTable(1);
  UtilPlayEnemySe(43, &mPos, EM023_ENEMY_ID, 0, 0);
  // Only LiveFrame tests the view, and it no longer runs; a head hidden at this moment would stay
  // hidden through its whole death.
  ShowAllParts(true);
  KillEffects(0, EM023_EFFECTS - 1);
  // Fall uses this count to walk round the effect slots, so it starts from zero with all of them
  // emptied.
  mEffectCount = 0;
}

void CEm023::Writhe() {
  CountShells();
  ClearGoneSegments();
  UpdateSpeed();
  mCharStep = mSpeed;
  mCharTbl.Update();
  mNodeRoll[0] = static_cast<uint16_t>(mNodeRoll[0] + mRollStep);
  mTimer += mSpeed;
  for (int i = 1; i < mNodeNum; ++i) {
    // The roll spreads down the body: node i joins once the timer passes 8 times i, so node 3
    // starts after 24. The 16-bit cast lets the angle wrap at a full turn.
    if (8.0f * static_cast<float>(i) < mTimer) mNodeRoll[i] = static_cast<uint16_t>(mNodeRoll[i] + mRollStep);
  }
  FVECTOR before;
  Vu0GetMatrixTrans(&before, &mNodeMatrix[1]);
  MoveNodes(false);
  FVECTOR after;
  Vu0GetMatrixTrans(&after, &mNodeMatrix[1]);
  // This is the head's own movement at node 1. The last value taken here becomes the starting
  // velocity of the fall.
  mMoveVec = FVECTOR{after.x - before.x, after.y - before.y, after.z - before.z, 0.0f};
  mMatrix = mNodeMatrix[1];
  mDraw.CalcMatrix(&mMatrix);
  UpdateBodyCollision();
  mCollision.Update(0, 1.0f);
  mCollision2.Update(0, 1.0f);
  const float moved = std::sqrt(mMoveVec.x * mMoveVec.x + mMoveVec.y * mMoveVec.y + mMoveVec.z * mMoveVec.z);
  PlayMoveSe(moved > 30.0f ? 2 : moved > 20.0f ? 1 : 0);
  if (mTimer > 225.0f) {
    CWork::mStep[1] = 1;
    mTimer = 0.0f;
    FMATRIX inverse;
    Vu0InverseMatrix(&inverse, &mMatrix);
    for (int b = 0; b < mBoneCount; ++b) {
      // Each bone is stored relative to the head's matrix of this same frame. Fall multiplies it
      // back, so the body keeps its last pose without any motion playing.
      if (mpBones[b] != nullptr) Vu0MulMatrix(&mBoneRelative[b], &inverse, mpBones[b]->mpWorld);
    }
    for (const TWorkRef<CEm023Body>& segment : mBody) {
      if (CEm023Body* body = segment.GetLinked()) body->StartFall();
    }
    mPos = FVECTOR{mMatrix.m[3][0], 50.0f, mMatrix.m[3][2], 1.0f};
    // The first segment is left out and drops nothing; segments that are already gone are skipped.
    for (int i = 1; i < mBodyNum; ++i) {
      if (CEm023Body* body = Segment(i)) ItemDropScatter(3, &body->mPos, 100.0f);
    }
  }
  CWorkTrans::RequestDraw(this);
}

void CEm023::Fall() {
  CountShells();
  ClearGoneSegments();
  UpdateSpeed();
  for (int b = 0; b < mBoneCount; ++b) {
    if (mpBones[b] != nullptr) Vu0MulMatrix(mpBones[b]->mpWorld, &mMatrix, &mBoneRelative[b]);
  }
  mMatrix.m[3][0] += mMoveVec.x;
  mMatrix.m[3][1] += mMoveVec.y;
  mMatrix.m[3][2] += mMoveVec.z;
  // The counter wraps every 32 frames, and since StartDeath sets it to 0 the first effects come on
  // the 32nd frame of the fall.
  mDiveCount = static_cast<uint8_t>((mDiveCount + 1) & 31);
  mMoveVec.y -= 0.1f * mSpeed;
  if (mDiveCount == 0 && mTimer < 400.0f) {
    // The first segment and the last two get no effect: a body of seven uses 1 to 4, and one of
    // three or fewer uses none.
    for (int i = 1; i <= mBodyNum - 3; ++i) {
      CEm023Body* body = Segment(i);
      if (body == nullptr) continue;
      // Left where the segment is now; its end takes what it spawned with it.
      CEffectBase* effect = CEffectBase::Create(3, 746, &body->mMatrix, kRateBit);
      if (effect != nullptr) effect->mEndFlag = 1;
      // The slots are used as a ring. Once the count has gone round, the oldest effect is ended
      // before its slot is taken.
      TWorkRef<CWork>& slot = mEffect[mEffectCount % EM023_EFFECTS];
      slot.Kill();
      slot = effect;
      ++mEffectCount;
    }
  }
  FVECTOR z{mMatrix.m[2][0], mMatrix.m[2][1], mMatrix.m[2][2], 0.0f};
  FVECTOR y{mMatrix.m[1][0], mMatrix.m[1][1], mMatrix.m[1][2], 0.0f};
  const FVECTOR at{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  // Below 100 the head counts as landed: it is held at that height, its axes are flattened a
  // little each frame, and the sideways slide keeps 0.93 of its speed, so 30 becomes 27.9.
  if (at.y < 100.0f) {
    z.y *= 0.98f;
    y.y *= 0.102f;
    // The scaled axes are no longer at right angles or of unit length, so the matrix is built
    // again from them and the position is put back afterwards.
    Vu0AxisMatrixZY(&mMatrix, &z, &y);
    mMatrix.m[3][0] = at.x;
    mMatrix.m[3][1] = 100.0f;
    mMatrix.m[3][2] = at.z;
    mMatrix.m[3][3] = 1.0f;
    mMoveVec.x *= 0.93f;
    mMoveVec.z *= 0.93f;
  } else {
    FMATRIX turned;
    // The angle is 1/256 of a turn, the same step as the roll used while writhing, so the spin
    // carries on evenly into the fall.
    Em023RollAboutForward(&turned, mMatrix, 0.024543693f);
    z = FVECTOR{turned.m[2][0], turned.m[2][1] + 0.002f * mSpeed, turned.m[2][2], 0.0f};
    y = FVECTOR{turned.m[1][0], turned.m[1][1], turned.m[1][2], 0.0f};
    Vu0AxisMatrixZY(&mMatrix, &z, &y);
    mMatrix.m[3][0] = at.x;
    mMatrix.m[3][1] = at.y;
    mMatrix.m[3][2] = at.z;
    mMatrix.m[3][3] = 1.0f;
  }
  mCollision2.Update(0, 1.0f);
  mTimer += mSpeed;
  if (mTimer > 331.0f) {
    // The timer changes its meaning here: it has counted up through the fall, and from now on Move
    // counts these 180 down to the reward.
    mTimer = 180.0f;
    CWork::mStep[1] = 2;
  }
  CWorkTrans::RequestDraw(this);
}

void CEm023::HandOverReward() {
  // Whichever way the fight ends, the reward goes once.
  if (mRewardGiven != 0) return;
  mRewardGiven = 1;
  // The reward is worked out from the full vitality in the table, not from what is left, so an
  // early end by event pays the same.
  SetRoomEventReward(static_cast<int32_t>(ScaleOrbAmount(static_cast<uint32_t>(kDamage.hp))),
                     static_cast<float>(static_cast<int32_t>(kDamage.styleExp)));
  if (CEnemySetCtrl* sets = EnemySets()) sets->RemoveEnemy(this);
}

// ---- Event entry points ----

void CEm023::EventRestart() {
  SelectPattern(12);
  RelayBody(0);
}

// Skips the rest of the death. In substep 0 the nodes are run on to where Writhe would have ended
// and the items are dropped there; in a later substep the items have already been dropped and only
// the effects remain to be ended.
void CEm023::EventFinish() {
  UtilPlayEnemySe(80, &mPos, EM023_ENEMY_ID, 0, 0);
  CountShells();
  if (CWork::mStep[1] == 0) {
    // The writhing fast-forwarded; a stopped work still steps.
    const float step = std::max(mSpeed, 1.0f);
    while (!(mTimer > 225.0f)) {
      mTimer += step;
      MoveNodes(false);
    }
    mMatrix = mNodeMatrix[1];
    mTimer = 0.0f;
    mPos = FVECTOR{mMatrix.m[3][0], 50.0f, mMatrix.m[3][2], 1.0f};
    HandOverReward();
    for (int i = 1; i < mBodyNum; ++i) {
      if (Segment(i) == nullptr) continue;
      FVECTOR at;
      // The node's position is used because only the nodes were run forward; the segments' own
      // matrices have not followed.
      Vu0GetMatrixTrans(&at, &mNodeMatrix[i + 1]);
      ItemDropScatter(3, &at, 100.0f);
    }
    for (const TWorkRef<CEm023Body>& segment : mBody) {
      if (CEm023Body* body = segment.Get()) body->RequestKill();
    }
    RequestKill();
    return;
  }
  // Before the ring has gone round, only the slots below the count were filled; after that all of
  // them may be in use.
  KillEffects(0, mEffectCount >= EM023_EFFECTS ? EM023_EFFECTS - 1 : mEffectCount - 1);
  HandOverReward();
  RequestKill();
}

void CEm023::EventRemove() {
  HandOverReward();
  RequestKill();
}

// ---- Damage ----

void CEm023::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (mDead != 0 || status == nullptr) return;
  // The copy exists only to change the spark direction while the player is on the body, and it
  // goes to the hit mark for hit type 0 alone. The damage is always worked out from the original
  // record.
  SAttackStatus copy = *status;
  if (mPlayerOnBody != 0) copy.sparkDirection = 4;
  // Other hit types cause no sound, mark or damage, but still reach AddDesireOnHit below.
  if (status->hitType == 0 || status->hitType == 1) {
    UtilPlayEnemySe(status->hitSound, hit, EM023_ENEMY_ID, 0, 1);
    mHitMark.SetMarkLink(0, hit, status->hitType == 0 ? &copy : status, attacker, &mMatrix);
    mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
    if (attacker != nullptr) attacker->OnDamageGiven(status, this);
  }
  AddDesireOnHit(0);
}

void CEm023::OnDeath(const SAttackStatus* status, IActor* attacker) {
  // The final state makes a second call do nothing, so the power-up gauge is given once.
  if (mState == COM_STATE_FINAL) return;
  GivePowerUpGauge();
  mpLastAttacker = attacker;
  // Kept by value, so the record stays usable after the caller's status is gone.
  if (status != nullptr) mDamageRecord = *status;
  SetAction(21);
  mState = COM_STATE_FINAL;
  mDead = 1;
  mDamageResult.hp = 0.0f;
}

void CEm023::OnDamageMode0(const SAttackStatus* status, IActor* attacker) {
  SetAction(EM023_REQ_FLINCH);
  OnReaction(status, attacker);
}

void CEm023::OnDamageMode1(const SAttackStatus* status, IActor* attacker) {
  // A heavier reaction than mode 0: the node effects from slot 1 on are ended, while slot 0 is
  // left running.
  KillEffects(1, mNodeNum - 1);
  SetAction(EM023_REQ_FLINCH);
  OnReaction(status, attacker);
}

void CEm023::OnReaction(const SAttackStatus* status, IActor*) {
  // LiveFrame counts this down and holds the node row still for as long. A new hit replaces the
  // time left instead of adding to it.
  if (status != nullptr) mPauseTime = status->hitStop;
}

// ---- Exit, draw and kill ----

void CEm023::OnExit() {
  // The light goes first because the manager's chain links to a node inside this object. The draw
  // objects were attached to the bones, so they are released before the bone frames.
  UnlinkLight();
  mDraw.Release();
  for (CDrawSCM& path : mPathDraw) path.Release();
  mBoneFrames.Release();
  mBoneFrameNum = 0;
}

void CEm023::Draw() {
  SetCameraFade(400.0f, 300.0f, 127, 16);
  CModel* model = mDraw.IsModelSet() != 0 ? mDraw.GetModel() : nullptr;
  if (model == nullptr) return;
  uint8_t value = 0;
  float ratio = 0.0f;
  // While the camera fade applies, the model is switched to translucent drawing; otherwise its own
  // mode is put back, so a fade that has ended leaves nothing behind.
  if (GetOwnCameraFade(&value, &ratio)) {
    model->SetOtTrans();
  } else {
    model->RestoreOtMode();
  }
  mDraw.Draw(&mMatrix);
}

void CEm023::OnKillRequest() {
  // Needed for ends that never reach HandOverReward, such as a failed set-up; after a normal death
  // it repeats the removal done there.
  if (CEnemySetCtrl* sets = EnemySets()) sets->RemoveEnemy(this);
  // The gauge holds a pointer to mHpView, so it must not outlive the head.
  if (CWork* gauge = mHpGauge.Get()) gauge->RequestKill();
  mHpGauge.Clear();
  CountShells();
  // Whatever the fall effect's ring holds, whichever slot its count reached.
  KillEffects(0, EM023_EFFECTS - 1);
  UnlinkLight();
}
