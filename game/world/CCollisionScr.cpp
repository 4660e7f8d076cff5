// The scenery collision of the room's stage.
#include "game/world/CCollisionScr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CAppli.h"
#include "game/world/CCollisionGame.h"
#include "game/core/CGameMediator.h"
#include "high/collision/CCollisionGrid.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr char SOURCE[] = "game/CCollisionScr";
// An absolute height, not a distance: for a point at y 200 the grid part of the ground probe
// covers y from -1000 to 200.
constexpr float GROUND_PROBE_BOTTOM = -1000.0f;
// A distance below the point, used when the grid gave no floor: from y 200 the bodies are then
// probed down to y -1300.
constexpr float GROUND_BODY_REACH = 1500.0f;
// Between unit vectors 0.2 is an angle of about 78.5 degrees, so a polygon the motion merely
// grazes (cosine 0) is still tested.
constexpr float FACING_ALONG = 0.2f;  // a normal with a larger cosine to the motion faces away
constexpr float MOVED_EPSILON = 0.001f;
constexpr float FLOOR_PROBE_MARGIN = 10.0f;
// Wider than the 0.001 within which a segment's end counts as on a plane.
constexpr float PLANE_MARGIN = 0.01f;
// Flat list numbers, three lists to a group: group 4 starts at 12 and group 5 at 15, plus the
// offset of the push list.
constexpr int GIMMICK_BODIES = 3 * 4 + COLLISION_LIST_PUSH;
constexpr int GROUP5_BODIES = 3 * 5 + COLLISION_LIST_PUSH;

