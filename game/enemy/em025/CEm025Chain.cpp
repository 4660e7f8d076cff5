// The chained boss: the five chains to the arena walls and the colour pulse of its models.
#include <algorithm>
#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em025/CEm025.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm025";
constexpr float kSpacing = 150.0f;
constexpr float kForcedLength = 10.0f;
constexpr int kLinks = 9;

constexpr FVECTOR kAnchor[EM025_CHAINS] = {{2500.0f, 1035.0f, 3420.0f, 1.0f},
                                           {3200.0f, 900.0f, 2900.0f, 1.0f},
                                           {1800.0f, 900.0f, 2900.0f, 1.0f},
                                           {3000.0f, 900.0f, 3250.0f, 1.0f},
                                           {2000.0f, 900.0f, 3250.0f, 1.0f}};
// Link j joins points j and j + 1, so this names the joint that ReleaseChain cuts or restores. For
// chain 0 it is the link right at the body; for chain 1, link 5 lies between points 5 and 6.
constexpr int kBreakLink[EM025_CHAINS] = {0, 5, 3, 3, 4};

// One colour animation: period, whether its rate comes from the row table, and the (time, value)
// points of curves c1, c2, c7 and c8 (c3 to c6 stay 0).
struct SColorAnim {
  // The curves are flat (time, value) pairs and count is the number of pairs, so a count of 3
  // reads six floats and the last two stay unused.
  float period;
  bool rowRate;
  int count;
  float c1[8], c2[8], c7[8], c8[8];
};
constexpr SColorAnim kColor0{150, false, 3, {0, 150, 75, 150, 150, 150}, {0, 100, 75, 100, 150, 100},
                             {0, 70, 75, 100, 150, 71}, {0, 5, 75, 10, 150, 6}};
constexpr SColorAnim kColor1{270, false, 4, {0, 150, 50, 170, 220, 170, 270, 151},
                             {0, 100, 50, 110, 220, 110, 270, 101}, {0, 70, 50, 120, 220, 120, 270, 71},
                             {0, 5, 50, 10, 220, 10, 270, 6}};
constexpr SColorAnim kColor2{159, false, 3, {0, 150, 50, 170, 159, 170}, {0, 100, 50, 110, 159, 110},
                             {0, 70, 50, 120, 159, 120}, {0, 5, 50, 10, 159, 10}};
constexpr SColorAnim kColor3{440, true, 4, {0, 150, 50, 170, 360, 170, 440, 151},
                             {0, 100, 50, 110, 360, 110, 440, 101}, {0, 70, 50, 120, 360, 120, 440, 71},
                             {0, 5, 50, 10, 360, 10, 440, 6}};
// Starts from the values kColor2 ends on (170, 110, 120, 10) and falls to 151, 101, 71 and 6.
constexpr SColorAnim kColor22{80, false, 2, {0, 170, 80, 151}, {0, 110, 80, 101}, {0, 120, 80, 71},
                              {0, 10, 80, 6}};

// Chains 0 to 2 hang from body bones 11, 9 and 10, chains 3 and 4 from anchor bones 2 and 3. Null
// comes back when the skeleton is too short or the bone is absent, and UpdateChains then leaves
// point 0 where it was.
const FMATRIX* ChainBodyEnd(const CEm025& boss, int k) {
  static constexpr int kBodyBone[3] = {11, 9, 10};
  if (k < 3) {
    const int b = kBodyBone[k];
    return b < boss.mBodyBones && boss.mpBodyBone[b] != nullptr ? boss.mpBodyBone[b]->mpWorld : nullptr;
  }
  const int b = k == 3 ? 2 : 3;
  return b < boss.mAnchorBones && boss.mpAnchorBone[b] != nullptr ? boss.mpAnchorBone[b]->mpWorld : nullptr;
}

// Both stored positions and the rest position get the same value, so a placed point carries no
// offset from an earlier place.
void PlacePoint(SClothPoint& p, const FVECTOR& at) {
  p.position[0] = p.position[1] = at;
  p.rest = at;
}

}  // namespace

