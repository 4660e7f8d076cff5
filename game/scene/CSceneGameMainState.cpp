// The game-main scene's states besides the set-up and the in-room frame: the door, the pause
// screen and the screens it opens, the death with the continue screen, the item get, the message
// wait, the customize shop with the room's rebuild, and the room's teardown.
#include <cstdint>

#include "game/core/CAppli.h"
#include "game/core/CDifficult.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/player/CPlayerWeapon.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneGame.h"
#include "game/scene/CSceneResult.h"
#include "game/world/CStage.h"
#include "game/core/CSystemData.h"
#include "game/ui/popup/CUIDGoldOrb.h"
#include "game/ui/popup/CUIDPause.h"
#include "game/core/GameContext.h"
#include "game/core/GameDifficulty.h"
#include "game/core/GameMemory.h"
#include "game/core/UtilityFunc.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessage.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CMtRandom.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/work/CWorkMove.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CSceneGameMain";
constexpr uint32_t kBlack = 0x80000000u;
constexpr uint32_t kWhite = 0x80ffffffu;
constexpr int kDoorSound = 9;
constexpr int kPauseStaySlot = 5;
constexpr int kCustomizeWait = 30;
constexpr int kDoorEffectFrames = 30;
constexpr int kDoorHoldFrames = 4;
constexpr int kDoorFadeFrames = 30;
constexpr int kStreamFadeFrames = 30;
constexpr int kStreamFadeInFrames = 20;
constexpr int kStreamPauseVolume = 50;
// SYSTEM_DATA_DEATHS is stored as a signed value but compared as unsigned, so this is all bits
// set. UpdateDead stops counting there; one more step would wrap the counter to 0.
constexpr uint32_t kDeathCounterMax = 0xffffffffu;
// Work lists whose drawing stops under the pause screen.
constexpr int kPauseHiddenLists[] = {5, 10, 11, 12, 13, 14};
// The post-effect kinds that the pause and status screens pause.
constexpr uint8_t kPausedKinds[] = {SCREFC_GRADATION_FOG, SCREFC_PROCEDURAL_MIST, SCREFC_COLOR_CORRECTION,
                                    SCREFC_EDGE_ANTIALIASE, SCREFC_RANDOM_NOISE};
// The pause screen's background effects are sub effect 1 of their kinds.
constexpr int kPauseSub = 1;
// These three kinds are also in kPausedKinds. UpdatePause therefore pauses the room's effects
// before it makes these; in the other order the pause would catch its own background.
constexpr uint8_t kPauseBackground[] = {SCREFC_COLOR_CORRECTION, SCREFC_EDGE_ANTIALIASE, SCREFC_RANDOM_NOISE};

// RGBA with red in the low byte.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }
// Index 0 is red and 3 is alpha, the byte order of Rgba: Channel(0x80ffffff, 3) gives 0x80.
uint32_t Channel(uint32_t colour, int index) { return colour >> (8 * index) & 0xff; }
// Clears one byte and puts the low 8 bits of the value there. The mask on the value keeps a larger
// number from spilling into the next channel.
uint32_t WithChannel(uint32_t colour, int index, uint32_t value) {
  return (colour & ~(0xffu << (8 * index))) | (value & 0xff) << (8 * index);
}
// One channel moved by one toward a target (the door effect's second phase).
uint32_t StepToward(uint32_t value, uint32_t target) { return value < target ? value + 1 : value > target ? value - 1 : value; }

// A paused or ending effect does not count as running. That keeps PauseRunningEffects from
// recording an effect that something else had paused, which ResumePausedEffects would then wrongly
// wake.
bool IsRunning(const SScrEfc& effect) {
  return effect.kind != SCREFC_FREE && effect.active != 0 &&
         (effect.flags & (SCREFC_PAUSED | SCREFC_ENDING)) == 0;
}

}  // namespace

// ---- Helpers ----
void CSceneGameMain::RunMenu(Handler handler) {
  // The heap 2 setting covers the handler only and is off again before the screen list moves. A
  // handler that needs it off for a part of its work, as UpdateCustomize does for the room's
  // rebuild, switches it itself.
  SetAllInHeap2(true);
  (this->*handler)();
  SetAllInHeap2(false);
  gWorkMove.MoveList(WORK_LIST_SCREEN);
}

// Drives the game-main fader of each stream. The target is 0 where the room is being left or
// replaced, and kStreamPauseVolume where a screen only interrupts play.
void CSceneGameMain::FadeStreams(int frames, int target) {
  for (int c = 0; c < CCriAdx::STREAM_COUNT; ++c) gCriAdx.GetStream(c).GetFader(GAME_MAIN_FADER).FadeTo(frames, target);
}

