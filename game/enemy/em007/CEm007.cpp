/*
 * Sets up and ends a simpler relative of CEm006 on the same shared body, with one motion bank and
 * no call that builds a second model. Setup runs the shared steps in the order they depend on each
 * other and stops at the first that fails. DeathSequence steps two records by one per call: the
 * burst colours the body almost at once, while the burn blends the colour in before the parts
 * fade. Both finish in End, and RunFades works off whatever groups they started.
 */
#include "game/enemy/em007/CEm007.h"

#include "game/core/CLoadCtrl.h"
#include "high/model/CModel.h"
#include "low/KernelAssert.h"

namespace {

constexpr int kItemTextures = 0;
constexpr int kItemBody = 1;
constexpr int kItemThirdTextures = 25;
constexpr int kItemThird = 26;
constexpr int kItemMotion = 35;

}  // namespace

CNonPlayer* CEm007::Create(SEnemyCreateData* record, void* package) {
  return CreateBody<CEm007>(record, package, nullptr, 23 + 6 + 6);
}

CNonPlayer* CEm007::CreateFrom(SEnemyCreateData* record, const SLoadOne* load) {
  return CreateBody<CEm007>(record, load != nullptr ? load->data : nullptr, load, 23 + 6 + 6);
}

void CEm007::Setup() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  const int id = mEnemyCreateData.EnemyID;
  mId = static_cast<uint8_t>(id);
  mClass = 7;
  static constexpr int kBanks[1] = {kItemMotion};
  if (!SetUpBody(kItemBody, kItemTextures, kBanks, 1)) return;
  // Enemy 25 is not painted: its models keep their own colours and mColour stays at zero.
  if (id >= 1 && id <= 3) {
    Paint(mDrawBody, 0, SEmColour{0x000000, 0, 0x648782, 20});
    Paint(mDrawBody, 1, SEmColour{0x1E1400, 25, 0x554100, 70});
  }
  if (!SetUpThird(id == 1 || id == 25 ? kItemThird : 29, kItemThirdTextures)) return;
  ShowBody();
  // An unknown id asserts only here, after the models are bound; ids 1 to 3 and 25 pass.
  if (!((id >= 1 && id <= 3) || id == 25)) KernelAssert(false, "false", "game/CEm007", 287);
  Place(FVECTOR{1.0f, 1.0f, 1.0f, 1.0f});
  SetUpAttach();
  // Needs the bones from SetUpBody and the scale from Place, and must precede mCom.Init, which
  // receives the collision.
  SetUpTables(kEm007Data);
  mpCom = &mCom;
  mCom.Init(&mEnemyCreateData, kEm007Data.ai, this, this, mpJointWork, &mCollision, &mSpeed);
  SetUpDamageToShadow(&mCom, 1);
}

void CEm007::OnExit() {
  for (CDrawUV& uv : mUV) uv.Release();
  CNonPlayerDeath::OnExit();
}

// The second model only on enemy 1.
void CEm007::HideBody() { ShowParts(false, mEnemyCreateData.EnemyID == 1); }

void CEm007::ShowBody() { ShowParts(true, mEnemyCreateData.EnemyID == 1); }

void CEm007::PaintDeath(const SEmColour& first, const SEmColour& second) {
  Paint(mDrawBody, 0, first);
  Paint(mDrawBody, 1, second);
  // Only record 1 of a second model is tinted; its record 0 keeps what it had.
  if (mSubPresent[0] != 0) Paint(mDrawSub[0], 1, second);
}

void CEm007::End() {
  SetReaction(18, &mPos);
  HideBody();
  Remove();
}

void CEm007::DeathSequence() {
  SSequence& burst = mSequence[NPD_SEQ_BURST];
  if (burst.active != 0) {
    // The state is copied before it is incremented, so every test in this call sees the same
    // number.
    const int c = burst.state;
    // Two calls are enough: state 0 writes alpha 0, state 1 the full 128 and 110, and the colours
    // then stay as written.
    if (c < 2) {
      PaintDeath(SEmColour{0x22242B, c * 128, 0x546777, c * 110}, SEmColour{0x637B8B, c * 128, 0x294051, c * 110});
    }
    if (c == 0) {
      SetReaction(105, &mPos);
      if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
      // All groups start together here, whereas the burn staggers its reactions between them.
      for (int g = 0; g < NPD_PART_GROUPS; ++g) StartPartFade(g);
      SetReaction(206, &mPos);
    }
    if (c == 70) {
      GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
      burst.active = 0;
      End();
    } else {
      ++burst.state;
    }
  }
  SSequence& burn = mSequence[NPD_SEQ_BURN];
  if (burn.active != 0) {
    const int c = burn.state;
    // Blends in over states 0 to 60. At state 30 the first record has alphas 64 and 55, half of
    // 128 and 110.
    if (c < 61) {
      const double t = c;
      auto bgr = [&](int b, int g, int r) {
        // Each channel is scaled on its own before packing; scaling the packed colour would let
        // one channel spill into the next.
        return Bgr(Trunc(Sixtieths(b, t)), Trunc(Sixtieths(g, t)), Trunc(Sixtieths(r, t)));
      };
      PaintDeath(SEmColour{bgr(34, 36, 43), Trunc(Sixtieths(128, t)), bgr(84, 103, 119), Trunc(Sixtieths(110, t))},
                 SEmColour{bgr(99, 123, 139), Trunc(Sixtieths(110, t)), bgr(41, 64, 81), Trunc(Sixtieths(119, t))});
    }
    switch (c) {
      case 70: SetReaction(105, &mPos); break;
      case 75:
        if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
        DrawNormal();
        break;
      case 90:
        SetReaction(103, &mPos);
        StartPartFade(0);
        StartPartFade(1);
        SetReaction(103, &mPos);
        StartPartFade(2);
        StartPartFade(3);
        SetReaction(103, &mPos);
        StartPartFade(4);
        SetReaction(206, &mPos);
        StartPartFade(5);
        break;
      // The reward is given 50 calls before the removal at state 200, and only once, as the state
      // passes 150 a single time.
      case 150: GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL); break;
      default: break;
    }
    if (c == 200) {
      burn.active = 0;
      End();
    } else {
      ++burn.state;
    }
  }
  RunFades();
}

// Fades the body alone. A value of 100 shows alpha 100, then 36, and at -28 the body is hidden and
// the group ends. The groups share one model, so the last active one decides the alpha of a call.
void CEm007::RunFades() {
  for (int g = 0; g < NPD_PART_GROUPS; ++g) {
    if (mPartFadeOn[g] == 0) continue;
    const int k = mPartFadeValue[g];
    if (k >= 1) {
      if (mDrawBody.IsModelSet() != 0) mDrawBody.GetModel()->SetAlpha(k, 1);
      mPartFadeValue[g] = k - 64;
    } else {
      if (mDrawBody.IsModelSet() != 0) mDrawBody.GetModel()->HideAllParts();
      mPartFadeValue[g] = 0;
      mPartFadeOn[g] = 0;
    }
  }
}
