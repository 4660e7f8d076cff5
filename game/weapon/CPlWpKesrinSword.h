#pragma once
// The rival characters' sheathed swords (id 14 and id 11): a sword model on two bones and a
// scabbard model whose strap of ten bones hangs from up to ten chain constraints. The second one
// adds shadows, a character table for the sword and its own pair of hold bytes.
#include "game/world/CCharTblMgr.h"
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CBone.h"
#include "high/motion/CCnsChain.h"

class CPlWpKesrinSword : public CPlayerWeapon {
 public:
  static constexpr int kSwordBones = 2;
  static constexpr int kStrapBones = 10;
  static constexpr int kBones = kSwordBones + kStrapBones;
  static constexpr int kChains = 10;

  static CPlayerWeapon* Create(CPlayer* player, int id);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void PostMove() override;
  CBone* GetBone(int index) override;
  const FMATRIX* GetTipMatrix() override { return &mPublished; }

  CBone* mpBones[kBones] = {};
  CHeapFrame mBoneFrames[kBones];
  CDraw mSword;
  CDraw mScabbard;
  CCnsChain mChain[kChains];
  int32_t mChainNum = 0;
  SMotionBank mMotion;
  FMATRIX mSwordLocal{};
  FMATRIX mSwordWorld{};
  FMATRIX mScabbardLocal{};
  FMATRIX mScabbardWorld{};
  FMATRIX mStrapBase{};
  FMATRIX mPublished{};

 protected:
  // The models, the sword motion, the chains and (second sword) shadows and table; false (reported
  // with the source) on failure.
  bool Setup(const char* source, const int lines[3]);
  // The actor set-up stays reachable beside the models' set-up.
  using CPlayerWeapon::Setup;
  CBone** StrapBones() { return &mpBones[kSwordBones]; }
  const FMATRIX* StrapRoot() const { return mpBones[kSwordBones]->mpWorld; }
  // The scabbard's world matrix at a parent, its chains carried along.
  void PlaceScabbard(const FMATRIX* parent);
};

class CPlWpNewKesrinSword : public CPlWpKesrinSword {
 public:
  // The hold bytes whose table starts a motion of its own.
  static bool StartsTable(int holdByte);

  static CPlayerWeapon* Create(CPlayer* player, int id);

  void Move() override;
  void Draw() override;
  void OnExit() override;
  void PostMove() override;
  void SetPartFlag(int index, int value) override;

  CDrawShadow mSwordShadow;
  CDrawShadow mScabbardShadow;
  CCharTblMgr mTable;
  CModel* mTableModels[1] = {};  // the table keeps this list
  uint8_t mPartFlag[2] = {};
  uint8_t mSwordHold = 0;     // the sword's hold byte of the last frame
  int32_t mSettleSteps = 0;   // skeleton steps of the second frame
};
