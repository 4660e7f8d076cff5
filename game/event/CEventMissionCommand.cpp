// The event script's commands and conditions.
#include "game/core/CAppli.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em037/CEm037.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/event/CEvent.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/item/CItem.h"
#include "game/item/CItemGet.h"
#include "game/event/CMapData.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/player/CPlayer.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneResult.h"
#include "game/world/CStage.h"
#include "game/stage/puzzle/CStageSetCrystal.h"
#include "game/stage/passage/CStageSetSeal.h"
#include "game/stage/puzzle/CStageSetSwitch.h"
#include "game/stage/passage/CStageSetTruck.h"
#include "game/scene/CStaffRoll.h"
#include "game/core/CSystemData.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "high/effect/CEffectBase.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessage.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEventMissionCommand";
constexpr float kDegToRad = 0.017453292f;
constexpr int kTruckSet = 100;
constexpr int kRandomChoices = 17;
constexpr int kVibAmplitude[4] = {20, 40, 80, 100};
constexpr uint32_t kProgressRandom = 0x800;
constexpr uint32_t kCreditProgressBit = 0x80000000u;
constexpr int kSplitMode = 3;
constexpr int kCreditKills = 100;

CGameMediator* Mediator() { return GetGameContext(); }

CEvent* DoorEvent() {
  CGameMediator* mediator = Mediator();
  return mediator != nullptr ? mediator->mpDoorEvent : nullptr;
}

// A parameter that indexes a table: in range, or reported.
bool InRange(int32_t value, int32_t count) {
  return KernelAssert(value >= 0 && value < count, "0 <= GetParam(n) && GetParam(n) < num", kSource, __LINE__);
}

CStageSet* FindSet(int number, int type) {
  CStageSet* set = CStageSet::SearchStageSet(number, type);
  KernelAssert(set != nullptr, "pSet", kSource, __LINE__);
  return set;
}

FVECTOR Position(const CEventLine& l, int first) {
  return FVECTOR{static_cast<float>(l.GetParam(first)), static_cast<float>(l.GetParam(first + 1)),
                 static_cast<float>(l.GetParam(first + 2)), 1.0f};
}

// The first live enemy of the id that is a T: another class under the same id (a stage set, a
// class table of another build) is passed over, never taken for a T.
template <class T>
T* FindLiveEnemy(CEnemySetCtrl* sets, int enemyId) {
  if (sets == nullptr) return nullptr;
  for (IActor* enemy = sets->IterateStart(); enemy != nullptr; enemy = sets->IterateNext()) {
    if (enemy->mId != enemyId) continue;
    if (auto* found = dynamic_cast<T*>(enemy)) return found;
  }
  return nullptr;
}

int16_t YawToAngle16(float radians) { return static_cast<int16_t>(static_cast<int32_t>(radians * 65536.0f / 6.2831855f + 0.5f)); }

}  // namespace

void CEventMission::SetRewardItem(CItemOrb* item, bool hidden) {
  mRewardItem = item;
  mRewardTaken = 0;
  if (item != nullptr) item->mHidden = hidden ? 1 : 0;
}

bool CEventMission::IsEnemySetOver(bool withHold) {
  CEnemySetCtrl* sets = mpEnemySetCtrl;
  if (sets == nullptr) return false;
  const uint8_t* cursor = sets->GetScriptCursor();
  const bool ended = cursor == nullptr || cursor[0] == 0;
  return ended && sets->GetLiveCount() == sets->GetLive27Count() && sets->IsStarted() != 0 &&
         (!withHold || sets->mHold == 0);
}

