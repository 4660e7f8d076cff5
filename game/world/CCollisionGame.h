#pragma once
// The collision frame of a mission room: the pool of collision volumes that every actor's
// collision manager draws from, the volumes registered this frame in 18 lists (attack, defence
// and body lists of six groups), and the frame's resolution when it closes: platforms carry the
// bodies standing on them, bodies push each other apart and are pushed out of the scenery, and
// attack volumes report the volumes they hit to the hit owners' collision handles. It also hands
// out the attack numbers that make one swing damage a body once.
//
// Groups: 0 the player and its weapons, 1 the player's projectiles, 2 enemies, 3 enemy
// projectiles, 4 stage gimmicks, 5 none. Result and mask bits: g hit by an attack of group g,
// 6 + h this attack hit group h, 12 + h touched a body of group h (17 also the scenery).
#include <cstdint>

#include "high/collision/CCollision.h"
#include "low/Vu0.h"

class CCollisionScr;

constexpr int COLLISION_POOL_SIZE = 100;
constexpr int COLLISION_GAME_LISTS = 3 * COLLISION_GROUP_COUNT;

// States of a pooled volume.
enum : uint8_t {
  COLLISION_STATE_FREE = 0,
  COLLISION_STATE_TAKEN = 1,
  COLLISION_STATE_REGISTERED = 2,  // in the lists this frame
  COLLISION_STATE_RELEASED = 3,    // released while registered: freed when the frame closes
};

constexpr uint32_t COLLISION_BIT_ATTACK = 6;   // + the group hit
constexpr uint32_t COLLISION_BIT_BODY = 12;    // + the group touched
constexpr uint32_t COLLISION_BIT_SCENERY = 17;
// Polygon and gimmick ignore bits of groups 0-3 (4 and 5 have none).
inline constexpr uint16_t kCollisionIgnoreBits[COLLISION_GROUP_COUNT] = {0x40, 0x02, 0x10, 0x20, 0, 0};

// The push solver: one of the two bodies must be a sphere, P; the amount is split between the
// bodies by their push weights.
class CCollisionPush {
 public:
  // Whether the bodies touch; on contact the moves of a and b (the heavier moves less; 0 never
  // moves, 13 and 14 are immovable).
  bool Push(const CCollision* a, const CCollision* b, FVECTOR* moveA, FVECTOR* moveB) const;
  // The shares of an amount that P and Q take, by their weights.
  static void Split(uint8_t weightP, uint8_t weightQ, float amount, float* shareP, float* shareQ);
  // The push of sphere P against Q: direction n from P toward Q (unit) and amount; false when
  // they do not touch.
  bool Solve(const CCollision* p, const CCollision* q, FVECTOR* direction, float* amount) const;
};

class CCollisionGame {
 public:
  // Every pool object free, a frame opened.
  CCollisionGame();
  // The scenery registered with it forgets it.
  ~CCollisionGame();
  CCollisionGame(const CCollisionGame&) = delete;
  CCollisionGame& operator=(const CCollisionGame&) = delete;

  // The first free pool object, taken; null (reported "CCollision Get Err") when none is free.
  CCollision* GetCollision();
  // A volume back in the pool (sanitizer builds): unaddressable but for its state and attack
  // number, which the pool's scans read, until it is taken again; a read through a pointer kept
  // past its release then fails.
  static void MarkFree(CCollision* volume);
  // The counter, then the counter + 1 (16-bit, wrapping).
  int16_t NewAttackNo() { return mAttackNo++; }
  void ResetAttackNo() { mAttackNo = 0; }
  // Files a taken volume in its group's lists by its list flags masked with the list mask and
  // brings it into world space; any other state is ignored.
  void Entry(CCollision* volume, int group, uint8_t listMask);
  // Lists emptied; every registered volume is taken again.
  void BeginFrame();
  // Carry, body and (outside in-game scenes) attack passes, then the frame's centres and matrices
  // become the previous ones and the released volumes free.
  void EndFrame();
  // The hit of the segment from start to end nearest to start among the bodies of one list that
  // let the ignore bits pass; the point and (when given) a record with the body's attribute word
  // and the surface normal. Floor mode turns a cylinder's cap normals toward the start.
  bool CheckSegment(const FVECTOR* start, const FVECTOR* end, FVECTOR* point, SCollisionPoly* record, int list,
                    uint16_t ignore, bool floorMode);
  // Whether two volumes' world shapes touch; contact receives the contact point.
  static bool CheckShapes(const CCollision* a, const CCollision* b, FVECTOR* contact);

  bool IsResolving() const { return mResolving != 0; }
  // The room's scenery, for the bodies' scenery test (set by the scenery collision at its Init,
  // taken back when that scenery goes).
  void SetScenery(CCollisionScr* scenery) { mpScenery = scenery; }
  void ForgetScenery(const CCollisionScr* scenery) {
    if (mpScenery == scenery) mpScenery = nullptr;
  }
  CCollisionScr* GetScenery() const { return mpScenery; }
  CCollision* GetListHead(int list) const { return mpHeads[list]; }
  CCollision* GetPoolObject(int i) { return &mPool[i]; }

 private:
  void CarryPass(int group);
  void BodyPass(int group);
  void AttackPass(int group);
  void Push(CCollision* p, CCollision* q, int groupP, int groupQ);
  void SceneryTest(CCollision* body, int group);
  bool EventScenePlaying() const;

  CCollision* mpHeads[COLLISION_GAME_LISTS] = {};
  CCollision mPool[COLLISION_POOL_SIZE];
  int16_t mAttackNo = 0;
  uint8_t mResolving = 0;
  CCollisionScr* mpScenery = nullptr;
  CCollisionPush mPush;
};
