// The segmented boss's travel: the twenty path curves, the row of path nodes that follow one
// another along them, the route patterns that choose the next path, the speed control, the body
// collision matrices and the movement sounds.
#include <algorithm>
#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/player/CPlayer.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm023";
constexpr float kTwoPi = 6.2831855f;
// A path longer than this many frames is data gone wrong: its measurement stops there.
constexpr float kPathFramesMax = 65536.0f;
// The frames a motion's keys can lie on: a signed 16-bit start frame and up to 32,767 past it.
constexpr float kMotionFrameFirst = -32768.0f;
constexpr float kMotionFrameLast = 65535.0f;

// An unused slot is a trigger at frame 9000, so it stays silent only while the head node leaves
// its path before that frame; past it, OnPatternTrigger would run with event 0.
constexpr SEm023Trigger kNone{9000.0f, 0};
constexpr SEm023Trigger T(float frame, int32_t event) { return SEm023Trigger{frame, event}; }
// The fixed 1 is the refill mark, so every segment that is still there gets its full hit points
// back when its node follows the head onto a path from these tables.
constexpr SEm023PatternHalf H(int32_t path, float speed, SEm023Trigger a = kNone, SEm023Trigger b = kNone,
                              SEm023Trigger c = kNone, SEm023Trigger d = kNone) {
  return SEm023PatternHalf{path, speed, 1, {a, b, c, d}};
}
constexpr SEm023PatternEntry E(SEm023PatternHalf both) { return SEm023PatternEntry{{both, both}}; }
// Half 0 is used when the player stands at height 900 or more, half 1 otherwise; E puts the same
// route in both.
constexpr SEm023PatternEntry E2(SEm023PatternHalf high, SEm023PatternHalf low) {
  return SEm023PatternEntry{{high, low}};
}
// Each pattern must end with this entry, because NextPatternEntry walks the array without a count
// and stops only at a path below 0.
constexpr SEm023PatternEntry kEnd = E(H(-1, 0.0f));

constexpr SEm023PatternEntry kPattern0[] = {E(H(0, 1.0f)), kEnd};
constexpr SEm023PatternEntry kPattern1[] = {E(H(3, 1.0f, T(2000, 1))), E(H(1, 2.0f, T(1200, 1))), kEnd};
constexpr SEm023PatternEntry kPattern2[] = {E(H(12, 1.0f, T(1250, 1))), E(H(2, 1.0f, T(1200, 1))), kEnd};
constexpr SEm023PatternEntry kPattern3[] = {E(H(3, 1.0f, T(1700, 1))), E(H(2, 1.0f, T(750, 1), T(1250, 1))),
                                            E(H(15, 1.0f, T(1650, 2))), E(H(1, 1.5f, T(1200, 2))), kEnd};
// With the player high this starts on path 15 and fires event 2 past frame 1550; otherwise it
// takes path 11 and fires event 3 past 1200 and again past 1700. Both cases go on to path 9.
constexpr SEm023PatternEntry kPattern4[] = {E2(H(15, 1.0f, T(1550, 2)), H(11, 1.0f, T(1200, 3), T(1700, 3))),
                                            E(H(9, 1.0f, T(1100, 2))), kEnd};
constexpr SEm023PatternEntry kPattern5[] = {
    E(H(17, 0.8f, T(1200, 3), T(2800, 3))), E(H(3, 1.0f, T(1500, 1))), E(H(6, 0.8f, T(800, 10), T(1500, 9))),
    E2(H(2, 1.0f, T(620, 3), T(1140, 3), T(1500, 3), T(2000, 3)), H(16, 1.0f, T(600, 7), T(2000, 1))), kEnd};
constexpr SEm023PatternEntry kPattern6[] = {E2(H(15, 1.0f, T(1550, 2)), H(12, 1.0f, T(1000, 4))),
                                            E2(H(16, 1.0f, T(1100, 4)), H(9, 1.0f, T(800, 7), T(1800, 6))), kEnd};