int CEventMission::ExecCommand(uint8_t* line) {
  CEventLine l(line);
  const uint8_t cmd = l.GetCmd();
  switch (cmd) {
    case 2:
      GoDemo(l.GetParam(0));
      RequestLeave(-1, 0, 0, DOOR_FADE_NORMAL);
      return 0;
    case 3:
      GoRoom(l.GetParam(0), l.GetParam(1));
      RequestLeave(0, 0, 0, DOOR_FADE_ROOM);
      return 0;
    case 4:
      return 0;
    case 5: {
      SetNext(NEXT_SCENE_RESULT, -1, 0);
      // These runs end on a plain fade to black: no picture is frozen for the screen break, so the
      // result shows over black and fades in by itself.
      const bool ends = gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0 || gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3;
      if (ends) gSpecialResultFlag = 1;
      if (mpGameMain != nullptr) mpGameMain->RequestDoor(ends ? DOOR_FADE_NORMAL : DOOR_FADE_RESULT);
      return 0;
    }
    case 6:
      if (mpGameLoader != nullptr) mpGameLoader->LoadDemo(l.GetParam(0));
      return 0;
    case EVID_EVENT_FINISH:
      if (l.GetParam(0) == 0) return -1;
      if (l.GetParam(0) == 1) SetDone(mCurrentKind == EVENT_KIND_ROOM ? EVENT_KIND_ROOM : EVENT_KIND_MISSION, mCurrentEvent, true);
      mScriptIfStackLevel = -1;
      return 2;
    case 62: {
      if (mpEnemySetCtrl == nullptr) return 0;
      if (l.GetParam(0) == -1) {
        const int set = TakePalaceSet();
        if (set >= 0) mpEnemySetCtrl->StartSet(set, 0);
      } else {
        mpEnemySetCtrl->StartSet(l.GetParam(0), l.GetParam(1) != 0 ? 1 : 0);
      }
      return 0;
    }
    case 63:
      if (mpEnemySetCtrl != nullptr) mpEnemySetCtrl->StopSet();
      return 0;
    case 64:
      if (mpEnemySetCtrl != nullptr) mpEnemySetCtrl->SetAppearModeAll();
      return 0;
    case 65:
      if (mpEnemySetCtrl != nullptr) mpEnemySetCtrl->SetPowerUpForceAll(l.GetParam(0) != 0 ? 1 : 0);
      return 0;
    case 66:
      if (mpEnemySetCtrl != nullptr) mpEnemySetCtrl->KillAllEnemy();
      return 0;
    case 67:
      if (mpEnemySetCtrl != nullptr) mpEnemySetCtrl->mHold = l.GetParam(0) != 0 ? 1 : 0;
      return 0;
    case 68:
    case 69:
    case 70:
    case 71:
    case 72: {
      CEvent* doors = DoorEvent();
      const int door = l.GetParam(0);
      if (doors == nullptr || !InRange(door, doors->GetDoorNum())) return 0;
      const int arg = mSkipping != 0 ? 0 : (l.GetParam(1) != 0 ? 1 : 0);
      if (cmd == 68) doors->SealDoor(door, arg);
      if (cmd == 69) doors->UnsealDoor(door, arg);
      if (cmd == 70) doors->EnableDoor(door);
      if (cmd == 71) doors->DisableDoor(door);
      if (cmd == 72) doors->SetDoorDest(door, l.GetParam(1), l.GetParam(2), l.GetParam(3));
      return 0;
    }
    case 80: {
      const int slot = l.GetParam(0);
      const int script = l.GetParam(1);
      if (!KernelAssert(slot >= 0 && slot < SUB_SCRIPT_MAX, "pScriptLine->GetParam(0) < SUB_SCRIPT_MAX", kSource, __LINE__) ||
          !KernelAssert(script >= 0 && script < EventFileScriptCount(mpEventFile), "n < pData->DataNum", kSource, __LINE__)) {
        return 0;
      }
      uint8_t* start = EventFileScript(mpEventFile, script);
      mSub[slot] = SubScript{start, start, 0.0f, 0};
      return 0;
    }
    case 81: {
      const int slot = l.GetParam(0);
      if (!InRange(slot, SUB_SCRIPT_MAX)) return 0;
      return mSub[slot].start != nullptr ? 1 : 0;
    }
    case 82:
      if (mPhase == 0) {
        if (mpMusic != nullptr) mpMusic->PlayJingle(l.GetParam(0));
        mMusicChanged = 1;
        mPhase = 1;
        return 1;
      }
      return mpMusic == nullptr || mpMusic->GetChannels().state[0] == BGM_STATE_PLAYING ? 0 : 1;
    case 83:
      if (mSkipping != 0 && mpEnemySetCtrl != nullptr) {
        mpEnemySetCtrl->KillAllEnemy();
        mpEnemySetCtrl->StopSet();
        mSkipEnemySet = static_cast<int8_t>(l.GetParam(0));
      }
      return 0;
    case 84:
      if (mSkipping != 0 && mpMusic != nullptr) mpMusic->Command(l.GetParam(0), l.GetParam(1), l.GetParam(2), l.GetParam(3));
      return 0;
    case 86:
      if (mSkipping != 0) EnemyReaction(l.GetParam(0));
      return 0;
    case 88:
    case 140:
      if (mPhase == 0) {
        mWaitTimer = static_cast<float>(l.GetParam(0));
        mPhase = 1;
        return 1;
      }
      mWaitTimer -= cmd == 88 ? gWorkRate.GetRate(WORK_RATE_MASK_DEFAULT) : 1.0f;
      return mWaitTimer >= 0.0f ? 1 : 0;
    case 100:
      if (CEvent* doors = DoorEvent()) doors->SetAreaEnable(l.GetParam(0), l.GetParam(1) != 0);
      return 0;
    case 101:
      if (l.GetParam(1) == 1) {
        SetFlag(l.GetParam(0));
      } else {
        ClearFlag(l.GetParam(0));
      }
      return 0;
    case 102:
      SetVar(l.GetParam(0), l.GetParam(1));
      return 0;
    case 103:
    case 104:
      SetVar(l.GetParam(0), GetVar(l.GetParam(0)) + (cmd == 103 ? 1 : -1));
      return 0;
    case 105:
      if (InRange(l.GetParam(0), EVENT_FIXED_NUM)) SetDone(EVENT_KIND_FIXED, l.GetParam(0), l.GetParam(1) == 1);
      return 0;
    case 110:
      // Dropped: a missing text leaves the window idle, which the wait command takes as closed.
      (void)gMessage.Start(l.GetParam(0));
      return 0;
    case 111:
      return gMessage.GetState() != MSG_STATE_IDLE ? 1 : 0;
    case 112:
      if (mpMusic != nullptr) mpMusic->Command(l.GetParam(0), l.GetParam(1), l.GetParam(2), l.GetParam(3));
      return 0;
    case 113:
    case 114: {
      static constexpr int kSoundKind[5] = {8, 0, -1, 2, 1};
      const int bank = l.GetParam(0);
      if (!InRange(bank, 5)) return 0;
      if (cmd == 113) {
        const FVECTOR at = Position(l, 3);
        if (bank == 2) {
          gMseGrm.PlayEnemySe3d(l.GetParam(1), at, l.GetParam(2), 0);
        } else {
          gMseGrm.PlaySe3d(kSoundKind[bank], l.GetParam(1), at, l.GetParam(2), 0, 0);
        }
      } else if (bank == 2) {
        gMseGrm.PlayEnemySe(l.GetParam(1), 0, l.GetParam(2));
      } else {
        gMseGrm.PlaySe(kSoundKind[bank], l.GetParam(1), l.GetParam(3), l.GetParam(2));
      }
      return 0;
    }
    case 115:
      gpFadeControl->FadeIn(static_cast<uint32_t>(l.GetParam(0)), static_cast<uint32_t>(l.GetParam(1)));
      return 0;
    case 116:
      gpFadeControl->FadeOut(static_cast<uint32_t>(l.GetParam(0)), static_cast<uint32_t>(l.GetParam(1)));
      return 0;
    case 120:
      GiveOnceNotice(l.GetParam(0));
      return 0;
    case 121:
      if (KernelAssert(0 <= l.GetParam(0) && l.GetParam(0) <= 3,
                       "0 <= pScriptLine->GetParam(0) && pScriptLine->GetParam(0) <= 3", kSource, __LINE__)) {
        gAppli.GetView().SetVib(3, kVibAmplitude[l.GetParam(0)], l.GetParam(1), 0);
      }
      return 0;
    case 123: {
      const FVECTOR at = Position(l, 0);
      if (mRewardOrb > 0) ItemDropOrbs(mRewardOrb, &at, 250.0f);
      if (mRewardStyle > 0.0f) {
        if (CPlayer* player = GameGetPlayer()) player->AddStyleExp(mRewardStyle);
      }
      mRewardOrb = 0;
      mRewardStyle = 0.0f;
      return 0;
    }
    case 124: {
      auto* truck = static_cast<CStageSetTruck*>(FindSet(kTruckSet, SSTYPE_TRUCK));
      if (truck != nullptr) {
        mTruckEnemy = CWorkRef::Of(truck->CreateTruckEnemy(static_cast<float>(l.GetParam(0)),
                                                           static_cast<float>(l.GetParam(1)),
                                                           static_cast<float>(l.GetParam(2)), l.GetParam(3)));
      }
      return 0;
    }
    case 125:
      // The cart may have driven off and removed itself since: then nothing boards.
      if (auto* cart = static_cast<CStageSetTruckEnemy*>(mTruckEnemy.Get())) cart->RequestEnemy(l.GetParam(0), l.GetParam(1));
      return 0;
    case 126:
      MissionSpecial(l.GetParam(0));
      return 0;
    case 135:
    case 136:
      if (CGameMediator* mediator = Mediator(); mediator != nullptr && mediator->mpItemGet != nullptr) {
        mediator->mpItemGet->Request(cmd - 135, 5);
      }
      return 0;
    case 137: {
      CGameW* gameW = mpGameW;
      if (gameW != nullptr && gameW->mpMapData != nullptr) gameW->mpMapData->SetVisited(l.GetParam(0), l.GetParam(1));
      if (l.GetParam(2) == 1 || (l.GetParam(2) == -1 && mDoorMap[0] == 255)) {
        SetDoorMap(static_cast<uint8_t>(l.GetParam(0)), static_cast<uint8_t>(l.GetParam(1)));
      }
      return 0;
    }
    case 138:
      AddPalaceCounter(l.GetParam(0));
      return 0;
    default:
      break;
  }
  if (cmd >= 50 && cmd <= 60) return ExecStageSetCommand(cmd, line);
  if ((cmd >= 92 && cmd <= 99) || cmd == 134 || cmd == 139) return ExecItemCommand(cmd, line);
  if ((cmd >= 73 && cmd <= 79) || cmd == 85 || (cmd >= 89 && cmd <= 91) || (cmd >= 106 && cmd <= 109) ||
      (cmd >= 117 && cmd <= 119) || cmd == 122) {
    return ExecSceneCommand(cmd, line);
  }
  if (cmd >= 127 && cmd <= 133) return ExecHudCommand(cmd, line);
  return -1;  // a flow line, an opener or a header
}

