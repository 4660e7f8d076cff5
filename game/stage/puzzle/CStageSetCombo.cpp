// The style trial statue: its block, the lamps, the weapon check, the reward and the room mark.
#include "game/stage/puzzle/CStageSetCombo.h"

#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/effect/CEfc.h"
#include "game/event/CEvent.h"
#include "game/core/CEventMissionLight.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/stage/StageSetRead.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs a trial in which the player's style rank has to reach the statue's rank. Factory reads the
// script block and makes no statue in a room already marked as finished; Setup waits for the first
// active Move. After that Move calls Trial every frame, which pops or relights the lamps to follow
// the rank and, once it is high enough, hands over to Reward. Damage only judges the weapon and
// answers the hit, leaving the message to Move. The room is marked when the reward is gone, and
// the statue then ends itself.
constexpr char SOURCE[] = "game/CStageSetCombo";
constexpr uint32_t kRateBits = 0x40;
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 34;
constexpr int kGenerator = 2;
constexpr int kValueEffect = 3;
constexpr int kAuraEffect = 485;
constexpr int kLampEffect = 270;
constexpr int kPopEffect = 271;
constexpr int kBurstEffect = 560;
constexpr int kBurstEffect2 = 559;
constexpr int kMatchEffect = 28;
constexpr int kRepelEffect = 6;
constexpr int kMatchSound = 65;
constexpr int kRepelSound = 66;
constexpr int kRelightSound = 67;
constexpr int kPopSound = 68;
constexpr int kBurstSound = 69;
constexpr int kAuraBone = 2;
constexpr uint8_t kPushGroup = 13;
constexpr float kItemLift = 50.0f;
constexpr uint8_t kEffectAlpha = 128;

constexpr const char* kRankWords[6] = {"c", "b", "a", "s", "ss", "sss"};  // ranks 2..7
constexpr const char* kWeaponWords[COMBO_WEAPON_KINDS] = {"sword", "nunchaku", "2sword", "guitar", "fight"};
constexpr uint8_t kType3Weapon[COMBO_WEAPON_KINDS] = {0, 4, 3, 0, 3};
// Indexed by the weapon mode. The kinds listed here, 0, 4 and 3, are also the only ones
// kType3Weapon yields, so each mapped statue has a mode that matches it.
constexpr uint8_t kType3Mode[3] = {0, 4, 3};
constexpr int kMessage[COMBO_WEAPON_KINDS][2] = {
    {31000, 31005}, {31001, 31001}, {31002, 31002}, {31003, 31007}, {31004, 31006},
};
// Indexed by rank minus one: the lamp of rank 1 sits on bone 10, that of rank 7 on bone 7.
constexpr int kLampBone[COMBO_LAMPS] = {10, 4, 5, 9, 6, 8, 7};
constexpr uint8_t kHiddenParts[5] = {4, 8, 5, 7, 6};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

CGameMediator* Mediator() { return GetGameMediator(); }

CPlayer* MainPlayer() {
  CGameMediator* m = Mediator();
  return m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
}

int CharType() {
  const CPlayer* player = MainPlayer();
  return player != nullptr ? player->GetCharType() : 0;
}

// The stage index of the current room, -1 (reported) when it has none below 256.
int RoomStageIndex() {
  const CEventMissionLight* event = RoomEvent();
  if (event == nullptr) return -1;
  const int index = GetStageIndex(event->GetRoomNo());
  if (!KernelAssert(index >= 0 && index < 256, "GetStageIndex(RoomNo) < 256", SOURCE, __LINE__)) return -1;
  return index;
}

// Unlike RoomStageIndex, a room without a usable index is not reported here; it simply counts as
// unfinished.
bool RoomFinished() {
  const CEventMissionLight* event = RoomEvent();
  if (event == nullptr) return false;
  const int index = GetStageIndex(event->GetRoomNo());
  return index >= 0 && index < 256 && event->IsSpotVisited(index, COMBO_SPOT_MARKER);
}

FMATRIX Translation(const FVECTOR& at) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0SetMatrixTrans(&m, &at);
  return m;
}

}  // namespace

