// The special handlers of the cutscene model work: per-cutscene behaviour chosen by a model clip's
// "Special" value (collisions for the chains, a re-hung point chain, texture scrolls, parts picked
// by the outcome of a fight, colour settings). A handler may act once at creation and every frame.
#include <algorithm>
#include <cstring>
#include <string>

#include "game/core/CAppli.h"
#include "high/demo/CDemoModelWork.h"
#include "high/demo/CModelClip.h"
#include "high/work/CTextScan.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"
#include "win32/WinInstallFiles.h"
#include "win32/WinTextLines.h"

namespace {

constexpr char SOURCE[] = "high/CDemoModelWork";

// ---- collision shapes ----

struct ShapeSpec {
  float from[3];
  float to[3];
  float radius;
};

constexpr uint8_t kShapeKind = 4;

// The layout is fixed by offset: the kind in byte 0, the start at bytes 16 to 27, the end at 32 to
// 43, the radius at 48 to 51, all little-endian. The memset matters because the bytes between
// these fields are not written otherwise and would keep old data.
void WriteShape(uint8_t* shape, const ShapeSpec& spec) {
  std::memset(shape, 0, CNS_COLLISION_SHAPE_BYTES);
  shape[0] = kShapeKind;
  for (int k = 0; k < 3; ++k) {
    WriteF32LE(shape + 16 + 4 * k, spec.from[k]);
    WriteF32LE(shape + 32 + 4 * k, spec.to[k]);
  }
  WriteF32LE(shape + 48, spec.radius);
}

// Special 1: entries {active, bone, shape} on bones 2, 15, 16, 19, 20.
constexpr uint32_t kSpecial1Entries[DEMO_SPECIAL_SHAPES] = {520, 69384, 135176, 201480, 267272};
constexpr ShapeSpec kSpecial1Shapes[DEMO_SPECIAL_SHAPES] = {
    {{0.0f, 10.0f, 5.0f}, {0.0f, -10.0f, 5.0f}, 20.0f},
    {{0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, 0.0f}, 15.0f},
    {{0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, 0.0f}, 15.0f},
    {{0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, 0.0f}, 15.0f},
    {{0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, 0.0f}, 15.0f},
};

// Special 2: capsules in the space of bone 5 of the followed model.
constexpr ShapeSpec kSpecial2Capsules[4] = {
    {{0.0f, -3.0782f, 4.9014f}, {0.0f, 12.3934f, 4.9014f}, 3.8679f},
    {{0.0f, -3.0782f, -0.2379f}, {0.0f, 12.3934f, -0.2379f}, 3.8679f},
    {{-3.7361f, 0.4996f, 5.9025f}, {-3.7361f, 9.8935f, 5.9348f}, 2.6179f},
    {{3.6417f, 0.5783f, 5.9348f}, {3.6417f, 9.8935f, 5.9348f}, 2.6179f},
};

// Special 23: one entry on bone 3 and its shape, shared by every work.
constexpr uint8_t kSpecial23Entry[CNS_COLLISION_ENTRY_BYTES] = {8, 3, 0, 0};
constexpr ShapeSpec kSpecial23Shape = {{0.0f, 0.0f, 300.0f}, {0.0f, -50.0f, -150.0f}, 200.0f};
uint8_t gSpecial23Entry[CNS_COLLISION_ENTRY_BYTES];
uint8_t gSpecial23Shape[CNS_COLLISION_SHAPE_BYTES];

// ---- colour settings of specials 30 to 49 ----

// A colour-register entry (-1: none) and its bytes R1, R2, G1, G2, B1, B2, L1, L2.
struct ColorSetting {
  int32_t entry;
  uint8_t bytes[8];
};
struct ColorRow {
  ColorSetting a;  // applied when its entry is 0 or more
  ColorSetting b;  // applied when its entry is 1 or more
};
constexpr ColorSetting kNone = {-1, {}};
constexpr ColorRow kColorRows[20] = {
    {{0, {0, 124, 0, 95, 0, 110, 51, 67}}, {1, {0, 92, 0, 15, 0, 0, 64, 32}}},
    {{0, {0, 100, 0, 51, 0, 45, 76, 64}}, {1, {0, 72, 0, 100, 0, 84, 64, 64}}},
    {{0, {0, 0, 0, 0, 0, 0, 0, 0}}, {1, {0, 0, 0, 0, 0, 0, 0, 0}}},
    {{0, {0, 113, 0, 63, 0, 11, 64, 64}}, {1, {0, 100, 0, 70, 0, 116, 64, 64}}},
    {{0, {0, 57, 0, 45, 0, 45, 128, 87}}, {1, {0, 0, 0, 0, 0, 0, 0, 0}}},
    {{0, {0, 42, 0, 16, 32, 5, 120, 100}}, {1, {15, 105, 15, 110, 20, 128, 64, 100}}},
    {{0, {15, 28, 15, 15, 0, 45, 108, 96}}, {1, {0, 128, 15, 128, 20, 70, 64, 90}}},
    {{0, {24, 0, 13, 0, 0, 25, 120, 64}}, {1, {0, 100, 0, 70, 0, 116, 64, 64}}},
    {{0, {25, 8, 10, 0, 0, 40, 83, 64}}, {1, {0, 0, 0, 0, 0, 0, 0, 0}}},
    {{0, {10, 85, 0, 64, 10, 0, 100, 64}}, {1, {0, 0, 0, 22, 0, 72, 64, 72}}},
    {kNone, {1, {0, 0, 0, 0, 0, 0, 90, 0}}},
    {kNone, {1, {0, 27, 0, 63, 0, 0, 118, 47}}},
    {{0, {70, 0, 0, 0, 0, 58, 94, 56}}, kNone},
    {kNone, {1, {50, 195, 42, 185, 42, 175, 115, 255}}},
    {kNone, kNone}, {kNone, kNone}, {kNone, kNone}, {kNone, kNone}, {kNone, kNone}, {kNone, kNone},
};

// The bytes come in pairs, so even indices make the "from" colour and odd ones the "to" colour,
// each packed with red in the low byte, then green, then blue. For special 30, entry 0, the "to"
// colour is 124 | 95 << 8 | 110 << 16 = 0x6E5F7C, with alphas 51 and 67.
void ApplyColor(CModel* model, const ColorSetting& s) {
  const uint8_t* v = s.bytes;
  model->SetClutFromColor(s.entry, v[0] | v[2] << 8 | v[4] << 16);
  model->SetClutToColor(s.entry, v[1] | v[3] << 8 | v[5] << 16);
  model->SetClutFromAlpha(s.entry, v[6]);
  model->SetClutToAlpha(s.entry, v[7]);
}

// The row is special - 30 with no range check, so callers must pass 30 to 49. The entry of kNone
// is -1 and fails both tests: special 40 sets only entry 1, special 42 only entry 0, and 44 to 49
// set nothing.
void ApplyColorRow(CModel* model, int special) {
  const ColorRow& row = kColorRows[special - 30];
  if (row.a.entry >= 0) ApplyColor(model, row.a);
  if (row.b.entry >= 1) ApplyColor(model, row.b);
}

// ---- special 50's display pairs ----

constexpr char kSpecial50File[] = "data2/cutscene_special50.txt";
constexpr int kSpecial50Parts = 256;
struct DisplayPair {
  float a;
  float b;
};
constexpr DisplayPair kSpecial50Compiled[] = {
    {100.0f, 32.0f},  {10000.0f, 0.0f}, {100.0f, 480.0f}, {100.0f, 220.0f}, {100.0f, 50.0f},
    {100.0f, 0.0f},   {100.0f, 450.0f}, {100.0f, 200.0f}, {100.0f, 100.0f}, {100.0f, 950.0f},
};
constexpr int kSpecial50CompiledCount = static_cast<int>(std::size(kSpecial50Compiled));

struct Special50List {
  bool read = false;
  int count = 0;  // pairs for parts from kSpecial50CompiledCount on
  // Index 0 belongs to part 10, the first without a compiled pair, which leaves room for 246 pairs
  // up to part 255.
  DisplayPair pairs[kSpecial50Parts - kSpecial50CompiledCount];
};
Special50List gSpecial50;

// "a b" with nothing after it.
bool ParsePairLine(const std::string& line, DisplayPair* pair) {
  char a[TEXT_SCAN_WORD_MAX];
  char b[TEXT_SCAN_WORD_MAX];
  char extra[TEXT_SCAN_WORD_MAX];
  const char* p = GetWord(line.c_str(), a);
  p = p != nullptr ? GetWord(p, b) : nullptr;
  if (p == nullptr || GetWord(p, extra) != nullptr) return false;
  char* end = nullptr;
  pair->a = std::strtof(a, &end);
  if (*end != '\0') return false;
  pair->b = std::strtof(b, &end);
  if (*end != '\0') return false;
  // Read again in the C locale, whatever the user's says.
  pair->a = TextToFloat(a);
  pair->b = TextToFloat(b);
  return true;
}

void ReadSpecial50() {
  gSpecial50 = Special50List{};
  // Set before the file is looked for, so a missing file is reported once and not searched for
  // again on every query. Only DemoSpecial50Reset makes the next query try again.
  gSpecial50.read = true;
  std::string path;
  if (!WinFindInstallFile(kSpecial50File, &path)) {
    WinDebugLog("cutscene special 50: data2/cutscene_special50.txt is missing; parts from 10 on keep their first pair");
    return;
  }
  WinTextLines lines(path);
  int refused = 0;
  while (lines.Next()) {
    DisplayPair pair;
    // Lines beyond the 246th accepted pair count as refused too. A refused line takes no index, so
    // the accepted pairs stay contiguous, which the users of DemoSpecial50Pair rely on.
    if (gSpecial50.count >= static_cast<int>(std::size(gSpecial50.pairs)) || !ParsePairLine(lines.Text(), &pair)) {
      ++refused;
      continue;
    }
    gSpecial50.pairs[gSpecial50.count++] = pair;
  }
  if (refused > 0) WinDebugLog("cutscene special 50: lines of data2/cutscene_special50.txt refused");
}

}  // namespace

