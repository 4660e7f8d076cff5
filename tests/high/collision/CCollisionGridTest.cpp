/*
 * Tests how a CCollisionGrid checks and binds a grid file, then answers cell queries from it in
 * place. The tests build file images from a GridSpec or byte by byte, bind them, and compare cell
 * numbers, query results and reports with values worked out by hand or by a slower reference. A
 * query returns a count and leaves its cells in the grid's result buffer, so the buffer has to be
 * read before the next query. The grid keeps pointing into the bound bytes, so each image is
 * declared before its grid and outlives it. Offsets stored in a file count from its byte 8, which
 * is why the tests that edit raw bytes add 8 to them.
 */
#include "high/collision/CCollisionGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "game/core/GameMemory.h"
#include "high/collision/CCollision.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/CollisionShapes.h"
#include "formats/CollisionWriter.h"
#include "tests/support/ExactBytes.h"
#include "rigs/GameHeaps.h"

namespace {

using rigs::P;

// Each test runs with freshly started heaps. Grids are locals of the test body, so their lifetime
// has ended by the time TearDown resets the memory.
class CCollisionGridTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no grid is bound without its heaps.
  void SetUp() override { ASSERT_TRUE(rigs::StartGameHeaps()); }
  void TearDown() override { rigs::ResetGameMemory(); }

  // Cells of 500 from the origin: 4 along x, 2 along y, 3 along z.
  static formats::GridSpec Spec() {
    formats::GridSpec spec;
    spec.count[0] = 4;
    spec.count[1] = 2;
    spec.count[2] = 3;
    // The first triangle lies wholly in cell (0, 0, 0). The second spans x 600 to 1400, so the
    // list of cell (1, 0, 0) names it and not the first, which CellMath relies on.
    spec.polygons = {{{100, 100, 100}, {100, 100, 200}, {200, 100, 100}},
                     {{600, 100, 100}, {600, 100, 900}, {1400, 100, 100}}};
    return spec;
  }

  // Callers pass the query itself as the count argument, so it has finished before GetResult is
  // read here. The copy keeps the cells when a later query reuses the buffer, and a count of 0
  // gives an empty vector.
  static std::vector<int> Result(const CCollisionGrid& grid, int count) {
    return std::vector<int>(grid.GetResult(), grid.GetResult() + count);
  }
};