int CEventMission::ExecStageSetCommand(uint8_t cmd, uint8_t* line) {
  CEventLine l(line);
  const int number = l.GetParam(0);
  switch (cmd) {
    case 50:
      if (CStageSet* set = FindSet(number, SSTYPE_ANY)) set->SetFlagNo(l.GetParam(1));
      return 0;
    case 51: {
      auto* seal = static_cast<CStageSetSeal*>(FindSet(number, SSTYPE_SEAL));
      CEvent* doors = DoorEvent();
      if (seal != nullptr && doors != nullptr && InRange(l.GetParam(1), doors->GetDoorNum())) {
        doors->BindSeal(l.GetParam(1), seal, l.GetParam(2), l.GetParam(3));
      }
      return 0;
    }
    case 52:
      if (CStageSet* set = FindSet(number, SSTYPE_CRYSTAL)) static_cast<CStageSetCrystal*>(set)->Trigger();
      return 0;
    case 53:
      if (CStageSet* set = FindSet(number, SSTYPE_SWITCH)) {
        static_cast<CStageSetSwitch*>(set)->mTimer = static_cast<float>(l.GetParam(1));
      }
      return 0;
    case 54:
    case 55:
    case 56:
      for (CStageSet* set = CStageSet::IterateStartNo(number); set != nullptr; set = CStageSet::IterateNextNo()) {
        if (cmd == 54) set->Stop(l.GetParam(1));
        if (cmd == 55) set->Start(l.GetParam(1));
        if (cmd == 56) set->PlayMotion(l.GetParam(1), l.GetParam(2));
      }
      return 0;
    case 57:
      if (CStageSet* set = FindSet(number, SSTYPE_ANY)) set->HidePart(l.GetParam(1));
      return 0;
    case 58:
      if (CStageSet* set = FindSet(number, SSTYPE_ANY)) set->ShowPart(l.GetParam(1));
      return 0;
    default: {
      CGameMediator* mediator = Mediator();
      CStage* stage = mediator != nullptr ? mediator->mpStage : nullptr;
      if (stage == nullptr) return 0;
      if (cmd == 59) stage->HidePart(number);
      if (cmd == 60) stage->ShowPart(number);
      return 0;
    }
  }
}