void CSceneGameMain::FadeInStreams(int frames) {
  for (int c = 0; c < CCriAdx::STREAM_COUNT; ++c) gCriAdx.GetStream(c).GetFader(GAME_MAIN_FADER).FadeIn(frames, false);
}

// Used by the screens that return to the running room, with ResumePlay as its counterpart. The
// streams are only lowered to 50, while the sound effects fade out. The door, the death and the
// shop set mSuspended directly because they fade the streams differently or not at all.
void CSceneGameMain::SuspendPlay() {
  mMediator.mSuspended = 1;
  FadeStreams(kStreamFadeFrames, kStreamPauseVolume);
  gMseGrm.FadeOutSe();
}

void CSceneGameMain::ResumePlay() {
  mMediator.mSuspended = 0;
  FadeInStreams(kStreamFadeInFrames);
  gMseGrm.FadeInSe();
}

void CSceneGameMain::EndPlayers() {
  // The loop takes each slot by reference, so clearing player also clears the mediator's pointer
  // and no one can reach a destroyed player through it.
  for (CPlayer*& player : mMediator.mpPlayer) {
    if (player == nullptr) continue;
    // Only the main player's state is carried on. Equipment, style sum and style weight go into
    // the game work here, which has to happen before Destroy takes their source away.
    if (player == mMediator.mpPlayer[PL_MAIN]) {
      SPlayerStatus status{};
      player->CopyStatusTo(&status);
      CopyEquipSet(mpGameW->mEquip, &status);
      mpGameW->mStyleSum = status.styleSum;
      mpGameW->mStyleWeight = status.styleWeight;
    }
    player->Destroy();
    player = nullptr;
  }
}

// The stage is only asked to end, yet both pointers to it are dropped at once. Callers must keep
// moving gWorkMove until its lists are empty before they tear down what the works may still use.
// The event's HUD pointer is cleared too, and a second call finds nothing left to end.
void CSceneGameMain::EndPlayersAndStage() {
  EndPlayers();
  if (mpStage != nullptr) mpStage->RequestKill();
  mpStage = nullptr;
  mMediator.mpStage = nullptr;
  if (CEventMission* event = Event()) event->SetHud(nullptr);
}

// ---- GAME_MAIN_DOOR ----
void CSceneGameMain::StartDoorEffect(int form) {
  mDoorForm = static_cast<uint8_t>(form);
  // One random bit picks the look: 0 uses anti-flicker with edge antialias, 1 uses depth field
  // with heat haze. StepDoorEffect has to follow the same choice, so it is kept in mDoorStyle.
  mDoorStyle = static_cast<uint8_t>(gMtRandom.GetU32() & 1);
  mDoorPhase = 0;
  if (mDoorStyle == 0) {
    // An effect the room already has is reused and its parameters are overwritten. The pointer is
    // fetched and tested after the creation, so a failed creation just drops that part of the
    // effect and the door goes on.
    if (mScrEfcGenerator.Search(SCREFC_ANTI_FLICKER) == SCREFC_SEARCH_NONE) mScrEfcGenerator.Create(SCREFC_ANTI_FLICKER);
    if (SScrEfc* e = mScrEfcGenerator.GetEffect(SCREFC_ANTI_FLICKER)) {
      e->param.antiFlicker = SScrEfcAntiFlicker{Rgba(128, 128, 128, 0), 0, 0, 0, 0};
    }
    if (mScrEfcGenerator.Search(SCREFC_EDGE_ANTIALIASE) == SCREFC_SEARCH_NONE) {
      mScrEfcGenerator.Create(SCREFC_EDGE_ANTIALIASE);
    }
    if (SScrEfc* e = mScrEfcGenerator.GetEffect(SCREFC_EDGE_ANTIALIASE)) {
      e->param.edgeAntialias.Alpha = 0;
      e->param.edgeAntialias.level.value[1] = 0;
      e->param.edgeAntialias.Mode = 1;
    }
    return;
  }
  if (mScrEfcGenerator.Search(SCREFC_DEPTH_FIELD) == SCREFC_SEARCH_NONE) mScrEfcGenerator.Create(SCREFC_DEPTH_FIELD);
  if (SScrEfc* e = mScrEfcGenerator.GetEffect(SCREFC_DEPTH_FIELD)) {
    // The colour starts at 127 in each channel with alpha 0, so the effect begins invisible and
    // StepDoorEffect raises the alpha from there.
    e->param.depthField = SScrEfcDepthField{10.0f, 20.0f, 2, Rgba(127, 127, 127, 0)};
  }
  if (mScrEfcGenerator.Search(SCREFC_HEAT_HAZE) == SCREFC_SEARCH_NONE) mScrEfcGenerator.Create(SCREFC_HEAT_HAZE);
  if (SScrEfc* e = mScrEfcGenerator.GetEffect(SCREFC_HEAT_HAZE)) {
    SScrEfcHeatHaze& h = e->param.heatHaze;
    h.StartZ = 10.0f;
    h.EndZ = 20.0f;
    h.Color = Rgba(0x7f, 0x7f, 0x7f, 0);
    h.DetailH = 4;
    h.AmplitudeH = 32;
    h.AmplitudeV = 32;
    h.DetailV = 3;
    h.SpeedH = 24;
    h.SpeedV = 24;
    h.Reduction = 0;
  }
}

