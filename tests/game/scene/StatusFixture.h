#pragma once
// The status menu's installation: the layout files of its tabs (each a few small layouts and the
// message chunk the menu registers), the smoke background, the item pictures, the tutorials that
// follow each other and the head-up display's stay file; a room with the mission record and a
// player; frames that read the pad, run the load queue, the given step, the fade and the works.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/core/GameFileId.h"
#include "game/core/GameTables.h"
#include "rigs/FakeRoom.h"
#include "tests/game/scene/MenuFixture.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "rigs/ScriptedPad.h"

namespace test {

using StatusBytes = std::vector<uint8_t>;

// Layouts i = 0.. as model chunk 2i and textures chunk 2i + 1, each model of joints and parts as
// given; then the message chunks at their places.
inline std::vector<StatusBytes> StatusLayouts(const std::vector<std::pair<int, int>>& layouts,
                                              const std::vector<std::pair<int, std::vector<int>>>& messages = {}) {
  std::vector<StatusBytes> chunks;
  for (const auto& [joints, parts] : layouts) {
    chunks.push_back(formats::LayoutModel(joints, parts));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  }
  for (const auto& [chunk, numbers] : messages) {
    if (static_cast<int>(chunks.size()) <= chunk) chunks.resize(chunk + 1);
    std::vector<formats::MessageItem> items;
    for (int number : numbers) items.push_back({number, {"m"}});
    const std::string text = formats::WriteMessageFile(items);
    chunks[chunk].assign(text.begin(), text.end());
  }
  return chunks;
}

// The items page's seven layouts.
inline std::vector<StatusBytes> ItemLayouts(const std::vector<std::pair<int, std::vector<int>>>& messages = {}) {
  return StatusLayouts({{1, 1}, {9, 8}, {8, 7}, {8, 21}, {2, 1}, {2, 2}, {2, 3}}, messages);
}

// The weapons pages' layouts: the main character's seven (five bones in layout 3), the rival's
// eight (five bones in layout 7).
inline std::vector<StatusBytes> WeaponLayouts(int styleJoints = 5) {
  return StatusLayouts({{1, 1}, {1, 4}, {1, 12}, {styleJoints, 4}, {1, 20}, {1, 10}, {1, 2}});
}
inline std::vector<StatusBytes> KesrinWeaponLayouts(const std::vector<std::pair<int, std::vector<int>>>& messages = {}) {
  return StatusLayouts({{1, 1}, {1, 1}, {1, 9}, {1, 7}, {1, 3}, {1, 4}, {1, 4}, {5, 2}}, messages);
}
// A page picture or weapon model: chunk 0 the model, chunk 1 its textures.
inline StatusBytes WeaponModel(int parts) { return formats::PackageOfItems({formats::LayoutModel(1, parts), formats::SolidTexturePackage(1, 0x80808080)}); }

// The record pages' layout file: three frames (the second with eight joints and the two arrows),
// the locked tab (three parts), the placeholder textures of rows and cells, the row and cell
// models and the two message chunks.
inline std::vector<StatusBytes> RecordPagesLayouts() {
  std::vector<StatusBytes> chunks = StatusLayouts({{1, 1}, {8, 3}, {1, 1}, {1, 3}},
                                                  {{14, {20000, 20040, 20041, 20042}}, {15, {20500}}});
  chunks[8] = formats::SolidTexturePackage(1, 0x80808080);
  chunks[9] = formats::SolidTexturePackage(1, 0x80808080);
  chunks[12] = formats::LayoutModel(1, 1);
  chunks[13] = formats::LayoutModel(1, 2);
  return chunks;
}

// A map file: the base model (`baseParts`), the marker model (`markerParts`), then `pieces`
// one-part pieces 2, 3, ...
inline StatusBytes MapScreenFile(int baseParts, int markerParts, int pieces) {
  std::vector<StatusBytes> chunks = {formats::LayoutModel(1, baseParts), formats::SolidTexturePackage(1, 0x80808080),
                                              formats::LayoutModel(1, markerParts), formats::SolidTexturePackage(1, 0x80808080)};
  for (int p = 0; p < pieces; ++p) {
    chunks.push_back(formats::LayoutModel(1, 1));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  }
  return formats::PackageOfItems(chunks);
}

// An item picture: chunk 0 textures, chunk 1 a model of four parts.
inline StatusBytes ItemPicture() { return formats::PackageOfItems({formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(1, 4)}); }

class StatusFixture : public MenuFixture {
 protected:
  static constexpr int kHudData = 19999;