int CEventMission::ExecItemCommand(uint8_t cmd, uint8_t* line) {
  CEventLine l(line);
  const int item = l.GetParam(0);
  switch (cmd) {
    case 92:
    case 93: {
      if (mpGameW == nullptr || !InRange(item, GAME_ITEM_NUM)) return 0;
      const int32_t count = CGameW::SaturatedCount(cmd == 92 ? int64_t{l.GetParam(1)} : -int64_t{l.GetParam(1)});
      mpGameW->AddItemCount(item, count);
      if (cmd == 93) return 0;
      if (item == 0) mpGameW->mOrbTotal = CGameW::SaturatedCount(int64_t{mpGameW->mOrbTotal} + count);
      TakeItem(item, -1);
      CPlayer* player = GameGetPlayer();
      if (player != nullptr && item == 29) player->SetNewWeapon(6);
      if (player != nullptr && item == 23) player->SetNewWeapon(1);
      return 0;
    }
    case 94:
      ItemHeldKind = static_cast<uint8_t>(l.GetParam(1) != 0 ? 255 : item);
      return 0;
    case 95:
      mItemRemove = static_cast<uint8_t>(item);
      return 0;
    case 96:
      mItemGrant = static_cast<uint8_t>(item);
      return 0;
    case 97: {
      const FVECTOR at = Position(l, 2);
      const bool falling = l.GetParam(5) != 0;
      CItemOrb* orb = FindItemKey(item, l.GetParam(1)) == -1 ? ItemCreateAt(4, &at, falling)
                                                              : ItemCreateOnce(item, l.GetParam(1), &at, falling);
      SetRewardItem(orb, true);
      return 0;
    }
    case 98:
    case 99:
      if (CItemOrb* orb = mRewardItem.Get()) orb->mHidden = cmd == 99 ? 1 : 0;
      return 0;
    case 134: {
      const FVECTOR at = Position(l, 0);
      const bool falling = l.GetParam(3) != 0;
      const int result = GetSecretResult(mSecretMission);
      CItemOrb* orb = nullptr;
      if (result == 0) {
        orb = ItemCreateOnce(9, GetRewardKey(mSecretMission), &at, falling);
        mRewardMarker = 0;
      } else {
        orb = ItemCreateAt(result == 1 ? 4 : result == 2 ? 3 : 2, &at, falling);
        mRewardMarker = 1;
      }
      SetRewardItem(orb, true);
      return 0;
    }
    default: {  // 139
      const FVECTOR at = Position(l, 0);
      SetRewardItem(ItemCreateAt(l.GetParam(3), &at, true), false);
      return 0;
    }
  }
}