TEST_F(CCollisionGridTest, CellMath) {
  const test::ExactBytes file(formats::WriteCollisionGrid(Spec()));
  CCollisionGrid grid;
  ASSERT_TRUE(grid.Bind(file.data(), file.size()));
  EXPECT_EQ(grid.GetCellCount(), 24);
  // The index is (x * 2 + y) * 3 + z with these counts, so (1, 1, 2) gives (2 + 1) * 3 + 2 = 11.
  // The expected cell numbers in the tests on this grid follow from it.
  EXPECT_EQ(grid.GetCellIndex(1, 1, 2), 11);
  int x = -1, y = -1, z = -1;
  ASSERT_EQ(grid.GetCellCoords(11, &x, &y, &z), 0);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(z, 2);
  // Valid indices run from 0 to 23; one step past either end gives -1 instead of 0.
  EXPECT_EQ(grid.GetCellCoords(-1, &x, &y, &z), -1);
  EXPECT_EQ(grid.GetCellCoords(24, &x, &y, &z), -1);
  FVECTOR centre;
  ASSERT_EQ(grid.GetCellCentre(11, &centre), 0);
  // The centre of cell c on an axis is (c + 0.5) * 500, here 1.5 * 500 = 750 and 2.5 * 500 = 1250.
  EXPECT_EQ(centre.x, 750.0f);
  EXPECT_EQ(centre.y, 750.0f);
  EXPECT_EQ(centre.z, 1250.0f);

  // Points below the grid take cell 0 on that axis, points above n - 1, however far.
  struct Case {
    const char* name;
    FVECTOR p;
    int x, y, z;
  };
  // A point on a boundary belongs to the upper cell, as 500 / 500 = 1. The 1e30 rows matter
  // because such a float does not fit an int: it has to be limited to the grid before it is
  // converted, or the result is undefined.
  const Case cases[] = {{"inside", P(1200, 600, 999), 2, 1, 1},    {"below", P(-100, -1, -600), 0, 0, 0},
                        {"above", P(2500, 5000, 1500), 3, 1, 2},   {"on a boundary", P(500, 500, 1000), 1, 1, 2},
                        {"far above", P(1e30f, 1e30f, 1e30f), 3, 1, 2}, {"far below", P(-1e30f, -1e30f, -1e30f), 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(grid.GetCellOf(&c.p, &x, &y, &z), grid.GetCellIndex(c.x, c.y, c.z)) << c.name;
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
    EXPECT_EQ(z, c.z) << c.name;
  }

  // The lists and records stay where they are in the file.
  const uint8_t* list = grid.GetCellData(grid.GetCellIndex(1, 0, 0));
  // List words are byte offsets into the polygon block, and a record takes 56 bytes, so 56 names
  // the second triangle. Its third corner has x 1400, which the check on GetPolyData uses to tell
  // the two records apart.
  ASSERT_EQ(ReadU32LE(list), 56u);
  EXPECT_EQ(ReadU32LE(list + 4), COLLISION_LIST_END);
  EXPECT_EQ(ReadCollisionPoly(grid.GetPolyData(56)).corner[2][0], 1400.0f);
  // The two polygon records are the last 112 bytes of the file. Comparing the addresses proves
  // that the grid points into the caller's buffer and has made no copy.
  EXPECT_EQ(grid.GetPolygonBlock(), file.data() + file.size() - 2 * 56);

  // Within the bounds widened by a margin.
  const FVECTOR in = P(2000 + 999, 500, 500), out = P(2000 + 1001, 500, 500);
  const FVECTOR inBelow = P(100, -999, 500), outBelow = P(100, 500, -1001);
  EXPECT_TRUE(grid.IsInside(&in, 1000));
  EXPECT_FALSE(grid.IsInside(&out, 1000));
  EXPECT_TRUE(grid.IsInside(&inBelow, 1000));
  EXPECT_FALSE(grid.IsInside(&outBelow, 1000));
}

TEST_F(CCollisionGridTest, CellsOfSpheres) {
  const test::ExactBytes file(formats::WriteCollisionGrid(Spec()));
  CCollisionGrid grid;
  ASSERT_TRUE(grid.Bind(file.data(), file.size()));
  // Larger than the grid: every cell once, x outermost, z innermost.
  const SSphere huge{P(1000, 500, 750), 10000};
  std::vector<int> all(24);
  for (int i = 0; i < 24; ++i) all[i] = i;
  EXPECT_EQ(Result(grid, grid.GetCellsSphere(&huge)), all);
  // The sphere reaches from 650 to 850 in x and z and from 150 to 350 in y, all within cell (1, 0,
  // 1), which is (1 * 2 + 0) * 3 + 1 = 7.
  const SSphere inner{P(750, 250, 750), 100};
  EXPECT_EQ(Result(grid, grid.GetCellsSphere(&inner)), std::vector<int>{7});
  // The sphere reaches across 500 on all three axes, in z from 350 to 550, so it takes cells 0 and
  // 1 on each axis: eight cells, in ascending order.
  const SSphere straddling{P(500, 500, 450), 100};
  EXPECT_EQ(Result(grid, grid.GetCellsSphere(&straddling)), (std::vector<int>{0, 1, 3, 4, 6, 7, 9, 10}));
  // With a radius of -600 the low side in x is 750 + 600 = 1350 and the high side 150. The range
  // is the wrong way round, and the query has to give no cells.
  const SSphere inverted{P(750, 250, 750), -600};
  EXPECT_EQ(grid.GetCellsSphere(&inverted), 0);
}

TEST_F(CCollisionGridTest, CellsOfSegments) {
  const test::ExactBytes file(formats::WriteCollisionGrid(Spec()));
  CCollisionGrid grid;
  ASSERT_TRUE(grid.Bind(file.data(), file.size()));
  struct Case {
    const char* name;
    FVECTOR a, b;
    std::vector<int> cells;
  };
  // Only cells in the block between the two ends' cells can appear. In the second row the ends lie
  // in cells 1 and 6. The segment is at z 600 when it crosses x 500, so it passes through cell 7
  // and misses cell 0, the fourth of the block. A segment lying on z 500 has both ends in the
  // upper z cell, so the cells below that border are not reported although it touches them.
  const Case cases[] = {
      // Both ends clamp into cell 0 although the segment lies outside it: no box test.
      {"within one cell", P(-100, -100, -100), P(-50, -200, -100), {0}},
      {"crossing three of four cells", P(100, 250, 800), P(900, 250, 400), {1, 6, 7}},
      {"through a cell corner: the cells it only touches stay", P(250, 250, 250), P(750, 250, 750), {0, 1, 6, 7}},
      {"along a cell boundary", P(250, 250, 500), P(750, 250, 500), {1, 7}},
      {"along the boundary between two cells' faces", P(500, 100, 250), P(500, 900, 250), {6, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(grid, grid.GetCellsSegment(&c.a, &c.b)), c.cells) << c.name;
}

TEST_F(CCollisionGridTest, RebindingReleasesTheFormerBuffer) {
  const test::ExactBytes first(formats::WriteCollisionGrid(Spec()));
  formats::GridSpec bigger = Spec();
  // Ten times the cells of the first grid, 40 * 2 * 3 = 240, so a result buffer sized for the
  // first file could not hold what the sphere below returns.
  bigger.count[0] = 40;
  const test::ExactBytes second(formats::WriteCollisionGrid(bigger));
  const int before = GameHeap(1).useCount;
  CCollisionGrid grid;
  ASSERT_TRUE(grid.Bind(first.data(), first.size()));
  ASSERT_TRUE(grid.Bind(second.data(), second.size()));
  // Two bindings leave one more block in use on heap 1, not two: the second Bind gives back what
  // the first one took.
  EXPECT_EQ(GameHeap(1).useCount, before + 1);
  EXPECT_EQ(grid.GetCellCount(), 240);
  const SSphere huge{P(0, 0, 0), 1e6f};
  EXPECT_EQ(grid.GetCellsSphere(&huge), 240);
  EXPECT_EQ(grid.Release(), 1);
  EXPECT_EQ(GameHeap(1).useCount, before);
  // A released grid answers a query with no cells, although its file is still in memory.
  EXPECT_EQ(grid.GetCellsSphere(&huge), 0);
}

TEST_F(CCollisionGridTest, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = formats::WriteCollisionGrid(Spec());
  // The header takes 68 bytes and the cell table follows it, so byte 8 + 60 holds the table's
  // first entry: the offset of cell 0's list. The cases that damage a list word find it at 8 +
  // firstList.
  const uint32_t firstList = ReadU32LE(&good[8 + 60]);
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; what they need comes
    // in as arguments.
    void (*damage)(std::vector<uint8_t>* file, uint32_t firstList);
  };
  // The cases write to the header's cell sizes at bytes 32 to 40, its cell counts at 44 to 52, the
  // table offset at 60 and the polygon block offset at 64. Most change a single field, so the
  // refusal can be put down to that field. 0xFFFFFE0C is -500 as a signed number. 28 is half a
  // record, and 112 is the first offset after the two records of 56.
  const Case cases[] = {
      {"shorter than its header", [](std::vector<uint8_t>* f, uint32_t) { f->resize(67); }},
      {"a cell size of 0", [](std::vector<uint8_t>* f, uint32_t) { WriteU32LE(&(*f)[36], 0); }},
      {"a negative cell size", [](std::vector<uint8_t>* f, uint32_t) { WriteU32LE(&(*f)[32], 0xFFFFFE0C); }},
      {"a cell count of 0", [](std::vector<uint8_t>* f, uint32_t) { WriteU32LE(&(*f)[52], 0); }},
      {"a cell count that overflows",
       [](std::vector<uint8_t>* f, uint32_t) {
         // Three counts of 65,536 multiply to 2^48, whose low 32 bits are 0. A product kept in 32
         // bits would look like an empty grid, so the counts have to be checked before or while
         // they are multiplied.
         for (int k = 0; k < 3; ++k) WriteU32LE(&(*f)[44 + 4 * k], 0x10000);
       }},
      {"more cells than the table holds", [](std::vector<uint8_t>* f, uint32_t) { WriteU32LE(&(*f)[44], 4000); }},
      {"a cell table past the file", [](std::vector<uint8_t>* f, uint32_t) { WriteU32LE(&(*f)[60], 0x7FFFFFF0); }},
      {"a polygon block past the file",
       [](std::vector<uint8_t>* f, uint32_t) { WriteU32LE(&(*f)[64], static_cast<uint32_t>(f->size())); }},
      {"a list past the file", [](std::vector<uint8_t>* f, uint32_t) { WriteU32LE(&(*f)[68 + 4], 0xFFFFFF00); }},
      {"a polygon offset not a whole record", [](std::vector<uint8_t>* f, uint32_t list) { WriteU32LE(&(*f)[8 + list], 28); }},
      {"a polygon past the block", [](std::vector<uint8_t>* f, uint32_t list) { WriteU32LE(&(*f)[8 + list], 112); }},
      {"a list without its end", [](std::vector<uint8_t>* f, uint32_t) {
         // One cell whose list runs to the file's end: header, table, a polygon, then [0].
         f->assign(f->begin(), f->begin() + 68);
         for (int k = 0; k < 3; ++k) WriteU32LE(&(*f)[44 + 4 * k], 1);
         WriteU32LE(&(*f)[60], 60);
         WriteU32LE(&(*f)[64], 64);
         // The file now ends at byte 132. The zero fill makes both the polygon and the list's only
         // word, and 0 is a valid polygon offset, so nothing is wrong until the walk needs the
         // word after it.
         f->resize(68 + 4 + 56 + 4, 0);
         // The one cell's list follows the polygon: offset 64 + 56 = 120, which is byte 128, the
         // last word of the file.
         WriteU32LE(&(*f)[68], 64 + 56);
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(&bytes, firstList);
    const test::ExactBytes file(bytes);
    CCollisionGrid grid;
    // A new recorder for each case, so that a report from one case cannot satisfy the check of the
    // next.
    AssertRecorder asserts;
    EXPECT_FALSE(grid.Bind(file.data(), file.size())) << c.name;
    EXPECT_GE(asserts.Count(), 1u) << c.name << " is reported";
    // A refused grid has to look empty: no cells, and no results even for a sphere that would take
    // in the whole grid.
    EXPECT_EQ(grid.GetCellCount(), 0) << c.name;
    const SSphere huge{P(0, 0, 0), 1e6f};
    EXPECT_EQ(grid.GetCellsSphere(&huge), 0) << c.name;
  }
  // The list-without-end fixture is sound once its list is ended.
  std::vector<uint8_t> ended = good;
  // This takes the last case by position, so the case without a list end has to stay last in the
  // array. Its lambda ignores the second argument, hence the 0.
  cases[std::size(cases) - 1].damage(&ended, 0);
  // Four bytes of 0xFF form the end mark the list lacked. That Bind now succeeds shows the case
  // was refused for the missing end and not for some other slip in the hand-made file.
  ended.resize(ended.size() + 4, 0xFF);
  const test::ExactBytes file(ended);
  CCollisionGrid grid;
  EXPECT_TRUE(grid.Bind(file.data(), file.size()));
}

// Random and truncated files are refused or bound, and a bound grid's queries and lists stay
// inside the file.
TEST_F(CCollisionGridTest, RandomAndTruncatedFilesNeverReadOutside) {
  const std::vector<uint8_t> good = formats::WriteCollisionGrid(Spec());
  // The fixed seed makes a failing round come up again on the next run.
  std::mt19937 random(17);
  AssertRecorder asserts;
  // Binds one image and, if that succeeds, runs queries and follows the lists of the cells they
  // give. It returns whether the image was bound; a refusal is a valid outcome here.
  auto exercise = [&](const std::vector<uint8_t>& bytes) {
    const test::ExactBytes file(bytes);
    CCollisionGrid grid;
    if (!grid.Bind(file.data(), file.size())) return false;
    std::uniform_real_distribution<float> coordinate(-3000.0f, 5000.0f);
    for (int q = 0; q < 4; ++q) {
      // The radius falls between -300 and 500, so inverted spheres are tried as well.
      const SSphere sphere{P(coordinate(random), coordinate(random), coordinate(random)), coordinate(random) * 0.1f};
      const FVECTOR a = P(coordinate(random), coordinate(random), coordinate(random));
      const FVECTOR b = P(coordinate(random), coordinate(random), coordinate(random));
      for (const int count : {grid.GetCellsSphere(&sphere), grid.GetCellsSegment(&a, &b)}) {
        for (int i = 0; i < count; ++i) {
          const int cell = grid.GetResult()[i];
          EXPECT_GE(cell, 0);
          EXPECT_LT(cell, grid.GetCellCount());
          // The loop has no limit of its own and stops only at the end mark. It relies on Bind
          // having refused any file with an unterminated list or a polygon offset outside the
          // block.
          for (const uint8_t* list = grid.GetCellData(cell); ReadU32LE(list) != COLLISION_LIST_END; list += 4) {
            FVECTOR push;
            // The push is not looked at; the call is made so that the polygon record is read.
            CCollision::PushSpherePoly(&sphere, grid.GetPolyData(ReadU32LE(list)), &push);
          }
        }
      }
    }
    return true;
  };
  int bound = 0;
  // Every prefix is tried, from the empty file to the full one. Each successful binding adds 1, so
  // the total of 1 means that the loss of even the last byte is noticed.
  for (size_t size = 0; size <= good.size(); ++size) {
    bound += exercise(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
  }
  EXPECT_EQ(bound, 1) << "only the whole file";
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = good;
    const int flips = 1 + round % 4;
    // Between one and four bytes are overwritten. The result of exercise is ignored because a
    // changed byte, such as one in a corner coordinate, may leave a file that still binds.
    for (int k = 0; k < flips; ++k) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    exercise(bytes);
  }
  for (int round = 0; round < 500; ++round) {
    std::vector<uint8_t> bytes(random() % 300);
    // About three quarters of the bytes are 0, 1 or 2 and the rest take any value, so small
    // numbers turn up in the fields far more often than with evenly spread bytes.
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 3);
    exercise(bytes);
  }
}


// The cells of a segment by testing every cell of the block between its ends' cells.
std::vector<int> BlockCells(const CCollisionGrid& grid, const FVECTOR& a, const FVECTOR& b, const int32_t size[3]) {
  int ca[3], cb[3];
  const int cellA = grid.GetCellOf(&a, &ca[0], &ca[1], &ca[2]);
  // Two ends in one cell give that cell without a box test. Clamping can put both ends of a
  // segment outside the grid into the same border cell, where a box test would find nothing.
  if (cellA == grid.GetCellOf(&b, &cb[0], &cb[1], &cb[2])) return {cellA};
  static constexpr FVECTOR kAxes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  const float half[3] = {size[0] * 0.5f, size[1] * 0.5f, size[2] * 0.5f};
  // The direction is the whole way from a to b, not a unit vector, so its length carries the
  // segment's extent into the box test.
  const FVECTOR direction{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  std::vector<int> cells;
  for (int x = std::min(ca[0], cb[0]); x <= std::max(ca[0], cb[0]); ++x) {
    for (int y = std::min(ca[1], cb[1]); y <= std::max(ca[1], cb[1]); ++y) {
      for (int z = std::min(ca[2], cb[2]); z <= std::max(ca[2], cb[2]); ++z) {
        FVECTOR centre;
        grid.GetCellCentre(grid.GetCellIndex(x, y, z), &centre);
        if (gCollisionCalc.IsSegmentInBox(&a, &direction, &centre, kAxes, half)) {
          cells.push_back(grid.GetCellIndex(x, y, z));
        }
      }
    }
  }
  return cells;
}

TEST_F(CCollisionGridTest, SegmentsKeepTheCellsOfTheBlockTestWhileTestingOnlyCellsNearTheirPath) {
  formats::GridSpec spec;
  // The grid starts away from the origin and differs in size and count on each axis, so a mix-up
  // of axes or a forgotten minimum changes the cells.
  spec.min[0] = -1000.0f;
  spec.min[1] = -200.0f;
  spec.min[2] = 350.5f;
  spec.cellSize[0] = 300;
  spec.cellSize[1] = 500;
  spec.cellSize[2] = 400;
  spec.count[0] = 9;
  spec.count[1] = 5;
  spec.count[2] = 7;
  const test::ExactBytes file(formats::WriteCollisionGrid(spec));
  CCollisionGrid grid;
  ASSERT_TRUE(grid.Bind(file.data(), file.size()));
  std::mt19937 random(138);
  // The ranges reach about 1000 beyond the grid on each side: in x it runs from -1000 to -1000 + 9
  // * 300 = 1700, and the points from -2000 to 2700. Segments thus also start, end or lie outside.
  std::uniform_real_distribution<float> inside[3] = {std::uniform_real_distribution<float>(-2000.0f, 2700.0f),
                                                     std::uniform_real_distribution<float>(-1200.0f, 3300.0f),
                                                     std::uniform_real_distribution<float>(-650.0f, 4150.0f)};
  // Borders are numbered from 0 to the cell count; the ranges add one step outside on both sides.
  std::uniform_int_distribution<int> border[3] = {std::uniform_int_distribution<int>(-1, 10),
                                                  std::uniform_int_distribution<int>(-1, 6),
                                                  std::uniform_int_distribution<int>(-1, 8)};
  auto point = [&] { return P(inside[0](random), inside[1](random), inside[2](random)); };
  // A coordinate on a cell border of axis k.
  auto onBorder = [&](int k) { return spec.min[k] + static_cast<float>(spec.cellSize[k] * border[k](random)); };
  const float far = 1e7f, nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  int compared = 0;
  for (int round = 0; round < 6000; ++round) {
    FVECTOR a = point(), b = point();
    // The remainder picks one of eight forms, 750 rounds each, and round / 8 varies the axis or
    // size within a form.
    switch (round % 8) {
      case 0:  // anywhere in and around the grid
        break;
      case 1:  // along an axis
        b = a;
        b[round / 8 % 3] = inside[round / 8 % 3](random);
        break;
      case 2:  // in a plane of two axes
        b = a;
        b[round / 8 % 3] = inside[round / 8 % 3](random);
        b[(round / 8 + 1) % 3] = inside[(round / 8 + 1) % 3](random);
        break;
      case 3:  // no length
        b = a;
        break;
      case 4:  // both ends on the same border plane, or on a border line
        for (const int k : {round / 8 % 3, (round / 8 + 1) % 3}) {
          a[k] = b[k] = onBorder(k);
          // An even round / 8 stops after the first axis, which puts both ends on one border
          // plane. An odd one sets the second axis as well, which puts the segment on the line
          // where two planes meet.
          if (round / 8 % 2 == 0) break;
        }
        break;
      case 5:  // through cell corners, diagonally
        for (int k = 0; k < 3; ++k) a[k] = onBorder(k);
        // The far end lies one to three whole cells further on every axis, so the segment runs
        // from cell corner to cell corner.
        for (int k = 0; k < 3; ++k) b[k] = a[k] + static_cast<float>(spec.cellSize[k] * (1 + round / 8 % 3));
        break;
      case 6:  // short, across one border
        // The step is 2 percent of a grid coordinate, in x between -40 and 54 against cells of
        // 300.
        for (int k = 0; k < 3; ++k) b[k] = a[k] + inside[k](random) * 0.02f;
        break;
      case 7:  // far outside, or not a number
        // The axis repeats every 3 and the value every 5, so 15 such rounds pair each value with
        // each axis.
        a[round / 8 % 3] = round / 8 % 5 == 0 ? nan : (round / 8 % 5 == 1 ? inf : -far);
        break;
    }
    const std::vector<int> expected = BlockCells(grid, a, b, spec.cellSize);
    ASSERT_EQ(Result(grid, grid.GetCellsSegment(&a, &b)), expected)
        << "round " << round << ": (" << a.x << ", " << a.y << ", " << a.z << ") to (" << b.x << ", " << b.y << ", "
        << b.z << ")";
    ++compared;
  }
  EXPECT_EQ(compared, 6000);

  // A diagonal through a grid of 40 x 40 x 40 cells tests the cells near its path, not the 64,000
  // of its block.
  formats::GridSpec cube;
  for (int k = 0; k < 3; ++k) {
    cube.cellSize[k] = 100;
    cube.count[k] = 40;
  }
  const test::ExactBytes cubeFile(formats::WriteCollisionGrid(cube));
  CCollisionGrid big;
  ASSERT_TRUE(big.Bind(cubeFile.data(), cubeFile.size()));
  // The ends lie in cells (0, 0, 0) and (39, 39, 39), so the path crosses 40 layers of cells on
  // each axis and at least 40 cells must come back.
  const FVECTOR from = P(10, 20, 30), to = P(3990, 3970, 3980);
  const int cells = big.GetCellsSegment(&from, &to);
  EXPECT_EQ(Result(big, cells), BlockCells(big, from, to, cube.cellSize));
  EXPECT_GE(cells, 40);
  // Such a path enters a new cell at most 39 times per axis, 118 cells in all with the first. Nine
  // tests for each make 1062, just under the limit of 1080.
  EXPECT_LT(big.GetBoxTestCount(), 40 * 3 * 9) << "about nine candidates per crossed cell at most";
}

// A grid file of cells of 500 whose table entries and list words are given (table entries as
// offsets into the list words), with one polygon.
std::vector<uint8_t> SharedListGrid(const int32_t count[3], const std::vector<uint32_t>& table,
                                    const std::vector<uint32_t>& words) {
  std::vector<uint8_t> file(68, 0);
  for (int k = 0; k < 3; ++k) {
    WriteU32LE(&file[32 + 4 * k], 500);
    WriteU32LE(&file[44 + 4 * k], static_cast<uint32_t>(count[k]));
  }
  const uint32_t tableAt = 60, listsAt = tableAt + 4 * static_cast<uint32_t>(table.size());
  const uint32_t blockAt = listsAt + 4 * static_cast<uint32_t>(words.size());
  WriteU32LE(&file[60], tableAt);
  WriteU32LE(&file[64], blockAt);
  // The single record is filled with zeros, so 0 is the one valid polygon offset in a list; 28 and
  // 56 are both wrong.
  file.resize(8 + blockAt + COLLISION_POLY_BYTES, 0);
  // The caller's entries are byte distances into the lists: 4 starts at the second word, and 2
  // falls between words.
  for (size_t i = 0; i < table.size(); ++i) WriteU32LE(&file[8 + tableAt + 4 * i], listsAt + table[i]);
  for (size_t i = 0; i < words.size(); ++i) WriteU32LE(&file[8 + listsAt + 4 * i], words[i]);
  return file;
}

TEST_F(CCollisionGridTest, ListsSharedByManyCellsAreCheckedOnce) {
  const int32_t few[3] = {2, 2, 2};
  struct Case {
    const char* name;
    std::vector<uint32_t> table;
    std::vector<uint32_t> words;
    bool binds;
  };
  const uint32_t end = COLLISION_LIST_END;
  // A cell may start partway into another cell's list, and one that starts at the end mark is
  // empty. Remembering which words have been checked must not hide damage: in the fourth row seven
  // cells use a sound tail, and only the last cell reaches the bad word in front of it.
  const Case cases[] = {
      {"every cell one list", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, end}, true},
      {"cells on tails of one list", {0, 4, 8, 8, 4, 0, 4, 8}, {0, 0, end}, true},
      {"a damaged list shared by every cell", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 28, end}, false},
      {"a damaged head of a list whose tail is sound", {4, 4, 4, 4, 4, 4, 4, 0}, {56, 0, end}, false},
      // Two bytes into the sound list its words read 0 and 0xFFFF0000.
      {"a cell naming a sound list off its word boundaries", {0, 0, 0, 0, 0, 0, 0, 2}, {0, 0, end}, false},
  };
  for (const Case& c : cases) {
    const test::ExactBytes file(SharedListGrid(few, c.table, c.words));
    CCollisionGrid grid;
    AssertRecorder asserts;
    EXPECT_EQ(grid.Bind(file.data(), file.size()), c.binds) << c.name;
    // Reports and refusals go together: a file that binds must cause no report.
    EXPECT_EQ(asserts.Count() > 0, !c.binds) << c.name;
  }

  // 500,000 cells, each on its own tail of one list of 500,000 polygons: a 4 MB grid whose binding
  // reads 10^11 words when each cell's list is walked to its end, and 10^6 when each is read once.
  const int32_t many[3] = {100, 50, 100};
  const uint32_t cells = 100 * 50 * 100;
  std::vector<uint32_t> table(cells), words(cells + 1, 0);
  // Cell i starts at word i, so its list has 500,000 - i polygons before the common end mark.
  for (uint32_t i = 0; i < cells; ++i) table[i] = 4 * i;
  words[cells] = end;
  for (const bool damaged : {false, true}) {
    // The bad word sits near the end, where all cells but the last one pass it, so a refusal must
    // not cost a long walk per cell either. The change is not undone, so the sound round has to
    // come first.
    if (damaged) words[cells - 2] = 28;
    const test::ExactBytes file(SharedListGrid(many, table, words));
    CCollisionGrid grid;
    AssertRecorder asserts;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(grid.Bind(file.data(), file.size()), !damaged);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    // The limit is wide enough for a slow machine, yet meant to be far below what a full walk for
    // every cell would take.
    EXPECT_LT(took.count(), 30.0) << (damaged ? "refused" : "bound") << " in " << took.count() << " s";
  }
}

}  // namespace