constexpr SEm023PatternEntry kPattern7[] = {E(H(3, 1.0f, T(1300, 2))),
                                            E(H(6, 0.8f, T(800, 10), T(1500, 9), T(1550, 1))),
                                            E(H(16, 1.0f, T(1200, 2))), kEnd};
constexpr SEm023PatternEntry kPattern8[] = {E(H(12, 1.0f, T(1200, 6))), E(H(1, 1.5f, T(1300, 2))),
                                            E(H(17, 0.8f, T(2800, 7), T(2850, 2))), kEnd};
constexpr SEm023PatternEntry kPattern9[] = {E(H(11, 1.1f, T(1100, 7), T(1800, 1))), E(H(7, 1.0f, T(2450, 2))),
                                            E(H(6, 1.0f, T(800, 10), T(1000, 2), T(1500, 9))),
                                            E2(H(16, 1.0f, T(1200, 2)), H(2, 1.0f, T(670, 6))), kEnd};
// The factor 2.0 has no effect on travel here: UpdateMoveSpeed sets 4.0 for path 13 whatever the
// entry says.
constexpr SEm023PatternEntry kPattern10[] = {E(H(13, 2.0f, T(500, 0), T(1000, 0), T(1500, 0), T(2000, 0))), kEnd};
constexpr SEm023PatternEntry kPattern11[] = {E(H(14, 1.0f, T(1100, 0), T(1300, 0), T(1500, 0), T(2000, 0))),
                                             E(H(0, 1.0f, T(500, 0), T(3000, 0))), kEnd};
constexpr SEm023PatternEntry kPattern12[] = {E(H(0, 1.0f, T(500, 0), T(3000, 0))), kEnd};

// The position in this table is the pattern number. The rows of kChoice hold only 1 to 9, so
// patterns 0 and 10 to 12 are reached by calling SelectPattern directly, not by the random choice.
constexpr const SEm023PatternEntry* kPatterns[EM023_PATTERNS] = {
    kPattern0, kPattern1, kPattern2, kPattern3, kPattern4, kPattern5, kPattern6,
    kPattern7, kPattern8, kPattern9, kPattern10, kPattern11, kPattern12};

// The patterns to choose from by phase and level column, each row ended by -1.
constexpr int8_t kChoice[3][7][4] = {
    {{1, -1}, {1, -1}, {1, 2, -1}, {2, 3, -1}, {2, 3, -1}, {2, 3, -1}, {1, 2, 3, -1}},
    {{4, -1}, {4, 5, -1}, {4, 5, -1}, {4, 6, -1}, {5, 6, -1}, {5, 6, -1}, {4, 5, 6, -1}},
    {{7, -1}, {7, 8, -1}, {7, 8, -1}, {7, 8, -1}, {7, 9, -1}, {8, 9, -1}, {7, 8, 9, -1}},
};

constexpr float kBaseSpeed[3] = {1.4f, 1.4f, 1.8f};
constexpr float kSpeedLossPerBroken = 0.05f;
constexpr float kPlayerHigh = 900.0f;

// Move-sound bands: the interval in frames and the first of four sounds.
constexpr uint8_t kMoveSeInterval[3] = {30, 20, 10};
constexpr uint32_t kMoveSeFirst[3] = {20, 24, 28};

float Distance(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Without a player the answer is the low half. It is asked only when an entry is taken up, so a
// player who climbs during a path changes nothing until the next entry.
bool PlayerHigh() {
  const CPlayer* player = Em023Player();
  return player != nullptr && player->mPos.y >= kPlayerHigh;
}

}  // namespace

// Indexed by path number. MoveNodes adds entryOffset to the start frame when the head enters a
// path, and takes exitMargin off the end frame to decide when a node leaves it.
const SEm023PathInfo kEm023PathInfo[EM023_PATHS] = {
    {0, 100, 0, 100},   {0, 100, 200, 100}, {0, 100, 100, 100}, {0, 100, 300, 100}, {0, 100, 100, 100},
    {0, 100, 100, 100}, {0, 100, 100, 100}, {0, 100, 100, 100}, {0, 100, 100, 100}, {0, 100, 100, 100},
    {0, 100, 100, 100}, {0, 100, 100, 100}, {0, 100, 100, 100}, {0, 100, 100, 100}, {0, 100, 100, 0},
    {0, 100, 300, 250}, {0, 100, 300, 100}, {0, 100, 300, 300}, {0, 100, 100, 100}, {0, 100, 100, 100},
};

