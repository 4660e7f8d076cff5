#pragma once
// What the routine enemies (the splitting flyer, the fading grabber) share: the pooled create, the
// package items and the model half of the set-up, and the routine rows' wait times and turn steps.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "game/enemy/com/CCom.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "low/KernelAssert.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CBone;
class CCharTblMgr;
class CDraw;
class CDrawUV;
class CModel;
class CNonPlayer;
class CWork;
struct SEm014DamageTable;
struct SEm014RoutineRow;
struct SEnemyCreateData;
struct SMotionBank;

// The package items every routine enemy holds at the same place.
constexpr int EM_ROUTINE_ITEM_TEXTURES = 0;
constexpr int EM_ROUTINE_ITEM_MODEL = 1;
constexpr int EM_ROUTINE_ITEM_TEXANIM = 2;
constexpr int EM_ROUTINE_ITEM_MOTIONS = 8;

// The pooled create of `Enemy` with `Bones` bones: the create record copied, the package kept with
// what its loader holds of it. Null when memory runs out.
template <class Enemy, int Bones>
CNonPlayer* EmRoutineCreate(SEnemyCreateData* record, void* package) {
  CWorkPull pull;
  Enemy* enemy = pull.Start<Enemy>(ENEMY_WORK_LIST);
  if (enemy == nullptr) return nullptr;
  pull.UseBoneFrames(&enemy->mBoneFrames);
  pull.AllocBones(enemy->mpBones, Bones);
  if (!pull.End()) return nullptr;
  enemy->mBoneFrameNum = Bones;
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  enemy->mpPackage = package;
  enemy->mPackageSize = CNonPlayerDeath::LoadedPackageSize(package, record);
  return enemy;
}

// The frame of a routine enemy: the speed and the frame's start state, then its step 0 (set-up),
// 1 (running) or 2 (dying); step 3 rests, any other is reported under `source` and `line`.
template <class Enemy, class Setup, class Run, class Die>
void EmRoutineMove(Enemy* enemy, Setup setup, Run run, Die die, const char* source, int line) {
  enemy->UpdateSpeed();
  enemy->mMotionSpeed = enemy->mSpeed;
  enemy->mPrevPos = enemy->mPos;
  enemy->mStatusFlags = 0;
  switch (enemy->CWork::mStep[0]) {
    case 0:
      setup();
      break;
    case 1:
      run();
      break;
    case 2:
      die();
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", source, line);
      break;
  }
}

// The damage rates, filters, gauges and style points of a damage block: any enemy's 84-byte row
// of class and type rates, ignore bytes, vitality, the two gauges and style points.
template <class Block>
void EmRoutineBindDamage(SEnemyDamageParam* param, const Block& table) {
  std::copy(std::begin(table.classRate), std::end(table.classRate), param->damage.rates.classRate);
  std::copy(std::begin(table.typeRate), std::end(table.typeRate), param->damage.rates.typeRate);
  param->damage.ignore[0] = table.filter[0];
  param->damage.ignore[1] = table.filter[1];
  param->damage.guardRates = param->damage.rates;
  param->calc = SDamageCalcParam{table.hp, table.gauge1, table.gauge2};
  param->styleExp = table.styleExp;
}
// True when `pos` lies more than 1000 outside the current room's grid (false with no room).
bool EmRoutineOutsideRoom(const FVECTOR& pos);

// Items 0 .. count-1 of the package; false, reported under `source`, at the first one missing or
// outside the package.
bool EmRoutinePackageItems(void* package, uint32_t packageSize, int count, void** items, uint32_t* sizes,
                           const char* source);

// The difficulty value of the game in play; 0 without one.
float EmRoutineDifficulty();

// The body's model and motions, from the items at the places above.
struct SEmRoutineModel {
  CDraw* draw;
  CDrawUV* drawUV;
  std::string* uvText;  // the texture animation's text, copied so that it ends where its item ends
  SMotionBank* motionBank;
  CBone** bones;
  const FMATRIX** boneMatrix;  // each bone's world matrix; null past the skeleton
  int bonesHeld;
  int* boneCount;
  const char* jointCheck;  // how the skeleton check reads when it fails
};

// The model on its textures, its skeleton checked against the bones held (a larger one would be
// written past them), the texture animation, the motions on the bones and the bone matrices. The
// model, or null (reported under `source`) when a step fails.
CModel* EmRoutineSetupModel(const SEmRoutineModel& body, void* const* items, const uint32_t* sizes,
                            const char* source);

// Routine `n` from its first sub-step; a dead body or the running routine keeps it.
void EmRoutineChange(CWork* work, float hp, int n);
// The character table's entry `n` unless it is the motion already playing.
void EmRoutineMotion(CCharTblMgr* table, uint8_t* motionNo, int n);
// The row's wait at the level: its base time and a random part of its extra time.
float EmRoutineWaitTime(const SEm014RoutineRow& row, int level);
// The row's turn speed at the level and work speed, in 16-bit angle units per frame.
int16_t EmRoutineTurnStep(const SEm014RoutineRow& row, int level, float speed);

// The death actions 20 and 21 of a routine enemy: the gauge gift to the others, the attacker
// taken, the dying step from its start with the vitality 0. Nothing while it dies; any other
// action is ignored (above 22 reported under `source` and `line`).
template <class Enemy>
void EmRoutineSetAction(Enemy* enemy, int32_t action, const char* source, int line) {
  if (enemy->CWork::mStep[0] == 2) return;
  if (action == COM_ACT_DEATH_GROUND || action == COM_ACT_DEATH_AIR) {
    enemy->GivePowerUpGauge();
    enemy->SetAttacker(enemy->mpLastAttacker.GetLinked(), &enemy->mDamageParam);
    enemy->CWork::mStep[0] = 2;
    enemy->CWork::mStep[1] = enemy->CWork::mStep[2] = enemy->CWork::mStep[3] = 0;
    enemy->mDamageResult.hp = 0.0f;
    return;
  }
  if (action > 22) KernelAssert(false, "false", source, line);
}

// The edges of a routine enemy's power-up, its effects following `matrix`: the rise starts the
// aura `auraNo` into *aura (ending with its parent when `endWithParent`), the tinted glow 220 and
// sound 90, unless an aura is already kept; the fall ends the kept aura, starts the tinted glow
// 233 and sound 92, unless none is kept.
void EmRoutineBeginPowerUp(TWorkRef<CWork>* aura, int auraNo, const FMATRIX* matrix, const FVECTOR& position, bool endWithParent);
void EmRoutineEndPowerUp(TWorkRef<CWork>* aura, const FMATRIX* matrix, const FVECTOR& position);