// A kind outside the table is handed back unchanged.
int CStageSetCombo::MapWeaponForType3(int kind) { return kind >= 0 && kind < COMBO_WEAPON_KINDS ? kType3Weapon[kind] : kind; }

int CStageSetCombo::WrongWeaponMessage(int kind, int charType) {
  if (!KernelAssert(kind >= 0 && kind < COMBO_WEAPON_KINDS, "false", SOURCE, __LINE__)) return 0;
  if (charType == 0) return kMessage[kind][0];
  if (charType == 3) return kMessage[kind][1];
  return 0;
}

const uint8_t* CStageSetCombo::HiddenParts(int rank, int* count) {
  if (!KernelAssert(rank >= 2 && rank <= 7, "false", SOURCE, __LINE__)) {
    *count = 0;
    return kHiddenParts;
  }
  // Rank 2 hides all five; each rank above hides one fewer, from the front.
  *count = 7 - rank;
  // Rank 4 gives a count of 3 starting at the third entry, so parts 5, 7 and 6 are hidden; rank 7
  // gives a count of 0.
  return kHiddenParts + (rank - 2);
}

int CStageSetCombo::LampBone(int rank) { return rank >= 1 && rank <= COMBO_LAMPS ? kLampBone[rank - 1] : -1; }

// ---- Parsing and creation ----

CStageSet* CStageSetCombo::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSComboParam param;
  char word[SS_WORD_SIZE];
  const bool read = StageSetReadBlock(scan, SOURCE, [&](const char* key) {
    if (Is(key, "model")) {
      param.model = static_cast<int16_t>(scan->GetInt());
    } else if (Is(key, "rank")) {
      scan->GetWord(word);
      bool known = false;
      for (int r = 0; r < 6 && !known; ++r) {
        if (Is(word, kRankWords[r])) {
          // The words start at rank 2, so "c" gives 2 and "sss" gives 7. An unknown word is
          // reported and does not touch the rank.
          param.rank = static_cast<uint8_t>(r + 2);
          known = true;
        }
      }
      KernelAssertMsg(known, "false", "syntax error.", SOURCE, __LINE__);
    } else if (Is(key, "weapon")) {
      scan->GetWord(word);
      bool known = false;
      for (int w = 0; w < COMBO_WEAPON_KINDS && !known; ++w) {
        if (Is(word, kWeaponWords[w])) {
          param.weapon = static_cast<uint8_t>(w);
          known = true;
        }
      }
      KernelAssertMsg(known, "false", "syntax error.", SOURCE, __LINE__);
    } else if (Is(key, "pos")) {
      param.pos = StageSetReadPos(scan);
    } else if (Is(key, "rot")) {
      param.rot.x = scan->GetFloat();
      param.rot.y = scan->GetFloat();
      param.rot.z = scan->GetFloat();
    } else if (Is(key, "item")) {
      param.item = static_cast<int16_t>(scan->GetInt());
    } else if (Is(key, "ex")) {
      // Two numbers follow this key: the stage set to start and the door to enable, both used by
      // Setup.
      param.exSet = static_cast<int16_t>(scan->GetInt());
      param.exDoor = static_cast<int16_t>(scan->GetInt());
    } else {
      return false;
    }
    return true;
  });
  // The mark that MarkRoom leaves is tested before anything is created, so a finished trial does
  // not come back on a later visit.
  if (!read || RoomFinished()) return nullptr;
  CStageSetCombo* set = Create(packages, param);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSetCombo::CStageSetCombo() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
  mLockOn.Init();
}

CStageSetCombo::~CStageSetCombo() = default;

