/*
 * Runs one numbered effect from its table row. The create functions look up the row and add the
 * work; Setup resolves the matrices and makes the engine effects through Make; Update deals with
 * removal, a lost owner and event hiding before RunRow applies the row. mScriptStep splits the
 * life in two: at 0 RunRow watches the stop bit and the keep rule, and once Stop has set it to 1
 * the row's stop rule decides when the work goes. Linked effects hold the addresses of mMatrix or
 * the parent matrix, so RefreshMatrices moves them by rewriting those matrices.
 */
#include "game/effect/CEfcPub.h"

#include "game/world/CActor.h"
#include "game/player/CPlayer.h"
#include "game/world/IBossState.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

uint8_t gEfcSplashRunning[2];

namespace {

constexpr const char* kSource = "game/CEfcPub";
constexpr int kSplitFirst = 96;
constexpr int kSplitLast = 127;

void Translation(FMATRIX* out, const FMATRIX& from) {
  Vu0UnitMatrix(out);
  for (int j = 0; j < 3; ++j) out->m[3][j] = from.m[3][j];
}

// Make hands out the address of this matrix as an effect's parent, so it must be one static object
// and not a temporary.
const FMATRIX& Identity() {
  static const FMATRIX kIdentity = [] {
    FMATRIX m;
    Vu0UnitMatrix(&m);
    return m;
  }();
  return kIdentity;
}

}  // namespace

// ---- creation ----

CEfcPub* EfcPubCreate(int number, const FMATRIX* parent, CPlayer* player) {
  // A null player still gives a work, but one without an owner, and Update asks for its end when
  // it finds none.
  IActor* owner = player != nullptr ? player->GetActor() : nullptr;
  const SEfcPubRow* row = EfcPubFindRow(number);
  if (row == nullptr) return nullptr;
  return CWork::Create<CEfcPub>(EFC_WORK_LIST, -1, number, parent, owner, player, row);
}

CEfcPub* EfcPubCreateFor(int number, const FMATRIX* parent, IActor* owner) {
  const SEfcPubRow* row = EfcPubFindRow(number);
  if (row == nullptr) return nullptr;
  return CWork::Create<CEfcPub>(EFC_WORK_LIST, -1, number, parent, owner, nullptr, row);
}

CEfcPub::CEfcPub(int number, const FMATRIX* parent, IActor* owner, CPlayer* player, const SEfcPubRow* row)
    : mNumber(number), mpRow(row), mOwner(owner), mOwnerIsPlayer(player != nullptr) {
  mpParentMatrix = parent;
  // RefreshMatrices points mpParentMatrix here even when it finds no bone or splash matrix, so the
  // copy must hold a usable matrix from the start.
  Vu0UnitMatrix(&mParentCopy);
}

// ---- the work ----

CPlayer* CEfcPub::Player() const {
  // The owner of a player's number is the player's own actor.
  return mOwnerIsPlayer ? static_cast<CPlayer*>(Owner()) : nullptr;
}

void CEfcPub::Move() { EfcRunSteps(this, kSource, __LINE__); }

void CEfcPub::OnKillRequest() { EndEffects(true); }

void CEfcPub::OnExit() {
  // Number 126 borrows the row of 86 but keeps its own mNumber, so each splash clears its own
  // flag.
  if (mNumber == 86) gEfcSplashRunning[0] = 0;
  if (mNumber == 126) gEfcSplashRunning[1] = 0;
}

int16_t CEfcPub::ChooseNumber(const SEfcPubEffect& fx) const {
  switch (fx.choice) {
    case EFC_CHOICE_COSTUME: {
      const CPlayer* player = Player();
      if (player == nullptr) return fx.no[0];
      // The special costume adds 1 and a transformed form adds 2, so a transformed player in the
      // special costume gets no[3].
      const int index = (player->mCostumeSpecial != 0 ? 1 : 0) + (player->GetCurrentForm() != 0 ? 2 : 0);
      return fx.no[index];
    }
    case EFC_CHOICE_GROUND:
      if (mGround == 11) return fx.no[0];
      if (mGround <= 10) return fx.no[1];
      // Attributes 12 to 31 quietly give -1, no effect; higher ones go through the assertion first
      // and then give -1 too.
      if (mGround > 31) KernelAssert(false, "false", kSource, __LINE__);
      return -1;
    default:
      return fx.no[0];
  }
}

