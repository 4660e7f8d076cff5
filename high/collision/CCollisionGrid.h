#pragma once
// The scenery collision grid of a room: polygon records filed in a uniform grid of box-shaped
// cells. The grid answers which cells a sphere or a segment touches; the caller walks those
// cells' polygon lists. The file stays in the package's memory; the grid owns only its result
// buffer (one slot per cell, so queries never allocate).
//
// Grid file (little-endian; bytes 0-7 and 56-59 not read):
//   +8, +12, +16   f32 minimum corner x, y, z     +20, +24, +28  f32 maximum corner
//   +32, +36, +40  i32 cell size along x, y, z    +44, +48, +52  i32 cell counts nx, ny, nz
//   +60            u32 offset of the cell table   +64            u32 offset of the polygon block
// Offsets count from byte 8. The cell table holds one u32 per cell (cell index
// (ix * ny + iy) * nz + iz): the offset of the cell's polygon list, a run of u32 byte offsets into
// the polygon block (multiples of 56, one per 56-byte polygon record) ended by 0xFFFFFFFF.
#include <cstdint>

#include "high/collision/CCollisionCalc.h"
#include "low/KernelCHeapFrame.h"

constexpr uint32_t COLLISION_GRID_HEADER_BYTES = 68;
constexpr uint32_t COLLISION_GRID_BASE = 8;  // where the file's offsets count from
constexpr uint32_t COLLISION_LIST_END = 0xFFFFFFFF;

class CCollisionGrid {
 public:
  CCollisionGrid() = default;
  ~CCollisionGrid() { Release(); }
  CCollisionGrid(const CCollisionGrid&) = delete;
  CCollisionGrid& operator=(const CCollisionGrid&) = delete;

  // Checks the whole file against its size and takes it (releasing an earlier binding first);
  // false, reported, for a refused file or when the result buffer cannot be had, leaving the
  // grid unbound.
  bool Bind(const void* file, uint32_t size);
  int Release();

  int GetCellIndex(int ix, int iy, int iz) const { return (ix * mCount[1] + iy) * mCount[2] + iz; }
  int GetCellCount() const { return mCount[0] * mCount[1] * mCount[2]; }
  // The cell of a point, clamped into the grid on each axis.
  int GetCellOf(const FVECTOR* point, int* ix, int* iy, int* iz) const;
  // 0, or -1 for an index outside the grid (outputs untouched).
  int GetCellCoords(int index, int* ix, int* iy, int* iz) const;
  int GetCellCentre(int index, FVECTOR* out) const;
  // The cells the sphere's bounding block covers, into the result buffer; returns how many.
  int GetCellsSphere(const SSphere* sphere);
  // The cells the segment passes through or touches, into the result buffer; returns how many.
  int GetCellsSegment(const FVECTOR* start, const FVECTOR* end);
  const int32_t* GetResult() const { return mpResult; }
  // How many cell boxes the last GetCellsSegment tested (a measure of its work).
  int GetBoxTestCount() const { return mBoxTests; }

  // The cell's polygon list (u32 offsets, little-endian, ended by COLLISION_LIST_END).
  const uint8_t* GetCellData(int index) const;
  const uint8_t* GetPolygonBlock() const { return mpPolygons; }
  const uint8_t* GetPolyData(uint32_t offset) const { return mpPolygons + offset; }
  // Within the grid's bounds widened by margin on every side.
  bool IsInside(const FVECTOR* point, float margin) const;

 private:
  void Unbind();
  // Every cell of the block lo..hi (cell coordinates) that the segment meets.
  int GetCellsSegmentInBlock(const FVECTOR* start, const FVECTOR* end, const int lo[3], const int hi[3]);
  // The centre of the cell at these cell coordinates (w 1).
  FVECTOR CentreOf(int ix, int iy, int iz) const;

  const uint8_t* mpFile = nullptr;
  const uint8_t* mpCellTable = nullptr;
  const uint8_t* mpPolygons = nullptr;
  CHeapFrame mHeapFrame;
  int32_t* mpResult = nullptr;
  int32_t mResultSize = 0;  // bytes
  // The header, read at binding.
  float mMin[3] = {};
  float mMax[3] = {};
  int32_t mCellSize[3] = {};
  int32_t mCount[3] = {};
  int mBoxTests = 0;
};
