/*
 * Plays a short weapon-switch effect on two independent sides: a pair of frame parts runs a
 * motion, the icon of the chosen weapon appears and is held, then the frame fades out. Setup turns
 * four equipment bytes into icon models once, at creation. RequestSwitch and RequestSwitchEx only
 * fill in a side's SSide record; Move then runs MoveSide for both sides, poses the frame layout
 * they share and asks for the draw. Layout 0 is the frame and layouts 1 to 4 are the icons.
 */
#include "game/ui/hud/CUIDCockpit02.h"

#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr char kSource[] = "game/CUIDCockpit02";
constexpr int kTextureChunk = 0;
constexpr int kFrameModelChunk = 3;
constexpr int kMotionChunk = 17;
constexpr int kSwitchMotion = 7;
constexpr int kFrontLevel = 1;
constexpr int kEmpty = 255;
constexpr int kRivalCharacter = 3;
constexpr float kHoldFrames = 60.0f;
constexpr int kFullAlpha = 0x7f;
constexpr int kFadeStep = 16;
constexpr int kSwitchSound = 12;

}  // namespace

uint8_t gCockpit02FormNoted = 0;

// Several ids share a picture: 4, 9 and 10 all give icon 4. The empty marker 255 is listed with
// icon 0, so an empty slot is not reported as an error.
int CUIDCockpit02::ConvWeaponNo(int weapon) {
  switch (weapon) {
    case 0: case 5: case 11: case 13: case 14: case kEmpty: return 0;
    case 1: case 6: case 12: return 1;
    case 2: case 7: return 2;
    case 3: case 8: return 3;
    case 4: case 9: case 10: return 4;
    default:
      KernelAssertMsg(false, "false", "ConvWeaponNo Err.", kSource, __LINE__);
      return 0;
  }
}

CUIDCockpit02* CUIDCockpit02::Create(SLoadOne* file, const uint8_t* equipment) {
  CWorkPull pull;
  CUIDCockpit02* screen = pull.Start<CUIDCockpit02>(UID_WORK_LIST, file);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  // The bones have to be in mBones before Setup runs, because Setup passes them to AttachMotion.
  pull.AllocBones(screen->mBones, kBones);
  if (!pull.End()) return nullptr;
  if (!screen->Setup(equipment)) {
    KernelAssert(false, "false", kSource, 70);
    screen->RequestKill();
    return nullptr;
  }
  return screen;
}

bool CUIDCockpit02::Setup(const uint8_t* equipment) {
  // An empty second slot is replaced by melee id 1 or gun id 6. ConvWeaponNo turns both into icon
  // 1, whereas 255 itself would give icon 0.
  const uint8_t melee2 = equipment[1] == kEmpty ? 1 : equipment[1];
  const uint8_t gun2 = equipment[3] == kEmpty ? 6 : equipment[3];
  mIcon[0] = ConvWeaponNo(equipment[0]);
  mIcon[1] = ConvWeaponNo(melee2);
  mIcon[2] = ConvWeaponNo(equipment[2]);
  mIcon[3] = ConvWeaponNo(gun2);

  CUIDLayout& frame = mLayout[0];
  frame.ResetRoot();
  if (!frame.SetModel(mpFile, kFrameModelChunk, kTextureChunk, kBones) || !frame.AttachMotion(mpFile, kMotionChunk, mBones)) {
    return false;
  }
  // Both layers get the switch motion and one step here, so the poses made before the first
  // request already have a motion on each layer.
  for (int layer = 0; layer < 2; ++layer) {
    frame.mDraw.SetMotionIndex(layer, kSwitchMotion, 0, 0, nullptr);
    frame.mDraw.AdvanceMotion(layer, 1.0f);
  }
  frame.Pose();
  frame.SetFrontLevel(kFrontLevel);
  // Guns 1 and 2, then melee weapons 1 and 2.
  const int icons[4] = {mIcon[2], mIcon[3], mIcon[0], mIcon[1]};
  for (int i = 0; i < 4; ++i) {
    const bool gun = i < 2;
    // Each icon takes two chunks, the texture directly before its model. Gun icon 2 gives model 31
    // + 4 = 35 with texture 34; melee icon 4 gives model 51 with texture 50. Guns come first so
    // that layout 1 + i agrees with IconLayout.
    const int model = (gun ? 31 : 43) + 2 * icons[i];
    if (!mLayout[1 + i].SetModel(mpFile, model, model - 1, 255)) {
      if (i == 3) KernelAssertMsg(false, "false", "Cockpit02でModelCreate関数に失敗", kSource, __LINE__);
      return false;
    }
    mLayout[1 + i].SetFrontLevel(kFrontLevel);
  }
  return true;
}

// A request overwrites whatever the side is doing, so a second one restarts a running animation.
// The other side keeps running.
void CUIDCockpit02::RequestSwitch(int side, int selected) {
  SSide& s = mSide[side & 1];
  s.state = 1;
  s.selected = static_cast<uint8_t>(selected);
  s.start = 1.0f;
  s.show = 8.0f;
  s.end = 15.0f;
}

// The display holds two icons a side, chosen from the equipment at its creation; the three weapon
// forms have no picture on it, so a form change leaves the display as it is (noted once a run).
void CUIDCockpit02::NotifyForm(int newForm, int oldForm, int direction) {
  KernelAssert(direction == 0 || direction == 1, "false", kSource, __LINE__);
  static_cast<void>(newForm);
  static_cast<void>(oldForm);
  if (gCockpit02FormNoted != 0) return;
  WinDebugLog("weapon-switch display: weapon-form changes have no picture; the display is left as it is");
  gCockpit02FormNoted = 1;
}