FVECTOR Sub(const FVECTOR& a, const FVECTOR& b) { return FVECTOR{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Dot(const FVECTOR& a, const FVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const FVECTOR& v) { return std::sqrt(Dot(v, v)); }
FVECTOR Unit(const FVECTOR& v) {
  FVECTOR out;
  Vu0UnitVector(&out, &v);
  return out;
}

// A polygon record as the tests take it.
struct Poly {
  SCollisionPoly record;
  STriangle triangle;
  FVECTOR normal;  // w 0

  explicit Poly(const uint8_t* bytes) : record(ReadCollisionPoly(bytes)) {
    for (int i = 0; i < 3; ++i) {
      triangle.corner[i] = FVECTOR{record.corner[i][0], record.corner[i][1], record.corner[i][2], 1.0f};
    }
    normal = FVECTOR{record.normal[0], record.normal[1], record.normal[2], 0.0f};
    triangle.normal = FVECTOR{normal.x, normal.y, normal.z, 1.0f};
  }
  // Signed distance for a unit normal, positive on the side the normal points to. With normal (0,
  // 1, 0) and d -100, a point at y 130 gives 30.
  float Plane(const FVECTOR& p) const { return Dot(normal, p) + record.d; }
  // The sphere reaches the polygon: depth = radius - distance.
  bool Reaches(const SSphere& sphere, float* depth) const {
    return gCollisionCalc.GetSphereTriangleDepth(&sphere, &triangle, depth);
  }
  // The segment crosses (or with an end touches) the polygon at out.
  bool Crosses(const SSegment& segment, FVECTOR* out) const {
    return gCollisionCalc.CheckSegmentTriangle(&segment, &triangle, out);
  }
};

// The box a query reaches into: polygons whose corners lie wholly outside it cannot meet the
// query's shape, and are passed over before they are read whole.
struct QueryBox {
  float lo[3];
  float hi[3];

  // The box of the segment a-b widened by margin.
  static QueryBox Of(const FVECTOR& a, const FVECTOR& b, float margin) {
    QueryBox box;
    for (int k = 0; k < 3; ++k) {
      // The margin gives flat boxes some thickness: a vertical probe at x 5 has no width of its
      // own, and with 0.01 it spans 4.99 to 5.01.
      box.lo[k] = std::min(a[k], b[k]) - margin;
      box.hi[k] = std::max(a[k], b[k]) + margin;
    }
    return box;
  }
  static QueryBox Of(const SSphere& sphere) { return Of(sphere.centre, sphere.centre, sphere.radius); }

  // Compares bounding boxes only, so a polygon that passes may still miss the shape. Boxes that
  // just touch count as meeting.
  bool Meets(const uint8_t* poly) const {
    for (int k = 0; k < 3; ++k) {
      // The corners start at byte 4 and take 12 bytes each, and k picks the axis: the second
      // corner's y is at 16 + 4 = 20.
      const float a = ReadF32LE(poly + 4 + 4 * k);
      const float b = ReadF32LE(poly + 16 + 4 * k);
      const float c = ReadF32LE(poly + 28 + 4 * k);
      if (std::min({a, b, c}) > hi[k] || std::max({a, b, c}) < lo[k]) return false;
    }
    return true;
  }
};

// The polygons a query has tested, by number (byte offset / 56). Numbers beyond the cache are
// tested every time they are met; the scenery reports that once.
class VisitedPolys {
 public:
  // The flag belongs to the scenery, not to the query, which is why the report comes once per
  // scenery object although each query builds a new cache.
  explicit VisitedPolys(uint8_t* reported) : mReported(reported) {}
  // Asking also marks the polygon, so a second call with the same offset answers false. Offset
  // 3640 is number 65, kept in word 2, bit 1.
  bool First(uint32_t offset) {
    const uint32_t number = offset / COLLISION_POLY_BYTES;
    if (number >= COLLISION_CACHE_POLYS) {
      if (!*mReported) {
        *mReported = 1;
        KernelAssertMsg(false, "(No < (32 * CACHE_SIZE))", "BitCache Err", SOURCE, __LINE__);
      }
      // Answering true keeps the polygon in the query. A visitor may therefore get such a polygon
      // more than once and must cope with that.
      return true;
    }
    const uint32_t bit = 1u << (number % 32);
    if (mBits[number / 32] & bit) return false;
    mBits[number / 32] |= bit;
    return true;
  }

 private:
  uint32_t mBits[COLLISION_CACHE_POLYS / 32] = {};
  uint8_t* mReported;
};

// Calls visit(polygon bytes) for each polygon of the first `count` cells of the grid's result
// (last cell first when reversed) that the query has not tested yet, the mask lets through and
// whose corners' box meets the query's box. The box is read at every polygon: a query that moves
// its shape as it goes keeps it on the shape, so later polygons are judged where the shape is.
template <class Visit>
void ForEachPoly(const CCollisionGrid* grid, int count, bool reversed, VisitedPolys* visited, uint32_t mask,
                 const QueryBox& box, Visit visit) {
  // These are the cells left by the grid's latest GetCells call, so the caller makes that call
  // just before and passes on its count.
  const int32_t* cells = grid->GetResult();
  for (int i = 0; i < count; ++i) {
    const uint8_t* list = grid->GetCellData(cells[reversed ? count - 1 - i : i]);
    // A cell's list is a run of 32-bit offsets closed by the end mark. The step sits in the loop
    // header so that each continue below still advances.
    for (uint32_t offset = ReadU32LE(list); offset != COLLISION_LIST_END; offset = ReadU32LE(list += 4)) {
      // Marked before the mask and box are looked at: a polygon turned down here is not judged
      // again in a later cell, even if the box has moved by then.
      if (!visited->First(offset)) continue;
      const uint8_t* poly = grid->GetPolyData(offset);
      // One shared bit is enough to skip: mask 0x08 passes over a polygon with flags 0x0A.
      if ((ReadU16LE(poly + 2) & mask) || !box.Meets(poly)) continue;
      visit(poly);
    }
  }
}

}  // namespace

CCollisionScr::~CCollisionScr() {
  if (mpCollisionGame != nullptr) mpCollisionGame->ForgetScenery(this);
}

void CCollisionScr::Init(CCollisionGrid* grid0, CCollisionGrid* grid1) {
  mpGrids[0] = grid0;
  mpGrids[1] = grid1;
  mGrid = 0;
  const CGameMediator* context = GetGameContext();
  // Init may run again on a bound scenery. The earlier frame has to let go of this object before
  // the pointer to it is replaced.
  if (mpCollisionGame != nullptr) mpCollisionGame->ForgetScenery(this);
  mpCollisionGame = nullptr;
  // Without a context or a frame the pointer stays null, and the ground and line probes then work
  // on the grids alone.
  if (KernelAssert(context != nullptr, "GMED", SOURCE, __LINE__)) {
    mpCollisionGame = context->mpCollisionGame;
    KernelAssert(mpCollisionGame != nullptr, "mpCollisionGame", SOURCE, __LINE__);
  }
  if (mpCollisionGame != nullptr) mpCollisionGame->SetScenery(this);
}

bool CCollisionScr::SetGrid(int index) {
  if (index < 0 || index > 1 || mpGrids[index] == nullptr || mpGrids[index]->GetCellCount() == 0) return false;
  mGrid = index;
  return true;
}

CCollisionGrid* CCollisionScr::Grid() const {
  CCollisionGrid* grid = mpGrids[mGrid];
  // Checked here as well as in SetGrid, because Init selects grid 0 without looking at it. Queries
  // treat null as a room with nothing to hit.
  return grid != nullptr && grid->GetCellCount() > 0 ? grid : nullptr;
}

// ---- probes ----

bool CCollisionScr::CheckGround(const FVECTOR* point, FVECTOR* ground, SCollisionPoly* poly, uint32_t mask) {
  bool found = false;
  FVECTOR best{};
  if (CCollisionGrid* grid = Grid()) {
    VisitedPolys visited(&mLargeNumberReported);
    // The probe runs upwards, from the bottom to the point, so its start is the end that a found
    // floor can raise.
    SSegment probe{FVECTOR{point->x, GROUND_PROBE_BOTTOM, point->z, 1.0f}, *point};
    const int cells = grid->GetCellsSegment(&probe.start, &probe.end);
    ForEachPoly(grid, cells, true, &visited, mask, QueryBox::Of(probe.start, probe.end, PLANE_MARGIN),
                [&](const uint8_t* bytes) {
      const Poly p(bytes);
      // Only polygons facing upwards count as ground; walls and ceilings drop out here.
      if (!(p.normal.y > 0.0f)) return;
      // A floor wholly below the best hit cannot be higher.
      const float top = std::max({p.record.corner[0][1], p.record.corner[1][1], p.record.corner[2][1]});
      // Spares the crossing test: with the best hit at y 120, a floor whose highest corner is at y
      // 100 is skipped.
      if (found && best.y >= top) return;
      FVECTOR hit;
      if (!p.Crosses(probe, &hit)) return;
      if (found && !(hit.y > best.y)) return;
      found = true;
      best = hit;
      // Later polygons are tested only between this hit and the point. The record is written with
      // each better hit, so the last one written belongs to the highest floor.
      probe.start = hit;
      if (poly != nullptr) *poly = p.record;
    });
  }
  // The bodies are searched only from the point down to the floor already found, so a body hit can
  // replace that floor without comparing heights.
  FVECTOR probeEnd = found ? best : FVECTOR{point->x, point->y - GROUND_BODY_REACH, point->z, 1.0f};
  if (mpCollisionGame != nullptr) {
    for (const int list : {GIMMICK_BODIES, GROUP5_BODIES}) {
      FVECTOR hit;
      if (!mpCollisionGame->CheckSegment(point, &probeEnd, &hit, poly, list, static_cast<uint16_t>(mask), true)) continue;
      found = true;
      // The second list is searched only above the first list's hit, which keeps the highest of
      // all.
      probeEnd = hit;
      best = hit;
    }
  }
  *ground = found ? best : *point;
  return found;
}

bool CCollisionScr::CheckLine(const FVECTOR* start, const FVECTOR* end, FVECTOR* hit, SCollisionPoly* poly,
                              uint32_t mask) {
  bool found = false;
  SSegment line{*start, *end};
  if (CCollisionGrid* grid = Grid()) {
    VisitedPolys visited(&mLargeNumberReported);
    const FVECTOR d = Unit(Sub(*end, *start));
    const int cells = grid->GetCellsSegment(start, end);
    ForEachPoly(grid, cells, false, &visited, mask, QueryBox::Of(*start, *end, PLANE_MARGIN),
                [&](const uint8_t* bytes) {
      const Poly p(bytes);
      // Drops polygons met from behind. For a line straight down, a floor with normal (0, 1, 0)
      // gives -1 and is tested, while a ceiling seen from above gives 1 and is passed.
      if (Dot(d, p.normal) > FACING_ALONG) return;
      FVECTOR crossing;
      if (!p.Crosses(line, &crossing)) return;
      found = true;
      // Shortening the line means that a later crossing can only be nearer to start. The direction
      // d stays valid, as only the length changes.
      line.end = crossing;
      if (poly != nullptr) *poly = p.record;
    });
  }
  if (mpCollisionGame != nullptr) {
    for (const int list : {GIMMICK_BODIES, GROUP5_BODIES}) {
      FVECTOR nearer;
      // The line now ends at the grid's hit, so a body counts only in front of it.
      if (!mpCollisionGame->CheckSegment(start, &line.end, &nearer, poly, list, static_cast<uint16_t>(mask), false)) {
        continue;
      }
      found = true;
      line.end = nearer;
    }
  }
  *hit = line.end;
  return found;
}

void CCollisionScr::CheckCameraLine(FVECTOR* camera, const FVECTOR* source, float radius) {
  CCollisionGrid* grid = Grid();
  // A line of almost no length leaves the camera where it is.
  if (grid == nullptr || !(Vu0Distance(source, camera) > MOVED_EPSILON)) return;
  VisitedPolys visited(&mLargeNumberReported);
  FVECTOR end = *camera;
  const int cells = grid->GetCellsSegment(source, camera);
  const QueryBox box = QueryBox::Of(*source, *camera, radius);
  ForEachPoly(grid, cells, false, &visited, COLLISION_POLY_CAMERA_PASS, box, [&](const uint8_t* bytes) {
    const Poly p(bytes);
    const float fromSource = p.Plane(*source);
    if (fromSource < 0.0f) return;  // the source lies behind it
    const float fromEnd = p.Plane(end);
    // The end already keeps its radius from this plane, so nothing has to move.
    if (!(fromEnd < radius)) return;
    // The point of the line at the radius in front of the plane, if it lies over the polygon.
    const float t = fromSource > radius ? (fromSource - radius) / (fromSource - fromEnd) : 0.0f;
    // With the source 200 in front of the plane, the end 100 behind it and radius 50, t is 150 /
    // 300 = 0.5, which is 50 in front. The divisor is positive, since the source is beyond the
    // radius and the end within it. A source already within the radius gives t 0, and the camera
    // goes to the source.
    const FVECTOR at{source->x + (end.x - source->x) * t, source->y + (end.y - source->y) * t,
                     source->z + (end.z - source->z) * t, 1.0f};
    const float h = p.Plane(at);
    const FVECTOR onPlane{at.x - p.normal.x * h, at.y - p.normal.y * h, at.z - p.normal.z * h, 1.0f};
    if (!gCollisionCalc.IsPointInPolygon(&onPlane, p.triangle.corner, &p.normal, 3)) return;
    // Later polygons work on the shortened line, so the camera can only come closer to the source.
    end = at;
  });
  *camera = end;
}

// ---- spheres ----

void CCollisionScr::StopAlongPath(SSphere* sphere, const FVECTOR* previous, uint32_t mask) {
  CCollisionGrid* grid = Grid();
  if (grid == nullptr || !(Vu0Distance(previous, &sphere->centre) > MOVED_EPSILON)) return;
  VisitedPolys visited(&mLargeNumberReported);
  SSegment path{*previous, sphere->centre};
  const int cells = grid->GetCellsSegment(&path.start, &path.end);
  ForEachPoly(grid, cells, false, &visited, mask, QueryBox::Of(path.start, path.end, PLANE_MARGIN),
              [&](const uint8_t* bytes) {
    const Poly p(bytes);
    FVECTOR crossing;
    // There is no facing test here, so polygons met from behind stop the path too. Each crossing
    // shortens it, which leaves the one nearest to the previous centre.
    if (p.Crosses(path, &crossing)) path.end = crossing;
  });
  // The centre now lies on the polygon itself, not a radius off it; the callers' push steps do the
  // rest. Without a crossing it is unchanged.
  sphere->centre = path.end;
}

bool CCollisionScr::SlideSphere(SSphere* sphere, const FVECTOR* previous) {
  CCollisionGrid* grid = Grid();
  if (grid == nullptr) return false;
  // Kept from before the path stop, so the result covers the stop and the pushes together.
  const FVECTOR from = sphere->centre;
  const FVECTOR motion = Sub(from, *previous);
  // A resting sphere has no direction to compare with, so polygons are then tested whichever way
  // they face.
  const bool moving = Length(motion) > MOVED_EPSILON;
  const FVECTOR along = Unit(motion);
  StopAlongPath(sphere, previous, 0);
  VisitedPolys visited(&mLargeNumberReported);
  // Asked for after StopAlongPath, which moves the centre and runs a cell search of its own on the
  // same grid.
  const int cells = grid->GetCellsSphere(sphere);
  QueryBox box = QueryBox::Of(*sphere);
  ForEachPoly(grid, cells, false, &visited, 0, box, [&](const uint8_t* bytes) {
    const Poly p(bytes);
    if (moving && Dot(along, p.normal) > FACING_ALONG) return;
    float depth;
    if (!p.Reaches(*sphere, &depth)) return;
    // The pushes add up in the order polygons are met, each starting from where the last one left
    // the sphere. With radius 50 and the centre 30 in front, depth 20 restores the full radius.
    sphere->centre.x += p.normal.x * depth;
    sphere->centre.y += p.normal.y * depth;
    sphere->centre.z += p.normal.z * depth;
    // ForEachPoly holds this box by reference, so the new one applies from the next polygon on.
    box = QueryBox::Of(*sphere);
  });
  return Vu0Distance(&from, &sphere->centre) > MOVED_EPSILON;
}

bool CCollisionScr::MoveSphere(SSphere* sphere, const FVECTOR* previous, uint32_t mask) {
  CCollisionGrid* grid = Grid();
  if (grid == nullptr) return false;
  const FVECTOR from = sphere->centre;
  const FVECTOR motion = Sub(from, *previous);
  const bool moving = Length(motion) > MOVED_EPSILON;
  const FVECTOR along = Unit(motion);
  StopAlongPath(sphere, previous, mask);

  // The polygons it reaches, by surface class; a full class keeps its first ones.
  const uint8_t* reached[3][MOVE_SPHERE_CLASS_MAX];
  int count[3] = {};
  bool reportedFull = false;
  VisitedPolys visited(&mLargeNumberReported);
  const int cells = grid->GetCellsSphere(sphere);
  ForEachPoly(grid, cells, false, &visited, mask, QueryBox::Of(*sphere), [&](const uint8_t* bytes) {
    const Poly p(bytes);
    if (moving && Dot(along, p.normal) > FACING_ALONG) return;
    float depth;
    if (!p.Reaches(*sphere, &depth)) return;
    // The class doubles as the array index: 0 walls, 1 slopes, 2 floors and ceilings. The sphere
    // stays still during this pass; it moves only once all are collected.
    const int kind = CCollision::GetSurfaceType(&p.normal);
    if (count[kind] == MOVE_SPHERE_CLASS_MAX) {
      if (!reportedFull) KernelAssert(false, "false", SOURCE, __LINE__);
      reportedFull = true;
      return;
    }
    reached[kind][count[kind]++] = bytes;
  });

  FVECTOR& c = sphere->centre;
  const float r = sphere->radius;
  // Floors and ceilings lift the centre along the vertical to one radius off them.
  for (int i = 0; i < count[2]; ++i) {
    const Poly p(reached[2][i]);
    // With the centre at y 100 and radius 30 this runs from y 140 to y 60. A floor reached only by
    // the sphere's side, not under its centre, is not crossed and lifts nothing.
    const SSegment vertical{FVECTOR{c.x, c.y + r + FLOOR_PROBE_MARGIN, c.z, 1.0f},
                            FVECTOR{c.x, c.y - r - FLOOR_PROBE_MARGIN, c.z, 1.0f}};
    FVECTOR hit;
    if (!p.Crosses(vertical, &hit)) continue;
    const float d = std::fabs(c.y - hit.y);
    if (!(d < r)) continue;
    const bool open = p.normal.y > 0.0f ? c.y >= hit.y : c.y <= hit.y;
    // For a level floor at y 0 and radius 30, a centre at y 20 moves up 10 and one at y -5 moves
    // up 35; both end at y 30. The factor normal.y turns the move downwards for ceilings.
    const float m = open ? r - d : r + d;
    c.y += m * p.normal.y;
  }
  // Slopes push along their normals.
  for (int i = 0; i < count[1]; ++i) {
    const Poly p(reached[1][i]);
    float depth;
    // Measured anew, as the floors or an earlier slope may already have freed the sphere.
    if (!p.Reaches(*sphere, &depth)) continue;
    for (int k = 0; k < 3; ++k) {
      const float push = p.normal[k] * depth;
      // Components under 0.001 are dropped axis by axis, so a nearly level push does not shift the
      // centre sideways.
      if (std::fabs(push) >= MOVED_EPSILON) c[k] += push;
    }
  }
  // Walls push horizontally, the shallowest first.
  float depths[MOVE_SPHERE_CLASS_MAX];
  int order[MOVE_SPHERE_CLASS_MAX];
  int walls = 0;
  for (int i = 0; i < count[0]; ++i) {
    float depth;
    // Depths are taken after floors and slopes have moved the sphere. Walls it no longer reaches
    // get no entry in order, and their slot in depths is never read.
    if (!Poly(reached[0][i]).Reaches(*sphere, &depth)) continue;
    depths[i] = depth;
    order[walls++] = i;
  }
  // Equal depths keep the order they were reached in. (A sort that breaks ties by that order needs
  // no buffer; a stable sort takes one from the heap at every call.)
  std::sort(order, order + walls, [&](int a, int b) { return depths[a] < depths[b] || (!(depths[b] < depths[a]) && a < b); });
  for (int w = 0; w < walls; ++w) {
    const Poly p(reached[0][order[w]]);
    float depth;
    // The sorted depth only sets the order; the push uses a new one, because an earlier wall may
    // have shortened it or freed the sphere.
    if (!p.Reaches(*sphere, &depth)) continue;
    // The normal is flattened and brought back to unit length, so the wall push leaves the height
    // set by the floors and slopes alone.
    const FVECTOR out = Unit(FVECTOR{p.normal.x, 0.0f, p.normal.z, 0.0f});
    c.x += out.x * depth;
    c.z += out.z * depth;
  }
  return Vu0Distance(&from, &c) > MOVED_EPSILON;
}

bool CCollisionScr::PushSphere(SSphere* sphere) {
  CCollisionGrid* grid = Grid();
  if (grid == nullptr) return false;
  const FVECTOR from = sphere->centre;
  VisitedPolys visited(&mLargeNumberReported);
  const int cells = grid->GetCellsSphere(sphere);
  QueryBox box = QueryBox::Of(*sphere);
  ForEachPoly(grid, cells, false, &visited, 0, box, [&](const uint8_t* bytes) {
    FVECTOR out;
    // No previous centre is known here, so there is neither a path stop nor a facing test; the
    // polygon test supplies the whole move.
    if (!CCollision::PushSpherePoly(sphere, bytes, &out)) return;
    sphere->centre.x += out.x;
    sphere->centre.y += out.y;
    sphere->centre.z += out.z;
    box = QueryBox::Of(*sphere);
  });
  return Vu0Distance(&from, &sphere->centre) > MOVED_EPSILON;
}

bool CCollisionScr::HitSphere(const SSphere* sphere, uint32_t mask) {
  CCollisionGrid* grid = Grid();
  if (grid == nullptr) return false;
  VisitedPolys visited(&mLargeNumberReported);
  SSphere probe = *sphere;
  const int cells = grid->GetCellsSphere(&probe);
  bool hit = false;
  ForEachPoly(grid, cells, false, &visited, mask, QueryBox::Of(*sphere), [&](const uint8_t* bytes) {
    // The walk cannot be broken off, so after the first hit the remaining polygons skip the costly
    // test.
    hit = hit || CCollision::IsSphereHitPoly(sphere, bytes);
  });
  return hit;
}

// ---- segments ----

bool CCollisionScr::HitSegment(SSegment* segment, uint32_t mask) {
  CCollisionGrid* grid = Grid();
  if (grid == nullptr) return false;
  VisitedPolys visited(&mLargeNumberReported);
  bool hit = false;
  const int cells = grid->GetCellsSegment(&segment->start, &segment->end);
  ForEachPoly(grid, cells, false, &visited, mask, QueryBox::Of(segment->start, segment->end, PLANE_MARGIN),
              [&](const uint8_t* bytes) {
    const Poly p(bytes);
    FVECTOR crossing;
    if (!p.Crosses(*segment, &crossing)) return;
    // The start advances, so the final one is the crossing nearest to the end: crossings at 30 and
    // 70 of 100 leave it at 70 in either order.
    segment->start = crossing;
    hit = true;
  });
  return hit;
}

bool CCollisionScr::PushSegment(SSegment* segment, uint32_t mask) {
  CCollisionGrid* grid = Grid();
  if (grid == nullptr) return false;
  const FVECTOR end = segment->end;
  // The given end becomes the midpoint: a segment from 0 to 10 is tested from 0 to 20.
  segment->end = FVECTOR{2.0f * end.x - segment->start.x, 2.0f * end.y - segment->start.y,
                         2.0f * end.z - segment->start.z, end.w};
  VisitedPolys visited(&mLargeNumberReported);
  bool pushed = false;
  const int cells = grid->GetCellsSegment(&segment->start, &segment->end);
  QueryBox box = QueryBox::Of(segment->start, segment->end, PLANE_MARGIN);
  ForEachPoly(grid, cells, false, &visited, mask, box, [&](const uint8_t* bytes) {
    FVECTOR out;
    if (!CCollision::CheckSegmentPoly(segment, bytes, &out)) return;
    // Only the start moves; the far end stays put, so the segment's direction can change from one
    // polygon to the next.
    segment->start.x += out.x;
    segment->start.y += out.y;
    segment->start.z += out.z;
    box = QueryBox::Of(segment->start, segment->end, PLANE_MARGIN);
    pushed = true;
  });
  // Puts back the caller's end, so the moved start is the only change they see.
  segment->end = end;
  return pushed;
}