const SEm023PatternEntry* Em023Pattern(int n) { return n >= 0 && n < EM023_PATTERNS ? kPatterns[n] : nullptr; }

// Phase and column are clamped, so a level index out of range uses the nearest column. The row
// points into the static table and must not be freed; phase 0 with column 6 gives 1, 2, 3 and
// returns 3.
int Em023PatternChoices(int phase, int column, const int8_t** row) {
  phase = std::clamp(phase, 0, 2);
  column = std::clamp(column, 0, 6);
  *row = kChoice[phase][column];
  int n = 0;
  while (n < 4 && (*row)[n] >= 0) ++n;
  return n;
}

// ---- Path data ----

FVECTOR CEm023::PathPoint(int k, float frame) {
  // The path's draw object is left at this frame, and MoveNodes relies on that when it reads the
  // roll curve of bone 2 after asking for the point.
  CDrawSCM& path = mPathDraw[k];
  path.SetFrame(frame);
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  path.CalcMatrix(&identity);
  // A path without bone 1 yields the origin for every frame; MeasurePaths then finds no length and
  // falls back to 500.
  FVECTOR point{0.0f, 0.0f, 0.0f, 1.0f};
  if (mPathBoneCount > 1 && mpPathBones[k][1] != nullptr) Vu0GetMatrixTrans(&point, mpPathBones[k][1]->mpWorld);
  return point;
}

// Fills the start frame, end frame and node spacing of each path, so it has to run before
// RelayNodes or MoveNodes. It returns true even when a damaged path was replaced by fallback
// values.
bool CEm023::MeasurePaths() {
  for (int k = 0; k < EM023_PATHS; ++k) {
    CDrawSCM& path = mPathDraw[k];
    float start = path.GetStartFrame();
    float end = path.GetEndFrame();
    // A path on frames no motion can hold is damaged data: it is left as one still frame, which
    // the nodes pass at once.
    const bool held = std::isfinite(start) && std::isfinite(end) && start >= kMotionFrameFirst &&
                      start <= kMotionFrameLast && end >= kMotionFrameFirst && end <= kMotionFrameLast;
    if (!KernelAssert(held, "path frames inside a motion", kSource, __LINE__)) start = end = 0.0f;
    mPathStartFrame[k] = start;
    mPathEndFrame[k] = end;
    float length = 0.0f;
    // Frames can pass the range check above and still lie too far apart: -10000 to 60000 spans
    // 70000. Such a path is not walked, keeps length 0 and takes the fallback below.
    if (end - start < kPathFramesMax) {
      // Frame by frame from the start: each step's end point is the next step's start.
      const float first = std::floor(start);
      const int steps = static_cast<int>(std::floor(end - first));
      FVECTOR a = PathPoint(k, first);
      // The loop runs one interval past the end to match the frame count below: frames 0 to 100
      // give 101 intervals and 101 frames.
      for (int i = 0; i <= steps; ++i) {
        const FVECTOR b = PathPoint(k, first + static_cast<float>(i + 1));
        length += Distance(a, b);
        a = b;
      }
    }
    // A path that does not move would give an endless spacing: it counts as 500 long.
    if (!KernelAssert(length > 0.0f && std::isfinite(length), "path length > 0", kSource, __LINE__)) length = 500.0f;
    const float frames = end - start + 1.0f;
    // This is the number of frames that covers 500 units of path, the distance wanted between two
    // nodes. A path of 1000 frames and 50000 units gives 10.
    mPathStep[k] = frames * 500.0f / length;
  }
  return true;
}

int CEm023::ValidPath(int path) const {
  // The result is used as an index into the path arrays, so a bad number, the end mark's -1
  // included, becomes path 3.
  if (KernelAssert(path >= 0 && path < EM023_PATHS, "false", kSource, 3194)) return path;
  return 3;
}

