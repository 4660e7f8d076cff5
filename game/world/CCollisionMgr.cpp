// The collision manager of an actor.
#include "game/world/CCollisionMgr.h"

#include "game/core/CAppli.h"
#include "game/world/CCollisionGame.h"
#include "game/core/CGameMediator.h"
#include "high/model/CModel.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Lends pooled collision volumes to one actor and ends their lifetimes. An activation checks the
// entry, bone and shape, takes a slot and a pool object, and stamps the volume with the settings
// held at that moment, so the attack record and number must be selected first. Update ages the
// slots, releases expired volumes and files the rest with the collision frame. Volumes keep
// pointers into the list, shape and attack data, which must therefore outlive them.
constexpr char SOURCE[] = "game/CCollisionMgr";

}  // namespace

CCollisionMgr::CCollisionMgr() {
  const CGameMediator* context = GetGameContext();
  // Without a context or collision frame the pointer stays null: activations then return null and
  // Update stops before registering.
  if (KernelAssert(context != nullptr, "GMED", SOURCE, __LINE__)) {
    mpCollisionGame = context->mpCollisionGame;
    KernelAssert(mpCollisionGame != nullptr, "mpCollisionGame", SOURCE, __LINE__);
  }
  for (int i = 0; i < COLLISION_MGR_SLOTS; ++i) {
    mNumbers[i] = -1;
    mTimers[i] = -1.0f;
  }
  for (FMATRIX& m : mCorrection) Vu0UnitMatrix(&m);
}

// Volumes point back here through mpOwner, so they are released before the manager goes.
CCollisionMgr::~CCollisionMgr() { ReleaseAll(); }

// Active volumes are not released here and keep their pointers into the earlier data. A null list
// or table gets size 0, so the later range checks reject every index.
bool CCollisionMgr::Init(const uint8_t* list, uint32_t listSize, const uint8_t* shapes, uint32_t shapesSize, int group,
                         const SAttackStatus* attackTable, int attackCount, CActor* owner, ICollisionHandle* user) {
  mpList = list;
  mListSize = list != nullptr ? listSize : 0;
  mpShapes = shapes;
  mShapesSize = shapes != nullptr ? shapesSize : 0;
  mGroup = static_cast<uint8_t>(group);
  mpTopAttackStatus = attackTable;
  mAttackCount = attackTable != nullptr ? attackCount : 0;
  mpCurAttackStatus = nullptr;
  mpOwner = owner;
  mpUser = user;
  mBody = 0;
  // Bits 0 to 2 set: attack, defence and body flags all pass.
  mListMask = 7;
  mPushWeight = 5;
  mHitMask = 0;
  mSingleTarget = 0;
  mScale = 1.0f;
  mHistoryCount = 0;
  for (FMATRIX& m : mCorrection) Vu0UnitMatrix(&m);
  return true;
}

void CCollisionMgr::SetAttackTable(const SAttackStatus* table, int count) {
  mpTopAttackStatus = table;
  mAttackCount = table != nullptr ? count : 0;
}

const uint8_t* CCollisionMgr::GetEntry(int n) const {
  // The whole entry must fit, so with 10 bytes entry 1 passes (8 bytes) and entry 2 fails (12).
  // The 64-bit product cannot wrap for a large n.
  if (n < 0 || uint64_t{static_cast<uint32_t>(n) + 1u} * COLLISION_ENTRY_BYTES > mListSize) return nullptr;
  return mpList + COLLISION_ENTRY_BYTES * static_cast<uint32_t>(n);
}

bool CCollisionMgr::BoneInRange(const uint8_t* entry, int count) const {
  return KernelAssert(entry[1] < count, "bone < count", SOURCE, __LINE__);
}