int CEventMission::ExecSceneCommand(uint8_t cmd, uint8_t* line) {
  CEventLine l(line);
  CPlayer* player = GameGetPlayer();
  IActor* actor = player != nullptr ? player->GetActor() : nullptr;
  switch (cmd) {
    case 73:
      BeginScene(l.GetParam(0), l.GetParam(1) != 0);
      return 0;
    case 74:
      if ((l.GetParam(0) & 0x100) != 0) mSkippable = 1;
      if ((l.GetParam(0) & 0x200) != 0) mSkippable = 0;
      if (mpGameMain != nullptr) mpGameMain->SetEventPause(l.GetParam(0));
      return 0;
    case 75:
      mRestorePosition = l.GetParam(0) != 0 ? 1 : 0;
      return 0;
    case 76:
      EndScene();
      return 0;
    case 77:
      if (mpGameMain != nullptr) mpGameMain->StartMiniDemo(l.GetParam(0));
      return 0;
    case 78:
      if (mpGameMain != nullptr) mpGameMain->StartMiniDemoEx(l.GetParam(0));
      return 0;
    case 79:
      return mpGameMain == nullptr || mpGameMain->IsMiniDemoEnd() ? 0 : 1;
    case 85:
      if (mSkipping == 0) return 0;
      for (CStageSet* set = CStageSet::IterateStartNo(l.GetParam(0)); set != nullptr; set = CStageSet::IterateNextNo()) {
        set->PlayMotion(l.GetParam(1), l.GetParam(2));
      }
      return 0;
    case 89:
      if (mpGameMain != nullptr) mpGameMain->SetPlayerStart(l.GetParam(0));
      return 0;
    case 90:
    case 91: {
      if (player == nullptr || actor == nullptr) return 0;
      const FVECTOR at = l.GetParam(0) < 0 ? actor->mPos : Position(l, 0);
      const bool keepYaw = l.GetParam(3) < -200;
      // Degrees are taken modulo a turn first, so that no count of turns overflows the 16-bit turn.
      if (cmd == 90) {
        player->SetStartPosition(&at, keepYaw ? player->GetYaw() : static_cast<float>(l.GetParam(3) % 360) * kDegToRad,
                                 l.GetParam(4));
      } else {
        const int16_t yaw = keepYaw ? YawToAngle16(player->GetYaw())
                                    : static_cast<int16_t>(static_cast<int32_t>((l.GetParam(3) % 360) * 65536.0f / 360.0f + 0.5f));
        player->SetActionAppear(&at, yaw, static_cast<int16_t>(l.GetParam(4)));
        mPlayerMoved = 1;
      }
      return 0;
    }
    case 106:
    case 107: {
      if (!InRange(l.GetParam(0), 4)) return 0;
      FMATRIX matrix;
      Vu0UnitMatrix(&matrix);
      const FVECTOR at = Position(l, 2);
      matrix.m[3][0] = at.x, matrix.m[3][1] = at.y, matrix.m[3][2] = at.z;
      const int mode = cmd == 106 || mpAttachMatrix == nullptr ? -1 : l.GetParam(5);
      if (mode == 0) {
        Vu0MulMatrix(&matrix, mpAttachMatrix, &matrix);
      } else if (mode == 1) {
        FVECTOR moved;
        Vu0ApplyMatrix(&moved, mpAttachMatrix, &at);
        matrix.m[3][0] = moved.x, matrix.m[3][1] = moved.y, matrix.m[3][2] = moved.z;
      } else if (mode > 3) {
        return 0;
      }
      CEffectBase* effect = CEffectBase::Create(l.GetParam(0), l.GetParam(1), &matrix, 64);
      if (effect != nullptr && (mode == 2 || mode == 3)) effect->SetParent(&matrix, mpAttachMatrix, mode - 2);
      Watch(effect);
      return 0;
    }
    case 108: {
      CStageSet* set = FindSet(l.GetParam(0), SSTYPE_ANY);
      mpAttachMatrix = set != nullptr ? set->GetMatrix(l.GetParam(1)) : nullptr;
      return 0;
    }
    case 109:
      mpAttachMatrix = player != nullptr ? player->GetWorldMatrix() : nullptr;
      return 0;
    case 117:
      if (mpGameMain != nullptr) mpGameMain->SetLightEnable(l.GetParam(0), l.GetParam(1) != 0 ? 1 : 0);
      return 0;
    case 118:
      if (mpGameMain != nullptr) mpGameMain->SetPlayerCameraYaw(static_cast<float>(l.GetParam(0)) * kDegToRad);
      return 0;
    case 119:
      if (mpGameMain != nullptr) {
        mpGameMain->SetPlayerCamera(static_cast<float>(l.GetParam(0)) * kDegToRad, static_cast<float>(l.GetParam(1)),
                                    static_cast<float>(l.GetParam(2)), static_cast<float>(l.GetParam(3)) * kDegToRad);
      }
      return 0;
    default:  // 122
      if (mpGameMain != nullptr) mpGameMain->RequestCustomize(0);
      return 0;
  }
}