// ---- Route patterns ----

void CEm023::SelectPattern(int n) {
  // Only the pattern pointers and triggers change here; the nodes stay on their paths until
  // MoveNodes or RelayNodes reads the new half.
  if (!KernelAssert(n >= 0 && n < EM023_PATTERNS, "false", kSource, 2102)) n = 1;
  mPatternNo = n;
  mpPatternEntry = kPatterns[n];
  mpPatternHalf = &mpPatternEntry->half[PlayerHigh() ? 0 : 1];
  for (uint8_t& fired : mPatternTrig) fired = 0;
}

bool CEm023::NextPatternEntry() {
  // The end mark stays where it is: the caller chooses a new pattern.
  if (mpPatternEntry->half[0].path >= 0) ++mpPatternEntry;
  // Both halves of the end mark hold -1, so the result below does not depend on the player's
  // height.
  mpPatternHalf = &mpPatternEntry->half[PlayerHigh() ? 0 : 1];
  for (uint8_t& fired : mPatternTrig) fired = 0;
  return mpPatternHalf->path != -1;
}

int CEm023::ChoosePattern() {
  // Column 6 is the power-up row; a level index of 6 or more would also land on it through the
  // clamp.
  const int column = IsPowerUp() ? 6 : LevelIndex();
  const int8_t* row = nullptr;
  const int count = Em023PatternChoices(mPhase, column, &row);
  // Phase 0 with column 2 offers 1 and 2, so an even random number picks 1 and an odd one picks 2.
  // The pattern just finished may be picked again.
  int pick = count > 0 ? row[gMtRandom.GetU32() % static_cast<uint32_t>(count)] : 1;
  if (!KernelAssert(pick >= 0 && pick < EM023_PATTERNS, "false", kSource, 2079)) pick = 1;
  SelectPattern(pick);
  return pick;
}

// ---- The node row ----

void CEm023::RelayNodes() {
  const int path = ValidPath(mpPatternHalf->path);
  mNodeFrame[0] = 0.0f;
  mNodePath[0] = path;
  mNodeLap[0] = path;
  mNodeRate[0] = 1.0f;
  mNodeRoll[0] = 0;
  for (int i = 1; i < EM023_NODE_MAX; ++i) {
    // Nodes behind the head start at negative frames: with a step of 10 they lie at 0, -10, -20
    // and so on, and run onto the path one after another.
    mNodeFrame[i] = mNodeFrame[i - 1] - mPathStep[path];
    mNodePath[i] = path;
    mNodeRate[i] = 1.0f;
    mNodeRoll[i] = 0;
  }
}

void CEm023::RelayBody(int path) {
  // Only path 0 lays the whole row afresh; on other paths the followers cross over one by one in
  // MoveNodes, and this call just asks for the swim action.
  if (path == 0) {
    mNodeFrame[0] = 0.0f;
    mNodePath[0] = 0;
    mNodeRate[0] = 1.0f;
    mNodeRoll[0] = 0;
    for (int i = 1; i < EM023_NODE_MAX; ++i) {
      mNodeFrame[i] = mNodeFrame[i - 1] - mPathStep[0];
      mNodePath[i] = 0;
      mNodeRate[i] = 1.0f;
      mNodeRoll[i] = 0;
    }
    // Twenty steps at speed 20 carry the row 400 frames along at an mSpeed of 1. The steps must be
    // silent, as UpdateMoveSpeed would put the entry's own speed back after the first. Path 0 has
    // to be longer than this run, or the nested call would change path again.
    mMoveSpeed = 20.0f;
    for (int n = 0; n < 20; ++n) MoveNodes(true);
    mMoveSpeed = 1.0f;
  }
  SetAction(EM023_REQ_SWIM);
}