// Advances the parameters by one frame and keeps its whole progress in them, apart from
// mDoorPhase. UpdateDoor calls it once in step 1 and 30 times in step 2, so 31 times for a door. A
// null effect is skipped.
void CSceneGameMain::StepDoorEffect() {
  const bool second = mDoorForm != 0;
  if (mDoorStyle == 0) {
    if (SScrEfc* e = mScrEfcGenerator.GetEffect(SCREFC_ANTI_FLICKER)) {
      SScrEfcAntiFlicker& a = e->param.antiFlicker;
      a.SlideT = UtilAddLimitInt(a.SlideT, 300, 10);
      a.SlideB = UtilAddLimitInt(a.SlideB, 150, 5);
      a.SlideL = UtilAddLimitInt(a.SlideL, 400, 13);
      a.SlideR = UtilAddLimitInt(a.SlideR, 80, 2);
      const uint32_t c = a.Color;
      // The form decides which channel gets the higher limit: red with 175 for form 0, blue with
      // 175 for form 1. The others stop at 128, which tints the picture red or blue.
      const int32_t r = second ? UtilAddLimitInt(Channel(c, 0), 128, 4) : UtilAddLimitInt(Channel(c, 0), 175, 5);
      const int32_t g = UtilAddLimitInt(Channel(c, 1), 128, 4);
      const int32_t b = second ? UtilAddLimitInt(Channel(c, 2), 175, 5) : UtilAddLimitInt(Channel(c, 2), 128, 4);
      const int32_t alpha = UtilAddLimitInt(Channel(c, 3), 128, 4);
      a.Color = Rgba(r, g, b, alpha);
    }
    if (SScrEfc* e = mScrEfcGenerator.GetEffect(SCREFC_EDGE_ANTIALIASE)) {
      SScrEfcEdgeAntialias& a = e->param.edgeAntialias;
      // The alpha sits in the top byte of the word, so it is shifted down for the step and back up
      // afterwards. The full value of 255 becomes 0xff000000, as StartPauseEffects writes it
      // directly.
      a.Alpha = static_cast<uint32_t>(UtilAddLimitInt(static_cast<int32_t>(a.Alpha >> 24), 255, 8)) << 24;
      a.level.value[1] = static_cast<uint8_t>(UtilAddLimitInt(a.level.value[1], 255, 8));
    }
    return;
  }
  if (SScrEfc* e = mScrEfcGenerator.GetEffect(SCREFC_DEPTH_FIELD)) {
    uint32_t& c = e->param.depthField.Color;
    c = WithChannel(c, 3, UtilAddLimitInt(Channel(c, 3), 200, 10));
    // The colour waits until the alpha has reached its limit of 200. mDoorPhase then stays 1, and
    // the first colour step follows in the same call.
    if (Channel(c, 3) > 199) mDoorPhase = 1;
    if (mDoorPhase != 0) {
      // Each channel moves by one per call from its start at 127: one step reaches 128, while 111
      // takes sixteen. Form 0 leans to red and form 1 to blue, as in the other style.
      c = WithChannel(c, 0, StepToward(Channel(c, 0), second ? 111 : 128));
      c = WithChannel(c, 1, StepToward(Channel(c, 1), 111));
      c = WithChannel(c, 2, StepToward(Channel(c, 2), second ? 128 : 111));
    }
  }
  if (SScrEfc* e = mScrEfcGenerator.GetEffect(SCREFC_HEAT_HAZE)) {
    uint32_t& c = e->param.heatHaze.Color;
    c = WithChannel(c, 3, UtilAddLimitInt(Channel(c, 3), 127, 8));
  }
}