// Parts 0 to 9 are answered without touching the file; the first query for part 10 or above reads
// it. Part 12, for example, is index 2 and needs at least three accepted pairs. On false, a and b
// are left as they were.
bool DemoSpecial50Pair(int part, float* a, float* b) {
  if (part < 0) return false;
  if (part < kSpecial50CompiledCount) {
    *a = kSpecial50Compiled[part].a;
    *b = kSpecial50Compiled[part].b;
    return true;
  }
  if (!gSpecial50.read) ReadSpecial50();
  const int index = part - kSpecial50CompiledCount;
  if (index >= gSpecial50.count) return false;
  *a = gSpecial50.pairs[index].a;
  *b = gSpecial50.pairs[index].b;
  return true;
}

void DemoSpecial50Reset() { gSpecial50 = Special50List{}; }

// ---- the handlers ----

namespace {

// The bone whose position pins point 5 in specials 12 to 16 (track 17).
int PinBone(int special) {
  switch (special) {
    case 12: return 8;
    case 13: return 7;
    case 14: return 6;
    case 15: return 10;
    case 16: return 9;
    default: return -1;
  }
}

// How many points of the point chain a special uses.
int PointsNeeded(int special) {
  if (special >= 12 && special <= 16) return 6;
  if (special >= 17 && special <= 20) return 8;
  if (special == 21) return 5;
  if (special == 22) return 2;
  return 0;
}

constexpr int kPinTrack = 17;
constexpr int kSpecial23Track = 5;

}  // namespace

