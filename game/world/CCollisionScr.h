#pragma once
// The scenery collision of the room's stage: what actors, cameras and the collision frame ask of
// the room's fixed geometry - the ground below a point, the first thing a line hits, and where a
// sphere or a segment must move to stop sticking into walls and floors. It works on the room's
// two collision grids (0 the room's, 1 the cameras', selected around their tests) and, for the
// ground and line probes, on the bodies of the stage gimmicks and of group 5 as well, so that
// actors stand on lifts and platforms.
//
// A mask holds the polygon flags the caller ignores (0 tests every polygon); flag 0x08 marks
// polygons the camera line passes through. Each query tests a polygon once, however many cells
// file it, through a visited-polygon cache on its own stack.
#include <cstdint>

#include "high/collision/CCollision.h"
#include "high/collision/CCollisionCalc.h"
#include "low/Vu0.h"

class CCollisionGame;
class CCollisionGrid;

// Polygons the visited cache covers; higher numbers are tested each time they are met.
constexpr uint32_t COLLISION_CACHE_POLYS = 6400;
// Polygons of one surface class that MoveSphere keeps.
constexpr int MOVE_SPHERE_CLASS_MAX = 256;
constexpr uint16_t COLLISION_POLY_CAMERA_PASS = 0x08;
constexpr float CAMERA_LINE_RADIUS = 50.0f;

class CCollisionScr {
 public:
  CCollisionScr() = default;
  // The collision frame outlives the stage: the scenery takes itself back from it.
  ~CCollisionScr();
  CCollisionScr(const CCollisionScr&) = delete;
  CCollisionScr& operator=(const CCollisionScr&) = delete;

  // Binds the grids, takes the collision frame of the game context (reported when there is none)
  // and gives it this scenery for its bodies' scenery test.
  void Init(CCollisionGrid* grid0, CCollisionGrid* grid1);
  // The frame is going: no query reaches it any more.
  void ForgetCollisionGame(const CCollisionGame* game) {
    if (mpCollisionGame == game) mpCollisionGame = nullptr;
  }
  // Selects grid 0 or 1 when it holds data; false, keeping the current grid, otherwise.
  bool SetGrid(int index);
  int GetGrid() const { return mGrid; }
  // The room's own grid (grid 0), null when none is bound.
  CCollisionGrid* GetRoomGrid() const { return mpGrids[0]; }

  // The highest floor below the point from the height -1000 up, or a gimmick body within 1500
  // below it; true with the ground point and (when given) its polygon. Nothing: the point, false.
  bool CheckGround(const FVECTOR* point, FVECTOR* ground, SCollisionPoly* poly, uint32_t mask);
  // The hit nearest to start on the segment (polygons facing along the line by a cosine above
  // 0.2 let it pass); true with the hit point and (when given) its polygon. Nothing: end, false.
  bool CheckLine(const FVECTOR* start, const FVECTOR* end, FVECTOR* hit, SCollisionPoly* poly, uint32_t mask);
  // Moves the camera point to where the line from the source first comes within the radius of a
  // polygon facing the source.
  void CheckCameraLine(FVECTOR* camera, const FVECTOR* source, float radius);
  // The cameras' sphere: stopped along its path, then pushed out along the normals; true when it
  // ended more than 0.001 from where it was.
  bool SlideSphere(SSphere* sphere, const FVECTOR* previous);
  // A body sphere: stopped along its path, then lifted off floors and ceilings, pushed off slopes
  // and pushed horizontally out of walls (the shallowest first).
  bool MoveSphere(SSphere* sphere, const FVECTOR* previous, uint32_t mask);
  bool PushSphere(SSphere* sphere);
  bool HitSphere(const SSphere* sphere, uint32_t mask);
  // Each polygon the segment crosses moves its first point to the crossing.
  bool HitSegment(SSegment* segment, uint32_t mask);
  // The segment, taken at twice its length, pushes its first point out of each polygon it crosses.
  bool PushSegment(SSegment* segment, uint32_t mask);

 private:
  CCollisionGrid* Grid() const;
  // The path from the previous centre: the centre goes to the nearest polygon crossed.
  void StopAlongPath(SSphere* sphere, const FVECTOR* previous, uint32_t mask);

  int32_t mGrid = 0;
  CCollisionGrid* mpGrids[2] = {};
  CCollisionGame* mpCollisionGame = nullptr;
  uint8_t mLargeNumberReported = 0;
};