void CSceneGameMain::UpdateDoor() {
  const bool effect = mDoorKind == DOOR_FADE_ROOM || mDoorKind == DOOR_FADE_SECRET;
  switch (mStep) {
    case 0:
      // The door kind only chooses how the room disappears. Where the game goes next is taken from
      // the event below, independently of it.
      switch (mDoorKind) {
        case DOOR_FADE_NORMAL:
          gFadeControl.FadeOut(kBlack, kDoorFadeFrames);
          FadeStreams(kStreamFadeFrames, 0);
          break;
        case DOOR_FADE_ROOM:
        case DOOR_FADE_SECRET:
          StartDoorEffect(mDoorKind == DOOR_FADE_SECRET ? 1 : 0);
          gMseGrm.PlaySe(SND_BANK_SYSTEM, kDoorSound, 0, 0);
          // The effect doors freeze play while the picture changes. The plain and the white fade
          // leave mSuspended alone.
          mMediator.mSuspended = 1;
          break;
        case DOOR_FADE_RESULT:
          // The capture supplies the picture for the breaking door screen and is not asked for
          // again while the application is already frozen.
          if (gAppli.mFrozen == 0) {
            gAppli.mCaptureRequest = 1;
            gAppli.mCaptureFront = 0;
          }
          break;
        case DOOR_FADE_WHITE:
          gGameMainWhiteFade = 1;
          // This fade lasts 60 frames, but step 5 counts only 30, so the teardown begins while the
          // screen is still turning white.
          gFadeControl.FadeOut(kWhite, 2 * kDoorFadeFrames);
          gMseGrm.PlaySe(SND_BANK_SYSTEM, kDoorSound, 0, 0);
          break;
        default:
          KernelAssert(false, "false", kSource, 1190);
          break;
      }
      mCounter = 0;
      // Translates the event's next scene into the leave kind that UpdateDelete later turns into
      // the scene's result. Only a change of room fades out the sound effect banks here.
      switch (Event()->GetNextKind()) {
        case NEXT_SCENE_ROOM:
          mLeaveKind = GAME_MAIN_LEAVE_ROOM;
          gMseGrm.FadeOutSeBanks();
          break;
        case NEXT_SCENE_DEMO: mLeaveKind = GAME_MAIN_LEAVE_DEMO; break;
        case NEXT_SCENE_MISSION_START: mLeaveKind = GAME_MAIN_LEAVE_MISSION_START; break;
        case NEXT_SCENE_RESULT: mLeaveKind = GAME_MAIN_LEAVE_RESULT; break;
        default: break;
      }
      // Falls through so that the first effect step or the break starts in the same frame as the
      // sound and the fade.
      mStep = 1;
      [[fallthrough]];
    case 1:
      if (effect) {
        gWorkMove.ClearDrawRequest(WORK_LIST_DOOR_EFFECT);
        StepDoorEffect();
        mStep = 2;
      } else if (mDoorKind == DOOR_FADE_RESULT) {
        // If the break cannot be prepared, only its start is skipped. Step 4 still counts its 30
        // frames, so the door ends either way.
        if (mpGameW->PrepareBreak(0)) mpGameW->StartBreak();
        mStep = 4;
      } else {
        mStep = 5;
      }
      mCounter = 0;
      break;
    case 2:
      StepDoorEffect();
      if (++mCounter >= kDoorEffectFrames) {
        mCounter = 0;
        mStep = 3;
      }
      break;
    case 3:
      // The counter must pass 4, so the fifth call is the earliest way out. After that the state
      // holds on for as long as the effect manager has an effect that is not ready.
      if (++mCounter > kDoorHoldFrames && gScrEfcMgr.IsAllReady()) SetState(GAME_MAIN_DELETE);
      break;
    case 4:
      // The door list has to move in each frame of the count, so step 4 does that and shares the
      // counter of step 5.
      gWorkMove.MoveList(WORK_LIST_DOOR);
      [[fallthrough]];
    case 5:
      if (++mCounter >= kDoorFadeFrames) SetState(GAME_MAIN_DELETE);
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (mMediator.mStaffRollRoom != 0) gWorkMove.MoveList(WORK_LIST_SCREEN);
}

// ---- The effects paused under the menus ----
void CSceneGameMain::PauseRunningEffects() {
  // Records the effects it pauses in mpPausedEffect and appends to what is already there. It can
  // run again when the status screen opens from the pause: effects paused before fail IsRunning
  // and are not listed twice. Once PAUSED_EFFECT_MAX is reached, the remaining ones keep running.
  for (int i = 0; i < SCREFC_EFFECT_COUNT && mPausedEffectNum < PAUSED_EFFECT_MAX; ++i) {
    SScrEfc* effect = gScrEfcMgr.GetEffect(i);
    if (!IsRunning(*effect)) continue;
    for (uint8_t kind : kPausedKinds) {
      if (effect->kind != kind) continue;
      gScrEfcMgr.Pause(effect);
      mpPausedEffect[mPausedEffectNum++] = effect;
      break;
    }
  }
}

// Wakes only what PauseRunningEffects recorded. With the count back at 0, a second call does
// nothing, which matters because StartPauseEffects may already have resumed them before the pause
// closes.
void CSceneGameMain::ResumePausedEffects() {
  for (int i = 0; i < mPausedEffectNum; ++i) gScrEfcMgr.Resume(mpPausedEffect[i]);
  mPausedEffectNum = 0;
}

void CSceneGameMain::ReleasePauseEffects() {
  for (uint8_t kind : kPauseBackground) mScrEfcGenerator.Release(kind, kPauseSub);
}

// The background is all or nothing. All three sub effects are requested first; if one cannot be
// had, the others are released and the room's own effects resume, so the pause shows over the
// normal picture. Past that test the three pointers are known to be set and are used without a
// check.
void CSceneGameMain::StartPauseEffects() {
  bool made = true;
  for (uint8_t kind : kPauseBackground) {
    mScrEfcGenerator.CreateSub(kind, kPauseSub);
    made = made && mScrEfcGenerator.GetEffectSub(kind, kPauseSub) != nullptr;
  }
  if (!made) {
    ReleasePauseEffects();
    ResumePausedEffects();
    return;
  }
  SScrEfcColorCorrection& colour = mScrEfcGenerator.GetEffectSub(SCREFC_COLOR_CORRECTION, kPauseSub)->param.colorCorrection;
  colour.color.value[1] = 0x80ffffffu;
  colour.alpha.value[0] = 64;
  colour.alpha.value[1] = 64;
  SScrEfcEdgeAntialias& edge = mScrEfcGenerator.GetEffectSub(SCREFC_EDGE_ANTIALIASE, kPauseSub)->param.edgeAntialias;
  edge.Mode = 1;
  edge.level.value[1] = 255;
  edge.Alpha = 0xff000000u;
  SScrEfcRandomNoise& noise = mScrEfcGenerator.GetEffectSub(SCREFC_RANDOM_NOISE, kPauseSub)->param.randomNoise;
  noise.Modulate = 0x10808080u;
  noise.ScaleX = 100;
  noise.ScaleY = 100;
  noise.color.value[0] = 0x80000000u;
  noise.color.value[1] = 0x80ffffffu;
  noise.Wait = 10;
}

// Ends the pause screen and its background but leaves the room's effects paused and play
// suspended. The status, save and options screens rely on that, since they return to the pause. It
// may be called with no pause screen open.
void CSceneGameMain::CloseMenu() {
  if (mpPause != nullptr) mpPause->SetKillFlag();
  mpPause = nullptr;
  ReleasePauseEffects();
}

// For leaving the mission from the pause. The sound effect fade is undone, but mSuspended stays
// set and the streams stay low, because the room is not going to run again. UpdateDelete reads
// mLeaveKind after its teardown.
void CSceneGameMain::LeavePause(int32_t leaveKind) {
  gMseGrm.FadeInSe();
  CloseMenu();
  mLeaveKind = leaveKind;
  SetState(GAME_MAIN_DELETE);
  gMseGrm.StopSeBanks();
}

// ---- GAME_MAIN_PAUSE ----
void CSceneGameMain::UpdatePause() {
  if (mStep == 0) {
    // Removes the black left by the status, save or options screen when the pause is entered again
    // from one of them.
    gFadeControl.SetColor(0, 0);
    for (int list : kPauseHiddenLists) gWorkMove.ClearDrawRequest(list);
    // The page tells the screen where to open: UpdateStatus comes back with 0, UpdateSave with 1
    // and UpdateOptions with 4.
    mpPause = CUIDPause::Create(gLoadCtrl.GetLoadedOne(LD_KIND_STAY, kPauseStaySlot), mPausePage);
    PauseRunningEffects();
    StartPauseEffects();
    SuspendPlay();
    mStep = 1;
    return;
  }
  // Without its screen the pause resumes at once.
  const int32_t result = mpPause != nullptr ? mpPause->GetResult() : UID_PAUSE_RESUME;
  switch (result) {
    case UID_PAUSE_NONE:
      break;
    case UID_PAUSE_STATUS:
      CloseMenu();
      mStatusPage = 0;
      SetState(GAME_MAIN_STATUS);
      break;
    case UID_PAUSE_SAVE:
      CloseMenu();
      SetState(GAME_MAIN_SAVE);
      break;
    case UID_PAUSE_QUIT:
      if (gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0) {
        // The main game's mission and difficulty come back.
        const int modeNo = gSystemData.GetU8(SYSTEM_DATA_PALACE_MAIN_CLASS);
        gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, gSystemData.GetI32(SYSTEM_DATA_PALACE_MAIN_MISSION));
        // Mode number 5 has no difficulty of its own: it is difficulty 2 with the one-hit flag
        // set. Other numbers go through ModeNoToDifficulty with the flag cleared.
        gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(modeNo == 5 ? 2 : ModeNoToDifficulty(modeNo)));
        gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, modeNo == 5 ? 1 : 0);
        // The mission select scene uses this code as an index into its entry table, so 4 and 2
        // choose how that menu opens and which results it can leave with.
        gMisSelectReturnCode = 4;
      } else {
        gMisSelectReturnCode = 2;
      }
      LeavePause(GAME_MAIN_LEAVE_QUIT);
      break;
    case UID_PAUSE_RETRY:
      LeavePause(GAME_MAIN_LEAVE_RETRY);
      break;
    case UID_PAUSE_OPTIONS:
      // The pause screen is left open here, unlike for status and save. UpdateOptions closes it
      // once the fade has covered it.
      gAppli.mMenuOnly = 1;
      SetState(GAME_MAIN_OPTIONS);
      break;
    case UID_PAUSE_RESUME:
      CloseMenu();
      ResumePausedEffects();
      ResumePlay();
      SetState(GAME_MAIN_MAIN);
      break;
    default:
      KernelAssert(false, "false", kSource, 1396);
      break;
  }
}