// The bounds are exclusive: 52 and 54 still run at t = 1 and earlier. At t = 1000 special 51 is
// skipped while 52 runs; at t = 1600 it is the other way round. The result does not depend on
// mSpecialUsable.
bool CDemoModelWork::SpecialSkip(float t) const {
  switch (mSpecial) {
    case 51: return 800.0f < t && t < 1533.0f;
    case 52: return (1.0f < t && t < 800.0f) || t > 1532.0f;
    case 54: return 1.0f < t && t < 3000.0f;
    default: return false;
  }
}

void CDemoModelWork::SpecialCreate() {
  const int special = mSpecial;
  SClothPoint* points = mClothSim.GetPoints();
  // Checked before the switch because the cases below index the points without testing again.
  // Clearing mSpecialUsable also turns off SpecialUpdate, which uses the same indices every frame.
  if (PointsNeeded(special) > mClothSim.GetPointNum()) {
    mSpecialUsable = 0;
    KernelAssert(false, "points of the special", SOURCE, __LINE__);
    return;
  }
  switch (special) {
    case 1:
      for (int i = 0; i < DEMO_SPECIAL_SHAPES; ++i) {
        // Written little-endian, so 69384 (0x10F08) becomes the bytes 8, 15, 1, 0: bone 15 with
        // shape 1.
        WriteU32LE(mSpecialWork.entries[i], kSpecial1Entries[i]);
        WriteShape(mSpecialWork.shapes[i], kSpecial1Shapes[i]);
      }
      break;
    case 3:
    case 4:
      mModel.SetUvOffset(0, 0, 0, 0);
      break;
    case 5:
      // The radius of 15 holds only until SpecialUpdate finds bone 3 of the followed model; it
      // then places both ends and sets the radius to 20.
      mSpecialWork.capsule[0] = SCapsule{};
      mSpecialWork.capsule[0].radius = 15.0f;
      mChain[0].SetCapsules(mSpecialWork.capsuleList, 1);
      break;
    case 10:
      mModel.BeginStx(0);
      mModel.SetAlpha(53, 1);
      break;
    case 11:
      mModel.SetAlpha(53, 1);
      break;
    case 12:
    case 13:
    case 14:
    case 15:
      // Point 5 is pinned only if the bone can be found at creation, since SpecialUpdate moves the
      // point to that bone but does not pin it. It lets go at t = 600.
      if (GetTrackBone(kPinTrack, PinBone(special)) != nullptr) points[5].pinned = 1;
      break;
    case 17:
      mModel.HidePart(5);
      points[6].anchor = 7;
      break;
    case 18:
      mModel.HidePart(3);
      // Each point is anchored to the next one, not to an earlier one: 4 to 5, 5 to 6 and 6 to 7.
      // Specials 17, 19 and 20 do the same from a different first point, and all of them end at
      // point 7.
      for (int i = 4; i <= 6; ++i) points[i].anchor = i + 1;
      break;
    case 19:
      mModel.HidePart(3);
      for (int i = 3; i <= 6; ++i) points[i].anchor = i + 1;
      break;
    case 20:
      mModel.HidePart(4);
      for (int i = 5; i <= 6; ++i) points[i].anchor = i + 1;
      break;
    case 21:
      // The pin moves from point 4 to point 3. HangChain pins point 4 again from t = 2290.
      points[4].pinned = 0;
      points[3].pinned = 1;
      break;
    case 23: {
      // The model on this track must be active when this work is created, because SpecialUpdate
      // has no step for special 23 that would look for it later.
      CDemoModelWork* model = GetTrackModelWork(kSpecial23Track);
      if (!KernelAssert(model != nullptr, "model of the special", SOURCE, __LINE__)) {
        mSpecialUsable = 0;
        break;
      }
      // The shared arrays are filled with the same constants each time, so a second work with this
      // special does not change what the first one uses.
      std::memcpy(gSpecial23Entry, kSpecial23Entry, sizeof gSpecial23Entry);
      WriteShape(gSpecial23Shape, kSpecial23Shape);
      mClothSim.SetBoneCollision(model->mppBone, model->mBoneNum, gSpecial23Entry, gSpecial23Shape, 1, 1);
      break;
    }
    case 50: {
      // The vector holds the pair as {0, b, 0, a}, the order SpecialUpdate uses too; here a is
      // 1000 and b is 2000.
      const FVECTOR pair{0.0f, 2000.0f, 0.0f, 1000.0f};
      for (int p = 0; p < mModel.GetPartNum(); ++p) mModel.SetPartDisplayPairScm(p, &pair);
      // Parts without a pair of their own keep this one.
      float a = 0.0f;
      float b = 0.0f;
      // Asking for the last part is enough, because pairs have no gaps: with 12 parts, a pair for
      // part 11 means parts 0 to 10 have theirs. A model without parts passes.
      const bool everyPart = mModel.GetPartNum() == 0 || DemoSpecial50Pair(mModel.GetPartNum() - 1, &a, &b);
      KernelAssert(everyPart, "pairs of the special", SOURCE, __LINE__);
      break;
    }
    default:
      if (special >= 30 && special <= 49) ApplyColorRow(&mModel, special);
      break;
  }
}

