#pragma once
// The collision manager of an actor: up to 16 active collision volumes taken from the game
// collision frame's pool, each following a bone matrix or a model of its owner. It knows the
// owner's collision list (which volumes its data defines), their shape records and its
// attack-status table, and stamps each attack volume with the selected record and the current
// attack number. Every frame the owner's Update counts the volumes' lifetimes down, releases the
// expired ones and registers the others with the collision frame; the frame's pushes, scenery
// pushes and carrying platforms come back in the two correction matrices.
//
// Collision-list entry (4 bytes): +0 u8 flags (bit 0 attack, 1 defence, 2 body), +1 u8 bone
// (or model) index, +2 u16 shape index into the 80-byte shape records.
#include <cstdint>

#include "game/world/SAttackStatus.h"
#include "high/collision/CCollision.h"
#include "low/Vu0.h"

class CActor;
class CCollisionGame;
class CModel;
class ICollisionHandle;

constexpr int COLLISION_MGR_SLOTS = 16;
constexpr int COLLISION_HISTORY_SIZE = 10;
constexpr uint32_t COLLISION_ENTRY_BYTES = 4;
// Update flag: no lifetime moves, every volume is registered again.
constexpr uint32_t COLLISION_UPDATE_HOLD = 1;

class CCollisionMgr : public SCollisionOwner {
 public:
  // Takes the collision frame of the game context (reported when there is none).
  CCollisionMgr();
  ~CCollisionMgr();
  CCollisionMgr(const CCollisionMgr&) = delete;
  CCollisionMgr& operator=(const CCollisionMgr&) = delete;

  // The owner's data with its sizes: the collision list, the shape records, the group (0-5), the
  // attack-status table with its row count, the owner and the handle that takes the hits in its
  // place (null: the owner's own). Resets the rest.
  bool Init(const uint8_t* list, uint32_t listSize, const uint8_t* shapes, uint32_t shapesSize, int group,
            const SAttackStatus* attackTable, int attackCount, CActor* owner, ICollisionHandle* user);

  // Activates entry n in the first free slot for `frames` frames (negative: until released),
  // following matrix [entry's bone] of the array (identity without one). Null when no slot or
  // pool object is free, without a collision list, or when the entry, its bone or its shape lies
  // outside the data (reported).
  CCollision* SetCollision(int n, int frames, const FMATRIX* const* matrices, int matrixCount);
  // As SetCollision, the bone byte picking a model whose root joint the volume follows.
  CCollision* SetCollisionModels(int n, int frames, CModel* const* models, int modelCount);
  // Selects row n of the attack-status table; null, keeping the selection, without a table or
  // for a row outside it (reported).
  const SAttackStatus* SetAttackStatus(int n);
  // Another attack-status table (of `count` rows); the selected record stays until the next selection.
  void SetAttackTable(const SAttackStatus* table, int count);
  // The next number of the game-wide counter becomes the current attack number.
  int16_t NewAttackNo();
  // Once per frame by the owner, before the collision frame closes: lifetimes count down (a
  // volume's first Update only registers it, so `frames` frames give frames + 1 collision frames
  // and 0 gives one), expired volumes are released, the others registered.
  void Update(uint32_t flags, float step);
  // Refused while the frame resolves ("Illegal Collision Release !!").
  void Release(int slot);
  void ReleaseAll();
  // The registered volumes' world shapes again, through the total correction.
  void UpdateShapes();
  // The centre (and, when asked, the matrix) of a body volume of that number released since the
  // last Update; false without one.
  bool FindReleased(int16_t number, FVECTOR* centre, FMATRIX* matrix = nullptr) const;

  // Volumes for the tables' commands.
  CCollision* GetVolume(int slot) const { return mpVolumes[slot]; }
  // The result words of the volumes in the slots taken together: what they hit, were hit by and
  // touched when the collision frame last closed (bits in CCollisionGame.h).
  uint32_t GetResults() const {
    uint32_t bits = 0;
    for (const CCollision* volume : mpVolumes) {
      if (volume != nullptr) bits |= volume->mResult;
    }
    return bits;
  }
  int16_t GetNumber(int slot) const { return mNumbers[slot]; }
  const uint8_t* GetEntry(int n) const;
  int16_t GetActiveCount() const { return mActiveCount; }
  int16_t GetAttackNo() const { return mAttackNo; }
  const SAttackStatus* GetAttackStatus() const { return mpCurAttackStatus; }
  CCollisionGame* GetCollisionGame() const { return mpCollisionGame; }
  CActor* GetOwner() const { return mpOwner; }

  uint8_t mBody = 0;          // copied into every volume: it carries the bodies standing on it
  uint8_t mPushWeight = 5;
  uint8_t mSingleTarget = 0;  // copied into every volume

 private:
  CCollision* Activate(int n, int frames, const FMATRIX* follow);
  // The entry's bone byte within count, reported otherwise.
  bool BoneInRange(const uint8_t* entry, int count) const;

  int16_t mAttackNo = 0;
  int16_t mActiveCount = 0;
  int16_t mNumbers[COLLISION_MGR_SLOTS];
  uint8_t mUntilReleased[COLLISION_MGR_SLOTS] = {};
  uint8_t mFresh[COLLISION_MGR_SLOTS] = {};  // activated since the last Update: its lifetime starts there
  float mTimers[COLLISION_MGR_SLOTS];
  CCollisionGame* mpCollisionGame = nullptr;
  CCollision* mpVolumes[COLLISION_MGR_SLOTS] = {};
  const uint8_t* mpList = nullptr;
  uint32_t mListSize = 0;
  const uint8_t* mpShapes = nullptr;
  uint32_t mShapesSize = 0;
  const SAttackStatus* mpTopAttackStatus = nullptr;
  int32_t mAttackCount = 0;
  const SAttackStatus* mpCurAttackStatus = nullptr;
  CActor* mpOwner = nullptr;
  ICollisionHandle* mpUser = nullptr;
  int32_t mHistoryCount = 0;
  int16_t mHistoryNumbers[COLLISION_HISTORY_SIZE] = {};
  FVECTOR mHistoryCentres[COLLISION_HISTORY_SIZE] = {};
  FMATRIX mHistoryMatrices[COLLISION_HISTORY_SIZE] = {};
};