CCollision* CCollisionMgr::SetCollision(int n, int frames, const FMATRIX* const* matrices, int matrixCount) {
  if (mpList == nullptr) return nullptr;
  const uint8_t* entry = GetEntry(n);
  if (!KernelAssert(entry != nullptr, "n < collision list count", SOURCE, __LINE__)) return nullptr;
  // A null array skips the bone check, because the volume then follows no matrix.
  if (matrices != nullptr && !BoneInRange(entry, matrixCount)) return nullptr;
  return Activate(n, frames, matrices != nullptr ? matrices[entry[1]] : nullptr);
}

CCollision* CCollisionMgr::SetCollisionModels(int n, int frames, CModel* const* models, int modelCount) {
  if (mpList == nullptr) return nullptr;
  const uint8_t* entry = GetEntry(n);
  if (!KernelAssert(entry != nullptr, "n < collision list count", SOURCE, __LINE__)) return nullptr;
  // A null model array counts as zero models, so every bone index fails before the array is read.
  if (!BoneInRange(entry, models != nullptr ? modelCount : 0)) return nullptr;
  const CModel* model = models[entry[1]];
  return Activate(n, frames, model != nullptr ? model->GetWorldMatrices() : nullptr);
}

CCollision* CCollisionMgr::Activate(int n, int frames, const FMATRIX* follow) {
  const uint8_t* entry = GetEntry(n);
  const uint32_t shape = ReadU16LE(entry + 2);
  // Checked before a slot or pool object is taken, so bad data leaves the manager unchanged.
  if (!KernelAssert(uint64_t{shape + 1} * COLLISION_SHAPE_BYTES <= mShapesSize, "shape < shape count", SOURCE,
                    __LINE__)) {
    return nullptr;
  }
  int slot = 0;
  while (slot < COLLISION_MGR_SLOTS && mpVolumes[slot] != nullptr) ++slot;
  // A full slot table is caught before GetCollision, otherwise the pool object taken would have no
  // slot to release it.
  if (slot == COLLISION_MGR_SLOTS || mpCollisionGame == nullptr) return nullptr;
  CCollision* volume = mpCollisionGame->GetCollision();
  if (volume == nullptr) return nullptr;
  mpVolumes[slot] = volume;
  mTimers[slot] = static_cast<float>(frames);
  mUntilReleased[slot] = frames < 0 ? 1 : 0;
  // The first Update only clears this flag. With 2 frames and a step of 1, later Updates bring the
  // timer to 1, then 0, and the fourth releases the volume after three registrations.
  mFresh[slot] = 1;
  mNumbers[slot] = static_cast<int16_t>(n);
  ++mActiveCount;

  volume->mpEntry = entry;
  volume->mpShape = mpShapes + COLLISION_SHAPE_BYTES * shape;
  volume->mScale = mScale;
  volume->mSweep = 0;
  volume->mPushWeight = mPushWeight;
  volume->mSingleTarget = mSingleTarget;
  volume->mpAttackStatus = nullptr;
  if (entry[0] & COLLISION_ENTRY_ATTACK) {
    const bool table = KernelAssertMsg(mpTopAttackStatus != nullptr, "mpTopAttackStatus",
                                       "CollisionMgr mpTopAttackStatus NULL Err", SOURCE, __LINE__);
    const bool record = KernelAssertMsg(mpCurAttackStatus != nullptr, "mpCurAttackStatus",
                                        "CollisionMgr mpCurAttackStatus NULL Err", SOURCE, __LINE__);
    // Both checks run first so that each failure is reported; the volume still activates, with a
    // null attack record.
    if (table && record) volume->mpAttackStatus = mpCurAttackStatus;
    // Volumes activated between two NewAttackNo calls share one number and so count as one swing.
    volume->mAttackNo = mAttackNo;
  }
  volume->mpActor = mpOwner;
  volume->mpUser = mpUser;
  volume->mpParentMatrix = follow;
  volume->mpOwner = this;
  // A zero mHitMask means no override, and the volume works out its own mask.
  volume->mHitMask = mHitMask != 0 ? mHitMask : volume->CalcHitMask();
  volume->mCarry = mBody;
  return volume;
}