// ---- GAME_MAIN_STATUS ----
void CSceneGameMain::UpdateStatus() {
  switch (mStep) {
    case 0:
      gAppli.mMenuOnly = 1;
      PauseRunningEffects();
      // A direct open plays the status sound itself.
      mStatus.Start(mStatusPage);
      // A nonzero page means the screen was opened straight from play, so play must be suspended
      // here and no fade is needed. With page 0 the pause has already suspended it, and the screen
      // waits for the fade to black.
      if (mStatusPage != 0) {
        SuspendPlay();
        mStep = 2;
      } else {
        gFadeControl.FadeOut(kBlack, kDoorFadeFrames);
        mStep = 1;
      }
      break;
    case 1:
      if (gFadeControl.IsEnd() != 0) mStep = 2;
      break;
    case 2:
      mStep = 3;
      break;
    case 3:
      mStatus.Update();
      if (mStatus.IsEnd()) {
        // Leaving for the game switches the page to 1, so step 4 takes the way of a direct open
        // and resumes play even when the screen was reached through the pause.
        if (mStatus.IsExitToGame() == 1) mStatusPage = 1;
        mStep = 4;
      }
      break;
    case 4:
      gAppli.mMenuOnly = 0;
      if (mStatusPage != 0) {
        gFadeControl.SetColor(0, 0);
        // Play and effects are resumed only on this way. Going back to the pause keeps both held,
        // and the pause's own resume releases them.
        ResumePlay();
        ResumePausedEffects();
        SetState(GAME_MAIN_MAIN);
      } else {
        mPausePage = 0;
        SetState(GAME_MAIN_PAUSE);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 1506);
      break;
  }
}

