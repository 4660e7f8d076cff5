// The scenery collision grid.
#include "high/collision/CCollisionGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "game/core/GameMemory.h"
#include "high/collision/CCollision.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr char SOURCE[] = "high/CCollisionGrid";

bool Refuse(const char* what, int line) {
  KernelAssert(false, what, SOURCE, line);
  return false;
}

// The whole-number part of v toward zero, saturated at the int range (NaN gives 0), so that far
// points clamp to the grid's last cell instead of wrapping.
int32_t TruncateSaturated(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Segment blocks of at most this many cells have every cell box-tested.
constexpr int kWholeBlockCells = 4;

// Every list named by the cell table lies in the body, ends with its marker, and names whole
// polygon records of the block. Cells often share a list, and a list may start inside another, so
// each word of the body is read at most once: `scratch` (one slot per cell) takes the lists'
// offsets in ascending order, and an offset inside a list already checked, on the same word
// boundaries, starts a tail of it that holds already.
bool CheckLists(const uint8_t* body, uint32_t bodySize, const uint8_t* table, int64_t cells, uint32_t blockSize,
                uint32_t* scratch) {
  for (int64_t cell = 0; cell < cells; ++cell) scratch[cell] = ReadU32LE(table + 4 * cell);
  std::sort(scratch, scratch + cells);
  // The last list checked that starts on each word boundary: its first and last word.
  uint32_t checkedFrom[4] = {}, checkedTo[4] = {};
  bool checked[4] = {};
  for (int64_t i = 0; i < cells; ++i) {
    const uint32_t first = scratch[i];
    const uint32_t boundary = first % 4;
    if (checked[boundary] && first >= checkedFrom[boundary] && first <= checkedTo[boundary]) continue;
    uint32_t at = first;
    for (;;) {
      if (bodySize < 4 || at > bodySize - 4) return Refuse("polygon list ends inside the file", __LINE__);
      const uint32_t offset = ReadU32LE(body + at);
      if (offset == COLLISION_LIST_END) break;
      if (offset % COLLISION_POLY_BYTES != 0) return Refuse("polygon offsets in whole records", __LINE__);
      if (offset > blockSize || blockSize - offset < COLLISION_POLY_BYTES) {
        return Refuse("polygon inside the polygon block", __LINE__);
      }
      at += 4;
    }
    checked[boundary] = true;
    checkedFrom[boundary] = first;
    checkedTo[boundary] = at;
  }
  return true;
}

}  // namespace

bool CCollisionGrid::Bind(const void* file, uint32_t size) {
  Release();
  Unbind();
  const auto* bytes = static_cast<const uint8_t*>(file);
  if (bytes == nullptr || size < COLLISION_GRID_HEADER_BYTES) return Refuse("grid file holds its header", __LINE__);
  float lo[3], hi[3];
  int32_t cellSize[3], count[3];
  int64_t cells = 1;
  for (int k = 0; k < 3; ++k) {
    lo[k] = ReadF32LE(bytes + 8 + 4 * k);
    hi[k] = ReadF32LE(bytes + 20 + 4 * k);
    cellSize[k] = ReadI32LE(bytes + 32 + 4 * k);
    count[k] = ReadI32LE(bytes + 44 + 4 * k);
    if (cellSize[k] <= 0 || count[k] <= 0) return Refuse("cell sizes and counts above 0", __LINE__);
    cells *= count[k];
    if (cells > INT32_MAX) return Refuse("cell count within range", __LINE__);
  }
  const uint8_t* body = bytes + COLLISION_GRID_BASE;
  const uint32_t bodySize = size - COLLISION_GRID_BASE;
  const uint32_t tableOffset = ReadU32LE(bytes + 60);
  const uint32_t blockOffset = ReadU32LE(bytes + 64);
  if (tableOffset > bodySize || static_cast<uint64_t>(cells) * 4 > bodySize - tableOffset) {
    return Refuse("cell table inside the file", __LINE__);
  }
  if (blockOffset > bodySize) return Refuse("polygon block inside the file", __LINE__);
  // The result buffer is had first: the list check sorts the cells' list offsets in it.
  const uint32_t bufferBytes = static_cast<uint32_t>(cells) * 4;
  void* buffer = MemAlloc(&mHeapFrame, bufferBytes, 1);
  if (buffer == nullptr) return Refuse("room for the cell result buffer", __LINE__);
  if (!CheckLists(body, bodySize, body + tableOffset, cells, bodySize - blockOffset, static_cast<uint32_t*>(buffer))) {
    Release();
    return false;
  }
  mpFile = bytes;
  mpCellTable = body + tableOffset;
  mpPolygons = body + blockOffset;
  mpResult = static_cast<int32_t*>(buffer);
  mResultSize = static_cast<int32_t>(bufferBytes);
  for (int k = 0; k < 3; ++k) {
    mMin[k] = lo[k];
    mMax[k] = hi[k];
    mCellSize[k] = cellSize[k];
    mCount[k] = count[k];
  }
  return true;
}

