#pragma once
// The room's items: orbs and key items in work list 4, and the drop and creation functions the
// event objects call.
#include <cstdint>

#include "high/effect/CEffectRef.h"
#include "high/work/CWork.h"
#include "low/Vu0.h"

class CEffectBase;
class CPlayer;
class IActor;

constexpr int ITEM_WORK_LIST = 4;
// Item kinds: 0..4 red orbs, 5 gold, 6 yellow, 7 blue, 8 a pickup, 9 a blue orb fragment, 10..12
// green, 13..15 white, 16..21 pickups, 36..57 key items, 58 the blue orb of four fragments.
constexpr int ITEM_KIND_GOLD = 5;
constexpr int ITEM_KIND_YELLOW = 6;
constexpr int ITEM_KIND_FRAGMENT = 9;
// An item farther from its target than this is not taken.
constexpr float ITEM_PICKUP_DISTANCE = 50.0f;
// A dropped orb's life in frames.
constexpr float ITEM_DROP_LIFE = 1200.0f;

// Categories: 0 the orbs 0..4 and 10..15; 1 the pickups 5..9, 16..21 and 58; 2 the others.
int ItemGetCategory(int kind);
bool ItemIsNotOrb(int kind);
// The most of the kind that may be carried; -1 no limit.
int ItemCarryLimit(int kind);
// The worth of a red orb of kind 0..4.
int ItemRedOrbWorth(int kind);
// The orb colour of the kind (R, G, B).
const uint8_t* ItemOrbColour(int kind);

// The player takes no item while held, nor while running in action 45 at its second step.
bool ItemPickupBlocked(const CPlayer& player);

// An item as a room's item set places it.
struct SItemEntry {
  uint8_t kind = 0;
  FVECTOR position{0.0f, 0.0f, 0.0f, 1.0f};
  float yaw = 0.0f;  // degrees
};

class CItem : public CWork {
 public:
  CItem();
  // The parent matrix (identity when null) and the entry.
  void Init(const FMATRIX* parent, const SItemEntry& entry);
  // Tells the event system the item was taken (orb sizes brought to the first of their colour).
  void MarkTaken() const;

  SItemEntry mEntry;
  int32_t mFlagId = -1;  // the event system's id of the item when taken; -1 none
  FMATRIX mParent;

 protected:
  // The world matrix: turned by the yaw, moved to the position, then the parent.
  void BuildWorld(FMATRIX* world, const FVECTOR& position) const;
};

class CItemKey : public CItem {
 public:
  static CItemKey* Create(const FMATRIX* parent, const SItemEntry& entry);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;
  void PostMove() override {}
  void PreMove() override {}

  FMATRIX mWorld;
  CEffectRef mEffect;  // checked: the glow may end and go while the key does not run

 private:
  void Setup();
  void Update();
  void Collect();
};

class CItemOrb : public CItem {
 public:
  static CItemOrb* Create(const FMATRIX* parent, const SItemEntry& entry, bool falling, float delay);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;
  void PostMove() override {}
  void PreMove() override {}

  void SetLife(float frames) {
    mTimed = 1;
    mLife = frames;
  }
  // Gives the orb to the player (or into the orb collector); false, with nothing given, when
  // its kind is already carried to its limit.
  bool Collect(bool intoCollector);

  uint8_t mHidden = 0;  // set and cleared by event commands for the reward item
  uint8_t mAttracted = 0;
  uint8_t mFalling = 0;
  uint8_t mTimed = 0;
  uint8_t mLandingKnown = 0;
  uint8_t mBounced = 0;
  uint8_t mNoticeGiven = 0;  // the limit notice was queued; cleared once 50 away
  float mTimer = 0.0f;  // the start delay, then frames since set-up
  float mAttractSpeed = 0.0f;
  float mFallSpeed = 0.0f;
  float mLife = 0.0f;
  float mLandingHeight = 0.0f;
  float mBounceSpeed = 0.0f;
  FVECTOR mPos{0.0f, 0.0f, 0.0f, 1.0f};
  CEffectRef mEffect;  // checked, as the key's
  FMATRIX mWorld;

 private:
  void Setup();
  void Update();
  void Fall();
};

// The state of the two orb-collecting stage gimmicks.
struct SOrbCollector {
  uint8_t active = 0;
  int32_t kind = -1;  // 0 or 1 while active
  float effectScale = 1.0f;
  IActor* actor = nullptr;
  IActor* target = nullptr;  // used for the position instead of the actor when set
  const FMATRIX* matrix = nullptr;  // its translation is the position when set (before target and actor)
};
extern SOrbCollector OrbCollector;
// The collector of that kind (0 or 1) is this actor, drawing orbs to the matrix's translation
// (null: the actor's position), the pick-up effect scaled by `effectScale`.
void OrbCollectorRegister(int kind, IActor* actor, const FMATRIX* matrix, float effectScale);
// The record cleared (inactive, kind -1, scale 1), but only while it is the actor's: a gimmick
// never clears another's registration.
void OrbCollectorClear(const IActor* actor);
// The collector's receive operation (orb kind 0, 10 or 13 and the amount).
void OrbCollectorReceive(int collectorKind, int kind, int amount);

// A falling or resting orb of the kind at the position.
CItemOrb* ItemCreateAt(int kind, const FVECTOR* position, bool falling);
// As ItemCreateAt, unless the item with that key byte was already taken (null).
CItemOrb* ItemCreateOnce(int kind, int key, const FVECTOR* position, bool falling);
// Red orbs worth the amount around the position; false when a creation failed. The spread form
// breaks large orbs until there are at least seven.
bool ItemDropOrbs(int amount, const FVECTOR* position, float range);
bool ItemDropOrbsEx(int amount, const FVECTOR* position, float range, bool spread);
bool ItemDropOrbsRange(int amount, const FVECTOR* position, float range, float verticalRange, bool spread);
bool ItemDropOrbsFull(int amount, const FVECTOR* position, float range, float verticalRange, bool spread,
                      bool landingGiven, float landingHeight);
// The red orb counts (of 1000, 100, 20, 5, 1) a drop of the amount makes.
void ItemSplitOrbs(int amount, bool spread, int counts[5]);
// One falling orb offset by up to range across and verticalRange up, living 1200 frames.
CItemOrb* ItemDropScatter(int kind, const FVECTOR* position, float range);
CItemOrb* ItemDropScatterRange(int kind, const FVECTOR* position, float range, float verticalRange);
// Work list 4 holds an orb.
bool ItemIsOrbPresent();
// Places the room's item set (an item of the room's config package, size bytes) but for the items
// already taken.
void ItemSetRoom(const void* itemSet, uint32_t size);

// Key items of this kind do nothing while it names them; 255 none.
extern uint8_t ItemHeldKind;