  // The files of every tab; `extra` adds or replaces files by logical number (one without bytes
  // leaves the number out of the installation). An extra file without a logical number (-1) is
  // installed under its own data number, a file the game names by its disc number.
  void InstallStatus(const std::vector<File>& extra = {}, const std::string& extraTables = "") {
    std::vector<File> files;
    int data = 20000;
    auto add = [&](int logical, StatusBytes bytes) { files.push_back({logical, data++, std::move(bytes)}); };
    add(818, formats::PackageOfItems(StatusLayouts({{1, 1}, {7, 6}, {1, 1}, {1, 1}, {8, 6}}, {{10, {20000, 20001, 20004}}})));
    add(820, formats::PackageOfItems({formats::LayoutModel(1, 1), formats::SolidTexturePackage(1, 0x80808080)}));
    add(830, formats::PackageOfItems(ItemLayouts({{14, {20003, 20051}}})));
    add(6000, formats::PackageOfItems(WeaponLayouts()));
    add(6200, formats::PackageOfItems(KesrinWeaponLayouts({{16, {20010, 20013}}})));
    for (int picture : {6002, 6003}) add(picture, WeaponModel(5));
    for (int model = 6027; model <= 6038; ++model) add(model, WeaponModel(1));
    add(1908, formats::PackageOfItems(StatusLayouts({{1, 1}}, {{2, {21100}}})));
    add(870, formats::PackageOfItems(StatusLayouts({{1, 1}, {8, 7}, {1, 1}, {1, 1}, {8, 7}}, {{10, {20000, 20010}}})));
    add(880, formats::PackageOfItems(RecordPagesLayouts()));
    add(881, formats::PackageOfItems(StatusLayouts({}, {{5, {20300}}, {6, {20301}}})));
    for (int page : {879, 873, 874, 875, 876, 877}) add(page, WeaponModel(2));
    // The group 0 name and thumbnail files of the record pages, and detail file 500.
    for (int pictures : {885, 887, 888, 829, 828, 890, 848, 850, 851, 826, 892, 837, 839, 891, 896, 861, 863, 865, 846,
                         866, 867, 842, 845, 868}) {
      add(pictures, formats::PackageOfItems({formats::SolidTexturePackage(1, 0x80808080)}));
    }
    add(500, ItemPicture());
    for (int tutorial : {817, 7004, 7005}) add(tutorial, formats::PackageOfItems({formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(1, 1)}));
    for (int item = 16; item <= 19; ++item) add(500 + item, ItemPicture());
    for (const File& file : extra) {
      bool replaced = false;
      for (File& mine : files) {
        if (file.logical >= 0 && mine.logical == file.logical) {
          mine.bytes = file.bytes;
          replaced = true;
        }
      }
      if (!replaced) files.push_back({file.logical, file.logical < 0 ? file.data : data++, file.bytes});
    }
    std::erase_if(files, [](const File& file) { return file.bytes.empty(); });
    // Numbers the game knows the data file of keep it.
    install_.WriteText("data2/gametables.txt", "");
    GameTablesReset();
    for (File& file : files) {
      const SFileDesc* known = GetFileIdDesc(file.logical, LANGUAGE_CURRENT);
      if (known != nullptr) file.data = known->fileNo;
    }
    GameTablesReset();
    // Numbers the game knows by language or by character take the same file in every column.
    std::string tables;
    for (File& file : files) {
      logicalOf_[file.data] = file.logical;
      const bool byLanguage = file.logical >= 500 && file.logical <= 561;
      const bool byCharacter = file.logical == 880 || file.logical == 881;
      if (!byLanguage && !byCharacter) continue;
      tables += std::to_string(file.logical) + (byLanguage ? " row" : " char");
      for (int column = 0; column < (byLanguage ? 11 : 2); ++column) tables += " 0:" + std::to_string(file.data);
      tables += "\n";
      file.logical = -1;
    }
    files.push_back({-1, kHudData, formats::PackageOfItems(formats::HudChunks())});
    Install(files, tables + extraTables);
    hudDesc_ = SFileDesc{0, kHudData};
    EXPECT_TRUE(gLoadCtrl.LoadStay(3, &hudDesc_));
    gAppli.mpGameW = &room_.world;
    // The tutorials' texts: 18, 19 and 20 of the main character.
    tutorialText_ = formats::WriteMessageFile({{12520, {"a"}}, {12519, {"b"}}, {12518, {"c"}}});
    ASSERT_TRUE(gMessageMgr.Entry(tutorialText_.data(), static_cast<uint32_t>(tutorialText_.size())));
    RunFrames(4);
  }

  void TearDown() override {
    gAppli.mpGameW = nullptr;
    MenuFixture::TearDown();
  }

  // One frame: the load queue, the step, the load control and the fade; then the pad read and the
  // works.
  template <class StepFn>
  void StatusFrame(StepFn step) {
    Frame(step, false);
    menuPad_.Frame();
  }
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) StatusFrame([] {});
  }
  template <class StepFn>
  void Press(MenuPad::Button button, StepFn step) {
    menuPad_.Hold(button, true);
    StatusFrame(step);
    menuPad_.Hold(button, false);
    StatusFrame(step);
  }

  // The status files that records hold (requested or loaded), by logical number, sorted.
  std::vector<int> HeldFiles() {
    std::vector<int> held;
    for (int i = 0; i < LD_RECORD_COUNT; ++i) {
      const SLoadOne* record = gLoadCtrl.RecordAt(i);
      if (record->state == LD_STATE_FREE || record->desc == nullptr) continue;
      const auto found = logicalOf_.find(record->desc->fileNo);
      if (found != logicalOf_.end()) held.push_back(found->second);
    }
    std::sort(held.begin(), held.end());
    return held;
  }

  rigs::Room room_;
  std::map<int, int> logicalOf_;
  MenuPad menuPad_{env_};
  SFileDesc hudDesc_{};
  std::string tutorialText_;
};

}  // namespace test
