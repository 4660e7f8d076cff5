/*
 * Turns item-get calls into text entries in one process-wide log that nothing here clears, so
 * entries from earlier calls stay until a test empties it.
 */
#include "EventFakes.h"

#include <algorithm>

#include "game/CEvent.h"
#include "game/CItemGet.h"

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
}  // namespace

}  // namespace fake

using fake::Note;

void CItemGet::Request(int kind, int form) {
  Note("ItemGet " + std::to_string(kind), form);
  ++mQueueNum;
}
void CItemGet::Init() { Note("ItemGetInit"); }
bool CItemGet::Update() {
  // Catches the read index up in one call: after two more requests it moves by two.
  mReadIndex = mQueueNum;
  return true;
}