// False means that the effect keeps its own colour and that rgb was not written; Setup relies on
// this to leave mAuraRgb as it was.
bool CEfcPub::ColourOf(const SEfcPubEffect& fx, uint8_t rgb[3]) const {
  switch (fx.colour) {
    case EFC_COLOUR_RGB:
      for (int i = 0; i < 3; ++i) rgb[i] = fx.rgb[i];
      return true;
    case EFC_COLOUR_TYPE:
      EfcGetColor(fx.rgb[0], &rgb[0], &rgb[1], &rgb[2]);
      return true;
    case EFC_COLOUR_SPECIAL: {
      const CPlayer* player = Player();
      const bool special = player != nullptr && player->mCostumeSpecial != 0;
      rgb[0] = special ? 64 : 32;
      rgb[1] = special ? 0 : 64;
      rgb[2] = special ? 255 : 128;
      return true;
    }
    case EFC_COLOUR_AURA:
      for (int i = 0; i < 3; ++i) rgb[i] = mAuraRgb[i];
      return true;
    default:
      return false;
  }
}

void CEfcPub::Colour(CEffectBase* effect, const SEfcPubEffect& fx) const {
  uint8_t rgb[3];
  if (!ColourOf(fx, rgb)) return;
  effect->mOverrideMode = 2;
  for (int i = 0; i < 3; ++i) effect->mOverrideColour[i] = rgb[i];
}

// The EFC_ATTACH_AT_ values set the spawn matrix before the effect is created; the linking ones
// spawn at the unit matrix and get their parent afterwards. Null means either that the ground asks
// for no effect or that creation failed, and Setup tells the two apart.
CEffectBase* CEfcPub::Make(const SEfcPubEffect& fx) {
  const int16_t no = ChooseNumber(fx);
  if (no < 0) return nullptr;
  const FMATRIX& parent = mpParentMatrix != nullptr ? *mpParentMatrix : Identity();
  FMATRIX spawn;
  Vu0UnitMatrix(&spawn);
  switch (fx.attach) {
    case EFC_ATTACH_AT_OWN: spawn = mMatrix; break;
    case EFC_ATTACH_AT_PARENT: spawn = parent; break;
    case EFC_ATTACH_AT_PARENT_POS: Translation(&spawn, parent); break;
    case EFC_ATTACH_AT_BONE: {
      CPlayer* player = Player();
      const FMATRIX* bone = player != nullptr ? player->GetBoneMatrix(fx.bone) : nullptr;
      // Without a player or a bone the spawn matrix stays the unit matrix.
      if (bone != nullptr) spawn = *bone;
      break;
    }
    default: break;
  }
  // For a linking attachment spawn is still the unit matrix here, so the result is a plain half
  // turn, as number 23 uses it.
  if (fx.turnZ != 0) Vu0RotMatrixZ(&spawn, &spawn, VU0_PI);
  const IActor* owner = Owner();
  const bool enemySplash = owner != nullptr && owner->mKind == ACTOR_KIND_ENEMY;
  CEffectBase* effect = CEffectBase::Create(fx.kind, no, &spawn, enemySplash ? EFC_RATE_ENEMY : EFC_RATE_PLAYER);
  if (effect == nullptr) return nullptr;
  switch (fx.attach) {
    case EFC_ATTACH_PARENT:
    case EFC_ATTACH_PARENT_POS:
      effect->mpParentMatrix = mpParentMatrix != nullptr ? mpParentMatrix : &Identity();
      effect->mLinkMode = fx.attach == EFC_ATTACH_PARENT ? EFFECT_LINK_WHOLE : EFFECT_LINK_POSITION;
      break;
    case EFC_ATTACH_OWN:
    case EFC_ATTACH_OWN_POS:
      effect->mpParentMatrix = &mMatrix;
      effect->mLinkMode = fx.attach == EFC_ATTACH_OWN ? EFFECT_LINK_WHOLE : EFFECT_LINK_POSITION;
      break;
    case EFC_ATTACH_ONCE_PARENT:
    case EFC_ATTACH_ONCE_PARENT_POS:
      effect->mpStartParentMatrix = mpParentMatrix != nullptr ? mpParentMatrix : &Identity();
      effect->mStartLinkMode = fx.attach == EFC_ATTACH_ONCE_PARENT ? EFFECT_LINK_WHOLE : EFFECT_LINK_POSITION;
      break;
    default: break;
  }
  Colour(effect, fx);
  return effect;
}

void CEfcPub::SetAuraColour(int type) { EfcGetColor(type, &mAuraRgb[0], &mAuraRgb[1], &mAuraRgb[2]); }

