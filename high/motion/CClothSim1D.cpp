// Cloth strips.
#include "high/motion/CClothSim1D.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "game/core/GameMemory.h"
#include "high/motion/CCnsChain.h"
#include "high/work/CTextScan.h"
#include "low/KernelAssert.h"

namespace {

constexpr char SOURCE[] = "high/CClothSim1D";
// An anchored point is held a little beyond its link's rest length.
constexpr float ANCHOR_SLACK = 1.1f;

float Distance(const FVECTOR& a, const FVECTOR& b) { return Vu0Distance(&a, &b); }

// Takes the next slot without a bound check: Setup adds at most two links to a freshly reset
// point, and SetLink looks at the counts first.
void AddLink(SClothPoint* point, int target, uint8_t enabled, float restLength) {
  const int k = point->linkCount++;
  point->linkTarget[k] = static_cast<uint8_t>(target);
  point->linkEnabled[k] = enabled;
  point->linkRest[k] = restLength;
}

// The slot of the link from point to target, -1 without one.
int FindLink(const SClothPoint& point, int target) {
  for (int k = 0; k < point.linkCount; ++k) {
    if (point.linkTarget[k] == target) return k;
  }
  return -1;
}

}  // namespace

void SClothPoint::SetPos(float x, float y, float z) {
  rest = FVECTOR{x, y, z, 1.0f};
  position[0] = rest;
  position[1] = rest;
}

void SClothPoint::Reset() {
  position[0] = position[1] = rest = velocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  mass = 1.0f;
  for (int k = 0; k < CLOTH_LINK_SLOTS; ++k) {
    linkRest[k] = 0.0f;
    linkTarget[k] = CLOTH_NO_LINK;
    linkEnabled[k] = 0;
  }
  linkCount = 0;
  pinned = 0;
  anchor = -1;
}

bool CClothSim1D::Create(int n, int spacing) {
  // Checked before Release, so a refused count leaves the present strip in place; an allocation
  // that fails later has already lost a heap strip.
  if (!KernelAssert(n >= 1 && n <= CLOTH_POINT_MAX, "false", SOURCE, __LINE__)) return false;
  Release();
  void* memory = MemAlloc(&mHeapFrame, static_cast<unsigned>(n) * sizeof(SClothPoint), 1);
  if (memory == nullptr) return false;
  auto* points = static_cast<SClothPoint*>(memory);
  for (int i = 0; i < n; ++i) new (&points[i]) SClothPoint;
  Setup(points, n, static_cast<float>(spacing));
  return true;
}

// Lays the points along x, links each to its neighbours and pins both ends. Four points at spacing
// 10 rest at x 0, 10, 20 and 30; point 1 links to 0 and 2 with rest length 10, while the ends have
// one link each. Needs n of at least 1, as the first and last points are written without a check.
void CClothSim1D::Setup(SClothPoint* points, int n, float spacing) {
  mpPoints = points;
  mPointNum = n;
  for (int i = 0; i < n; ++i) {
    points[i].Reset();
    points[i].SetPos(spacing * static_cast<float>(i), 0.0f, 0.0f);
  }
  // A second pass, because a link's rest length needs the next point placed as well.
  for (int i = 0; i < n; ++i) {
    for (const int j : {i - 1, i + 1}) {
      if (j >= 0 && j < n) AddLink(&points[i], j, 1, Distance(points[i].rest, points[j].rest));
    }
  }
  mCurrent = 0;
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  ResetPos(&identity);
  mSpacing = spacing;
  points[0].pinned = 1;
  points[n - 1].pinned = 1;
}

bool CClothSim1D::Release() {
  // Points of the caller's (Setup) stay the caller's.
  if (mpPoints != nullptr && mpPoints == mHeapFrame.GetAddress()) {
    mpPoints = nullptr;
    mPointNum = 0;
  }
  mHeapFrame.Release();
  return true;
}

void CClothSim1D::ResetPos(const FMATRIX* matrix) {
  for (int i = 0; i < mPointNum; ++i) {
    SClothPoint& p = mpPoints[i];
    // Both buffers get the same position, so the flip of the current index below does not change
    // what is read.
    Vu0TransformPoint(&p.position[0], matrix, &p.rest);
    p.position[1] = p.position[0];
  }
  // Springs go back to each link's own rest length instead of the common spacing.
  mFixedLength = 0;
  mCurrent ^= 1;
}

