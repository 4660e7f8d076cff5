/*
 * Runs the mission-start card as a step machine driven by Move: the first call sets the layouts,
 * later calls advance the name's motion until it ends, and then the prompt reads the pad and
 * leaves the choice in mResult. TakePage adds the prompt from outside at its own time, and until
 * then an open card is drawn but takes no input. The digits and the frame are set just when
 * mPalace is, so set-up, drawing and release must test the same flag.
 */
#include "game/ui/front/CUIDMissionStart.h"

#include <cmath>

#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDMissionStart";
constexpr uint32_t kUnlit = 0x404040;
constexpr float kNameStep = 4.0f;
constexpr float kPulseStart = 90.0f;
constexpr float kPulseStep = 3.0f;

enum : uint8_t { STEP_SETUP = 0, STEP_OPENING = 1, STEP_OPEN = 2, STEP_CHOSEN = 3, STEP_FAILED = 4 };
enum : int { L_CARD = 0, L_DIGITS = 1, L_FRAME = 2, L_NAME = 3, L_PROMPT = 4 };

}  // namespace

CUIDMissionStart* CUIDMissionStart::Create(SLoadOne* title, SLoadOne* second, uint8_t palace) {
  CWorkPull pull;
  CUIDMissionStart* screen = pull.Start<CUIDMissionStart>(UID_WORK_LIST, title, second, palace);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBones, kNameBones);
  return pull.End() ? screen : nullptr;
}

// The sine is moved to 0..1 and scaled to 96..256: 0 degrees gives 176, 270 gives 96, and 90 gives
// 256, which is cut to 255 so that it fits one colour byte.
int CUIDMissionStart::PulseLevel(float angle) {
  const int level = static_cast<int>((std::sin(angle * 3.14159265f / 180.0f) + 1.0f) * 0.5f * 160.0f + 96.0f);
  return level > 255 ? 255 : level;
}

// May run before the name has opened, as Move and Draw hold the prompt back until then. With two
// choices, part 1 stands for choice 1 and part 0 for choice 2; the cursor starts on 2, so part 1
// begins dark.
void CUIDMissionStart::TakePage(SLoadOne* third, uint8_t noEntry) {
  mTwoChoices = 0;
  CUIDLayout& prompt = mLayout[L_PROMPT];
  prompt.ResetRoot();
  prompt.CalcRoot();
  const bool two = noEntry != 0;
  if (prompt.SetModel(third, two ? 3 : 1, two ? 2 : 0, 255)) {
    mChoice = two ? 2 : 1;
    mTwoChoices = two ? 1 : 0;
    if (two) prompt.GetModel()->SetPartLightColor(1, kUnlit);
    prompt.SetFrontLevel(0);
    mPromptDrawn = 1;
  } else {
    // The player can still start: the card takes it as a prompt of one choice, not drawn.
    KernelAssert(false, "false", kSource, __LINE__);
    mChoice = 1;
    mPromptDrawn = 0;
  }
  mPromptAttached = 1;
}

bool CUIDMissionStart::SetUp() {
  for (int i = L_CARD; i <= L_NAME; ++i) {
    CUIDLayout& layout = mLayout[i];
    layout.ResetRoot();
    layout.CalcRoot();
  }
  if (!mLayout[L_CARD].SetModel(mpCard, 1, 0, 255)) return false;
  mLayout[L_CARD].SetFrontLevel(3);
  if (mPalace != 0) {
    if (!mLayout[L_FRAME].SetModel(mpCard, 5, 4, 255)) return false;
    mLayout[L_FRAME].SetFrontLevel(2);
    if (!mLayout[L_DIGITS].SetModel(mpCard, 3, 2, 255)) return false;
    mLayout[L_DIGITS].SetFrontLevel(0);
    WriteRecord(gSystemData.GetI16(SYSTEM_DATA_PALACE_FLOOR));
  }
  CUIDLayout& name = mLayout[L_NAME];
  if (!name.SetModel(mpName, 1, 0, kNameBones) || !name.AttachMotion(mpName, 2, mBones)) return false;
  name.SetFrontLevel(1);
  name.PlayMotionIndex(0);
  name.Pose();
  return true;
}