void CEm025::CreateChains() {
  for (int k = 0; k < EM025_CHAINS; ++k) {
    CClothSim1D& chain = mChain[k];
    chain.Create(EM025_CHAIN_POINTS, static_cast<int>(kSpacing));
    chain.mDamping = 0.97f;
    chain.mGravity[1] = -1.0f;
    if (chain.mpPoints == nullptr) continue;
    for (int i = 0; i < EM025_CHAIN_POINTS; ++i) chain.mpPoints[i].pinned = 0;
    chain.mpPoints[0].pinned = 1;
    // Eight points are active at first, so the wall end is point 7, matching the count - 1 rule of
    // UpdateChains.
    chain.mpPoints[7].pinned = 1;
    mChainActive[k] = 8;
    mChainAnchored[k] = 1;
  }
  // Chains 1 to 4 collide with the body's bones.
  for (int k = 1; k < EM025_CHAINS; ++k) {
    mChain[k].SetBoneCollision(mpBodyBone, mBodyBones, static_cast<const uint8_t*>(mpItem[EM025_ITEM_CHAIN_ENTRIES]),
                               static_cast<const uint8_t*>(mpItem[EM025_ITEM_CHAIN_SHAPES]),
                               static_cast<int>(mItemSize[EM025_ITEM_CHAIN_SHAPES] / 80), 5);
  }
}

void CEm025::SetForcedLinks(bool on) {
  for (uint8_t& link : mForcedLink) link = on ? 1 : 0;
}

void CEm025::ForceAnchoredLinks() {
  for (int k = 0; k < EM025_CHAINS; ++k) {
    if (mChainAnchored[k] != 0) mForcedLink[k] = 1;
  }
}

// With anchored false the break link is cut, with true it is joined again; either way the pins go
// back to the two far ends. The flag is stored before the null check, so it changes even for a
// chain without points.
void CEm025::ReleaseChain(int k, bool anchored) {
  CClothSim1D& chain = mChain[k];
  mChainAnchored[k] = anchored ? 1 : 0;
  if (chain.mpPoints == nullptr) return;
  chain.SetLink(kBreakLink[k], kBreakLink[k] + 1, anchored);
  mChainActive[k] = EM025_CHAIN_POINTS;
  // While anchored, the wall pin may have moved to any of points 5 to 8, so all inner points are
  // freed before the ends are pinned.
  for (int i = 1; i <= 8; ++i) chain.mpPoints[i].pinned = 0;
  chain.mpPoints[0].pinned = 1;
  chain.mpPoints[9].pinned = 1;
}

// Runs the simulation 500 steps within one call so that the chains come to hang before they are
// seen. Bones do not move meanwhile, and each step still scales with mSpeed.
void CEm025::SettleChains() {
  for (int i = 0; i < 500; ++i) UpdateChains();
}