int CCollisionGrid::Release() {
  mHeapFrame.Release();
  mpResult = nullptr;
  mResultSize = 0;
  // Without its result buffer the grid answers no query: it holds no cells any more.
  Unbind();
  return 1;
}

void CCollisionGrid::Unbind() {
  mpFile = nullptr;
  mpCellTable = nullptr;
  mpPolygons = nullptr;
  for (int k = 0; k < 3; ++k) {
    mMin[k] = mMax[k] = 0.0f;
    mCellSize[k] = 0;
    mCount[k] = 0;
  }
}

int CCollisionGrid::GetCellOf(const FVECTOR* point, int* ix, int* iy, int* iz) const {
  int* out[3] = {ix, iy, iz};
  for (int k = 0; k < 3; ++k) {
    // An unbound grid (no cells) answers 0.
    *out[k] = mCount[k] > 0 ? Clamp(TruncateSaturated((*point)[k] - mMin[k]) / mCellSize[k], 0, mCount[k] - 1) : 0;
  }
  return GetCellIndex(*ix, *iy, *iz);
}

int CCollisionGrid::GetCellCoords(int index, int* ix, int* iy, int* iz) const {
  if (index < 0 || index >= GetCellCount()) return -1;
  const int plane = mCount[1] * mCount[2];
  *ix = index / plane;
  *iy = index % plane / mCount[2];
  *iz = index % mCount[2];
  return 0;
}

int CCollisionGrid::GetCellCentre(int index, FVECTOR* out) const {
  int cell[3];
  if (GetCellCoords(index, &cell[0], &cell[1], &cell[2]) != 0) return -1;
  *out = CentreOf(cell[0], cell[1], cell[2]);
  return 0;
}

FVECTOR CCollisionGrid::CentreOf(int ix, int iy, int iz) const {
  const int cell[3] = {ix, iy, iz};
  FVECTOR out;
  for (int k = 0; k < 3; ++k) {
    const float size = static_cast<float>(mCellSize[k]);
    out[k] = mMin[k] + size * static_cast<float>(cell[k]) + size * 0.5f;
  }
  out.w = 1.0f;
  return out;
}

int CCollisionGrid::GetCellsSphere(const SSphere* sphere) {
  if (mpResult == nullptr) return 0;
  const FVECTOR& c = sphere->centre;
  const float r = sphere->radius;
  const FVECTOR low{c.x - r, c.y - r, c.z - r, 1.0f};
  const FVECTOR high{c.x + r, c.y + r, c.z + r, 1.0f};
  int lo[3], hi[3];
  const int first = GetCellOf(&low, &lo[0], &lo[1], &lo[2]);
  GetCellOf(&high, &hi[0], &hi[1], &hi[2]);
  // A negative radius turns the block inside out on every axis.
  if (hi[0] < lo[0] || hi[1] < lo[1] || hi[2] < lo[2]) return 0;
  int n = 0;
  for (int dx = 0; dx <= hi[0] - lo[0]; ++dx) {
    for (int dy = 0; dy <= hi[1] - lo[1]; ++dy) {
      const int row = first + mCount[2] * (dy + mCount[1] * dx);
      for (int dz = 0; dz <= hi[2] - lo[2]; ++dz) mpResult[n++] = row + dz;
    }
  }
  return n;
}