void CClothSim1D::SetLink(int a, int b, bool on) {
  if (!KernelAssert(a >= 0 && a < mPointNum && b >= 0 && b < mPointNum, "false", SOURCE, __LINE__)) return;
  SClothPoint& pa = mpPoints[a];
  SClothPoint& pb = mpPoints[b];
  const int ab = FindLink(pa, b);
  const int ba = FindLink(pb, a);
  const uint8_t enabled = on ? 1 : 0;
  // A known link is only switched, in whichever directions it exists, and keeps its slot and rest
  // length; a cut link can therefore be turned on again.
  if (ab >= 0 || ba >= 0) {
    if (ab >= 0) pa.linkEnabled[ab] = enabled;
    if (ba >= 0) pb.linkEnabled[ba] = enabled;
    return;
  }
  if (pa.linkCount < CLOTH_LINK_MAX && pb.linkCount < CLOTH_LINK_MAX) {
    // With rest length 0 the spring pulls at any distance above 0, unless mFixedLength puts
    // mSpacing in its place.
    AddLink(&pa, b, enabled, 0.0f);
    AddLink(&pb, a, enabled, 0.0f);
  }
}

void CClothSim1D::SetBoneCollision(CBone** bones, int boneCount, const uint8_t* entries, const uint8_t* shapes,
                                   int shapeCount, int count) {
  // The arrays are held by pointer and read again in each Collide, so they must outlive their use
  // here. Null entries turn collision off.
  mppCollisionBones = bones;
  mCollisionBoneNum = boneCount;
  mpCollisionEntries = entries;
  mpCollisionShapes = shapes;
  mCollisionShapeNum = shapeCount;
  mCollisionCount = count;
  CnsCheckEntries(entries, count, boneCount, shapeCount, SOURCE, __LINE__);
}

// Applies the words in text order and skips unknown ones; returns 0 on reaching End and 1 when the
// text runs out first. ClothSim1D builds new points with all neighbour links on, so a Cut has to
// follow it to last.
int CClothSim1D::LoadParam(const char* text) {
  static const struct {
    const char* word;
    float CClothSim1D::*value;
  } kFloats[] = {{"SpringForce", &CClothSim1D::mSpringForce},
                 {"Damping", &CClothSim1D::mDamping},
                 {"MaxSpeed", &CClothSim1D::mMaxSpeed},
                 {"FloorLevel", &CClothSim1D::mFloorLevel}};
  CTextScan scan;
  scan.SetText(text);
  char word[TEXT_SCAN_WORD_MAX];
  while (scan.GetToken(word) != nullptr) {
    if (std::strcmp(word, "End") == 0) return 0;
    if (std::strcmp(word, "ClothSim1D") == 0) {
      mTextPointNum = scan.GetInt();
      mSpacing = scan.GetFloat();
      // Without points there is nothing to pin.
      if (Create(mTextPointNum, Vu0FloatToInt(mSpacing))) {
        mpPoints[0].pinned = 1;
        mpPoints[mPointNum - 1].pinned = 1;
      }
    } else if (std::strcmp(word, "Gravity") == 0) {
      for (float& g : mGravity) g = scan.GetFloat();
    } else if (std::strcmp(word, "Cut") == 0) {
      const int a = scan.GetInt();
      const int b = scan.GetInt();
      SetLink(a, b, false);
    } else {
      for (const auto& entry : kFloats) {
        if (std::strcmp(word, entry.word) == 0) this->*entry.value = scan.GetFloat();
      }
    }
  }
  return 1;
}

bool CClothSim1D::Collide(FVECTOR* p) const {
  bool pushed = false;
  if (mpCollisionEntries == nullptr) return false;
  for (int k = 0; k < mCollisionCount; ++k) {
    const uint8_t* entry = mpCollisionEntries + CNS_COLLISION_ENTRY_BYTES * k;
    if (entry[0] == 0) break;  // the list ends at a zero flag byte
    SCapsule capsule;
    if (!(entry[0] & CNS_COLLISION_ACTIVE) || !CnsEntryCapsule(&capsule, entry, mppCollisionBones, mCollisionBoneNum,
                                                              mpCollisionShapes, mCollisionShapeNum)) {
      continue;
    }
    // The point is corrected in place, so each later capsule tests the position the earlier ones
    // left.
    if (gCollisionCalc.CheckPointCapsule(p, &capsule, p)) pushed = true;
  }
  return pushed;
}

