/*
 * Runs enemy packages through the real load path: it gives each group a file number, builds a pack
 * with the packages at those numbers, then turns the load loop until the loader has them all or
 * the frames run out. The destructor detaches the room first, then releases the loads and resets
 * the tables.
 */
#include "rigs/LoadedEnemyGroups.h"

#include <map>
#include <string>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/core/GameTables.h"
#include "high/work/CLoad.h"
#include "rigs/FakeRoom.h"
#include "formats/PackWriter.h"
#include "win32/WinAfs.h"

namespace rigs {

using namespace formats;

namespace {

constexpr int kFirstExtraFile = 900;
constexpr int kExtraSoundFile = 899;
constexpr int kLoadFrames = 200;

}  // namespace

LoadedEnemyGroups::LoadedEnemyGroups(const std::vector<std::pair<int, std::vector<uint8_t>>>& groups,
                                     Room* room)
    : room_(room) {
  // Groups without a built-in file get one of their own through the game tables.
  GameTablesReset();
  std::string lines;
  int extra = kFirstExtraFile;
  std::map<int, int> fileOf;
  for (const auto& [group, bytes] : groups) {
    const SFileDesc* builtIn = GetEnemyGroupDesc(group);
    if (builtIn != nullptr) {
      fileOf[group] = builtIn->fileNo;
      continue;
    }
    fileOf[group] = extra;
    // With group 50 as the first extra one, the line reads 50 0:900 0:899.
    lines += std::to_string(group) + " 0:" + std::to_string(extra) + " 0:" + std::to_string(kExtraSoundFile) + "\n";
    ++extra;
  }
  if (!lines.empty()) install_.WriteText("data2/gametables.txt", "[enemy-groups]\n" + lines);
  // The lookups above used the tables as they were before the text was written; this second reset
  // drops that state.
  GameTablesReset();

  std::map<int, std::vector<uint8_t>> files;
  for (const auto& [group, bytes] : groups) files[fileOf[group]] = bytes;
  formats::PackWriter pack;
  const int last = files.empty() ? 0 : files.rbegin()->first;
  // A file's number is its position in the pack, so each unused number below the last gets a
  // filler of 16 zero bytes.
  for (int number = 0; number <= last; ++number) {
    const auto it = files.find(number);
    pack.AddEntry(it != files.end() ? it->second : std::vector<uint8_t>(16, 0));
  }
  install_.WriteFile("data/GData.pak", pack.Build());
  WinAfsReset();
  AfsInit();
  gLoadCtrl.Init();

  for (const auto& entry : groups) loader.Load(GAME_LOAD_ENEMY, entry.first);
  for (int frame = 0; frame < kLoadFrames && !ready_; ++frame) {
    AfsUpdate();
    gLoadCtrl.Update();
    loader.Update();
    // Taken as true, then cleared by any group still missing; with no groups the first frame is
    // enough.
    ready_ = true;
    for (const auto& entry : groups) ready_ = ready_ && loader.GetData(GAME_LOAD_ENEMY, entry.first) != nullptr;
  }
  if (room_ != nullptr) {
    room_->world.mpGameLoader = &loader;
    room_->enemySets.mpGameLoader = &loader;
  }
}

LoadedEnemyGroups::~LoadedEnemyGroups() {
  if (room_ != nullptr) {
    room_->world.mpGameLoader = nullptr;
    room_->enemySets.mpGameLoader = nullptr;
  }
  // The queue is emptied first, as at the game's end: the files whose reads were still queued are
  // freed at once, before the memory they were given goes back.
  gLoad.Init();
  gLoadCtrl.ReleaseAll();
  WinAfsReset();
  GameTablesReset();
}

}  // namespace rigs