// The parent is refreshed first because the yaw step takes its position from it. Where a source is
// missing, the matrix of the last frame stays in use. The yaw step starts again from the unit
// matrix, so it overrides a matrix taken from ownBone.
void CEfcPub::RefreshMatrices() {
  const SEfcPubRow& row = *mpRow;
  CPlayer* player = Player();
  if (row.parentBone != EFC_BONE_NONE) {
    const FMATRIX* source = nullptr;
    if (player != nullptr) {
      source = player->GetBoneMatrix(row.parentBone);
    } else if (IBossState* boss = GetBossState(Owner())) {
      source = boss->GetSplashMatrix();
    }
    if (source != nullptr) mParentCopy = *source;
    mpParentMatrix = &mParentCopy;
  }
  if (row.ownBone != EFC_BONE_NONE && player != nullptr) {
    const FMATRIX* bone = player->GetBoneMatrix(row.ownBone);
    if (bone != nullptr) mMatrix = *bone;
  }
  if (row.ownYaw != 0 && player != nullptr) {
    Vu0UnitMatrix(&mMatrix);
    Vu0RotMatrixY(&mMatrix, &mMatrix, static_cast<float>(player->mTargetYaw) * VU0_RAD_PER_ANGLE16);
    if (mpParentMatrix != nullptr) {
      for (int j = 0; j < 3; ++j) mMatrix.m[3][j] = mpParentMatrix->m[3][j];
    }
  }
}

void CEfcPub::Setup() {
  TakeParent();
  // A bit left raised from an earlier run would end the new one at its first update.
  gEfcPubStop.Lower(mNumber);
  gEfcPubRemoval.Lower(mNumber);
  // The ground must be known before Make, because ChooseNumber reads mGround.
  if (const CPlayer* player = Player()) mGround = static_cast<uint8_t>(player->mGroundAttr);
  RefreshMatrices();
  // The aura starts in its own colour; the style may change it later.
  for (const SEfcPubEffect& fx : mpRow->effect) {
    if (fx.aura != 0 && fx.colour != EFC_COLOUR_AURA) ColourOf(fx, mAuraRgb);
  }
  int slot = 0;
  for (const SEfcPubEffect& fx : mpRow->effect) {
    if (fx.kind < 0) continue;
    // A ground choice without a number is a normal outcome and is skipped; any other null from
    // Make ends the whole work.
    const bool optional = fx.choice == EFC_CHOICE_GROUND && ChooseNumber(fx) < 0;
    CEffectBase* effect = optional ? nullptr : Make(fx);
    if (effect == nullptr && !optional) {
      RequestKill();
      return;
    }
    if (effect == nullptr || fx.notKept != 0 || slot >= 3) continue;
    // Slots count kept effects, not row positions. In number 32 the burst is not kept, so the
    // aura, second in the row, lands in slot 0 and mAuraSlot is 0.
    if (fx.aura != 0) mAuraSlot = static_cast<int8_t>(slot);
    mEffect[slot++] = effect;
  }
  mStep[0] = 1;
}

// Without a player the answer is true, so such a work ends by its stop bit, its effect or its
// owner. The attack id is widened as an unsigned byte, so that an id such as 207 of number 10 can
// match.
bool CEfcPub::Kept() const {
  const SEfcPubRow& row = *mpRow;
  CPlayer* player = Player();
  if (row.keep == EFC_KEEP_UNTIL_STOP || player == nullptr) return true;
  int value = 0;
  switch (row.keep) {
    // Attack ids are bytes: the table writes them 0..255.
    case EFC_KEEP_ATTACK: value = static_cast<uint8_t>(player->GetAttackId()); break;
    case EFC_KEEP_ACTION_KIND: value = player->GetActionKind(); break;
    case EFC_KEEP_ACTION_ID: value = player->mAction; break;
    default: return true;
  }
  for (int i = 0; i < row.idCount; ++i) {
    if (row.ids[i] == value) return true;
  }
  return false;
}

void CEfcPub::SoftEnd() {
  // Slot 0 has to end before the kill request, because OnKillRequest ends whatever is still held
  // with the flag set.
  EndEffect(&mEffect[0], false);
  RequestKill();
}

void CEfcPub::NormalEnd() {
  EndEffects(true);
  RequestKill();
}

// Cases that return are finished at once. Those that break go on to place the stop effects and
// enter the ending step, where RunRow takes over.
void CEfcPub::Stop() {
  const SEfcPubRow& row = *mpRow;
  switch (row.stop) {
    case EFC_STOP_SOFT:
      SoftEnd();
      return;
    case EFC_STOP_NORMAL:
      NormalEnd();
      return;
    case EFC_STOP_REMOVE:
      RequestKill();
      return;
    case EFC_STOP_END_ALL:
      EndEffects(false);
      RequestKill();
      return;
    case EFC_STOP_FLASH:
      EndEffects(true);
      break;
    case EFC_STOP_PLACE_AGAIN:
      if (mScriptStep != 0) {
        RequestKill();
        return;
      }
      EndEffects(false);
      break;
    // EFC_STOP_PLACE_REMOVE and EFC_STOP_PLACE_SOFT come through here: their running effects stay
    // while the timer counts.
    default:
      break;
  }
  // The stop effects; the flash is held in slot 0 until it has ended.
  for (const SEfcPubEffect& fx : row.stopEffect) {
    if (fx.kind < 0) continue;
    CEffectBase* effect = Make(fx);
    if (row.stop == EFC_STOP_FLASH) {
      if (effect == nullptr) {
        RequestKill();
        return;
      }
      mEffect[0] = effect;
    }
  }
  mScriptStep = 1;
  mTimer = row.frames;
}

