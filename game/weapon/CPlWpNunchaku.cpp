/*
 * Runs a weapon whose main skeleton is animated by a character table while its three section
 * models are posed from that skeleton. One bone array serves both: bones 0 to 10 are the main
 * model's, and the next 15 go to the sections, five each. The first Move only prepares the table,
 * collision and trails. Later ones choose the hold, start or step the table, compute the main
 * matrices and then lay the sections from them, so that order must stay. Hits found by the staff's
 * own collision are passed on to the player.
 */
#include "game/weapon/CPlWpNunchaku.h"

#include <cmath>

#include "game/effect/CAfterImage.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"

namespace {

constexpr const char* kSource = "game/CPlWpNunchaku";
constexpr int kCostumeHold = 50;
constexpr int kPlayerBank = 4;  // the staff's motion bank: its attacks' status rows

bool IsCostumeOwnPose(int costume) { return costume == 1 || costume == 4 || costume == 5 || costume == 7; }
bool IsCostumeHidden(int costume) { return costume == 3 || costume == 4 || costume == 5 || costume == 7; }

// The main bones each section spans.
constexpr int kSpans[CPlWpNunchaku::kSections][2] = {{3, 8}, {5, 9}, {7, 10}};

}  // namespace

// The hold mode doubles as the table number except during attack 38: mode 24 then gives table 52,
// but table 24 with another attack.
int CPlWpNunchaku::TableOf(int holdMode, int attackId) {
  if (attackId == 38) {
    if (holdMode == 19) return 50;
    if (holdMode == 24) return 52;
    if (holdMode == 25) return 51;
  }
  return holdMode;
}

CPlayerWeapon* CPlWpNunchaku::Create(CPlayer* player, int id) {
  CPlWpNunchaku* weapon = PlWpCreateWork<CPlWpNunchaku>(player, id);
  if (weapon == nullptr) return nullptr;
  Vu0UnitMatrix(&weapon->mWorld);
  Vu0UnitMatrix(&weapon->mLocal);
  // Each step runs only if the ones before it succeeded, so a single exit below kills the
  // half-built weapon and returns null.
  bool built = weapon->AllocBones(weapon->mpBones, weapon->mBoneFrames, kBones) &&
               weapon->SetupMainDraw(&weapon->mDraw, kSource, __LINE__);
  for (int k = 0; built && k < kSections; ++k) {
    built = weapon->SetupDraw(&weapon->mSectionDraw[k], 2, 0, kSource, __LINE__);
    if (built) weapon->mpDrawList[1 + k] = &weapon->mSectionDraw[k];
  }
  if (built) {
    uint32_t size = 0;
    const void* motion = weapon->FileItem(4, &size);
    weapon->mMotion = SMotionBank{motion, size};
    weapon->mDraw.AttachMotion(&weapon->mMotion, weapon->mpBones);
    built = weapon->SetupShadow(&weapon->mDraw, &weapon->mShadow, 6, kSource, __LINE__);
  }
  if (!built) {
    weapon->Kill();
    return nullptr;
  }
  return weapon;
}

bool CPlWpNunchaku::FirstFrame() {
  if (mStep[0] != 0) return false;
  ResetHoldFlags();
  // Sections start at bones 11, 16 and 21. They get no motion bank because LaySections writes
  // their world matrices directly.
  for (int k = 0; k < kSections; ++k) mSectionDraw[k].AttachMotion(nullptr, &mpBones[kMainBones + k * kSectionBones]);
  uint32_t tableSize = 0;
  const void* table = FileItem(5, &tableSize);
  mTableModels[0] = mDraw.GetModel();
  if (table != nullptr) {
    mTable.Init(table, tableSize, 0, 0, &mMotion, 1, &mDraw, mTableModels, 1, &mSpeed, &mCollision);
  }
  uint32_t listSize = 0;
  uint32_t shapesSize = 0;
  // Without a loaded player archive, both chunks stay null with size 0 and the collision is
  // initialised with those.
  const SLoadOne* main = gLoadCtrl.GetLoadedOne(LD_KIND_PLAYER, mpPlayer->GetCharType());
  const auto* list = main != nullptr ? static_cast<const uint8_t*>(main->GetChunk(6, &listSize)) : nullptr;
  const auto* shapes = main != nullptr ? static_cast<const uint8_t*>(main->GetChunk(7, &shapesSize)) : nullptr;
  mCollision.Init(list, listSize, shapes, shapesSize, 0, mpPlayer->mpAttackTable[kPlayerBank],
                  mpPlayer->mAttackTableCount[kPlayerBank], this, nullptr);
  LoadEffectPack(3);
  if (!mpPlayer->IsSplitPlayer()) {
    for (int k = 0; k < kSections; ++k) mTrail[k] = CAfterImage::Create(4, mpBones[8 + k]->mpWorld);
  }
  mpHoldTable = PlWpGetHoldTable(PLWP_NUNCHAKU);
  if (table != nullptr) mTable.SetTable(0, 0);
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  // Gives the section bones a first world pose, since LaySections reads each bone's old matrix
  // before writing over it.
  for (CDraw& section : mSectionDraw) section.CalcMatrix(&identity);
  mMotionPlaying = 0;
  mStep[0] = 1;
  return true;
}

