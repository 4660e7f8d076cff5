#include "sample/SampleInstall.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "game/scene/CSceneGame.h"
#include "tests/support/BootFiles.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/LayoutFile.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/TexturePackageWriter.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// The title screen: nine layouts, each a texture package and a layout model; layouts 4 and 5
// (the two character pictures) also carry a package with one 20-frame motion.
Bytes TitleFile() {
  std::vector<Bytes> chunks;
  for (int layout = 0; layout < 9; ++layout) {
    const bool picture = layout == 4 || layout == 5;
    chunks.push_back(test::SolidTexturePackage(1, 0x80808080u));
    chunks.push_back(test::LayoutModel(picture ? 2 : 1, 8));
    if (picture) chunks.push_back(test::LayoutPackage({test::LayoutMotion(20.0f)}));
  }
  return test::LayoutPackage(chunks);
}

// Event script commands of the mission script.
enum : uint8_t { EVENT_END = 1, EVENT_GO_ROOM = 3 };

// The mission's event file: its script goes to the first room at start position 0.
Bytes MissionEventFile() {
  test::EventScriptWriter mission;
  mission.Line(EVENT_GO_ROOM, {SAMPLE_FIRST_ROOM, 0}).Line(EVENT_END);
  return test::EventScriptWriter::File({mission.Bytes()});
}

// The two rooms: the first with a door that opens by walking into it, leading to the second room's
// start position 1.
std::vector<test::RoomFiles> Rooms() {
  test::RoomFiles first;
  first.room = SAMPLE_FIRST_ROOM;
  first.lights = test::LightBlock({0});
  first.startPositions = test::StartPositionBlock({{0, 400.0f, 0.0f, 400.0f, 0.0f}});
  first.doorText = "# DOOR 0 Type BtnOff BoxIn 1 -50 -50 50 -50 50 50 -50 50 0 300 NextRoom " +
                   std::to_string(SAMPLE_SECOND_ROOM) + " NextPosId 1 FadeType 0 # END";
  test::RoomFiles second;
  second.room = SAMPLE_SECOND_ROOM;
  second.lights = test::LightBlock({0});
  second.startPositions =
      test::StartPositionBlock({{0, 0.0f, 0.0f, 0.0f, 0.0f}, {0, -300.0f, 0.0f, 60.0f, 90.0f}});
  return {first, second};
}

constexpr const char* kFileTable =
    "# Loose data files of data2/, one \"<id> <name>\" pair a line.\n"
    "# The sample installation keeps every file in data/GData.pak and lists none here.\n";

std::string GameTables() {
  std::string text = "# The sample installation's tables.\n[file-ids]\n";
  text += "900 fixed 0:" + std::to_string(SAMPLE_TITLE_FILE) + "\n";
  // The first character's sound files.
  for (int number : {173, 174, 176, 178}) text += std::to_string(number) + " fixed 0:" + std::to_string(SAMPLE_CHARACTER_SOUND_FILE) + "\n";
  return text;
}

bool WriteWhole(const std::filesystem::path& path, const void* data, size_t size, std::string* error) {
  std::error_code code;
  std::filesystem::create_directories(path.parent_path(), code);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (out) out.close();
  if (!out) {
    *error = "cannot write " + path.string() + " (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool WriteSampleInstall(const std::string& folder, std::string* error) {
  const std::filesystem::path root(folder);
  std::vector<std::pair<int, Bytes>> files;
  for (auto& [number, bytes] : test::BootFiles()) files.emplace_back(number, std::move(bytes));
  files.emplace_back(SAMPLE_TITLE_FILE, TitleFile());
  files.emplace_back(SCENE_GAME_EVENT_FILE + SAMPLE_MISSION, MissionEventFile());
  files.emplace_back(SAMPLE_CHARACTER_SOUND_FILE, Bytes{});
  const Bytes pack = test::GamePackBytes(Rooms(), files);
  const std::string table = kFileTable;
  const std::string tables = GameTables();
  return WriteWhole(root / "data" / "GData.pak", pack.data(), pack.size(), error) &&
         WriteWhole(root / "data2" / "filetable.txt", table.data(), table.size(), error) &&
         WriteWhole(root / "data2" / "gametables.txt", tables.data(), tables.size(), error);
}

bool HoldsGameData(const std::string& folder) {
  std::error_code code;
  return std::filesystem::is_regular_file(std::filesystem::path(folder) / "data" / "GData.pak", code);
}

}  // namespace sample