// Advances each free point from buffer c to buffer x, so its neighbours' springs still see the old
// position. Pinned points, collision pushes and the anchor hold write buffer c too, and points
// later in the loop see those changes.
void CClothSim1D::UpdateSimulate(const FMATRIX* matrix) {
  const int c = mCurrent;
  const int x = c ^ 1;
  const float step = mStep;
  for (int i = 0; i < mPointNum; ++i) {
    SClothPoint& p = mpPoints[i];
    if (p.pinned != 0) {
      Vu0TransformPoint(&p.position[0], matrix, &p.rest);
      p.position[1] = p.position[0];
      continue;
    }
    FVECTOR& v = p.velocity;
    // Springs: links only pull.
    for (int k = 0; k < p.linkCount; ++k) {
      if (p.linkEnabled[k] == 0 || p.linkTarget[k] >= mPointNum) continue;
      const FVECTOR& other = mpPoints[p.linkTarget[k]].position[c];
      const FVECTOR e{other.x - p.position[c].x, other.y - p.position[c].y, other.z - p.position[c].z, 0.0f};
      const float d = Vu0Length(&e);
      const float rest = mFixedLength != 0 ? mSpacing : p.linkRest[k];
      // Also keeps the division below from a zero distance, as long as the rest length is not
      // negative.
      if (!(rest < d)) continue;
      // Dividing by d makes e a unit direction, so the gain in speed is stretch * force * step /
      // mass. With d 12, rest 10, force 30, mass 1 and step 0.5, pull is 2.5, and times the length
      // 12 that gives 30.
      const float pull = (d - rest) / d * mSpringForce / p.mass * step;
      v.x += e.x * pull;
      v.y += e.y * pull;
      v.z += e.z * pull;
    }
    // Runs after the springs, so a pushed point loses this step's sideways pull as well; its
    // vertical speed stays.
    if (Collide(&p.position[c])) {
      v.x = 0.0f;
      v.z = 0.0f;
    }
    // Damping applies once per call, whatever the step, and to the new gravity too. With gravity
    // -1, step 1 and damping 0.9, a free fall settles at -9, where 0.9 * (-9 - 1) is -9 again.
    v.x = (v.x + mGravity[0] * step) * mDamping;
    v.y = (v.y + mGravity[1] * step) * mDamping;
    v.z = (v.z + mGravity[2] * step) * mDamping;
    const float speed = Vu0Length(&v);
    if (speed > mMaxSpeed) Vu0ScaleToLength(&v, &v, mMaxSpeed);

    FVECTOR& next = p.position[x];
    next.x = p.position[c].x + v.x * step;
    next.y = p.position[c].y + v.y * step;
    next.z = p.position[c].z + v.z * step;
    if (next.y < mFloorLevel) {
      next.y = mFloorLevel;
      v.x *= mFloorFriction;
      // Turns the fall into a weaker bounce: at friction 0.8 a speed of -10 becomes 4.
      v.y *= -0.5f * mFloorFriction;
      v.z *= mFloorFriction;
    }
    // An anchored point stays within its link to the anchor.
    if (p.anchor < 0 || p.anchor >= mPointNum) continue;
    const SClothPoint& anchor = mpPoints[p.anchor];
    for (int k = 0; k < p.linkCount; ++k) {
      if (p.linkEnabled[k] == 0 || p.linkTarget[k] != p.anchor) continue;
      const FVECTOR e{next.x - anchor.position[c].x, next.y - anchor.position[c].y, next.z - anchor.position[c].z, 0.0f};
      const float o = Vu0Length(&e);
      const float q = p.linkRest[k];
      if (!(o > q)) continue;
      // Scales the offset to 1.1 times the rest length: with rest 10 and distance 20, s is 0.55
      // and the point is held at 11.
      const float s = q / o * ANCHOR_SLACK;
      const FVECTOR& base = anchor.position[x];
      // The rest position moves along, so a later ResetPos starts from the held place.
      p.rest = FVECTOR{base.x + e.x * s, base.y + e.y * s, base.z + e.z * s, 1.0f};
      p.position[0] = p.position[1] = p.rest;
    }
  }
}

// Spreads the inner points between the two ends, which it leaves alone; with one or two points
// nothing moves. With five points t is 0.2, 0.4 and 0.6, so the last gap is twice the others.
void CClothSim1D::UpdateLine() {
  const FVECTOR a = mpPoints[0].position[mCurrent];
  const FVECTOR b = mpPoints[mPointNum - 1].position[mCurrent];
  for (int i = 1; i < mPointNum - 1; ++i) {
    // By the point count, not the segment count.
    const float t = static_cast<float>(i) / static_cast<float>(mPointNum);
    SClothPoint& p = mpPoints[i];
    p.rest = FVECTOR{(1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y, (1.0f - t) * a.z + t * b.z, 1.0f};
    p.position[0] = p.position[1] = p.rest;
  }
}

bool CClothSim1D::Update(const FMATRIX* matrix) {
  if (mpPoints != nullptr && mPointNum > 0) {
    if (mMode == 0) {
      UpdateSimulate(matrix);
    } else if (mMode == 1) {
      UpdateLine();
    }
  }
  // Makes the buffer that UpdateSimulate has just filled the current one. It flips in other modes
  // too, even when nothing moved.
  mCurrent ^= 1;
  return true;
}