void CPlWpNunchaku::Move() {
  UpdateSpeed();
  // The table holds the address of mSpeed, so the player's factor must be multiplied in before the
  // table is stepped.
  mSpeed *= mpPlayer->mMotionSpeedFactor;
  if (FirstFrame()) return;
  if (!IsEquipped()) {
    KillEffect(&mEffect);
    return;
  }
  const CPlayer* player = mpPlayer;
  int hold = CalcHoldIndex();
  // Only holds 0 and 1 are replaced, so costume 4 with hold 1 becomes 50 while hold 2 stays 2.
  if ((hold == 0 || hold == 1) && IsCostumeOwnPose(player->mCostume)) hold = kCostumeHold;
  mHoldIndex = static_cast<uint8_t>(hold);
  mPos = player->mPos;
  mVector[0].y = player->mVector[0].y;
  BuildHoldMatrix(&mLocal, hold);

  // During hit stop the table is not stepped and trails and effects are left as they are; the
  // matrices below are still computed.
  if (player->mHitStop <= 0.0f) {
    StartTable(HandStateChanged());
    if (hold != PLWP_HOLD_CARRIED && hold != kCostumeHold && MotionFlags() != 0) {
      for (const TWorkRef<CAfterImage>& trail : mTrail) RenewTrail(trail);
      if (mEffect.IsEmpty()) mEffect = SpawnEffect(2, 191, mpBones[1]->mpWorld);
    } else {
      KillEffect(&mEffect);
    }
    // Fires once per started hold: the flag is set even for a player that spawns nothing, and
    // StartTable clears it when the hand state changes.
    if (player->mMainMotionId == 1048 && mpPlayer->GetMotionFrame(1) > 66.0f && mHoldMode == 24 &&
        mParticleDone == 0) {
      if (mpPlayer->IsMainPlayer()) SpawnEffect(0, 458, mpBones[8]->mpWorld);
      mParticleDone = 1;
    }
  }
  mLastHandState = HandState();
  const bool transformedOrCostume = player->mTransformedFlag != 0 || IsCostumeHidden(player->mCostume);
  // Hold 50 is listed because costumes 4, 5 and 7 were remapped above, whereas costume 3 still
  // arrives with 0 or 1. Returning here also skips the matrices and the collision update.
  if ((hold == 0 || hold == 1 || hold == kCostumeHold) && transformedOrCostume) return;
  if (!IsShown(hold)) return;
  // The main skeleton at the hand, then the sections along it.
  const bool ownPose = player->mTransformedFlag != 0 || IsCostumeOwnPose(player->mCostume);
  // With a null bone the multiplication is skipped and mWorld keeps its last value.
  const FMATRIX* bone = mAltBoneA != 0 && ownPose ? nullptr : PlayerBoneMatrix(0);
  if (bone != nullptr) Vu0MulMatrix(&mWorld, bone, &mLocal);
  mDraw.CalcMatrix(&mWorld);
  LaySections();
  mCollision.Update(player->mHitStop > 0.0f ? COLLISION_UPDATE_HOLD : 0, 1.0f);
  RequestDraw();
}

