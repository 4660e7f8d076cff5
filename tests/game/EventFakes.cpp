#include "EventFakes.h"

#include <algorithm>

#include "game/CEvent.h"
#include "game/CItem.h"
#include "game/CItemGet.h"
#include "low/KernelStep.h"

namespace fake {

std::vector<std::string>& EventLog() {
  static std::vector<std::string> log;
  return log;
}

bool Logged(const std::string& entry) {
  const auto& log = EventLog();
  return std::find(log.begin(), log.end(), entry) != log.end();
}

namespace {
void Note(const std::string& name, int a = 0) { EventLog().push_back(name + " " + std::to_string(a)); }

// An orb that stays where it is put.
class Orb : public CItemOrb {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};
Orb gOrbs[8];
int gNextOrb = 0;
CItemOrb* MakeOrb() { return &gOrbs[gNextOrb++ % 8]; }
}  // namespace

}  // namespace fake

using fake::Note;


void CItemGet::Request(int kind, int form) {
  Note("ItemGet " + std::to_string(kind), form);
  ++mQueueNum;
}
void CItemGet::Init() { Note("ItemGetInit"); }
bool CItemGet::Update() {
  mReadIndex = mQueueNum;
  return true;
}

uint8_t ItemHeldKind = 255;

// Categories: 0 the orbs 0..4 and 10..15; 1 the pickups 5..9, 16..21 and 58; 2 the others.
int ItemGetCategory(int kind) {
  if ((kind >= 0 && kind <= 4) || (kind >= 10 && kind <= 15)) return 0;
  if ((kind >= 5 && kind <= 9) || (kind >= 16 && kind <= 21) || kind == 58) return 1;
  return 2;
}
bool ItemIsNotOrb(int kind) { return ItemGetCategory(kind) != 0; }
CItemOrb* ItemCreateAt(int kind, const FVECTOR*, bool) {
  Note("ItemCreateAt", kind);
  return fake::MakeOrb();
}
CItemOrb* ItemCreateOnce(int kind, int key, const FVECTOR*, bool) {
  Note("ItemCreateOnce " + std::to_string(kind), key);
  return fake::MakeOrb();
}
bool ItemDropOrbs(int amount, const FVECTOR*, float) {
  Note("ItemDropOrbs", amount);
  return true;
}
bool ItemDropOrbsEx(int amount, const FVECTOR*, float, bool) {
  Note("ItemDropOrbsEx", amount);
  return true;
}
CItemOrb* ItemDropScatterRange(int kind, const FVECTOR*, float, float) {
  Note("ItemDropScatterRange", kind);
  return fake::MakeOrb();
}
bool ItemIsOrbPresent() { return false; }
void ItemSetRoom(const void*, uint32_t size) { KernelStepArg("ItemSetRoom", static_cast<int>(size)); }
