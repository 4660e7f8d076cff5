#pragma once
// The lock-on lists of the two players, and the lock-on target record that everything the player
// can lock on to carries.
//
// An owner embeds a CLockOnTarget, sets it up with Init, fills in its actor and matrix and
// registers it once a frame while it is alive. Each player keeps two lists of records, each from
// a fixed pool of 255 nodes: the records registered this frame and the ordered candidates from
// which its current target is taken. The per-frame selection (Select) rebuilds or refreshes the
// candidates; the queries below read them. Queries answer nothing while an event script holds
// the player.
#include <cstdint>

#include "low/Vu0.h"

class CActor;
class IActor;

constexpr int LOCKON_POOL_NODES = 255;
constexpr int LOCKON_MULTI_SLOTS = 10;
constexpr uint8_t LOCKON_SLOT_FREE = 255;
// Beyond this distance from the main player only priority targets are eligible.
constexpr float LOCKON_RANGE = 3000.0f;
// The hold time after which a held lock-on re-sorts around the current target.
constexpr float LOCKON_HOLD_CYCLE = 300.0f;

// Owner flags.
enum : uint16_t {
  LOCKON_BAND_300 = 0x1,  // stage objects (actor kind 6): usable only within 300 of the main player
  LOCKON_BAND_600 = 0x2,
  LOCKON_BAND_900 = 0x4,
  LOCKON_PRIORITY = 0x10,  // listable beyond 3000; ahead of the other records in view
};
// Range bits, written at registration.
enum : uint16_t {
  LOCKON_IN_300 = 0x1,
  LOCKON_IN_600 = 0x2,
  LOCKON_IN_900 = 0x4,
  LOCKON_IN_RANGE = 0x8,
};

class CLockOnTarget {
 public:
  // ---- The record ----
  CLockOnTarget() = default;
  // The record lives in its owner's memory and goes with it: it leaves both players' lists (and
  // gives back its multi-lock slots) there, so no list is left holding it while the player is
  // held and does not select.
  ~CLockOnTarget();
  CLockOnTarget(const CLockOnTarget&) = delete;
  CLockOnTarget& operator=(const CLockOnTarget&) = delete;
  // Unlisted, out of view, no owner flags, 100000 away, no multi-lock.
  void Init();
  // True when the record holds multi-lock slot n of its list.
  bool HoldsMultiSlot(int slot) const;

  uint8_t mListed = 0;   // in its player's candidate list this frame
  uint8_t mInView = 0;   // inside the screen at the last rebuild or refresh
  uint16_t mOwnerFlags = 0;
  uint16_t mRangeBits = 0;
  CActor* mpOwner = nullptr;
  const FMATRIX* mpMatrix = nullptr;  // its translation is the target point
  FVECTOR mPos{0.0f, 0.0f, 0.0f, 1.0f};
  float mDistance = 100000.0f;        // to the main player at registration
  int32_t mLocked = 0;                // the current target
  int32_t mMultiLocked = 0;
  uint16_t mMultiCount = 0;
  uint16_t mMultiSlot[LOCKON_MULTI_SLOTS] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                             0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

  // ---- Registration and the per-frame selection ----
  // Called once a frame by the owner; false while an in-game event scene plays or when the main
  // list's pool is full.
  static bool RegisterTarget(CLockOnTarget* record);
  // Empties both lists and the counters of player 0 or 1.
  static void ResetList(int playerNo);
  // Empties the registered list and the registration count of player 0 or 1.
  static void BeginFrame(int playerNo);
  // ResetList for the main player and the split player (when there is one).
  static void ResetAll();
  // The per-frame candidate update of a player; true with a current target (see the .cpp).
  static bool Select(int keep, int playerNo);

  // ---- Queries on a player's candidates (none while the event lock is on) ----
  // The candidate at the current index, skipping stage objects outside their band; its position
  // when out is given.
  static CLockOnTarget* GetCurrent(int playerNo, FVECTOR* out);
  // The nearest eligible candidate within the half-angle (degrees) of the yaw and the range; with
  // out, its position, and it becomes the current index.
  static CLockOnTarget* Search(int playerNo, FVECTOR* out, int16_t yaw, float halfAngle, float range);
  static CLockOnTarget* FindByOwner(int playerNo, const IActor* owner);
  static CLockOnTarget* GetFirstFree(int playerNo, FVECTOR* out);
  // The nearest eligible candidate within 60 degrees of the yaw (not a locked one unless asked).
  static CLockOnTarget* FindInView(int playerNo, FVECTOR* out, int16_t yaw, bool includeLocked);
  static CLockOnTarget* GetLocked(int playerNo);
  static int GetNum(int playerNo);
  // The index-th candidate (its owner); none for a stage object's and at or past the count.
  static CLockOnTarget* GetListEntry(int playerNo, int index);
  static IActor* GetEntryActor(int playerNo, int index);
  // Marks a listed record as the current target.
  static void SetCurrent(int playerNo, CLockOnTarget* record);
  static bool Contains(int playerNo, const CLockOnTarget* record);
  // The next candidate becomes current (wrapping); the new index, -1 without candidates.
  static int Next(int playerNo);
  // The main player's candidates.
  static int GetEntryNum() { return GetNum(0); }
  static CLockOnTarget* GetEntry(int index) { return GetListEntry(0, index); }
  static IActor* GetLockOnActor();

  // ---- Multi-lock (up to ten slots) ----
  // One more record takes the first free slot: the locked target, else the first candidate that
  // is not multi-locked and eligible (mode 1: within its band; mode 0: not a stage object).
  static bool AddMultiLock(int playerNo, int mode);
  // The same; once slots are in use, further slots go to records already multi-locked.
  static bool AddMultiLockMore(int playerNo, int mode);
  static int CountMultiLock(int playerNo);
  static CLockOnTarget* GetMultiTarget(int playerNo, int slot, FVECTOR* out);
  static void ClearMultiLock(int playerNo);

  // The hold timer of a player's selection (frame time while the lock-on button is held).
  static float GetHoldTimer(int playerNo);
};