// A changed hand state starts the table for the current mode; otherwise the running table is
// stepped. Mode -1 does neither.
void CPlWpNunchaku::StartTable(bool changed) {
  if (mHoldMode == -1) return;
  const int attack = mpPlayer->GetAttackId();
  const auto start = [this, attack]() {
    const int table = TableOf(mHoldMode, attack);
    switch (mHoldMode) {
      case 19:
      case 25: mTable.SetTableEx(0, table, -1, 255, 0, 0); break;
      case 24: mTable.SetTableEx(0, table, 61, 255, 0, 0); break;
      case 40:
      case 41: mTable.SetTableEx(0, table, 19, 255, 0, 0); break;
      case 42:
        mTable.SetTable(0, table);
        mDraw.SetFrame(0, 127.0f);
        break;
      default: mTable.SetTable(0, table); break;
    }
  };
  if (changed) {
    start();
    // Bone 0 is put back to identity after the table has run, so root movement in the motion
    // cannot shift the staff away from the hand matrix.
    Vu0UnitMatrix(&mpBones[0]->mLocal);
    mParticleDone = 0;
    return;
  }
  mTable.Update();
  Vu0UnitMatrix(&mpBones[0]->mLocal);
  // A looping hold: the table starts again when its motion ends.
  if (mTable.GetMotionStatus() == 4) start();
}

// Cuts each span into four equal segments and centres one bone on each. A span from x = 0 to x = 8
// gives points 0, 2, 4, 6, 8 and bones at 1, 3, 5, 7. The first bone of each section is not
// written here.
void CPlWpNunchaku::LaySections() {
  for (int k = 0; k < kSections; ++k) {
    const FMATRIX* from = mpBones[kSpans[k][0]]->mpWorld;
    const FMATRIX* to = mpBones[kSpans[k][1]]->mpWorld;
    if (from == nullptr || to == nullptr) continue;
    FVECTOR points[5];
    for (int i = 0; i < 5; ++i) {
      const float f = static_cast<float>(i) * 0.25f;
      for (int c = 0; c < 3; ++c) points[i][c] = from->m[3][c] + (to->m[3][c] - from->m[3][c]) * f;
      points[i].w = 1.0f;
    }
    for (int j = 0; j < 4; ++j) {
      CBone* bone = mpBones[kMainBones + k * kSectionBones + 1 + j];
      if (bone->mpWorld == nullptr) continue;
      FVECTOR axis{points[j + 1].x - points[j].x, points[j + 1].y - points[j].y, points[j + 1].z - points[j].z, 0.0f};
      // Coincident points give no direction, so X stands in to avoid building axes from a zero
      // vector.
      if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f) axis = FVECTOR{1.0f, 0.0f, 0.0f, 0.0f};
      // The bone's previous second axis serves as the hint, which keeps its roll steady from frame
      // to frame.
      FVECTOR hint{bone->mpWorld->m[1][0], bone->mpWorld->m[1][1], bone->mpWorld->m[1][2], 0.0f};
      FMATRIX m;
      Vu0UnitMatrix(&m);
      Vu0AxisMatrixXY(&m, &axis, &hint);
      for (int c = 0; c < 3; ++c) m.m[3][c] = (points[j][c] + points[j + 1][c]) * 0.5f;
      m.m[3][3] = 1.0f;
      Vu0CopyMatrix(bone->mpWorld, &m);
    }
  }
}

void CPlWpNunchaku::Draw() {
  if (mHoldMode == -1) return;
  mDraw.Draw(&mWorld);
  if (mShadowOn != 0 && CastsShadow()) mShadow.Draw();
  if (mHoldMode == 0) return;
  for (CDraw& section : mSectionDraw) section.Draw(&mWorld);
}

// The models go before the bones they were attached to. Clearing mShadowOn keeps the shadow from
// being drawn or released again.
void CPlWpNunchaku::OnExit() {
  mDraw.Release();
  for (CDraw& section : mSectionDraw) section.Release();
  if (mShadowOn != 0) mShadow.Release();
  mShadowOn = 0;
  for (TWorkRef<CAfterImage>& trail : mTrail) KillTrail(&trail);
  KillEffect(&mEffect);
  ReleaseBones(mpBones, mBoneFrames, kBones);
}

// Once an ended effect is forgotten, the IsEmpty test in Move can spawn it again.
void CPlWpNunchaku::PreMove() {
  for (TWorkRef<CAfterImage>& trail : mTrail) ForgetGone(&trail);
  ForgetGone(&mEffect);
}

void CPlWpNunchaku::AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) {
  mpPlayer->AttackHit(status, target, hit);
}

void CPlWpNunchaku::OnRepel(const SAttackStatus* status, IActor* other) { mpPlayer->OnRepel(status, other); }

void CPlWpNunchaku::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB,
                                uint8_t killed) {
  mpPlayer->HitFeedback(status, damage, factorA, factorB, killed);
}
