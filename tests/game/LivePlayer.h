#pragma once
// The room's player as the cameras and effect works see it: a live work (created, but in no work
// list, so the test's frames never move it) with the 24 bones of its first form, each on its own
// world matrix (the identity until a test moves it).
#include "game/player/CPlayer.h"
#include "high/work/CWorkMove.h"
#include "tests/support/TestBones.h"

namespace test {

class LivePlayer {
 public:
  void Attach(CPlayer* player) {
    CWork::LinkCreated(player, PL_WORK_LIST);
    gWorkMove.Unlink(player);
    for (int i = 0; i < PL_FORM_BONES; ++i) player->mpBone[i] = mBones.pointers[static_cast<size_t>(i)];
  }
  // The world matrix of bone i of the form.
  FMATRIX& Bone(int i) { return mBones.worlds[static_cast<size_t>(i)]; }

 private:
  TestBones<PL_FORM_BONES> mBones;
};

}  // namespace test
