#pragma once
// The heart of the organ room in a stage-set rig: its model package and a heart in battle.
#include <vector>

#include "game/stage/organ/CStageSetHeart.h"
#include "rigs/StageSetRig.h"

namespace test {

// Model 0 of n joints with the six motions of the heart: exposure and attack 80 frames long (the
// heart turns weak or strong 55 frames into them), the others 10.
inline std::vector<uint8_t> HeartModels(int joints = 9) {
  return rigs::SetModelPackage({{0, rigs::SetModel(joints), rigs::SetMotions({10.0f, 80.0f, 10.0f, 10.0f, 80.0f, 10.0f})}});
}

// The room's heart (set 1000 at the origin), its battle and fight begun and one frame run; null
// when it was not made.
inline CStageSetHeart* FightingHeart(rigs::StageSetRig& rig) {
  EXPECT_TRUE(rig.Read("# GAME # SET 1000 HEART model 0 pos 0 0 0 #", HeartModels()));
  CStageSetHeart* heart = CStageSetHeart::Find();
  if (heart == nullptr) return nullptr;
  heart->Start(1);
  heart->Start(2);
  rig.Frame();
  return heart;
}

}  // namespace test