int CEventMission::ExecHudCommand(uint8_t cmd, uint8_t* line) {
  CEventLine l(line);
  if (mpHud == nullptr) return 0;
  switch (cmd) {
    case 127: {
      // Counting up in the neutral colour (the second with rates 0 and 6), down blinking red or blue.
      static constexpr int kColour[4] = {2, 2, 0, 1};
      const int mode = l.GetParam(1);
      if (mode < 0 || mode > 3) return 0;
      mpHud->SetTimer(mode >= 2 ? CUIDCockpit00::TIMER_DOWN : CUIDCockpit00::TIMER_UP, l.GetParam(0) & 0xFFFF, kColour[mode],
                      mode == 1 ? 1 : 0);
      return 0;
    }
    case 128:
      mpHud->mTimerShown = l.GetParam(0) == 1 ? 1 : 0;
      return 0;
    case 129:
      mpHud->StartTimer();
      return 0;
    case 130:
      mpHud->StopTimer();
      return 0;
    case 131:
      mpHud->ResetTimer();
      return 0;
    case 132: {
      // Script counter kinds 0 (orbs gained), 1 (unbroken breakables), 2 (killed enemies) are the display's 2, 1, 0.
      if (InRange(l.GetParam(0), 3)) mpHud->SetCounter(2 - l.GetParam(0), 0, l.GetParam(1));
      return 0;
    }
    default:  // 133
      mpHud->EndCounter();
      return 0;
  }
}