void CEfcPub::RunRow() {
  const SEfcPubRow& row = *mpRow;
  const bool split = mNumber >= kSplitFirst && mNumber <= kSplitLast;
  CPlayer* player = Player();
  if (split && player != nullptr && player->mDrawMode == 0) {
    RequestKill();
    return;
  }
  // Read again each frame so that a stop effect suits the ground at the moment of the stop: for
  // number 10 that is 241 on water and 240 on land.
  if (player != nullptr) mGround = static_cast<uint8_t>(player->mGroundAttr);
  RefreshMatrices();
  if (row.styleColour != 0 && player != nullptr) {
    // Styles 1 to 4 use the colour type of the same number, 0 and 5 use type 0, and -1 leaves the
    // last colour in place.
    const int style = player->mStyle;
    if (style >= 1 && style <= 4) {
      SetAuraColour(style);
    } else if (style == 0 || style == 5) {
      SetAuraColour(0);
    } else if (style != -1) {
      KernelAssert(false, "false", kSource, __LINE__);
      SetAuraColour(14);
    }
    // In the ending step slot 0 may hold the flash instead of the aura, so the recolouring is
    // limited to step 0.
    CEffectBase* aura = mAuraSlot >= 0 && mScriptStep == 0 ? mEffect[mAuraSlot].GetLinked() : nullptr;
    if (aura != nullptr) {
      aura->mOverrideMode = 2;
      for (int i = 0; i < 3; ++i) aura->mOverrideColour[i] = mAuraRgb[i];
    }
  }
  // This code never shows the effects again; Update writes mHide from the event state earlier in
  // each frame, and that brings them back.
  if (row.hideWithDraw != 0 && player != nullptr && player->mDrawMode == 0) {
    for (const CEffectRef& ref : mEffect) {
      if (CEffectBase* effect = ref.GetLinked()) effect->mHide = 1;
    }
  }

  if (mScriptStep == 0) {
    // The stop bit is tested before the keep rule, so a stop raised in the frame the attack
    // changes still plays the row's own ending.
    if (gEfcPubStop.IsRaised(mNumber)) {
      gEfcPubStop.Lower(mNumber);
      Stop();
      return;
    }
    if (!Kept()) {
      NormalEnd();
      return;
    }
    if (row.endWithEffect != 0 && mEffect[0].IsEmpty()) RequestKill();
    return;
  }

  // Ending.
  switch (row.stop) {
    case EFC_STOP_PLACE_REMOVE:
      // The countdown follows mSpeed: 10 frames take ten updates at speed 1 and twenty at 0.5.
      mTimer -= mSpeed;
      if (mTimer <= 0.0f) RequestKill();
      return;
    case EFC_STOP_PLACE_SOFT:
      if (!Kept()) {
        NormalEnd();
        return;
      }
      mTimer -= mSpeed;
      if (mTimer <= 0.0f) SoftEnd();
      return;
    case EFC_STOP_PLACE_AGAIN:
      if (gEfcPubStop.IsRaised(mNumber)) {
        gEfcPubStop.Lower(mNumber);
        RequestKill();
      } else if (!Kept()) {
        NormalEnd();
      }
      return;
    case EFC_STOP_FLASH:
      if (mEffect[0].IsEmpty()) RequestKill();
      return;
    default:
      RequestKill();
      return;
  }
}

void CEfcPub::Update() {
  UpdateSpeed();
  ForgetEffects(true);
  // Removal comes before everything else, so a number asked to vanish places no stop effects even
  // if its stop bit is up too.
  if (gEfcPubRemoval.IsRaised(mNumber)) {
    gEfcPubRemoval.Lower(mNumber);
    RequestKill();
    return;
  }
  // An owner that has ended (or was never there) takes the number with it.
  if (Owner() == nullptr) {
    mOwner.Clear();
    RequestKill();
    return;
  }
  if (CPlayer* player = Player()) {
    switch (player->mEventHidden) {
      case 0:
      case 1: {
        const uint8_t hide = player->mEventHidden == 1 ? 1 : 0;
        for (const CEffectRef& ref : mEffect) {
          if (CEffectBase* effect = ref.GetLinked()) effect->mHide = hide;
        }
        break;
      }
      case 2:
        RequestKill();
        return;
      default:
        KernelAssert(false, "false", kSource, __LINE__);
        break;
    }
  }
  RunRow();
}