const SAttackStatus* CCollisionMgr::SetAttackStatus(int n) {
  if (mpTopAttackStatus == nullptr) return nullptr;
  if (!KernelAssert(n >= 0 && n < mAttackCount, "n < attack status count", SOURCE, __LINE__)) return nullptr;
  mpCurAttackStatus = mpTopAttackStatus + n;
  return mpCurAttackStatus;
}

int16_t CCollisionMgr::NewAttackNo() {
  if (mpCollisionGame != nullptr) mAttackNo = mpCollisionGame->NewAttackNo();
  return mAttackNo;
}

void CCollisionMgr::Update(uint32_t flags, float step) {
  // Cleared before the expiry loop, so volumes released below can be found until the next Update.
  mHistoryCount = 0;
  for (FMATRIX& m : mCorrection) Vu0UnitMatrix(&m);
  if (!(flags & COLLISION_UPDATE_HOLD)) {
    for (int i = 0; i < COLLISION_MGR_SLOTS; ++i) {
      if (mpVolumes[i] == nullptr || mUntilReleased[i]) continue;
      if (mFresh[i]) {
        mFresh[i] = 0;
      } else if (mTimers[i] > 0.0f) {
        mTimers[i] -= step;
      } else {
        Release(i);
      }
    }
  }
  if (mpCollisionGame == nullptr) return;
  // Runs even under the hold flag, since the frame's lists are emptied each time it begins.
  for (CCollision* volume : mpVolumes) {
    if (volume != nullptr) mpCollisionGame->Entry(volume, mGroup, mListMask);
  }
}

void CCollisionMgr::Release(int slot) {
  if (mpCollisionGame != nullptr &&
      !KernelAssertMsg(!mpCollisionGame->IsResolving(), "false", "Illegal Collision Release !!", SOURCE, __LINE__)) {
    return;
  }
  CCollision* volume = mpVolumes[slot];
  if (volume == nullptr) return;
  // A volume filed this frame stays in the lists, out of the checks, until the frame closes.
  volume->mState = volume->mState == COLLISION_STATE_REGISTERED ? COLLISION_STATE_RELEASED : COLLISION_STATE_FREE;
  // The placement is copied before MarkFree, after which sanitizer builds make the volume
  // unreadable.
  if (volume->mUpdated && volume->mpEntry != nullptr && (volume->mpEntry[0] & COLLISION_ENTRY_PUSH)) {
    mHistoryNumbers[mHistoryCount] = mNumbers[slot];
    mHistoryCentres[mHistoryCount] = volume->mCentre;
    mHistoryMatrices[mHistoryCount] = volume->mMatrix;
    if (++mHistoryCount == COLLISION_HISTORY_SIZE) mHistoryCount = 0;
  }
  volume->Init();
  // A volume still in the lists keeps its links, because clearing them would cut the list for
  // whoever walks it.
  if (volume->mState == COLLISION_STATE_FREE) {
    volume->ClearLinks();
    CCollisionGame::MarkFree(volume);
  }
  mpVolumes[slot] = nullptr;
  mNumbers[slot] = -1;
  mTimers[slot] = -1.0f;
  mUntilReleased[slot] = 0;
  mFresh[slot] = 0;
  --mActiveCount;
}

void CCollisionMgr::ReleaseAll() {
  for (int i = 0; i < COLLISION_MGR_SLOTS; ++i) Release(i);
  mActiveCount = 0;
}

void CCollisionMgr::UpdateShapes() {
  for (CCollision* volume : mpVolumes) {
    if (volume != nullptr && volume->mState == COLLISION_STATE_REGISTERED) volume->ApplyCorrection();
  }
}

// The first match in release order wins, and the outputs stay untouched when none is found.
bool CCollisionMgr::FindReleased(int16_t number, FVECTOR* centre, FMATRIX* matrix) const {
  for (int i = 0; i < mHistoryCount; ++i) {
    if (mHistoryNumbers[i] == number) {
      *centre = mHistoryCentres[i];
      if (matrix != nullptr) *matrix = mHistoryMatrices[i];
      return true;
    }
  }
  return false;
}