int CCollisionGrid::GetCellsSegment(const FVECTOR* start, const FVECTOR* end) {
  mBoxTests = 0;
  if (mpResult == nullptr) return 0;
  int a[3], b[3];
  const int cellA = GetCellOf(start, &a[0], &a[1], &a[2]);
  const int cellB = GetCellOf(end, &b[0], &b[1], &b[2]);
  if (cellA == cellB) {
    mpResult[0] = cellA;
    return 1;
  }
  int lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    lo[k] = a[k] < b[k] ? a[k] : b[k];
    hi[k] = a[k] < b[k] ? b[k] : a[k];
  }
  // A block of a few cells (a short move, a probe straight down through a cell or two) is tested
  // whole: that costs less than finding its cells near the path, and keeps the same cells.
  if ((hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) <= kWholeBlockCells) {
    return GetCellsSegmentInBlock(start, end, lo, hi);
  }
  // Only the cells near the segment's path are box-tested: the cells of the block whose box,
  // widened by a margin, the segment meets, found slab by slab. The margin stays well above the
  // rounding of the box test, so every cell the test keeps is among them; the test itself still
  // decides. Where the rounding could reach a cell's size (far or non-finite points), every cell
  // of the block is tested.
  double margin[3];
  double largest = 0.0;
  for (int k = 0; k < 3; ++k) {
    for (const double v : {static_cast<double>((*start)[k]), static_cast<double>((*end)[k]),
                           static_cast<double>(mMin[k]),
                           static_cast<double>(mMin[k]) + static_cast<double>(mCellSize[k]) * mCount[k]}) {
      if (!std::isfinite(v)) return GetCellsSegmentInBlock(start, end, lo, hi);
      largest = std::fabs(v) > largest ? std::fabs(v) : largest;
    }
  }
  for (int k = 0; k < 3; ++k) {
    margin[k] = 0.01 * mCellSize[k] + 1e-5 * largest;
    if (margin[k] > 0.25 * mCellSize[k]) return GetCellsSegmentInBlock(start, end, lo, hi);
  }
  const double from[3] = {start->x, start->y, start->z};
  const double along[3] = {static_cast<double>(end->x) - start->x, static_cast<double>(end->y) - start->y,
                           static_cast<double>(end->z) - start->z};
  // The part [t0, t1] of the segment whose coordinate k lies within cell i's span widened by the
  // margin; false when none of [in0, in1] does.
  auto span = [&](int k, int i, double in0, double in1, double* t0, double* t1) {
    const double low = mMin[k] + static_cast<double>(mCellSize[k]) * i - margin[k];
    const double high = low + mCellSize[k] + 2.0 * margin[k];
    if (along[k] == 0.0) {
      *t0 = in0;
      *t1 = in1;
      return from[k] >= low && from[k] <= high;
    }
    double u0 = (low - from[k]) / along[k], u1 = (high - from[k]) / along[k];
    if (u0 > u1) std::swap(u0, u1);
    *t0 = u0 > in0 ? u0 : in0;
    *t1 = u1 < in1 ? u1 : in1;
    return *t0 <= *t1;
  };
  // The cells on axis k that the segment's part [t0, t1] reaches, widened by the margin, within
  // the block.
  auto reach = [&](int k, double t0, double t1, int* first, int* last) {
    const double v0 = from[k] + along[k] * t0, v1 = from[k] + along[k] * t1;
    const double low = (v0 < v1 ? v0 : v1) - margin[k] - mMin[k];
    const double high = (v0 < v1 ? v1 : v0) + margin[k] - mMin[k];
    const double i0 = std::floor(low / mCellSize[k]), i1 = std::floor(high / mCellSize[k]);
    *first = i0 < lo[k] ? lo[k] : static_cast<int>(i0);
    *last = i1 > hi[k] ? hi[k] : static_cast<int>(i1);
  };
  static constexpr FVECTOR kAxes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  const float half[3] = {static_cast<float>(mCellSize[0]) * 0.5f, static_cast<float>(mCellSize[1]) * 0.5f,
                         static_cast<float>(mCellSize[2]) * 0.5f};
  const FVECTOR direction{end->x - start->x, end->y - start->y, end->z - start->z, 0.0f};
  int n = 0;
  // x, then y, then z ascending: the cells come in index order, as from the whole block.
  for (int ix = lo[0]; ix <= hi[0]; ++ix) {
    double x0, x1;
    if (!span(0, ix, 0.0, 1.0, &x0, &x1)) continue;
    int y0, y1;
    reach(1, x0, x1, &y0, &y1);
    for (int iy = y0; iy <= y1; ++iy) {
      double t0, t1;
      if (!span(1, iy, x0, x1, &t0, &t1)) continue;
      int z0, z1;
      reach(2, t0, t1, &z0, &z1);
      for (int iz = z0; iz <= z1; ++iz) {
        const int cell = GetCellIndex(ix, iy, iz);
        const FVECTOR centre = CentreOf(ix, iy, iz);
        ++mBoxTests;
        if (gCollisionCalc.IsSegmentInBox(start, &direction, &centre, kAxes, half)) mpResult[n++] = cell;
      }
    }
  }
  return n;
}

int CCollisionGrid::GetCellsSegmentInBlock(const FVECTOR* start, const FVECTOR* end, const int lo[3],
                                           const int hi[3]) {
  static constexpr FVECTOR kAxes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  const float half[3] = {static_cast<float>(mCellSize[0]) * 0.5f, static_cast<float>(mCellSize[1]) * 0.5f,
                         static_cast<float>(mCellSize[2]) * 0.5f};
  const FVECTOR direction{end->x - start->x, end->y - start->y, end->z - start->z, 0.0f};
  const int first = GetCellIndex(lo[0], lo[1], lo[2]);
  int n = 0;
  for (int dx = 0; dx <= hi[0] - lo[0]; ++dx) {
    for (int dy = 0; dy <= hi[1] - lo[1]; ++dy) {
      const int row = first + mCount[2] * (dy + mCount[1] * dx);
      for (int dz = 0; dz <= hi[2] - lo[2]; ++dz) {
        const FVECTOR centre = CentreOf(lo[0] + dx, lo[1] + dy, lo[2] + dz);
        ++mBoxTests;
        if (gCollisionCalc.IsSegmentInBox(start, &direction, &centre, kAxes, half)) mpResult[n++] = row + dz;
      }
    }
  }
  return n;
}

const uint8_t* CCollisionGrid::GetCellData(int index) const {
  return mpFile + COLLISION_GRID_BASE + ReadU32LE(mpCellTable + 4 * static_cast<uint32_t>(index));
}

bool CCollisionGrid::IsInside(const FVECTOR* point, float margin) const {
  for (int k = 0; k < 3; ++k) {
    if (!((*point)[k] >= mMin[k] - margin && (*point)[k] <= mMax[k] + margin)) return false;
  }
  return true;
}