CStageSetCombo* CStageSetCombo::Create(const SStageSetPackages& packages, const SSComboParam& param) {
  SStageSetBonedModel model;
  if (!StageSetFindBonedModel(packages, param.model, 0, COMBO_BONE_NUM, "BoneNum <= COMBO_BONE_NUM", "", SOURCE,
                              &model)) {
    return nullptr;
  }
  CStageSetCombo* set = StageSetPullBoned<CStageSetCombo>(model, packages, SOURCE);
  if (set == nullptr) return nullptr;
  set->mpDraw->GetModel()->SetOtLvObj();
  set->mRank = param.rank;
  // The mapping is done once, here. The weapon test, the effect colour and the message all use the
  // mapped kind, so a script kind of 1 acts as 4 for player type 3.
  set->mWeapon = CharType() == 3 ? static_cast<uint8_t>(MapWeaponForType3(param.weapon)) : param.weapon;
  set->mPos = param.pos;
  SSModelParam place;
  place.pos = param.pos;
  // The script gives the rotation in degrees, while the matrix is built from radians.
  place.rot = FVECTOR{param.rot.x * kDegToRad, param.rot.y * kDegToRad, param.rot.z * kDegToRad, 1.0f};
  place.MakeMatrix(&set->mWorldMatrix);
  set->mpDraw->CalcMatrix(&set->mWorldMatrix);
  set->mItemNo = param.item;
  set->mExSet = param.exSet;
  set->mExDoor = param.exDoor;
  set->Register();
  return set;
}

// ---- Helpers ----

CEffectBase* CStageSetCombo::Effect(int i) const {
  // Slot 0 holds the aura and slot r the lamp of rank r. The result is null for an empty slot or
  // an effect that has ended, so callers test it each time.
  return i >= 0 && i <= COMBO_LAMPS ? static_cast<CEffectBase*>(mEffect[i].Get()) : nullptr;
}

CItemOrb* CStageSetCombo::GetItem() const { return static_cast<CItemOrb*>(mItem.Get()); }

const FMATRIX* CStageSetCombo::BoneMatrix(int bone) const {
  // A missing bone falls back to the statue's own matrix, so callers always get a usable pointer.
  return bone >= 0 && bone < mBoneNum && mpBones[bone] != nullptr ? mpBones[bone]->mpWorld : &mWorldMatrix;
}

void CStageSetCombo::Colour(CEffectBase* effect) const {
  // Null is accepted so that the result of a create call can be passed straight in.
  if (effect == nullptr) return;
  uint8_t rgb[3] = {};
  EfcGetColor(mWeapon, &rgb[0], &rgb[1], &rgb[2]);
  effect->mOverrideMode = 1;
  for (int c = 0; c < 3; ++c) effect->mOverrideColour[c] = rgb[c];
  effect->mOverrideColour[3] = kEffectAlpha;
}

CEffectBase* CStageSetCombo::MakeOnBone(int kind, int no, int bone) {
  FMATRIX local;
  Vu0UnitMatrix(&local);
  CEffectBase* effect = CEffectBase::Create(kind, no, &local, kRateBits);
  // The effect is tied to the bone's matrix by pointer, so it follows the bone; the identity local
  // matrix puts it right on it.
  if (effect != nullptr) effect->SetParent(&local, BoneMatrix(bone), EFFECT_LINK_WHOLE);
  Colour(effect);
  return effect;
}

void CStageSetCombo::PlaySe(int number, const FVECTOR& at) const {
  gMseGrm.PlaySe3d(kRoomBank, number, at, kSoundSet, 0, 0);
}

bool CStageSetCombo::WeaponMatches() const {
  const CPlayer* player = MainPlayer();
  if (player == nullptr) return false;
  switch (player->GetCharType()) {
    case 0: {
      const int slot = player->mMeleeSlot;
      // The slot is range-checked before it indexes the weapon ids, so a player without a valid
      // slot simply does not match.
      return slot >= 0 && slot < PL_WEAPON_SLOTS && player->mWeaponId[slot] == mWeapon;
    }
    case 3: {
      // The weapon mode in effect (sword, fists, blade), which the weapon switch moves.
      const int mode = player->mWeaponForm;
      // Mode 1 gives kind 4, for example, and matches only a statue whose mapped weapon is 4.
      return mode >= 0 && mode < 3 && kType3Mode[mode] == mWeapon;
    }
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      return false;
  }
}