void CEm023::MoveNodes(bool silent) {
  // A row this slow is frozen completely: no triggers, no new matrices and no UpdateMoveSpeed, so
  // a speed set to 0 does not climb back through this call.
  if (mMoveSpeed < 0.05f || mSpeed < 0.05f) return;
  // The old positions must be saved before the matrices are rebuilt, since the followers take
  // their heading from them.
  for (int i = 0; i < mNodeNum; ++i) Vu0GetMatrixTrans(&mNodePrevPos[i], &mNodeMatrix[i]);

  bool changed = false;
  for (int i = 0; i < mNodeNum; ++i) {
    mNodeFrame[i] += mNodeRate[i] * mMoveSpeed * mSpeed;
    if (i == 0) {
      for (int k = 0; k < 4; ++k) {
        const SEm023Trigger& trigger = mpPatternHalf->trigger[k];
        // Each trigger fires once per entry, on the first step that goes past its frame. This
        // comes before the path change below, so the event still belongs to the old path.
        if (mPatternTrig[k] != 0 || !(mNodeFrame[0] > trigger.frame)) continue;
        mPatternTrig[k] = 1;
        OnPatternTrigger(k + 1, mNodePath[0], mPatternNo, mNodeFrame[0], trigger.event);
      }
    }
    const int path = mNodePath[i];
    float exitMargin = kEm023PathInfo[path].exitMargin;
    if (path == 14 && gWorkRate.GetRate(1) > 1.1f) exitMargin += 22.0f;
    // With an end frame of 3000 and a margin of 100 a node leaves at 2900. Nodes that stay skip
    // the rest, which keeps their catch-up rate.
    if (mNodeFrame[i] < mPathEndFrame[path] - exitMargin) continue;
    mNodeRoll[i] = 0;
    if (i == 0) {
      mPatternEvent = 0;
      mPathChanged = 1;
      if (!NextPatternEntry()) ChoosePattern();
      const int next = ValidPath(mpPatternHalf->path);
      mNodePath[0] = next;
      // The lap number tells two visits to the same path apart; followers copy it as they cross,
      // and the spacing check below compares it.
      ++mNodeLap[0];
      mNodeFrame[0] = mPathStartFrame[next] + kEm023PathInfo[next].entryOffset;
      changed = true;
    } else {
      // The row is handled front to back, so the node ahead has already moved. A follower is set
      // exactly one step behind it, however far it overran: ahead at 30 with a step of 10 gives
      // 20.
      mNodeFrame[i] = mNodeFrame[i - 1] - mPathStep[mNodePath[i - 1]];
      mNodePath[i] = mNodePath[i - 1];
      mNodeLap[i] = mNodeLap[i - 1];
      // Node 0 is the head and node i carries segment i - 1; the last node has no segment to
      // renew.
      if (i <= mNodeNum - 2) {
        const int segment = i - 1;
        if (CEm023Body* body = Segment(segment)) {
          if (mpPatternHalf->refill == 1) body->mHitPoint = body->MaxHitPoint();
        } else {
          // A lost segment grows back as its node takes the new path. If Create returns null, the
          // next path change tries again.
          mBody[segment] = CEm023Body::Create(&mEnemyCreateData, mpPackage, mPackageSize, segment, Segment(segment - 1), this);
        }
      }
    }
    mNodeRate[i] = 1.0f;
  }
  // This waits until the loop is done, because laying the row afresh inside it would let the
  // remaining nodes be moved once more.
  if (changed) RelayBody(mNodePath[0]);

  FVECTOR position[EM023_NODE_MAX];
  for (int i = 0; i < mNodeNum; ++i) {
    if (i == 0) {
      const uint16_t roll = mNodeRoll[0];
      // The four values lie a quarter turn apart and are compared exactly, so a roll that steps
      // over them makes no sound.
      if (roll == 0x0400 || roll == 0x4400 || roll == 0x8400 || roll == 0xC400) {
        UtilPlayEnemySe(47, &mPos, EM023_ENEMY_ID, 0, 0);
      }
    }
    const int path = mNodePath[i];
    FVECTOR point = PathPoint(path, mNodeFrame[i]);
    mNodeGap[i] = 0.0f;
    if (i > 0) {
      FVECTOR ahead = position[i - 1];
      const float d = Distance(point, ahead);
      // While one node is on a new lap and the next is still on the old one, the distance spans
      // two curves and says nothing about spacing, so it is not corrected.
      const bool sameLap = mNodeLap[i] == mNodeLap[i - 1];
      float gap = d;
      if (d > 500.0f && sameLap) {
        const float delta = mNodeFrame[i - 1] - mNodeFrame[i];
        // The rate grows by 0.1 on each call while the gap is above 500, so three calls bring 1.0
        // to 1.3; it drops back to 1.0 once the gap has closed.
        mNodeRate[i] += 0.1f;
        if (d > 600.0f) {
          // Pull a node that fell far behind toward the node ahead.
          for (int k = 0; k < 5; ++k) {
            // The shifts go up in fifths of the frame distance to the node ahead: a delta of 50
            // tries 0, 10, 20, 30 and 40.
            const float shift = static_cast<float>(k) * delta * 0.2f;
            const FVECTOR probe = PathPoint(path, mNodeFrame[i] + shift);
            gap = Distance(ahead, probe);
            if (gap < 500.0f) {
              mNodeFrame[i] += shift;
              point = probe;
              break;
            }
            ahead = probe;
            point = probe;
          }
        }
      } else if (sameLap) {
        mNodeRate[i] = 1.0f;
      }
      mNodeGap[i] = gap;
    }
    point.w = 1.0f;
    position[i] = point;
    float boneRoll = 0.0f;
    if (mPathBoneCount > 2 && mpPathBones[path][2] != nullptr) boneRoll = mpPathBones[path][2]->CurveValue(BONE_CURVE_RZ);
    const float turns = (static_cast<float>(mNodeRoll[i]) * kTwoPi / 65536.0f + boneRoll) * 65536.0f / kTwoPi;
    // The remainder keeps the integer cast in range, and the 16-bit cast wraps to within half a
    // turn: 49152 becomes -16384, a quarter turn backwards. A roll that is not finite counts as 0.
    const auto applied = static_cast<int16_t>(static_cast<int32_t>(std::isfinite(turns) ? std::fmod(turns, 65536.0f) : 0.0f));
    mNodeRollRad[i] = static_cast<float>(applied) * kTwoPi / 65536.0f;
  }

  // A second pass is needed because the head's heading uses the position of node 1. The row must
  // have at least two nodes for that position to be set.
  for (int i = 0; i < mNodeNum; ++i) {
    FVECTOR forward;
    if (i == 0) {
      forward = FVECTOR{position[0].x - position[1].x, position[0].y - position[1].y, position[0].z - position[1].z, 0.0f};
    } else {
      forward = FVECTOR{position[i].x - mNodePrevPos[i].x, position[i].y - mNodePrevPos[i].y,
                        position[i].z - mNodePrevPos[i].z, 0.0f};
    }
    // A node that has not moved has no direction to build axes from, so it faces along z.
    if (forward.x == 0.0f && forward.y == 0.0f && forward.z == 0.0f) forward = FVECTOR{0.0f, 0.0f, 1.0f, 0.0f};
    FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
    FMATRIX orientation;
    Vu0AxisMatrixZY(&orientation, &forward, &up);
    orientation.m[3][0] = position[i].x;
    orientation.m[3][1] = position[i].y;
    orientation.m[3][2] = position[i].z;
    orientation.m[3][3] = 1.0f;
    Em023RollAboutForward(&mNodeMatrix[i], orientation, mNodeRollRad[i]);
  }

  int alive = 0;
  for (int i = 0; i < EM023_BODY_MAX; ++i) alive += Segment(i) != nullptr ? 1 : 0;
  mBodyAlive = alive;
  if (!silent) UpdateMoveSpeed();
}