// Writes the digits from the left without leading zeros. For 205 the thousands are skipped, 2 goes
// to part 0 (offset 768, 0), the inner 0 to part 1 and 5 to part 2 (offset 0, 640), while part 3
// stays hidden. The last place is written even for 0. `next` never passes j, so no later HidePart
// undoes a digit already shown.
void CUIDMissionStart::WriteRecord(int record) {
  if (record < 0) record = 0;
  if (record > 9999) record = 9999;
  CModel* digits = mLayout[L_DIGITS].GetModel();
  int next = 0;
  bool started = false;
  int place = 1000;
  for (int j = 0; j < 4; ++j, place /= 10) {
    digits->HidePart(j);
    const int d = record / place % 10;
    if (d == 0 && !started && place != 1) continue;
    started = true;
    digits->ShowPart(next);
    digits->SetPartUvOffset(next, 24 * (d % 5) * 16, 40 * (d / 5) * 16);
    ++next;
  }
}

void CUIDMissionStart::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        // The owner still gets an answer: the mission starts.
        KernelAssert(false, "false", kSource, __LINE__);
        mResult = 1;
        mStep[0] = STEP_FAILED;
        return;
      }
      mStep[0] = STEP_OPENING;
      return;
    case STEP_OPENING: {
      CUIDLayout& name = mLayout[L_NAME];
      const int state = name.Advance(kNameStep);
      name.Pose();
      CWorkTrans::RequestDraw(this);
      // A name without its motion opens at once instead of never.
      if (state == MOTION_STATE_END || state == MOTION_STATE_NONE || state == MOTION_STATE_NO_DATA) {
        mPulseAngle = kPulseStart;
        mStep[0] = STEP_OPEN;
      }
      return;
    }
    case STEP_OPEN:
      if (mPromptAttached != 0) Prompt();
      CWorkTrans::RequestDraw(this);
      return;
    case STEP_CHOSEN:
      CWorkTrans::RequestDraw(this);
      return;
    case STEP_FAILED:
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

void CUIDMissionStart::Prompt() {
  mPulseAngle += kPulseStep;
  if (mPulseAngle > 360.0f) mPulseAngle = 0.0f;
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  if (mTwoChoices != 0) {
    const int before = mChoice;
    // Left and right set a choice instead of toggling it: pressing toward the current one stays
    // silent, and with both pressed right wins.
    if (pressed & UID_PAD_LEFT) mChoice = 1;
    if (pressed & UID_PAD_RIGHT) mChoice = 2;
    if (mChoice != before) {
      UidPlaySe(UID_SE_CURSOR);
      // Back to the brightest point, so the newly chosen part does not begin in a dark phase.
      mPulseAngle = kPulseStart;
    }
  } else {
    mChoice = 1;
  }
  const uint32_t level = static_cast<uint32_t>(PulseLevel(mPulseAngle));
  const uint32_t pulse = level << 16 | level << 8 | level;
  if (mPromptDrawn != 0) {
    CModel* model = mLayout[L_PROMPT].GetModel();
    if (mTwoChoices != 0) {
      model->SetPartLightColor(0, mChoice == 1 ? kUnlit : pulse);
      model->SetPartLightColor(1, mChoice == 1 ? pulse : kUnlit);
    } else {
      model->SetPartLightColor(0, pulse);
    }
  }
  if ((pressed & UID_PAD_START) != 0 || UidIsDecide(pressed)) {
    mStep[0] = STEP_CHOSEN;
    mResult = mChoice;
    if (mChoice == 2) UidPlaySe(UID_SE_DECIDE);
  }
}

void CUIDMissionStart::Draw() {
  // After a failed set-up some layouts may have no model.
  if (mStep[0] == STEP_FAILED) return;
  mLayout[L_CARD].Draw();
  if (mPalace != 0) {
    mLayout[L_DIGITS].Draw();
    mLayout[L_FRAME].Draw();
  }
  mLayout[L_NAME].Draw();
  if (mStep[0] > STEP_OPENING && mPromptAttached != 0 && mPromptDrawn != 0) mLayout[L_PROMPT].Draw();
}

void CUIDMissionStart::OnExit() {
  mLayout[L_CARD].Release();
  if (mPalace != 0) {
    mLayout[L_DIGITS].Release();
    mLayout[L_FRAME].Release();
  }
  mLayout[L_NAME].Release();
  mLayout[L_PROMPT].Release();
  mBoneFrames.Release();
}