void CEventMission::EnemyReaction(int n) {
  switch (n) {
    case 0:
    case 1: {
      CEm023* boss = FindLiveEnemy<CEm023>(mpEnemySetCtrl, EM023_ENEMY_ID);
      if (boss == nullptr) {
        if (n == 0 && mpEnemySetCtrl != nullptr) mpEnemySetCtrl->StartSet(3, 0);
        return;
      }
      if (n == 0) boss->EventRestart();
      if (n == 1) boss->EventFinish();
      return;
    }
    case 2:
    case 3:
      if (CEm037* boss = FindLiveEnemy<CEm037>(mpEnemySetCtrl, EM037_ENEMY_ID)) {
        if (n == 2) boss->EventResume();
        if (n == 3) boss->EventReset();
      }
      return;
    case 4:
      if (CEm037* boss = CEm037::GetFinalBoss()) boss->EventEnd();
      return;
    default:
      return;
  }
}

void CEventMission::MissionSpecial(int n) {
  switch (n) {
    case 0: {
      CPlayer* player = GameGetPlayer();
      if (player == nullptr) return;
      CPlTavre::StartPartner();
      player->SetMode(kSplitMode);
      return;
    }
    case 1:
      if (CEm023* boss = FindLiveEnemy<CEm023>(mpEnemySetCtrl, EM023_ENEMY_ID)) boss->EventRemove();
      return;
    case 2: {
      CStaffRoll* roll = mpStaffRoll.Get();
      if (roll == nullptr) return;
      roll->mFadeReq = 1;
      roll->mEndReq = 1;
      if (mpEnemySetCtrl != nullptr && mpEnemySetCtrl->GetKillCount() >= kCreditKills) {
        roll->mFinalPageReq = 1;
        if (mpGameW != nullptr) mpGameW->mCreditFlag = 1;
        gSystemData.SetI32(SYSTEM_DATA_FLAGS, static_cast<int32_t>(static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_FLAGS)) |
                                                                   kCreditProgressBit));
      }
      return;
    }
    case 3:
      if (mpGameMain != nullptr) mpGameMain->HoldCamera();
      gWorkMove.SetPause(5, false);
      gWorkMove.SetPause(6, false);
      return;
    case 4:
      if (mpGameMain != nullptr) mpGameMain->ReleaseCamera();
      gWorkMove.ClearPauseAll();
      return;
    default:
      // 5 places three parts of stage set 300; their positions are not known to this program.
      KernelAssert(n == 5, "false", kSource, __LINE__);
      return;
  }
}