// The clip must still be attached, since specials 1, 2, 5, 21 and 22 read their tracks from
// mpClip. Models on other tracks are looked up anew each frame, so a change of the active clip
// there is followed.
void CDemoModelWork::SpecialUpdate(float t) {
  const int special = mSpecial;
  if (mSpecialUsable == 0) return;
  SClothPoint* points = mClothSim.GetPoints();
  const float r = gWorkRate.GetRate(0x86);
  switch (special) {
    case 1:
      if (t >= 0.0f) {
        if (CDemoModelWork* model = GetTrackModelWork(mpClip->mCnsPosTrack)) {
          mChain[0].SetBoneCollision(model->mppBone, model->mBoneNum, &mSpecialWork.entries[0][0],
                                     &mSpecialWork.shapes[0][0], DEMO_SPECIAL_SHAPES, DEMO_SPECIAL_SHAPES);
        }
      }
      break;
    case 2:
      if (t >= 0.0f) {
        if (CDemoModelWork* model = GetTrackModelWork(mpClip->mCnsPosTrack)) {
          const CBone* bone = model->GetBoneClamped(5);
          for (int i = 0; bone != nullptr && i < 4; ++i) {
            const ShapeSpec& spec = kSpecial2Capsules[i];
            const FVECTOR from{spec.from[0], spec.from[1], spec.from[2], 1.0f};
            const FVECTOR to{spec.to[0], spec.to[1], spec.to[2], 1.0f};
            // The capsules are fixed in the bone's space and must be carried to world space every
            // frame. The w of 1 in both ends makes the bone's translation count; the radius is
            // copied without any scaling.
            Vu0TransformPoint(&mSpecialWork.capsule[i].start, bone->mpWorld, &from);
            Vu0TransformPoint(&mSpecialWork.capsule[i].end, bone->mpWorld, &to);
            mSpecialWork.capsule[i].radius = spec.radius;
          }
        }
      }
      break;
    case 3:
      // Between t = 4680 and 5060 the scroll runs at half speed. Multiplying by r ties the step to
      // the current work rate.
      mModel.ScrollUvF(0, 0, 4680.0f < t && t < 5060.0f ? r * 0.00025f : r * 0.0005f, 0.0f);
      break;
    case 4:
      mModel.ScrollUvF(0, 0, r * 0.0005f, 0.0f);
      break;
    case 5: {
      // After t = 6000 the capsule lies 100 further back along the bone's own z axis, at -105
      // where it was at -5.
      const float d = t > 6000.0f ? -100.0f : 0.0f;
      if (CDemoModelWork* model = GetTrackModelWork(mpClip->mCnsPosTrack)) {
        if (const CBone* bone = model->GetBoneClamped(3)) {
          const FVECTOR from{-30.0f, 5.0f, -5.0f + d, 1.0f};
          const FVECTOR to{30.0f, 5.0f, -5.0f + d, 1.0f};
          Vu0TransformPoint(&mSpecialWork.capsule[0].start, bone->mpWorld, &from);
          Vu0TransformPoint(&mSpecialWork.capsule[0].end, bone->mpWorld, &to);
          mSpecialWork.capsule[0].radius = 20.0f;
        }
      }
      break;
    }
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
      if (t >= 600.0f) {
        points[5].pinned = 0;
      } else {
        // Row 3 of the world matrix is the bone's position. When the bone is not found, the point
        // is not moved in this frame.
        if (const CBone* bone = GetTrackBone(kPinTrack, PinBone(special))) {
          points[5].SetPos(bone->mpWorld->m[3][0], bone->mpWorld->m[3][1], bone->mpWorld->m[3][2]);
        }
        if (special == 12) mModel.HidePart(5);
      }
      break;
    case 21:
    case 22:
      HangChain(t);
      break;
    case 24:
    case 25:
      // The choice is renewed every frame until t = 100 and then stays as it was last made. With
      // special 24 and a state of 1, part 3 is shown and parts 1 and 5 are hidden; a state outside
      // 0 to 2 changes nothing.
      if (t < 100.0f) {
        const int* parts = nullptr;
        static const int kParts24[3] = {1, 3, 5};
        static const int kParts25[3] = {0, 1, 2};
        parts = special == 24 ? kParts24 : kParts25;
        const int32_t variant = gAppli.mPartState;
        if (variant >= 0 && variant <= 2) {
          for (int i = 0; i < 3; ++i) i == variant ? mModel.ShowPart(parts[i]) : mModel.HidePart(parts[i]);
        }
      }
      break;
    case 50:
      for (int p = 0; p < mModel.GetPartNum(); ++p) {
        float a = 0.0f;
        float b = 0.0f;
        // Pairs are contiguous, so no later part has one either. The remaining parts keep the pair
        // set in SpecialCreate.
        if (!DemoSpecial50Pair(p, &a, &b)) break;
        const FVECTOR pair{0.0f, b, 0.0f, a};
        mModel.SetPartDisplayPairScm(p, &pair);
      }
      break;
    default:
      if (special >= 30 && special <= 49) ApplyColorRow(&mModel, special);
      break;
  }
}

