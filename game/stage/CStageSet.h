#pragma once
// The stage-set mixin that every stage gimmick carries, the look-ups over the room's gimmicks,
// and the few gimmick classes the event script commands by name.
#include <cstdint>

#include "low/Vu0.h"

enum : int {
  SSTYPE_ANY = 0,
  SSTYPE_STAY = 2,
  SSTYPE_SEAL = 5,
  SSTYPE_SWITCH = 6,
  SSTYPE_CRYSTAL = 18,
  SSTYPE_TRUCK = 27,
};

class CStageSet {
 public:
  virtual ~CStageSet() = default;
  // Gimmick-defined operations, in slot order (operations 1 to 9).
  virtual void Start(int value) {}
  virtual void Stop(int value) {}
  virtual void ShowPart(int part) {}
  virtual void HidePart(int part) {}
  virtual void SetPartColor(int part, int colour) {}
  virtual void SetColor(int colour) {}
  virtual const FMATRIX* GetMatrix(int joint) { return nullptr; }
  virtual void SetFlagNo(int value) {}
  virtual void PlayMotion(int motion, int mode) {}

  // The set of the room with that number and type (SSTYPE_ANY: any type), or null.
  static CStageSet* SearchStageSet(int number, int type);
  // The sets with a number; null at the end.
  static CStageSet* IterateStartNo(int number);
  static CStageSet* IterateNextNo();
  // The room's breakable stage sets not yet broken.
  static int CountBreakRest();

  int mType = 0;
  int mNo = -1;
};

class CStageSetSeal : public CStageSet {
 public:
  // Closes the seal: with the flag set it plays its closing, else it is closed at once.
  void SealOn(int flag, int sealType);
  void SealOff(int flag);
};

class CStageSetCrystal : public CStageSet {
 public:
  void Trigger();
};

class CStageSetSwitch : public CStageSet {
 public:
  float mTimer = 0.0f;
};

class CStageSetTruckEnemy {
 public:
  // Spawns an enemy of that id into the first free of the truck's three places.
  void RequestEnemy(int enemyId, int appearType);
};

class CStageSetTruck : public CStageSet {
 public:
  CStageSetTruckEnemy* CreateTruckEnemy(float x, float y, float z, int value);
  uint8_t mEndFlag = 0;  // 1 once the run has ended
};

// Creates the room's stage gimmicks of a phase (0 the room, 1 a cutscene) from the set text of
// the room's stage package.
class CStageSetSetup {
 public:
  static void Setup(void* stagePackage, uint32_t size, int phase);
};