void CUIDCockpit02::RequestSwitchEx(int side, int selected, int mode) {
  SSide& s = mSide[side & 1];
  s.state = 1;
  s.selected = static_cast<uint8_t>(selected);
  // With the rival character both sides drive the same motion layer, so an active other side would
  // advance that motion a second time in each Move.
  mSide[(side & 1) ^ 1].state = 0;
  if (mode == 0) {
    s.start = 1.0f;
    s.show = 8.0f;
    s.end = 15.0f;
  } else {
    KernelAssert(mode == 1, "false", kSource, __LINE__);
    s.start = 16.0f;
    s.show = 23.0f;
    s.end = 30.0f;
  }
}

void CUIDCockpit02::Move() {
  switch (mStep[0]) {
    case 0:
      mLayout[0].ResetRoot();
      Vu0UnitMatrix(&mIconRoot);
      mStep[0] = 1;
      return;
    case 1:
      break;
    default:
      KernelAssertMsg(false, "false", "CUIDCockpit02 mRno[0] Err", kSource, __LINE__);
      return;
  }
  // This runs in the second Move and sets both sides to idle, so a switch requested earlier than
  // that is discarded.
  if (mStep[1] == 0) {
    for (int part = 0; part <= 3; ++part) mLayout[0].GetModel()->HidePart(part);
    mSide[0].state = 0;
    mSide[1].state = 0;
    mStep[1] = 1;
  } else if (mStep[1] != 1) {
    KernelAssert(false, "false", kSource, __LINE__);
    UidRequestHudDraw(this);
    return;
  }
  for (int side = 0; side < kSides; ++side) MoveSide(side);
  mLayout[0].Pose();
  UidRequestHudDraw(this);
}

void CUIDCockpit02::MoveSide(int side) {
  SSide& s = mSide[side];
  // The rival character animates layer 1 for both sides, with frame parts 0 and 1.
  const int layer = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == kRivalCharacter ? 1 : side;
  // Layer 0 gives parts 2 and 3, layer 1 gives parts 0 and 1.
  const int partA = 2 - 2 * layer;
  const int partB = 3 - 2 * layer;
  CUIDLayout& frame = mLayout[0];
  CModel* model = frame.GetModel();
  const int icon = IconLayout(side, s.selected & 1);
  // Both icons of the side are hidden, not just the selected one, because a new request may have
  // changed the selection while the old icon was still up.
  const auto hideIcons = [this, side] {
    mLayout[IconLayout(side, 0)].GetModel()->HideAllParts();
    mLayout[IconLayout(side, 1)].GetModel()->HideAllParts();
  };
  switch (s.state) {
    case 0:
      hideIcons();
      break;
    case 1:
      s.state = 2;
      model->ShowPart(partA);
      model->ShowPart(partB);
      frame.SetPartAlphaValue(partA, kFullAlpha);
      frame.SetPartAlphaValue(partB, kFullAlpha);
      hideIcons();
      frame.mDraw.SetMotionIndex(layer, kSwitchMotion, 0, 0, nullptr);
      frame.mDraw.SetFrame(layer, s.start);
      // The last argument follows the layer and not the side, so the rival character gets 256 for
      // both sides.
      UidPlaySe(kSwitchSound, layer == 0 ? -256 : 256);
      [[fallthrough]];
    case 2:
      frame.mDraw.AdvanceMotion(layer, 1.0f);
      if (frame.mDraw.GetFrame(layer) >= s.show) {
        s.state = 3;
        s.hold = kHoldFrames;
        mLayout[icon].GetModel()->ShowAllParts();
      }
      break;
    case 3:
      // The motion is not advanced while the icon is held. The test is for below 0, so a hold of
      // 60 ends on the 61st call.
      s.hold -= 1.0f;
      if (s.hold < 0.0f) {
        s.state = 4;
        hideIcons();
        s.alpha = kFullAlpha;
      }
      break;
    case 4: {
      // The alpha goes 127, 111, 95 and so on down to 15 in seven calls, and an eighth would clamp
      // it to 0. From show to end is also seven motion frames, 8 to 15 or 23 to 30.
      s.alpha = static_cast<int16_t>(s.alpha > kFadeStep ? s.alpha - kFadeStep : 0);
      frame.SetPartAlphaValue(partA, s.alpha);
      frame.SetPartAlphaValue(partB, s.alpha);
      const int state = frame.mDraw.AdvanceMotion(layer, 1.0f);
      // The end frame is tested as well as the motion's own end, because one motion holds both
      // ranges: mode 0 has to stop at 15 before it runs into the frames of mode 1.
      if (state == MOTION_STATE_END || frame.mDraw.GetFrame(layer) >= s.end) {
        s.state = 0;
        model->HidePart(partA);
        model->HidePart(partB);
        frame.SetPartAlphaValue(partA, kFullAlpha);
        frame.SetPartAlphaValue(partB, kFullAlpha);
      }
      break;
    }
    default:
      break;
  }
}

void CUIDCockpit02::Draw() {
  // The icons share the unit matrix set in the first Move; the frame is drawn after them with its
  // own root.
  for (int layout : {1, 3, 2, 4}) mLayout[layout].Draw(&mIconRoot);
  mLayout[0].Draw();
}

void CUIDCockpit02::OnExit() {
  // The layouts go first, since layout 0 is still attached to the pulled bones.
  for (CUIDLayout& layout : mLayout) layout.Release();
  mBoneFrames.Release();
}