// Re-hangs the point chain for specials 21 and 22: the last two points are joined, then the chain
// is laid out along the line between two bones and the model's bones are turned to match.
// PointsNeeded ensures at least two points, so n - 2 is a valid index.
void CDemoModelWork::HangChain(float t) {
  const int special = mSpecial;
  const int n = mClothSim.GetPointNum();
  SClothPoint* points = mClothSim.GetPoints();
  const FVECTOR last = mClothSim.GetPos(n - 1);
  // Puts the second-last point on the last one and pins it there. This happens before the early
  // return below, so it also holds while the rest of the chain is left alone.
  points[n - 2].SetPos(last.x, last.y, last.z);
  points[n - 2].pinned = 1;
  if (special == 21 && t >= 2290.0f) {
    points[4].pinned = 1;
    points[n - 1].pinned = 1;
  }
  // Inside this window the points are neither laid out again nor the bones aligned here. At t =
  // 2290 exactly the layout resumes, together with the extra pins of special 21.
  if (1521.0f < t && t < 2290.0f) return;

  const CModelClip* clip = mpClip;
  // A negative track number means that the clip names no bone for this end; the end then stays
  // null and its point is not moved.
  const CBone* a = clip->mClothSim1DCnsPos0[0] >= 0 ? GetTrackBone(clip->mClothSim1DCnsPos0[0], clip->mClothSim1DCnsPos0[1])
                                                     : nullptr;
  const CBone* b = nullptr;
  if (clip->mClothSim1DCnsPos1[0] >= 0) {
    // Special 22 takes bone 16 whatever bone the clip names; only the track comes from the clip.
    b = GetTrackBone(clip->mClothSim1DCnsPos1[0], special == 21 ? clip->mClothSim1DCnsPos1[1] : 16);
  }
  if (a != nullptr) points[0].SetPos(a->mpWorld->m[3][0], a->mpWorld->m[3][1], a->mpWorld->m[3][2]);
  if (b != nullptr) points[n - 1].SetPos(b->mpWorld->m[3][0], b->mpWorld->m[3][1], b->mpWorld->m[3][2]);
  // Laying out the line needs both ends. With only one bone found, just that end point is moved
  // and ResetPos is not called.
  if (a != nullptr && b != nullptr) {
    const float* pa = a->mpWorld->m[3];
    const float* pb = b->mpWorld->m[3];
    for (int i = 0; i <= n - 2; ++i) {
      // With five points, special 21 places points 0 to 3 at 0, 0.2, 0.4 and 0.6 of the way.
      // Special 22 shifts each by half a step, so with four points they lie at 0.125, 0.375 and
      // 0.625, and point 0 leaves the first bone. The last point is not in the loop and stays on
      // the second bone.
      const float s = special == 21 ? static_cast<float>(i) / n : (static_cast<float>(i) + 0.5f) / n;
      points[i].SetPos(pa[0] * (1.0f - s) + pb[0] * s, pa[1] * (1.0f - s) + pb[1] * s, pa[2] * (1.0f - s) + pb[2] * s);
    }
    // The points already hold world positions, so the reset is given a matrix that changes
    // nothing.
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    mClothSim.ResetPos(&identity);
  }
  AlignBonesToCloth(nullptr);
}