// ---- GAME_MAIN_SAVE ----
void CSceneGameMain::UpdateSave() {
  switch (mStep) {
    case 0:
      gAppli.mMenuOnly = 1;
      mSavePrompt.Start(5, 5, 0, 0);
      gFadeControl.FadeOut(kBlack, kDoorFadeFrames);
      mStep = 1;
      break;
    case 1:
      if (gFadeControl.IsEnd() != 0) mStep = 2;
      break;
    case 2: {
      mSavePrompt.Update();
      const int32_t result = mSavePrompt.GetResult();
      // Results 1 and 2 both lead back to the pause. 0 means the prompt is still open, and another
      // value asserts and keeps waiting.
      if (result == 1 || result == 2) {
        mStep = 3;
      } else {
        KernelAssert(result == 0, "false", kSource, 1549);
      }
      break;
    }
    case 3:
      gAppli.mMenuOnly = 0;
      mPausePage = 1;
      SetState(GAME_MAIN_PAUSE);
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// ---- GAME_MAIN_OPTIONS ----
void CSceneGameMain::UpdateOptions() {
  switch (mStep) {
    case 0:
      gFadeControl.FadeOut(kBlack, kDoorFadeFrames);
      mStep = 1;
      break;
    case 1:
      if (gFadeControl.IsEnd() == 0) break;
      // The pause screen must stay until the fade has ended, or the room would show through before
      // the options appear.
      CloseMenu();
      mOption.Start(1);
      mStep = 2;
      break;
    case 2:
      if (!mOption.Update()) break;
      mPausePage = 4;
      gAppli.mMenuOnly = 0;
      SetState(GAME_MAIN_PAUSE);
      break;
    default:
      KernelAssert(false, "false", kSource, 1608);
      break;
  }
}

// ---- GAME_MAIN_DEAD ----
void CSceneGameMain::UpdateDead() {
  CPlayer* player = Player();
  switch (mStep) {
    case 0:
      mMediator.mSuspended = 1;
      // In this mode there is no continue: the death is not counted, no orb is offered and the
      // mission goes to its result after the fade.
      if (gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0) {
        gFadeControl.FadeOut(kBlack, 75);
        FadeStreams(kStreamFadeFrames, 0);
        gSpecialResultFlag = 1;
        mLeaveKind = GAME_MAIN_LEAVE_RESULT;
        mStep = 3;
        break;
      }
      if (static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_DEATHS)) != kDeathCounterMax) {
        gSystemData.SetI32(SYSTEM_DATA_DEATHS, gSystemData.GetI32(SYSTEM_DATA_DEATHS) + 1);
      }
      mpGoldOrb = CUIDGoldOrb::Create();
      if (mpGoldOrb != nullptr) {
        mStep = 1;
        break;
      }
      // Without an orb there is nothing to ask, so the death becomes a game over. It goes to step
      // 3 directly because step 2 uses mpGoldOrb.
      KernelAssert(false, "false", kSource, 1651);
      gFadeControl.FadeOut(kBlack, 75);
      gGameOverFlag = 1;
      mLeaveKind = GAME_MAIN_LEAVE_GAME_OVER;
      mStep = 3;
      break;
    case 1:
      // Result 1 revives the player on the spot, 2 restarts through a change of room, 3 retries
      // and 4 is the game over. Other values keep the screen waiting. Only result 1 drops the orb
      // here, since it skips step 2.
      switch (mpGoldOrb->GetResult()) {
        case 1:
          if (player != nullptr) player->SetActionRecover(1);
          mMediator.mSuspended = 0;
          mpGoldOrb->RequestKill();
          mpGoldOrb = nullptr;
          SetState(GAME_MAIN_MAIN);
          break;
        case 2:
          Event()->Restart();
          Event()->ApplyContinueItems();
          // Has to come before the teardown: EndPlayers copies the main player's status into the
          // game work, and the dead player's state would be carried into the new room.
          if (player != nullptr) player->ResetForRetry();
          if (mpGameW->mpDifficult != nullptr) mpGameW->mpDifficult->Down();
          gFadeControl.FadeOut(kBlack, 32);
          gMseGrm.FadeOutSeBanks();
          FadeStreams(kStreamFadeFrames, 0);
          mLeaveKind = GAME_MAIN_LEAVE_ROOM;
          mStep = 2;
          break;
        case 3:
          gFadeControl.FadeOut(kBlack, 32);
          FadeStreams(kStreamFadeFrames, 0);
          mLeaveKind = GAME_MAIN_LEAVE_RETRY;
          mStep = 2;
          break;
        case 4:
          gFadeControl.FadeOut(kBlack, 75);
          FadeStreams(kStreamFadeFrames, 0);
          gGameOverFlag = 1;
          mLeaveKind = GAME_MAIN_LEAVE_GAME_OVER;
          mStep = 2;
          break;
        default:
          break;
      }
      break;
    case 2:
      mpGoldOrb->RequestKill();
      mpGoldOrb = nullptr;
      mStep = 3;
      [[fallthrough]];
    case 3:
      if (gFadeControl.IsEnd() != 0) SetState(GAME_MAIN_DELETE);
      break;
    default:
      KernelAssert(false, "false", kSource, 1742);
      break;
  }
}