// ---- Speed, body collision and sounds ----

int CEm023::CountBrokenSegments() const {
  int broken = 0;
  for (int i = 0; i < mBodyNum; ++i) {
    const CEm023Body* body = Segment(i);
    // Missing segments do not count as broken; they slow the boss only while they are present with
    // no hit points.
    if (body != nullptr && body->mHitPoint == 0) ++broken;
  }
  return broken;
}

float CEm023::UpdateMoveSpeed() {
  const int path = mpPatternHalf->path;
  const float factor = mpPatternHalf->speed;
  if (path == 0) {
    // Paths 0 and 13 take their speed at once; the others only set a target that the end of this
    // method approaches.
    mMoveSpeedTarget = mMoveSpeed = factor;
  } else if (path == 13) {
    mMoveSpeedTarget = mMoveSpeed = 4.0f;
  } else if (path == 14) {
    mMoveSpeedTarget = factor * 2.8f;
  } else {
    // In phase 2 with factor 1.0 and three broken segments the target is 1.8 - 0.15 = 1.65. If
    // every node is 1000 units or more from the player, it doubles to 3.3.
    float target = kBaseSpeed[std::clamp(mPhase, 0, 2)] * factor -
                   kSpeedLossPerBroken * static_cast<float>(CountBrokenSegments());
    target = std::max(target, 0.5f);
    if (const CPlayer* player = Em023Player()) {
      bool near = false;
      for (int i = 0; i < mNodeNum && !near; ++i) {
        const float dx = mNodeMatrix[i].m[3][0] - player->mPos.x;
        const float dz = mNodeMatrix[i].m[3][2] - player->mPos.z;
        // Height is ignored, so a player far above or below a node still counts as near.
        near = dx * dx + dz * dz < 1000.0f * 1000.0f;
      }
      if (!near) target *= 2.0f;
    }
    mMoveSpeedTarget = target;
  }
  if (path != 0 && path != 13 && mRequest != EM023_REQ_FLINCH) {
    // From 1.4 to 1.8 takes about 40 calls. The second test takes back a step that overshoots, so
    // the speed settles within 0.01 of the target. During a flinch it is left as it is.
    if (mMoveSpeed < mMoveSpeedTarget) mMoveSpeed += 0.01f;
    if (mMoveSpeed > mMoveSpeedTarget) mMoveSpeed -= 0.01f;
  }
  return mMoveSpeed;
}

