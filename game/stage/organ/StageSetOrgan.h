#pragma once
// What the organs of the heart's room (the heart and its lungs) share: the model of a bounded
// number of joints found in the set models, the two body spheres that follow two joints through
// placements 1 and 2, the frame's body step, the hit flash and the difficulty values.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/motion/CTransform.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CActor;
class CBone;
class CNonPlayer;
class CUIDCockpit01;
class CEnemySetCtrl;
class CWork;
class CHeapFrame;

// The two body spheres (centre, radius) in group 4 with the organs' fixed hit mask, immovable,
// following placements 1 and 2 for ever.
void OrganBodyCollision(CCollisionMgr* collision, CActor* owner, uint8_t (*entry)[COLLISION_ENTRY_BYTES],
                        uint8_t (*shape)[COLLISION_SHAPE_BYTES], const float (*spheres)[4], CTransform* place,
                        const FMATRIX** follow);
// The reaction bytes of an organ's volume: material and attribute 0, then the off flags (its last
// two bytes): no wall kick or wall run takes hold on an organ.
void OrganReactionBytes(CCollision* volume, uint16_t offFlags);
// The frame's body step: placements 1 and 2 on the two joints' translations, the placements'
// matrices, the collision; once started, the model's time rate and its texture scroll.
void OrganBodyStep(CCollisionMgr* collision, CDrawBase* draw, CTransform* place, const FMATRIX* joint1,
                   const FMATRIX* joint2, bool started, const int32_t (&uv)[4], float s);

// The stage-set Start of an organ: active; 1 asks for the battle's start, 2 for the fight.
void OrganStart(int type, uint8_t* active, uint8_t* startRequest, uint8_t* fightRequest, const char* source);
// Drawn at placement 0 while active.
void OrganDraw(bool active, CDrawBase* draw, const CTransform& place);
// Out of the live enemy list, its gauge asked to go.
void OrganLeave(CNonPlayer* organ, TWorkRef<CUIDCockpit01>* gauge);
// The collision and the draw object released.
void OrganRelease(CCollisionMgr* collision, CHeapFrame* frame, CDrawBase** draw);

// The translation of a matrix (the origin without one).
FVECTOR OrganTrans(const FMATRIX* m);
// The room's dynamic difficulty value; 0 without one.
float OrganDifficultyValue();
// The damage factor of the game's difficulty setting (1 outside 0..4).
float OrganDifficultyFactor();
CEnemySetCtrl* OrganEnemySets();

// The hit flash: a one-way fade to the colour, from the next frame a 30-frame fade back.
class COrganFlash {
 public:
  void Start(CDrawBase* draw, uint32_t rgba);
  void Step(CDrawBase* draw, float s);
  bool IsOn() const { return mState != kNone; }
  uint32_t GetColour() const { return mColour; }

 private:
  enum : uint8_t { kIn = 0, kOut = 1, kNone = 2 };
  uint8_t mState = kNone;
  uint32_t mColour = 0;
  float mTimer = 0.0f;
};
