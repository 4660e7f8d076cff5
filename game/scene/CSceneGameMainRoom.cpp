// The game-main scene's room set-up (GAME_MAIN_INIT): the room's files and sound banks, then the
// room built in one frame. The customize shop rebuilds the room with the same pieces.
#include <cstdio>
#include <cstring>

#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameW.h"
#include "game/item/CItem.h"
#include "game/core/CLoadSE.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/SPlayerDataRequest.h"
#include "game/scene/CSceneGameMain.h"

#include "game/enemy/em032/CEm032.h"
#include "game/enemy/EmSub.h"
#include "game/world/CStage.h"
#include "game/stage/CStageSet.h"
#include "game/scene/CStaffRoll.h"
#include "game/core/CSystemData.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "game/ui/hud/CUIDCockpit02.h"
#include "game/ui/hud/CUIDLockOnCursor.h"
#include "game/ui/hud/CUIDStylishCombo.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/StgEfc.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessageMgr.h"
#include "low/GraphCVram.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr const char* kSource = "game/CSceneGameMainRoom";
constexpr int kVramReserveBlocks = 36;
// Start positions store their yaw in degrees while the cameras take radians; BuildRoom multiplies
// by this, so 90 degrees becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kWeaponSetChanged = 6;    // the weapon sound bank's set while the weapons are changed
constexpr int kWeaponSetPlayer = 3;     // the player's set while they are
constexpr int kDefaultShadowMode = 2;
constexpr uint32_t kFadeWhite = 0x80ffffffu;
constexpr uint32_t kFadeBlack = 0x80000000u;
constexpr int kRoomFadeFrames = 30;
constexpr int kHudStaySlot = 3;
constexpr int kPermitAttackSlots = 10;

enum : uint8_t {
  INIT_FILES = 0,
  INIT_ROOM_BANK = 1,
  INIT_STAGE_AND_PLAYER = 2,
  INIT_ENEMY_BANK = 3,
  INIT_ENEMY_BANK_TRANSFER = 4,
  INIT_BUILD = 5,
  // Numbered last but run early: when weapon sounds must change, this step comes between
  // INIT_FILES and INIT_ROOM_BANK, so the numbers do not give the running order.
  INIT_WEAPON_BANK = 10,
};

// Items of the config package.
enum : int {
  // These are chunk numbers passed to ConfigItem. The enemy sets, door text and door areas are
  // chunks of the same package, but go by the ROOM_CONFIG_ names.
  CONFIG_LIGHTS = 1,
  CONFIG_SCREEN_EFFECTS = 2,
  CONFIG_CAMERA_AREAS = 3,
  CONFIG_START_POSITIONS = 5,
  CONFIG_ITEM_SET = 6,
  CONFIG_STAGE_EFFECTS = 7,
  CONFIG_MINI_DEMO = 8,
};
// A chunk number of the stage package, read through StageItem; it is unrelated to
// CONFIG_STAGE_EFFECTS, which has the same value in the config package.
constexpr int kStagePlayerData = 7;

// Gives a record only when the loader knows the file, its load has finished and its data is
// present. Every other case gives null, so callers need a single test for "not usable yet".
const SLoadOne* LoadedRecord(CGameLoader* loader, int type, int room) {
  const SLoadOneGame* one = loader->Find(type, room);
  const SLoadOne* record = one != nullptr ? one->loadOne : nullptr;
  return record != nullptr && record->state == LD_STATE_LOADED && record->data != nullptr ? record : nullptr;
}

}  // namespace

// ---- Room files ----
void* CSceneGameMain::ConfigItem(int item, uint32_t* size) const {
  // A missing package or room file gives null with a size of 0, because the size is cleared before
  // the lookup. Most set-up methods hand that pair straight on instead of treating an absent chunk
  // as an error.
  const SLoadOne* config = LoadedRecord(mpGameW->mpGameLoader, GAME_LOAD_CONFIG, mRoomNo);
  *size = 0;
  return config != nullptr ? config->GetChunk(item, size) : nullptr;
}