int CEventMission::EvalCondition(uint8_t* line) {
  CEventLine l(line);
  CPlayer* player = GameGetPlayer();
  switch (l.GetCmd()) {
    case 15:
      return InRange(l.GetParam(0), EVENT_DATA_MAX) && IsAreaFlag(l.GetParam(0)) ? 1 : 0;
    case 16:
      return IsFlag(l.GetParam(0)) ? 1 : 0;
    case 17:
      return GetVar(l.GetParam(0));
    case 18:
      return InRange(l.GetParam(0), EVENT_FIXED_NUM) && IsDone(EVENT_KIND_FIXED, l.GetParam(0)) ? 1 : 0;
    case 19:
      return TakeSignal(l.GetParam(0)) ? 1 : 0;
    case 20:
      return mpGameW != nullptr && InRange(l.GetParam(0), GAME_ITEM_NUM) ? mpGameW->GetItemCount(l.GetParam(0)) : 0;
    case 21: {
      const int item = l.GetParam(0);
      if (!InRange(item, GAME_ITEM_NUM) || !IsItemGot(item)) return 0;
      return mpGameW != nullptr && mpGameW->GetItemCount(item) != 0 ? 1 : 2;
    }
    case 22:
      return FindItemKey(l.GetParam(0), l.GetParam(1)) == -1 ? 1 : 0;
    case 23:
    case 24:
      return IsEnemySetOver(l.GetCmd() == 23) ? 1 : 0;
    case 25:
      return mpEnemySetCtrl != nullptr ? mpEnemySetCtrl->GetLiveCount() : 0;
    case 26:
      return mpEnemySetCtrl != nullptr ? mpEnemySetCtrl->GetKillCount() : 0;
    case 27: {
      auto* truck = static_cast<CStageSetTruck*>(FindSet(kTruckSet, SSTYPE_TRUCK));
      return truck != nullptr && truck->mEndFlag == 1 ? 1 : 0;
    }
    case 28:
      if (player == nullptr || !player->IsInteractPressed()) return 0;
      player->UseInteract();
      return 1;
    case 29:
      return ItemIsOrbPresent() ? 0 : 1;
    case 30:
      return mPrevRoomNo;
    case 31:
      return mDoorNo;
    case 32:
      return GetMissionNo();
    case 33:
      return gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY);
    case 34:
      return mpHud != nullptr && mpHud->IsTimerEnd() ? 1 : 0;
    case 35:
      return mpHud != nullptr ? static_cast<int>(mpHud->GetTimer()) : 0;
    case 36:
      return mpHud != nullptr && mpHud->IsCounterEnd() ? 1 : 0;
    case 37: {
      if (mRewardMarker == -1 || mRewardTaken == 0) return 0;
      if (KernelAssert(mSecretMission >= 1 && mSecretMission <= SECRETMISSION_NUM,
                       "0 <= MissionNo && MissionNo < SECRETMISSION_NUM", kSource, __LINE__) &&
          mSecretResult[mSecretMission - 1] < 3) {
        ++mSecretResult[mSecretMission - 1];
      }
      mRewardTaken = 0;  // counted once
      mRewardMarker = -1;
      return 1;
    }
    case 38:
      return InRange(l.GetParam(0) - 1, SECRETMISSION_NUM) && GetSecretResult(l.GetParam(0)) != 0 ? 1 : 0;
    case 39:
      // Not in the air: the player's state flag 2 is clear.
      return player != nullptr && (player->GetStateFlags() & PL_STATE_AIR) == 0 ? 1 : 0;
    case 40: {
      float vitality = 0.0f;
      if (player != nullptr && player->GetActor() != nullptr) player->GetActor()->GetHp(&vitality);
      const int32_t item5 = mpGameW != nullptr ? mpGameW->GetItemCount(5) : 0;
      const bool fell = (mLastVitality >= 0.0f && vitality < mLastVitality) || (mLastItem5 >= 0 && item5 < mLastItem5);
      mLastVitality = vitality;
      mLastItem5 = item5;
      return fell ? 1 : 0;
    }
    case 41:
      return gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3 ? 1 : 0;
    case 42: {
      const int sum = mPalaceCounter + l.GetParam(0);
      return sum > PALACE_COUNTER_MAX ? PALACE_COUNTER_MAX : sum;
    }
    default: {  // 43
      const bool random = mpGameW != nullptr && (mpGameW->mProgress & kProgressRandom) != 0;
      const int start = random ? static_cast<int>(gMtRandom.GetU32() % kRandomChoices) : 0;
      for (int step = 0; step < kRandomChoices; ++step) {
        const int choice = (start + step) % kRandomChoices;
        if (!IsFlag(choice)) return choice;
      }
      mFlag &= ~((1u << kRandomChoices) - 1u);
      return start;
    }
  }
}