void CEm025::UpdateChains() {
  const int action = CWork::mStep[1];
  for (int k = 0; k < EM025_CHAINS; ++k) {
    CClothSim1D& chain = mChain[k];
    if (chain.mpPoints == nullptr) continue;
    const FMATRIX* end = ChainBodyEnd(*this, k);
    if (end != nullptr) {
      FVECTOR at;
      Vu0GetMatrixTrans(&at, end);
      at.w = 1.0f;
      // The body end is set before chain.Update, so the simulation follows this frame's bone.
      PlacePoint(chain.mpPoints[0], at);
    }
    int& count = mChainActive[k];
    const FVECTOR anchor = kAnchor[k];
    // Writes through count into mChainActive, then pins the new last point at the wall. It does
    // not free the former one; callers must do that first, or a point in mid-chain would stay
    // fixed.
    auto setLast = [&](int n) {
      count = n;
      PlacePoint(chain.mpPoints[count - 1], anchor);
      chain.mpPoints[count - 1].pinned = 1;
    };
    // The last active point hangs on the wall every frame, anchored or released.
    setLast(count);
    if (mChainAnchored[k] != 0 && (action == 7 || action == 9)) {
      // Distance per active point, in units of the normal spacing. With 8 points over 1500 this is
      // 1500 / 8 / 150 = 1.25, so a ninth point is added and the next frame reads about 1.11.
      // Between 1.0 and 1.2 nothing changes, which keeps the count from flickering.
      const float stretch = Vu0Distance(&chain.GetPos(0), &chain.GetPos(count - 1)) / static_cast<float>(count) / kSpacing;
      if (stretch > 1.2f && count < 9) {
        chain.mpPoints[count - 1].pinned = 0;
        setLast(count + 1);
      }
      // Tests the same stretch as above, so one frame can add or remove a point but not both. The
      // count stays between 6 and 9 here.
      if (stretch < 1.0f && count > 6) {
        chain.mpPoints[count - 1].pinned = 0;
        setLast(count - 1);
      }
    }
    chain.mStep = mSpeed;
    if (mForcedLink[k] != 0) {
      chain.mSpacing = kForcedLength;
      chain.mFixedLength = 1;
    } else {
      chain.mSpacing = kSpacing;
      chain.mFixedLength = 0;
    }
    FMATRIX unit;
    // The points already lie in world space, like the bones and wall anchors, so the update gets
    // no further transform.
    Vu0UnitMatrix(&unit);
    chain.Update(&unit);

    // The nine links of the chain's model.
    CModel* model = mDraw[EM025_DRAW_CHAIN + k].GetModel();
    if (model == nullptr) continue;
    // A model with fewer than nine parts limits the loop, as each link drives one part.
    const int links = std::min(kLinks, model->GetPartNum());
    for (int j = 0; j < links; ++j) {
      const FVECTOR& a = chain.GetPos(j);
      const FVECTOR& b = chain.GetPos(j + 1);
      FVECTOR axis{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
      const float length = Vu0Length(&axis);
      // A hint parallel to the link gives no usable second axis. With X in place of Y, a released
      // link that hangs straight down still gets a valid matrix.
      FVECTOR hint = mChainAnchored[k] != 0 ? FVECTOR{0.0f, 1.0f, 0.0f, 0.0f} : FVECTOR{1.0f, 0.0f, 0.0f, 0.0f};
      FMATRIX m;
      Vu0UnitMatrix(&m);
      Vu0AxisMatrixXY(&m, &axis, &hint);
      if (mChainAnchored[k] != 0) {
        // Stretches the model along the link to close the gap between its points: at a length of
        // 180 the scale is 1.2. Released links keep their size.
        for (int c = 0; c < 3; ++c) m[0][c] *= length / kSpacing;
      }
      m[3][0] = (a.x + b.x) * 0.5f;
      m[3][1] = (a.y + b.y) * 0.5f;
      m[3][2] = (a.z + b.z) * 0.5f;
      m[3][3] = 1.0f;
      if (model->mpWorldMatrices != nullptr && j < model->GetJointNum()) model->mpWorldMatrices[j] = m;
      // A chain of count points has count - 1 links, so 8 points show links 0 to 6 and hide the
      // other two. A released chain also hides its cut link.
      const bool shown = j <= count - 2 && !(mChainAnchored[k] == 0 && j == kBreakLink[k]);
      if (shown) {
        model->ShowPart(j);
      } else {
        model->HidePart(j);
      }
    }
  }
}

// Advances one looping pulse and writes the same colours to the body and the three parts. An
// unknown mColorNo asserts and returns before any colour or the timer is touched.
void CEm025::UpdateColorAnim() {
  const SColorAnim* anim = nullptr;
  switch (mColorNo) {
    case 0: anim = &kColor0; break;
    case 1: anim = &kColor1; break;
    case 2: anim = &kColor2; break;
    case 3: anim = &kColor3; break;
    case 22: anim = &kColor22; break;
    default:
      KernelAssert(false, "false", kSource, 1854);
      return;
  }
  const float rate = anim->rowRate ? kEm025ChargeRate.value[LevelRow()] : 1.0f;
  mColorTime += rate * mSpeed;
  // The overshoot is dropped, so each loop starts exactly at the first key.
  if (mColorTime >= anim->period) mColorTime = 0.0f;
  auto curve = [&](const float* points) { return UtilLerpTable(points, anim->count, mColorTime); };
  const auto c1 = static_cast<uint32_t>(curve(anim->c1));
  const auto c2 = static_cast<uint32_t>(curve(anim->c2));
  const int c7 = static_cast<int>(curve(anim->c7));
  const int c8 = static_cast<int>(curve(anim->c8));
  const uint32_t wordA = c2;  // c4 and c6 are 0
  const uint32_t wordB = c1;  // c3 and c5 are 0
  const int draws[4] = {EM025_DRAW_BODY, EM025_DRAW_PART, EM025_DRAW_PART + 1, EM025_DRAW_PART + 2};
  for (int d : draws) {
    for (int entry : {0, 2}) {
      mDraw[d].SetMaterialColorA(entry, wordA);
      mDraw[d].SetMaterialColorB(entry, wordB);
      // Curve c8 goes with colour A and c7 with colour B, the reverse of their numbering, just as
      // c2 feeds A and c1 feeds B.
      mDraw[d].SetMaterialAlphaA(entry, c8);
      mDraw[d].SetMaterialAlphaB(entry, c7);
    }
  }
  mColorWordA = wordA;
  mColorWordB = wordB;
}