void* CSceneGameMain::StageItem(int item, uint32_t* size) const {
  const SLoadOne* stage = LoadedRecord(mpGameW->mpGameLoader, GAME_LOAD_STAGE, mRoomNo);
  *size = 0;
  return stage != nullptr ? stage->GetChunk(item, size) : nullptr;
}

// Takes one reference on each of the three room packages and holds the enemy packages. mFilesHeld
// records this so that ReleaseRoomFiles gives back exactly what was taken; mRoomNo must not change
// in between, since both sides use it as the key.
void CSceneGameMain::HoldRoomFiles() {
  CGameLoader* loader = mpGameW->mpGameLoader;
  for (int type : {GAME_LOAD_STAGE, GAME_LOAD_CONFIG, GAME_LOAD_THIRD}) loader->AddRef(type, mRoomNo);
  loader->HoldEnemyPackages();
  mFilesHeld = 1;
}

void CSceneGameMain::ReleaseRoomFiles() {
  // Without a matching HoldRoomFiles this does nothing, so it may be called after a set-up that
  // failed early, and calling it twice drops the references only once.
  if (mFilesHeld == 0 || mpGameW == nullptr) return;
  CGameLoader* loader = mpGameW->mpGameLoader;
  for (int type : {GAME_LOAD_STAGE, GAME_LOAD_CONFIG, GAME_LOAD_THIRD}) loader->ReleaseRef(type, mRoomNo);
  loader->UnholdEnemyPackages();
  mFilesHeld = 0;
}

// Switches the loading sign off, because RoomFilesReady may have switched it on, and sends the
// scene to its teardown with the failed result. The state has already changed when this returns,
// so callers must stop building at once.
void CSceneGameMain::FailSetUp(const char* what) {
  char line[128];
  std::snprintf(line, sizeof line, "room %d cannot be set up: %s is missing", mRoomNo, what);
  WinDebugLog(line);
  KernelAssertMsg(false, "false", line, kSource, __LINE__);
  gAppli.GetNowLoading().SetActive(false);
  mLeaveKind = GAME_MAIN_LEAVE_FAILED;
  SetState(GAME_MAIN_DELETE);
}

// ---- GAME_MAIN_INIT ----
bool CSceneGameMain::RoomFilesReady() {
  CGameLoader* loader = mpGameW->mpGameLoader;
  // Polled once per frame from INIT_FILES. Nothing is released or requested while either loader is
  // still busy.
  if (!loader->IsIdle() || !gLoadCtrl.IsAllIdle()) return false;
  if (loader->HasUnneededFiles()) {
    // Files of the previous room are still held: they go, and this room's are asked for again.
    loader->ReleaseUnneeded();
    if (mRoomNo == KESRIN_ROOM) ReleaseKesrinData();
    loader->LoadRoom(mRoomNo);
    gAppli.GetNowLoading().SetActive(true);
    return false;
  }
  return true;
}

// Selects the sound memory map, then starts one of three paths. Say the final room is open: set 6
// is requested and mWeaponSePending becomes 1. The next ordinary room finds the 1, requests the
// player's own weapons again and clears it. The room after that goes straight to its room bank.
// The flag lives in CGameW because it has to outlast this scene.
void CSceneGameMain::ChooseSoundBanks() {
  uint32_t size = 0;
  const int map = ChooseSoundMap(mRoomNo, ConfigItem(ROOM_CONFIG_ENEMY_SETS, &size) != nullptr);
  // A negative map number leaves the current memory map in place.
  if (map >= 0) gMseGrm.MemMapSet(map);
  const bool weaponsChanged = Event()->IsFinalRoomOpen(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), mRoomNo);
  if (weaponsChanged) {
    // The style is replaced in a local copy, so the mission's equipment record keeps what the
    // player really carries.
    uint8_t equip[GAME_EQUIP_BYTES];
    std::memcpy(equip, mpGameW->mEquip, sizeof equip);
    WriteU32LE(equip + EQUIP_STYLE, kWeaponSetChanged);
    mLoadSE.WeaponReq(equip);
    mpGameW->mWeaponSePending = 1;
    mStep = INIT_WEAPON_BANK;
  } else if (mpGameW->mWeaponSePending == 1) {
    mLoadSE.WeaponReq(mpGameW->mEquip);
    mpGameW->mWeaponSePending = 0;
    mStep = INIT_WEAPON_BANK;
  } else {
    mStep = INIT_ROOM_BANK;
    // RoomInit has to run before INIT_ROOM_BANK polls RoomLoad. This path calls it here; the
    // weapon paths call it once WeaponLoad has finished.
    mLoadSE.RoomInit(mRoomNo);
  }
}