// ---- GAME_MAIN_ITEMGET ----
void CSceneGameMain::UpdateItemGet() {
  switch (mStep) {
    case 0:
      SuspendPlay();
      mItemGet.Init();
      mStep = 1;
      break;
    case 1:
      // The room stays suspended until the item screen reports its end; the next frame resumes
      // play.
      if (mItemGet.Update()) mStep = 2;
      break;
    default:
      KernelAssert(mStep == 2, "false", kSource, 1866);
      ResumePlay();
      SetState(GAME_MAIN_MAIN);
      break;
  }
}

// ---- GAME_MAIN_MESSAGE ----
void CSceneGameMain::UpdateMessage() {
  if (gMessage.GetState() == MSG_STATE_IDLE) SetState(GAME_MAIN_MAIN);
}

// ---- GAME_MAIN_CUSTOMIZE ----
void CSceneGameMain::UpdateCustomize() {
  switch (mStep) {
    case 0:
      mMediator.mSuspended = 1;
      // The streams go to 0 and not to the pause volume, as the whole room is taken down for the
      // shop.
      FadeStreams(5, 0);
      if (mpGameW->mpBgmMgr != nullptr) mpGameW->mpBgmMgr->Command(0, 0, 1, 1);
      gMseGrm.FadeOutSe();
      mCustomize.Start(mCustomizePage, 0);
      // The room's works all end for the shop: no lock-on target may outlive them.
      CLockOnTarget::ResetAll();
      mCounter = kCustomizeWait;
      gFadeControl.FadeOut(kBlack, kDoorFadeFrames);
      mStep = 1;
      break;
    case 1: {
      // With the counter at 30, thirty calls wait and the next one goes on. That matches the 30
      // frames of the fade, so the room is gone only once the screen is black.
      if (--mCounter >= 0) break;
      CPlayer* player = Player();
      if (player != nullptr) {
        // Position and yaw have to be read now, because EndPlayersAndStage destroys the player
        // right after.
        GameGetPlayerPosition(&mSavedPos);
        mSavedYaw = player->GetYaw();
      }
      EndPlayersAndStage();
      gWorkMove.KillAll();
      gWorkMove.Move();
      mLightMgr.mDynamicLights.RemoveAll();
      mStep = 2;
      break;
    }
    case 2:
      // Effects are torn down only when no work is left that could still use them. Until then each
      // frame moves the lists so that the killed works can finish.
      if (!gWorkMove.IsAllEmpty()) {
        gWorkMove.Move();
        break;
      }
      TearDownEffects();
      mScrEfcGenerator.ReleaseAll();
      mStep = 3;
      break;
    // Three idle frames pass before the shop is updated.
    case 3:
    case 4:
    case 5:
      ++mStep;
      break;
    case 6:
      mCustomize.Update();
      if (mCustomize.IsEnd()) mStep = 7;
      break;
    case 7:
      SetAllInHeap2(false);
      {
        // The rebuild may need several frames. While it returns false the step stays at 7 and it
        // is called again in the next frame. The heap 2 setting is off just for the call and is
        // put back whatever the outcome.
        const bool rebuilt = RebuildRoom();
        SetAllInHeap2(true);
        if (!rebuilt) break;
      }
      mStep = 8;
      [[fallthrough]];
    case 8:
      SetState(GAME_MAIN_MAIN);
      gFadeControl.FadeIn(kBlack, kDoorFadeFrames);
      mMediator.mSuspended = 0;
      gMseGrm.FadeInSe();
      break;
    default:
      KernelAssert(false, "false", kSource, 2097);
      break;
  }
}

