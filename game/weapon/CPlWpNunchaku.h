#pragma once
// The three-section staff (id 1): a main model with its own animated skeleton, character table and
// attack collision, and three section models whose bones are laid along the lines between main
// bones every frame.
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CBone.h"

class CAfterImage;

class CPlWpNunchaku : public CPlayerWeapon {
 public:
  static constexpr int kMainBones = 11;
  static constexpr int kSections = 3;
  static constexpr int kSectionBones = 5;
  static constexpr int kBones = kMainBones + kSections * kSectionBones;

  static CPlayerWeapon* Create(CPlayer* player, int id);
  // The table a hold mode starts (attack 38 has its own for modes 19, 24 and 25).
  static int TableOf(int holdMode, int attackId);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void PostMove() override {}
  void PreMove() override;
  // The staff's own collision reports its hits: they go to the player.
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void OnRepel(const SAttackStatus* status, IActor* other) override;
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;

  CBone* mpBones[kBones] = {};
  CHeapFrame mBoneFrames[kBones];
  CDraw mDraw;                   // the main model
  CDraw mSectionDraw[kSections];
  CDrawShadow mShadow;
  CCharTblMgr mTable;
  CModel* mTableModels[1] = {};  // the table keeps this list
  CCollisionMgr mCollision;
  SMotionBank mMotion;
  TWorkRef<CAfterImage> mTrail[kSections];
  CEffectRef mEffect;
  uint8_t mParticleDone = 0;
  FMATRIX mWorld{};
  FMATRIX mLocal{};

 private:
  bool FirstFrame();
  void StartTable(bool changed);
  void LaySections();
};