void CEm023::UpdateBodyCollision() {
  mPlayerOnBody = 0;
  const CPlayer* player = Em023Player();
  for (int i = 0; i < mBodyNum; ++i) {
    const CEm023Body* body = Segment(i);
    if (body == nullptr) continue;
    FMATRIX& matrix = mBodyCollisionMatrix[i];
    // Copying the segment's matrix afresh on each call keeps the push below from adding up, and
    // the segment's own matrix is not touched.
    matrix = body->mMatrix;
    const CCollision* volume = mpBodyCollision[i];
    if (volume == nullptr || (volume->mResult & 0x1000) == 0) continue;
    if (player == nullptr || !(player->mPos.y > matrix.m[3][1])) continue;
    mPlayerOnBody = 1;
    for (int a = 0; a < 3; ++a) matrix.m[3][a] += 25.0f * matrix.m[2][a];
  }
}

void CEm023::PlayMoveSe(int band) {
  band = std::clamp(band, 0, 2);
  ++mMoveSeCount;
  if (mMoveSeCount >= kMoveSeInterval[band]) mMoveSeCount = 0;
  // Sounds play only when the counter wraps to 0, every 30 calls in band 0. The body count test
  // also guards the remainders at the end against division by zero.
  if (mMoveSeCount != 0 || mBodyNum <= 0) return;
  for (uint8_t index : mMoveSeBody) {
    const CEm023Body* body = Segment(index);
    if (body == nullptr) continue;
    UtilPlayEnemySe(kMoveSeFirst[band] + gMtRandom.GetU32() % 4, &body->mPos, EM023_ENEMY_ID, 0, 0);
  }
  // The second index follows the new first one: with ten segments, a first index of 4 becomes 5
  // and the second becomes 8, so the sounds wander along the body.
  mMoveSeBody[0] = static_cast<uint8_t>((mMoveSeBody[0] + 1) % mBodyNum);
  mMoveSeBody[1] = static_cast<uint8_t>((mMoveSeBody[0] + 3) % mBodyNum);
}