// ---- GAME_MAIN_DELETE ----
void CSceneGameMain::UpdateDelete() {
  CEventMission* event = Event();
  switch (mStep) {
    case 0:
      // Comes first because it saves the main player's status, which must happen before KillAll
      // reaches the works.
      EndPlayersAndStage();
      gWorkMove.ClearPauseAll();
      gWorkMove.KillAll();
      mCameraHold = 0;
      // Clearing mSceneActive makes sure that the event is ended just once.
      if (event != nullptr && event->mSceneActive != 0) {
        EndEvent(0);
        event->mSceneActive = 0;
      }
      mStep = 1;
      break;
    case 1:
      // Waits for the move at the end of this method to finish the killed works; effects and
      // messages are released only after that.
      if (!gWorkMove.IsAllEmpty()) break;
      mStep = 2;
      [[fallthrough]];
    case 2:
      TearDownEffects();
      gMessageMgr.Exit();
      mScrEfcGenerator.ReleaseAll();
      mStep = 3;
      break;
    case 3: {
      // The released effects may need more frames, so the scene does not end before the effect
      // manager is ready.
      if (!gScrEfcMgr.IsAllReady()) break;
      // A leave kind outside the range from ROOM to QUIT becomes FAILED, so no stray value reaches
      // the scene manager.
      mResult = mLeaveKind >= GAME_MAIN_LEAVE_ROOM && mLeaveKind <= GAME_MAIN_LEAVE_QUIT ? mLeaveKind
                                                                                         : GAME_MAIN_LEAVE_FAILED;
      int32_t music[4];
      // On a change of room the next room's music can be ordered already here. The array is read
      // only if GetEarlyMusic returned true, so its uninitialised values are not used.
      if (mResult == GAME_MAIN_LEAVE_ROOM && event != nullptr && mpGameW->mpBgmMgr != nullptr &&
          event->GetEarlyMusic(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), event->GetNextNo(), music)) {
        mpGameW->mpBgmMgr->Command(music[0], music[1], music[2], music[3]);
      }
      SetState(GAME_MAIN_END);
      break;
    }
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // Skipped in the frame that switched to GAME_MAIN_END; in the others it drives the killed works
  // to their end.
  if (mState == GAME_MAIN_DELETE) gWorkMove.Move();
}
