/*
 * Writes game packs for room tests and runs the end-of-frame and clean-up steps between them. The
 * clean-up helpers request kills and then run the work passes themselves, so the works are gone on
 * return.
 */
#include "tests/support/RoomFixture.h"

#include "game/effect/CEfc.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/StgEfc.h"
#include "high/screen/CFadeControl.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/work/CWorkMove.h"
#include "low/EngineDma.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "rigs/TempInstall.h"

namespace test {

void WriteGamePack(const rigs::TempInstall& install, const std::vector<formats::RoomFiles>& rooms,
                   const std::vector<std::pair<int, std::vector<uint8_t>>>& files) {
  install.WriteFile("data/GData.pak", formats::GamePackBytes(rooms, files));
}

void EndAppliFrame() {
  cpSprReset();
  GraphResetOtLists();
  gScrEfcMgr.Render();
  gFadeControl.Update();
  // Flips the buffer index between 0 and 1 for the next frame.
  gGraphEnv.bufferIndex ^= 1;
}

void EndEffectWorks() {
  for (CWork* work = gWorkMove.GetHead(EFC_WORK_LIST); work != nullptr; work = work->GetNext()) work->RequestKill();
  // Killed works are destroyed two passes later.
  for (int pass = 0; pass < 3; ++pass) gWorkMove.MoveList(EFC_WORK_LIST);
}

void EndRoomLeftPlaying() {
  gWorkMove.KillAll();
  // Killed works are destroyed two passes later.
  for (int pass = 0; pass < 3; ++pass) gWorkMove.Move();
  // The effect system and stage texture go last, after the passes that destroy the works.
  EffectSystemTerm();
  StgEfcReleaseTexture();
}

}  // namespace test