void CStageSetCombo::MarkRoom() const {
  CEventMissionLight* event = RoomEvent();
  const int index = RoomStageIndex();
  if (event != nullptr && index >= 0) event->AddSpot(index, COMBO_SPOT_MARKER);
}

// ---- Set-up and frame ----

void CStageSetCombo::Setup() {
  mKind = ACTOR_KIND_STAGE;
  if (mItemNo != -1) {
    // The fragment was taken on an earlier visit. A key the pickup table lacks leaves the statue
    // without a reward.
    CEventMissionLight* event = RoomEvent();
    if (event == nullptr || event->IsItemKeyTaken(COMBO_ITEM_KIND, mItemNo)) {
      // mStep is still 0 here and no effect or item has been made; Move sees the changed life
      // state and returns without drawing.
      RequestKill();
      return;
    }
  }
  mPhase = COMBO_PHASE_TRIAL;
  SSHitShape sphere;
  sphere.shape = SS_HIT_SPHERE;
  // The values are a centre and a radius in the statue's own space. The centres lie 120 apart and
  // the radii add up to 160, so the two spheres overlap by 40 and form one upright column.
  const float lower[4] = {0.0f, 0.0f, -30.0f, 80.0f};
  const float upper[4] = {0.0f, 120.0f, -30.0f, 80.0f};
  std::memcpy(sphere.value, lower, sizeof lower);
  CStageSetSetup::MakeHitShape(mShape, &sphere);
  std::memcpy(sphere.value, upper, sizeof upper);
  CStageSetSetup::MakeHitShape(mShape + COLLISION_SHAPE_BYTES, &sphere);
  for (int e = 0; e < 2; ++e) {
    uint8_t* entry = mEntry + e * COLLISION_ENTRY_BYTES;
    entry[0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
    entry[1] = 0;
    entry[2] = static_cast<uint8_t>(e);
    entry[3] = 0;
  }
  mMatrices[0] = &mWorldMatrix;
  mCollision.Init(mEntry, sizeof mEntry, mShape, sizeof mShape, 4, nullptr, 0, this, nullptr);
  mCollision.mPushWeight = kPushGroup;
  mCollision.NewAttackNo();
  mCollision.SetCollision(0, -1, mMatrices, 1);
  mCollision.SetCollision(1, -1, mMatrices, 1);

  int hidden = 0;
  const uint8_t* parts = HiddenParts(mRank, &hidden);
  for (int i = 0; i < hidden; ++i) mpDraw->HidePart(parts[i]);

  // Only slots without a live effect are filled, so running Setup again does not double the aura
  // or the lamps.
  if (Effect(0) == nullptr) mEffect[0] = CWorkRef::Of(MakeOnBone(kGenerator, kAuraEffect, kAuraBone));
  // One lamp is lit for each rank still to be reached: a statue of rank 4 starts with lamps 1 to
  // 4.
  for (int r = mRank; r >= 1; --r) {
    if (Effect(r) == nullptr) mEffect[r] = CWorkRef::Of(MakeOnBone(kGenerator, kLampEffect, LampBone(r)));
  }
  mpDraw->SetMotionIndex(0, 0, 0, nullptr);
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = BoneMatrix(kAuraBone);
  mLockOn.mPos = mPos;
  mLockOn.mDistance = 100000.0f;
  mRateMask |= kRateBits;

  if (mItemNo != -1) {
    const FVECTOR at{mPos.x, mPos.y + kItemLift, mPos.z, 1.0f};
    CItemOrb* item = ItemCreateOnce(COMBO_ITEM_KIND, mItemNo, &at, false);
    // The reward exists from the start but stays hidden until Reward reveals it.
    if (item != nullptr) item->mHidden = 1;
    mItem = CWorkRef::Of(item);
  }
  if (mExSet != -1) {
    // The linked stage set and the door are triggered when the trial begins, not when it is won.
    if (CStageSet* extra = SearchStageSet(mExSet, SSTYPE_ANY)) extra->Start(0);
  }
  if (mExDoor != -1) {
    CGameMediator* m = Mediator();
    if (m != nullptr && m->mpDoorEvent != nullptr) m->mpDoorEvent->EnableDoor(mExDoor);
  }
  mStep = 1;
}

void CStageSetCombo::PopLamps(int upTo) {
  bool popped = false;
  for (int r = 1; r <= upTo && r <= COMBO_LAMPS; ++r) {
    CEffectBase* lamp = Effect(r);
    if (lamp == nullptr) continue;
    lamp->mEndFlag = 1;
    lamp->RequestKill();
    // The slot is emptied at once instead of when the effect has died, so Trial can relight this
    // rank if the player's rank drops.
    mEffect[r].Clear();
    MakeOnBone(kGenerator, kPopEffect, LampBone(r));
    popped = true;
  }
  // One sound covers the call, however many lamps popped.
  if (popped) PlaySe(kPopSound, mPos);
}

void CStageSetCombo::Trial() {
  CPlayer* player = MainPlayer();
  const int rank = player != nullptr ? player->GetStylishCount()->mRank : 0;
  // Only the style rank is tested here, and the phase test lets the change to the reward happen
  // once. The weapon plays its part in Damage alone.
  if (mPhase == COMBO_PHASE_TRIAL && rank >= mRank) {
    mPhase = COMBO_PHASE_REWARD;
    mSubStep = 0;
    // Both entries set in Setup are released, so the statue stops taking part in collisions before
    // its parts disappear.
    mCollision.Release(0);
    mCollision.Release(1);
    CEventMissionLight* event = RoomEvent();
    if (event != nullptr && mDoneFlag >= 0) event->SetFlag(mDoneFlag);
  }
  // Winning clears every lamp, while during the trial only those up to the current rank go.
  PopLamps(mPhase == COMBO_PHASE_REWARD ? COMBO_LAMPS : rank);
  if (mPhase == COMBO_PHASE_REWARD) {
    Reward();
    return;
  }
  bool relit = false;
  // With a statue of rank 4, a fall from rank 3 to 1 brings back lamps 2 and 3; lamp 4 was never
  // popped and is skipped.
  for (int r = rank + 1; r <= mRank; ++r) {
    if (Effect(r) != nullptr) continue;
    mEffect[r] = CWorkRef::Of(MakeOnBone(kGenerator, kLampEffect, LampBone(r)));
    relit = true;
  }
  if (relit) PlaySe(kRelightSound, mPos);
}

void CStageSetCombo::Reward() {
  switch (mSubStep) {
    case 0: {
      if (CEffectBase* aura = Effect(0)) {
        aura->mEndFlag = 1;
        aura->RequestKill();
      }
      mEffect[0].Clear();
      PlaySe(kBurstSound, mPos);
      const FMATRIX* bone = BoneMatrix(kAuraBone);
      const FVECTOR at{bone->m[3][0], bone->m[3][1], bone->m[3][2], 1.0f};
      const FMATRIX place = Translation(at);
      // The first burst takes the weapon's colour; the second keeps its own.
      Colour(CEffectBase::Create(kValueEffect, kBurstEffect, &place, kRateBits));
      CEffectBase::Create(kValueEffect, kBurstEffect2, &place, kRateBits);
      mpDraw->SetMotionIndex(1, 0, 0, nullptr);
      const int parts = mpDraw->GetModel() != nullptr ? mpDraw->GetModel()->GetPartNum() : 0;
      // The model vanishes at once, but its motion still runs on and times the steps that follow.
      for (int p = 0; p < parts; ++p) mpDraw->HidePart(p);
      mSubStep = 1;
      break;
    }
    case 1:
      if (CItemOrb* item = GetItem()) item->mHidden = 0;
      mSubStep = 2;
      break;
    case 2: {
      // An item taken before the motion ends marks the room right away, so leaving early does not
      // lose the result. A statue without a reward also gets here with a null item.
      if (GetItem() == nullptr) MarkRoom();
      const int state = mpDraw->AdvanceMotion(mSpeed);
      if (state == 4 || state == 0) mSubStep = 3;
      break;
    }
    case 3:
      // The statue stays alive, unseen, until the item is gone; without an item it ends on its
      // first frame in this step.
      if (GetItem() != nullptr) break;
      MarkRoom();
      RequestKill();
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetCombo::Move() {
  UpdateSpeed();
  // References to works that have ended are dropped first, so the code below sees them as empty
  // slots.
  if (!mItem.IsEmpty() && mItem.Get() == nullptr) mItem.Clear();
  for (CWorkRef& e : mEffect) {
    if (!e.IsEmpty() && e.Get() == nullptr) e.Clear();
  }
  if (mActive == 0) return;
  if (mStep == 0) {
    Setup();
    if (GetLifeState() != WORK_STATE_RUNNING) return;
  } else {
    Trial();
    // Trial can end in RequestKill through Reward, and a dying statue must not go on to request a
    // draw.
    if (GetLifeState() != WORK_STATE_RUNNING) return;
    if (mPhase == COMBO_PHASE_TRIAL) {
      const FMATRIX* bone = BoneMatrix(kAuraBone);
      mLockOn.mpMatrix = bone;
      mLockOn.mPos = FVECTOR{bone->m[3][0], bone->m[3][1], bone->m[3][2], 1.0f};
      // The target is registered anew each frame of the trial only, so it is no longer offered
      // once the reward phase begins.
      CLockOnTarget::RegisterTarget(&mLockOn);
    }
  }
  mCollision.Update(0, mSpeed);
  // The matrices are computed after Trial, so a motion step made in Reward shows in this frame's
  // pose.
  mpDraw->CalcMatrix(&mWorldMatrix);
  CWorkTrans::RequestDraw(this);
  if (mWrongWeapon != 0) {
    // Dropped: a hint: nothing waits for its window.
    (void)gMessage.Start(WrongWeaponMessage(mWeapon, CharType()));
    // Damage only raises this flag, so several wrong hits within a frame start a single message.
    mWrongWeapon = 0;
  }
}

void CStageSetCombo::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (status == nullptr || attacker == nullptr) return;
  // Hits from a split player are ignored entirely, without feedback, effect or sound.
  if (const auto* player = dynamic_cast<const CPlayer*>(attacker); player != nullptr && player->IsSplitPlayer()) return;
  if (status->hitType != 0) {
    // A flagged record counts only from the attacks whose weapon code names a strike at the statue.
    const int32_t sub = status->sparkDirection;
    const bool counts = attacker->mKind == ACTOR_KIND_PLAYER_SHELL ? sub == 13 || sub == 14 : sub == 15 || sub == 16;
    if (!counts) return;
  }
  const bool match = WeaponMatches();
  if (match) {
    // The statue has no health to lower: the damage value only goes back to the attacker as
    // feedback for a valid hit.
    attacker->HitFeedback(status, status->damage, 1.0f, 1.0f, 0);
  } else {
    attacker->OnRepel(status, this);
    mWrongWeapon = 1;
  }
  // Without a contact point, the effect and the sound are placed at the statue's position.
  const FVECTOR at = hit != nullptr ? FVECTOR{hit->x, hit->y, hit->z, 1.0f} : mPos;
  const FMATRIX place = Translation(at);
  CEffectBase::Create(kValueEffect, match ? kMatchEffect : kRepelEffect, &place, kRateBits);
  PlaySe(match ? kMatchSound : kRepelSound, at);
}

void CStageSetCombo::Draw() {
  if (mpDraw != nullptr) mpDraw->Draw(&mWorldMatrix);
}

void CStageSetCombo::OnKillRequest() {
  // This covers the aura and any lamps still lit when the statue is ended early. The reward item
  // is not touched.
  for (CWorkRef& e : mEffect) {
    if (CEffectBase* effect = static_cast<CEffectBase*>(e.Get())) {
      effect->mEndFlag = 1;
      effect->RequestKill();
    }
    e.Clear();
  }
}

void CStageSetCombo::OnExit() {
  mCollision.ReleaseAll();
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  // Draw tests this pointer, so clearing it keeps a late call from using the freed model.
  mpDraw = nullptr;
  mBoneFrames.Release();
}
