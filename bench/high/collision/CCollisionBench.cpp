/*
 * Times cell and polygon lookups in a collision grid, then the pair tests of the shape calculator.
 * The two grid benchmarks build their fixture once as a function static, bind a grid to file bytes
 * held beside it, and cycle through 256 pregenerated queries; a grid that fails to bind skips the
 * benchmark with an error. A query leaves its cells in the grid's own result array, so they are
 * read before the next query. The pair tests share constant shapes at namespace scope and run
 * through one timing loop, which also reports whether the pair hit.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "game/core/GameMemory.h"
#include "high/collision/CCollision.h"
#include "high/collision/CCollisionCalc.h"
#include "high/collision/CCollisionGrid.h"
#include "rigs/CollisionShapes.h"
#include "formats/CollisionWriter.h"

namespace {

using rigs::P;

using formats::RollingGround;

struct GroundFixture {
  GroundFixture() : file(formats::RollingGroundGrid()) {
    // Either grid benchmark may run first or alone, so both fixtures set up game memory and heap 0
    // only when that has not been done yet.
    if (!GameMemReady()) GameMemInit();
    if (GameHeap(0).size == 0) GameHeapInit();
    bound = grid.Bind(file.data(), static_cast<uint32_t>(file.size()));
    // The fixed seed repeats the same spheres on every run, which keeps timings comparable.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(100.0f, 9900.0f), z(100.0f, 4900.0f), dy(-60.0f, 60.0f);
    for (SSphere& s : spheres) {
      const float px = x(random), pz = z(random);
      // The centre is at most 60 above or below the ground height at its x and z, less than the
      // radius of 100, so the sphere always spans that height.
      s = SSphere{P(px, RollingGround(px, pz) + dy(random), pz), 100.0f};
    }
  }
  // Bind receives a pointer into this vector, so it must not be resized while the grid is in use.
  std::vector<uint8_t> file;
  CCollisionGrid grid;
  bool bound = false;
  SSphere spheres[256];
};

// One scenery sphere query as the scenery code runs it: the sphere's cells, each cell's list to
// its end, each polygon once (a visited set over polygon numbers), mask-excluded polygons skipped,
// and the push of every polygon the sphere reaches summed.
void BM_GridSphereQuery(benchmark::State& state) {
  static GroundFixture fixture;
  if (!fixture.bound) {
    state.SkipWithError("grid not bound");
    return;
  }
  constexpr int kPolygons = 10000;
  // One bit per polygon: (10000 + 31) / 32 gives 313 words. Nothing checks the index below, so
  // kPolygons must cover the highest polygon number in the grid.
  uint32_t visited[(kPolygons + 31) / 32];
  const uint16_t mask = 0x40;
  size_t n = 0;
  int64_t tested = 0;
  for (auto _ : state) {
    // The mask wraps the counter at the array's 256 entries and works because that is a power of
    // two.
    const SSphere& sphere = fixture.spheres[n++ & 255];
    std::memset(visited, 0, sizeof visited);
    FVECTOR total{0, 0, 0, 0};
    const int cells = fixture.grid.GetCellsSphere(&sphere);
    for (int i = 0; i < cells; ++i) {
      for (const uint8_t* list = fixture.grid.GetCellData(fixture.grid.GetResult()[i]);
           ReadU32LE(list) != COLLISION_LIST_END; list += 4) {
        const uint32_t offset = ReadU32LE(list);
        // List entries are byte offsets into the polygon data; dividing by the record size gives
        // the number that indexes the bit set.
        const uint32_t number = offset / COLLISION_POLY_BYTES;
        // Polygon 70, for example, is bit 6 of word 2. A polygon listed in several cells is
        // skipped after its first appearance.
        if (visited[number >> 5] & (1u << (number & 31))) continue;
        // Marked before the mask test, so an excluded polygon is not read again from another cell
        // either.
        visited[number >> 5] |= 1u << (number & 31);
        const uint8_t* poly = fixture.grid.GetPolyData(offset);
        if (ReadU16LE(poly + 2) & mask) continue;
        FVECTOR push;
        // Counted after both skips, so the counter reports polygons really tested, not list
        // entries.
        ++tested;
        if (CCollision::PushSpherePoly(&sphere, poly, &push)) {
          total.x += push.x;
          total.y += push.y;
          total.z += push.z;
        }
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["polygons/query"] = benchmark::Counter(static_cast<double>(tested) / state.iterations());
}
BENCHMARK(BM_GridSphereQuery);

// The cells of sight lines across a room of 10,000 x 1,500 x 5,000 units in cells of 100
// (75,000 cells): from near one end wall to near the other.
void BM_GridSegmentCellsAcrossFineRoom(benchmark::State& state) {
  struct Fixture {
    Fixture() {
      if (!GameMemReady()) GameMemInit();
      if (GameHeap(0).size == 0) GameHeapInit();
      formats::GridSpec spec;
      // With 15 cells of 100 the grid spans y from -500 to 1000, which contains the lines' range
      // of -40 to 600.
      spec.min[1] = -500.0f;
      for (int k = 0; k < 3; ++k) spec.cellSize[k] = 100;
      spec.count[0] = 100;
      spec.count[1] = 15;
      spec.count[2] = 50;
      file = formats::WriteCollisionGrid(spec);
      bound = grid.Bind(file.data(), static_cast<uint32_t>(file.size()));
      std::mt19937 random(11);
      std::uniform_real_distribution<float> nearEnd(100.0f, 1000.0f), z(100.0f, 4900.0f), y(-40.0f, 600.0f);
      for (SSegment& l : lines) {
        l.start = P(nearEnd(random), y(random), z(random));
        // Ends fall between x 9000 and 9900 and starts between 100 and 1000, so a line covers at
        // least 8000 units in x.
        l.end = P(10000.0f - nearEnd(random), y(random), z(random));
      }
    }
    std::vector<uint8_t> file;
    CCollisionGrid grid;
    bool bound = false;
    SSegment lines[256];
  };
  static Fixture fixture;
  if (!fixture.bound) {
    state.SkipWithError("grid not bound");
    return;
  }
  size_t n = 0;
  int64_t cells = 0;
  for (auto _ : state) {
    const SSegment& l = fixture.lines[n++ & 255];
    cells += fixture.grid.GetCellsSegment(&l.start, &l.end);
    benchmark::DoNotOptimize(fixture.grid.GetResult());
  }
  state.counters["cells/query"] = benchmark::Counter(static_cast<double>(cells) / state.iterations());
}
BENCHMARK(BM_GridSegmentCellsAcrossFineRoom)->Unit(benchmark::kMicrosecond);

// ---- The pair tests, each on a hitting pair ----

const SBox kBox = rigs::AxisBox(0, 0, 0, 1, 1, 1);
const SBox kBox2 = rigs::AxisBox(1.5f, 1.2f, 0.8f, 1, 1, 1);
const STriangle kTriangle = rigs::Triangle(P(-3, 0.5f, -3), P(-3, 0.5f, 6), P(6, 0.5f, -3));
// Crosses kTriangle's plane y = 0.5 halfway along two edges, at (0.25, 0.5, 0.15) and (-0.25, 0.5,
// 0.25), both inside kTriangle.
const STriangle kTriangle2 = rigs::Triangle(P(0, -2, 0.2f), P(0.5f, 3, 0.1f), P(-0.5f, 3, 0.3f));
// An edge through the box, no corner inside it.
const STriangle kTriangle3 = rigs::Triangle(P(-3, 0.5f, 0.2f), P(0, 0.5f, 5), P(3, 0.5f, 0.2f));
const SSphere kSphere{P(0.5f, 0.8f, 0.3f), 1.0f};
// The centres are about 0.77 apart, against radii that sum to 1.8.
const SSphere kSphere2{P(1.2f, 1.1f, 0.2f), 0.8f};
const SCapsule kCapsule{P(-2, 0.3f, 0.4f), P(2, 0.9f, -0.2f), 0.6f};
const SCapsule kCapsule2{P(0.3f, -2, 0.1f), P(-0.2f, 2, 0.3f), 0.5f};
const SSegment kSegment{P(-3, 2, 0.3f), P(3, -1, 0.2f)};
// Meets the plane of kTriangle near (0.14, 0.5, 0.17), inside the triangle.
const SSegment kSegment2{P(0.2f, -3, -1), P(0.1f, 3, 1)};
// Through kSegment's middle (0, 0.5, 0.25).
const SSegment kSegment3{P(0.1f, -2.5f, 0.25f), P(-0.1f, 3.5f, 0.25f)};
const SCylinder kCylinder{P(0.3f, -1, 0.2f), 3.0f, 0.7f};
const FVECTOR kPoint = P(0.2f, 0.4f, 0.1f);

// Results go through DoNotOptimize because the inputs are constants and the call could otherwise
// be dropped. The hit counter keeps the last result; 0 means the pair no longer measures the
// hitting path.
template <typename Test>
void RunPair(benchmark::State& state, Test test) {
  FVECTOR out;
  bool hit = false;
  for (auto _ : state) {
    hit = test(&out);
    benchmark::DoNotOptimize(hit);
    benchmark::DoNotOptimize(out);
  }
  state.counters["hit"] = hit ? 1 : 0;
}

// The expression must name its output argument out, the lambda's parameter. The lambda captures
// nothing, so the shapes and calc have to stay at namespace scope.
#define PAIR(name, expr) \
  void BM_##name(benchmark::State& state) { RunPair(state, [](FVECTOR* out) { return expr; }); } \
  BENCHMARK(BM_##name)

const CCollisionCalc& calc = gCollisionCalc;
PAIR(PointSphere, calc.CheckPointSphere(&kPoint, &kSphere, out));
PAIR(PointBox, calc.CheckPointBox(&kPoint, &kBox, out));
PAIR(PointCapsule, calc.CheckPointCapsule(&kPoint, &kCapsule, out));
PAIR(SegmentSegment, calc.CheckSegmentSegment(&kSegment, &kSegment3, out));
PAIR(SegmentSphere, calc.CheckSegmentSphere(&kSegment, &kSphere, out));
PAIR(SegmentBox, calc.CheckSegmentBox(&kSegment, &kBox, out, nullptr));
PAIR(SegmentCapsule, calc.CheckSegmentCapsule(&kSegment, &kCapsule, out));
PAIR(SegmentTriangle, calc.CheckSegmentTriangle(&kSegment2, &kTriangle, out));
PAIR(SegmentCylinder, calc.CheckSegmentCylinder(&kSegment, &kCylinder, out));
PAIR(SphereSphere, calc.CheckSphereSphere(&kSphere, &kSphere2, out));
// The box is passed first here, the reverse of the order in the method's name.
PAIR(SphereBox, calc.CheckSphereBox(&kBox, &kSphere2, out));
PAIR(SphereCapsule, calc.CheckSphereCapsule(&kSphere, &kCapsule, out));
PAIR(SphereTriangle, calc.CheckSphereTriangle(&kSphere, &kTriangle, out));
PAIR(SphereCylinder, calc.CheckSphereCylinder(&kSphere, &kCylinder, out));
PAIR(BoxBox, calc.CheckBoxBox(&kBox, &kBox2, out));
PAIR(BoxCapsule, calc.CheckBoxCapsule(&kBox, &kCapsule, out));
PAIR(BoxTriangle, calc.CheckBoxTriangle(&kBox, &kTriangle3, out));
PAIR(CapsuleCapsule, calc.CheckCapsuleCapsule(&kCapsule, &kCapsule2, out));
PAIR(CapsuleTriangle, calc.CheckCapsuleTriangle(&kCapsule, &kTriangle3, out));
PAIR(TriangleTriangle, calc.CheckTriangleTriangle(&kTriangle, &kTriangle2, out));

}  // namespace
