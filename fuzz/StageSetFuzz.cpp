// Stage-set texts as a room reads them: the text read in the game phase with a package of set
// models of the joint counts the gimmicks ask for, every set offered the mixin's operations the
// event commands call (numbers inside and outside what the sets hold), some frames run; then the
// same text read in the demo phase. The input is the set text.
#include <cstdint>
#include <string>
#include <vector>

#include "rigs/FakeRoom.h"
#include "fuzz/FuzzCommon.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "game/stage/CStageSet.h"
#include "rigs/StageSetRig.h"
#include "rigs/TempInstall.h"

namespace {

constexpr int kFrames = 6;

// Set models 0 to 7: joint counts the gimmicks ask for (one, a scene model, and the counts of the
// switch, the pendulums, the roads, the lifts and the statue), each with a bank of two motions.
std::vector<uint8_t> SetModels() {
  static const int kJoints[] = {1, 1, 2, 12, 14, 16, 20, 65};
  std::vector<rigs::SetModelEntry> entries;
  for (int n = 0; n < 8; ++n) {
    entries.push_back({n, rigs::SetModel(kJoints[n], n == 1 ? "SCM " : "MOD "), rigs::SetMotions({10.0f, 30.0f},
                                                                                                   kJoints[n])});
  }
  return rigs::SetModelPackage(entries);
}

// What the event commands ask of a set: start, stop, parts, flags, motions and matrices.
void Operate(CStageSet* set) {
  for (int value : {0, 1, 2, 9, -1, 527}) {
    set->Start(value);
    set->ShowPart(value);
    set->HidePart(value);
    set->SetPartColor(value, 0x404040);
    set->PlayMotion(value, value & 1);
    set->GetMatrix(value);
  }
  set->SetColor(0x808080);
  for (int flag = 0; flag < 13; ++flag) set->SetFlagNo(flag);
  set->Stop(0);
  set->Start(0);
}

void Run(rigs::StageSetRig& rig, const std::string& text, const std::vector<uint8_t>& models, int phase) {
  rig.Read(text, models, phase);
  for (CStageSet* set : rigs::StageSetRig::Sets()) Operate(set);
  rig.Frames(kFrames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rigs::TempInstall install;
  static const std::vector<uint8_t> models = SetModels();
  GameTablesReset();
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 3);
  // The text as the package holds it: its bytes, which the reader ends at a NUL or their end.
  const std::string text(reinterpret_cast<const char*>(data), size);
  rigs::StageSetRig rig(100, false);
  Run(rig, text, models, 0);
  rig.Reset();
  Run(rig, text, models, 1);
  return 0;
}