// Shared by the first set-up and RebuildRoom. On failure FailSetUp has already chosen the way out,
// so the caller only has to return.
bool CSceneGameMain::CreateStageAndPlayer() {
  mpStage = CStage::Create();
  if (mpStage == nullptr) {
    FailSetUp("the stage work");
    return false;
  }
  mMediator.mpStage = mpStage;
  CPlayer* player = CPlayer::Create(gSystemData.GetU8(SYSTEM_DATA_CHARACTER), 0, 0);
  if (player == nullptr) {
    FailSetUp("the player work");
    return false;
  }
  mMediator.mpPlayer[PL_MAIN] = player;
  return true;
}

// Runs one step per call. A step that returns without changing mStep is waiting and is tried again
// on the next call. The order is files, weapon bank if needed, room bank, stage and player, enemy
// bank, its transfer, build.
void CSceneGameMain::UpdateInit() {
  CGameLoader* loader = mpGameW->mpGameLoader;
  switch (mStep) {
    case INIT_FILES:
      if (!RoomFilesReady()) return;
      // Checked before ChooseSoundBanks, which would otherwise read a missing config package as a
      // room without enemy sets.
      if (LoadedRecord(loader, GAME_LOAD_CONFIG, mRoomNo) == nullptr) return FailSetUp("the config package");
      ChooseSoundBanks();
      return;
    case INIT_WEAPON_BANK:
      if (!mLoadSE.WeaponLoad()) return;
      mStep = INIT_ROOM_BANK;
      mLoadSE.RoomInit(mRoomNo);
      return;
    case INIT_ROOM_BANK:
      if (mLoadSE.RoomLoad()) mStep = INIT_STAGE_AND_PLAYER;
      return;
    case INIT_STAGE_AND_PLAYER:
      gVram.SetReserveBlocks(kVramReserveBlocks);
      gVram.Clear();
      if (CreateStageAndPlayer()) mStep = INIT_ENEMY_BANK;
      return;
    case INIT_ENEMY_BANK:
      if (!loader->IsIdle()) return;
      loader->BuildEnemySeBank();
      mStep = INIT_ENEMY_BANK_TRANSFER;
      return;
    case INIT_ENEMY_BANK_TRANSFER:
      if (!loader->TransferEnemySeBank()) return;
      // The enemy sound data is released only after the transfer reports that it is done, since
      // the transfer may still need it as its source.
      loader->ReleaseEnemySe();
      mStep = INIT_BUILD;
      return;
    case INIT_BUILD:
      // The result can be dropped here: success has set GAME_MAIN_MAIN and each failure has gone
      // through FailSetUp, so the state already tells the outcome.
      BuildRoom();
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// ---- The room's pieces ----
bool CSceneGameMain::SetUpPlayer(const FVECTOR* position, float yaw) {
  SPlayerStatus status{};
  uint8_t equip[GAME_EQUIP_BYTES];
  std::memcpy(equip, mpGameW->mEquip, sizeof equip);
  if (Event()->IsFinalRoomOpen(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), mRoomNo)) {
    // In the final room the player gets style 3, although ChooseSoundBanks requested the weapon
    // sounds with 6. Both use copies, so mEquip is untouched.
    WriteU32LE(equip + EQUIP_STYLE, kWeaponSetPlayer);
  }
  MakeEquipSet(&status, equip);
  // The style counter's average goes on from room to room: the stored record does not hold it.
  status.styleSum = mpGameW->mStyleSum;
  status.styleWeight = mpGameW->mStyleWeight;
  for (CPlayer* player : mMediator.mpPlayer) {
    if (player != nullptr) player->Setup(&status);
  }
  if (position != nullptr) Player()->SetStartPosition(position, yaw, 0);
  return true;
}

void CSceneGameMain::SetUpEvent() {
  CEventMission* event = Event();
  event->SetLinks(this, &mEnemySetCtrl, mpGameW->mpBgmMgr);
  // mNowStage holds the room number only while the room is being built. BuildRoom and RebuildRoom
  // set it back to -1 afterwards, which is what lets this check hold the next time.
  KernelAssert(event->mNowStage == -1, "mNowStage == -1", kSource, __LINE__);
  event->BeginRoom(mRoomNo);
  event->mNowStage = static_cast<int16_t>(mRoomNo);
  event->SetScene(EVS_ROOM, mRoomNo);
  event->EnterBlock();
}

void CSceneGameMain::SetUpDoorEvents() {
  uint32_t textSize = 0;
  uint32_t areaSize = 0;
  const void* text = ConfigItem(ROOM_CONFIG_DOOR_TEXT, &textSize);
  const void* areas = ConfigItem(ROOM_CONFIG_AREAS, &areaSize);
  mDoorEvent.mpEventMission = Event();
  mDoorEvent.Init(static_cast<const char*>(text), textSize, static_cast<const uint8_t*>(areas), areaSize,
                  Event()->GetDoorNo());
}

void CSceneGameMain::SetUpLights() {
  uint32_t size = 0;
  const void* lights = ConfigItem(CONFIG_LIGHTS, &size);
  // A refused light block does not stop the set-up: it is logged and the room goes on.
  if (!mStaticLights.Load(lights, size)) WinDebugLog("the room's light block is refused: no static lights");
  mStaticLights.Apply(&mLightMgr);
}

// Needs the stage and the player to exist and the stage package to be loaded, as the record is
// used without a test. BuildRoom checks the package first and then holds a reference to it.
void CSceneGameMain::SetUpStage() {
  uint32_t size = 0;
  SLoadOne* stage = const_cast<SLoadOne*>(LoadedRecord(mpGameW->mpGameLoader, GAME_LOAD_STAGE, mRoomNo));
  mpStage->SetStageData(stage->data, stage->GetDataSize());
  CStageSetSetup::Setup(stage->data, stage->GetDataSize(), 0);
  Player()->SetStageData(StageItem(kStagePlayerData, &size));
}

void CSceneGameMain::SetUpScreenEffects() {
  uint32_t size = 0;
  void* sets = ConfigItem(CONFIG_SCREEN_EFFECTS, &size);
  if (sets != nullptr && mScrEfcGenerator.SetData(sets, size)) mScrEfcGenerator.SetEffectSet(0);
}

// Binds the table before SetPlayerStart reads it; BuildRoom then takes the camera heading from the
// same table.
void CSceneGameMain::SetUpStartPosition() {
  uint32_t size = 0;
  const void* data = ConfigItem(CONFIG_START_POSITIONS, &size);
  mStartPos.Bind(data, size);
  SetPlayerStart(mStartPosNo);
}

void CSceneGameMain::SetUpCameras(float heading) {
  uint32_t size = 0;
  const void* areas = ConfigItem(CONFIG_CAMERA_AREAS, &size);
  mCameraCtrl.SetAreaData(areas, size);
  // Default values stand in when the stage has no configuration, so the code below can read
  // through one pointer in both cases.
  const ConfigFactroy none;
  const ConfigFactroy* config = mpStage->GetConfig();
  if (config == nullptr) config = &none;
  mCameraPlayer.Init();
  // The boss camera is a player camera with a state of its own on top: both parts start afresh
  // (a boss camera left releasing in the last room would let the next request go at once).
  mCameraBoss.CCameraPlayer::Init();
  mCameraBoss.Init();
  for (CCameraPlayer* camera : {static_cast<CCameraPlayer*>(&mCameraPlayer), static_cast<CCameraPlayer*>(&mCameraBoss)}) {
    camera->SetConfig(config->camRotX, config->camLen[0], config->camLen[1]);
    camera->SetInitPositions(config->camInit, config->camInitNum);
  }
  mCameraPlayer.ResetBehind(heading);
  mCameraBoss.ResetBehind(heading);
  // A configured field of view of 0 or less keeps the camera's own value. Only the player camera
  // takes it, not the boss camera.
  if (config->camAov > 0.0f) mCameraPlayer.mFov = config->camAov;
  // Only a negative shadow value means "not set": -1 gives mode 2, while 0 is kept as mode 0.
  mCameraCtrl.Start(static_cast<uint8_t>(config->shadow >= 0 ? config->shadow : kDefaultShadowMode));
  mCameraCtrl.Update();
  const void* flights = ConfigItem(CONFIG_MINI_DEMO, &size);
  mCameraMiniDemo.SetData(flights, size);
}

void CSceneGameMain::SetUpItems() {
  uint32_t size = 0;
  const void* items = ConfigItem(CONFIG_ITEM_SET, &size);
  ItemSetRoom(items, size);
}

// RebuildRoom leaves this out, so the kill counter, the appear flags and the attack permits carry
// on after a visit to the shop.
void CSceneGameMain::SetUpEnemies() {
  uint32_t size = 0;
  mEnemySetCtrl.mpGameLoader = mpGameW->mpGameLoader;
  const void* sets = ConfigItem(ROOM_CONFIG_ENEMY_SETS, &size);
  mEnemySetCtrl.SetData(sets, size);
  mEnemySetCtrl.mAppear[0] = 0;
  mEnemySetCtrl.mAppear[1] = 0;
  mEnemySetCtrl.mPermitAttack.SetAttackNum(kPermitAttackSlots);
  mEnemySetCtrl.mRoomValue = 100.0f;
  mEnemySetCtrl.mKillCounter = 0;
  // These two resets reach state that is not a member of the scene, so making a new scene for the
  // room would not clear it.
  EmSubResetCameraZone();
  Em032ResetSpawnBudget();
}

CUIDCockpit00* CSceneGameMain::GetHud() const { return mpCockpit00.Get(); }

// A staff roll room gets the basic display and the roll; other rooms get the second cockpit part,
// the lock-on cursor and the combo display as well. False is returned only when the staff roll
// cannot be created.
bool CSceneGameMain::SetUpHud() {
  SLoadOne* file = gLoadCtrl.GetLoadedOne(LD_KIND_STAY, kHudStaySlot);
  mpCockpit00 = CUIDCockpit00::Create(file, nullptr);
  Event()->SetHud(mpCockpit00.Get());
  if (mMediator.mStaffRollRoom != 0) {
    CStaffRoll* roll = CStaffRoll::Create(0);
    if (roll == nullptr) return false;
    Event()->SetStaffRoll(roll);
    return true;
  }
  mpCockpit02 = CUIDCockpit02::Create(file, mpGameW->mEquip);
  // The lock-on cursor runs on its own; nothing of the room asks for it again.
  CUIDLockOnCursor::Create(file);
  mpStylishCombo = CUIDStylishCombo::Create(file);
  return true;
}

bool CSceneGameMain::SetUpEffects() {
  SLoadOne* third = const_cast<SLoadOne*>(LoadedRecord(mpGameW->mpGameLoader, GAME_LOAD_THIRD, mRoomNo));
  SLoadOne* common = gLoadCtrl.GetLoadedOne(LD_KIND_COMMON, 0);
  // Tested before the effect system is started, so this return leaves mEffectsUp as it was and
  // TearDownEffects has nothing extra to undo.
  if (third == nullptr) return false;
  EffectSystemInit();
  StgEfcInitTexture();
  if (common != nullptr) EffectSystemLoadPack(common->data, common->GetDataSize(), EFFECT_LOAD_MODE_COMMON);
  EffectSystemLoadPack(third->data, third->GetDataSize(), EFFECT_LOAD_MODE_ROOM);
  uint32_t size = 0;
  const void* list = ConfigItem(CONFIG_STAGE_EFFECTS, &size);
  // The stage effects are created after the common and room packs have been loaded.
  StgEfcCreateAll(list, size);
  mEffectsUp = 1;
  return true;
}

void CSceneGameMain::TearDownEffects() {
  // mEffectsUp pairs this with SetUpEffects: a second call, or one for a room whose effects never
  // came up, does nothing.
  if (mEffectsUp == 0) return;
  EffectSystemTerm();
  StgEfcReleaseTexture();
  mEffectsUp = 0;
}

void CSceneGameMain::SetUpSound() {
  const MseEffectMode mode = GetRoomEffectMode(mRoomNo);
  gMseGrm.SetEffectMode(&mode);
  gMseGrm.ClearSeBanks();
}

// ---- The room built (the set-up's last step) ----
bool CSceneGameMain::BuildRoom() {
  CGameLoader* loader = mpGameW->mpGameLoader;
  gAppli.GetNowLoading().SetActive(false);
  if (LoadedRecord(loader, GAME_LOAD_STAGE, mRoomNo) == nullptr) {
    FailSetUp("the stage package");
    return false;
  }
  if (LoadedRecord(loader, GAME_LOAD_THIRD, mRoomNo) == nullptr) {
    FailSetUp("the third package");
    return false;
  }
  // References are taken only once both packages are known to be loaded, so the two failures above
  // leave nothing to give back.
  HoldRoomFiles();
  SetUpPlayer(nullptr, 0.0f);
  // The lock-on lists may still hold the previous room's targets, whose works are gone.
  CLockOnTarget::ResetAll();
  SetUpEvent();
  SetUpDoorEvents();
  SetUpLights();
  SetUpStage();
  SetUpScreenEffects();
  SetUpStartPosition();
  SStartPos start{};
  // Uses the same fallback as SetPlayerStart, so camera and player agree: with start position 7 in
  // a table of 4 entries, the first lookup fails and entry 0 supplies the heading. With no entry
  // at all the player's current yaw is used.
  const bool placed = mStartPos.Get(mStartPosNo, &start) || mStartPos.Get(0, &start);
  SetUpCameras(placed ? start.yawDegrees * kDegreesToRadians : Player()->GetYaw());
  SetUpItems();
  SetUpEnemies();
  // Reset before the display is made, so even a failure in SetUpHud leaves the -1 that SetUpEvent
  // expects.
  Event()->mNowStage = -1;
  if (!SetUpHud()) {
    FailSetUp("the staff roll");
    return false;
  }
  SetUpEffects();
  gMessageMgr.Init();
  mpGameW->SetMessage();
  mCollisionGame.ResetAttackNo();
  SetUpSound();
  const bool white = gGameMainWhiteFade != 0;
  // Cleared as soon as it is read, so a white door affects only the room directly behind it.
  gGameMainWhiteFade = 0;
  gFadeControl.FadeIn(white ? kFadeWhite : kFadeBlack, kRoomFadeFrames);
  SetState(GAME_MAIN_MAIN);
  Event()->RewindBlock();
  // Runs the enemy-set control once within the set-up, after the event block has been rewound.
  mEnemySetCtrl.Move();
  mCaption = StartCaption(mRoomNo, gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0);
  return true;
}

// ---- The room rebuilt after the customize shop, the player where it stood ----
bool CSceneGameMain::RebuildRoom() {
  if (!CreateStageAndPlayer()) return false;
  SetUpPlayer(&mSavedPos, mSavedYaw);
  SetUpEvent();
  SetUpDoorEvents();
  SetUpStage();
  SetUpScreenEffects();
  // The cameras follow the new player.
  SetUpCameras(mSavedYaw);
  SetUpItems();
  Event()->mNowStage = -1;
  if (!SetUpHud()) {
    FailSetUp("the staff roll");
    return false;
  }
  SetUpEffects();
  mCollisionGame.ResetAttackNo();
  Event()->RewindBlock();
  return true;
}
