#include "bench/e2e/BusyRoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/enemy/em013/CEm013.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "high/collision/CCollision.h"
#include "low/LittleEndian.h"
#include "sample/SampleInstall.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/EnemySetWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"

namespace bench {
namespace {

using Bytes = std::vector<uint8_t>;
using Items = std::vector<std::optional<formats::PackageBytes>>;

// Loose file numbers of the two groups the sample has no file for.
constexpr int kTwinFile = 3300;
constexpr int kArcherFile = 3301;
constexpr int kTwinGroup = 5;
constexpr int kArcherGroup = 8;
constexpr int kEnemySoundFile = 141;  // the sample's enemy bank serves every group
constexpr int kSimpleGroupFile = sample::SAMPLE_ENEMY_GROUP_FILE;
constexpr int kStrip = 24;            // vertices a strip
constexpr int kRefills = 200;         // enemies that follow the dead, in the set's script
constexpr int kAttackers = 6;         // enemies that may attack at once

// ---- Pack and package bytes ----

// Entry `number` of a pack archive; empty when the pack has none.
Bytes PackEntry(const Bytes& pack, int number) {
  if (pack.size() < 8 || number < 0 || number >= static_cast<int>(ReadU32LE(&pack[4]))) return {};
  const size_t at = 8 + 8 * static_cast<size_t>(number);
  if (at + 8 > pack.size()) return {};
  const uint32_t offset = ReadU32LE(&pack[at]);
  const uint32_t size = ReadU32LE(&pack[at + 4]);
  if (static_cast<uint64_t>(offset) + size > pack.size()) return {};
  return Bytes(pack.begin() + offset, pack.begin() + offset + size);
}

// A resource package's items, each to the next item (absent ones empty).
Items PackageItems(Bytes package) {
  Items items;
  if (package.size() < 8) return items;
  const uint32_t count = ReadU32LE(&package[4]);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    const uint8_t* item = PackageItem(package.data(), static_cast<uint32_t>(package.size()), i, &size);
    if (item == nullptr) {
      items.emplace_back(std::nullopt);
    } else {
      items.emplace_back(formats::PackageBytes(item, item + size));
    }
  }
  return items;
}

// ---- Models and motions ----

// A chain of `joints` joints 10 apart along y, one part per joint up to `parts`, each part a
// cylinder of strips around its joint of `vertices` vertices, skinned in turn by one joint, by two
// (16 and 15 of 31) and by three (10, 10 and 11) of the joint and those above it.
Bytes DenseBody(int joints, int parts, int vertices, const char* tag = "MOD ") {
  formats::MdlSpec spec = formats::ChainSkeleton(joints, parts);
  spec.tag = tag;
  for (int p = 0; p < parts; ++p) {
    formats::MdlPartSpec& part = spec.parts[static_cast<size_t>(p)];
    const int joint = std::min(p, joints - 1);
    const auto up = [&](int k) { return static_cast<uint8_t>(4 * std::min(joint + k, joints - 1)); };
    part.sphere[1] = 10.0f * static_cast<float>(joint);
    part.sphere[3] = 40.0f;
    formats::MdlMaterialSpec& mat = part.materials[0];
    mat.vertices = static_cast<uint16_t>(vertices);
    mat.skinJoint = 0;
    for (int v = 0; v < vertices; ++v) {
      const float angle = 6.2831853f * static_cast<float>(v % kStrip / 2) / static_cast<float>(kStrip / 2);
      const float radius = 12.0f + 2.0f * static_cast<float>(v / kStrip);
      const float y = 10.0f * static_cast<float>(joint) + 5.0f * static_cast<float>(v % 2);
      mat.positionList.push_back({radius * std::cos(angle), y, radius * std::sin(angle)});
      mat.normalList.push_back({std::cos(angle), 0.0f, std::sin(angle)});
      mat.uvList.push_back({static_cast<int16_t>(v * 16 % 4096), static_cast<int16_t>(v * 8 % 4096)});
      mat.skinList.push_back({0, up(0), up(1), up(2)});
      const uint16_t opens = v % kStrip < 2 ? 0x8000 : 0;
      static constexpr uint16_t kWeights[3] = {31, 16 | 15 << 5, 10 | 10 << 5 | 11 << 10};
      mat.flagList.push_back(static_cast<uint16_t>(opens | kWeights[v % 3]));
    }
  }
  return formats::WriteModel(spec).bytes;
}

// A motion of `end` frames that names every joint and swings each about x and y; the root also
// moves along x by `distance`.
Bytes SwingMotion(int joints, float end, bool loop, float distance = 0.0f) {
  formats::MotionSpec spec;
  spec.end = end;
  spec.loopEnd = end;
  spec.loop = loop;
  spec.boneFlags.assign(static_cast<size_t>(std::max(joints, 1)), 0x08 | 0x10);
  spec.boneFlags[0] |= formats::MOTION_TX;
  const auto key = static_cast<uint16_t>(end);
  const auto half = static_cast<uint16_t>(end / 2.0f);
  spec.channels.push_back(formats::FloatChannel({{0, 0.0f}, {key, distance}}));
  for (size_t j = 0; j < spec.boneFlags.size(); ++j) {
    spec.channels.push_back(formats::FloatChannel({{0, 0.0f}, {half, 0.15f}, {key, 0.0f}}));
    spec.channels.push_back(formats::FloatChannel({{0, 0.0f}, {half, -0.1f}, {key, 0.0f}}));
  }
  return formats::WriteMotion(spec);
}

// A body sphere 50 up of radius 50 on model 0's root: it takes blows, pushes and stands on the floor.
void BodyVolume(Items& items, int list, int shapes) {
  items[static_cast<size_t>(list)] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0};
  items[static_cast<size_t>(shapes)] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 50.0f, 0.0f, 1.0f, 50.0f});
}

// ---- The groups' packages ----

// The sample's group of simple enemies with dense bodies, swinging motions and the spawner's
// items: its body (item 19) and its third model, carried part and spawn shell, and a character
// table with an entry for every motion type of the classes.
Bytes SimpleGroup(const Bytes& sampleFile) {
  constexpr int kBodyJoints = 23;
  constexpr int kBodyParts = 24;
  Items items = PackageItems(sampleFile);
  if (items.size() < 42) return {};
  const Bytes body = DenseBody(kBodyJoints, kBodyParts, BUSY_BODY_VERTICES / kBodyParts);
  for (const int at : {1, 4, 5, 8, 13, 18, 19}) items[static_cast<size_t>(at)] = body;
  items[22] = items[2];                       // the spawner's cloth text
  items[23] = formats::WriteModel(formats::ChainSkeleton(5, 2)).bytes;  // spawn shell
  items[33] = formats::WriteModel(formats::ChainSkeleton(4, 2)).bytes;  // carried part
  items[35] = formats::WriteDataPackage({SwingMotion(kBodyJoints, 10.0f, false)});
  items[36] = formats::WriteDataPackage({SwingMotion(kBodyJoints, 100.0f, false)});
  items[37] = items[36];
  formats::CharTableSpec table;
  const formats::CharProgram still = formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0);
  table.groups = {std::vector<formats::CharProgram>(110, still), std::vector<formats::CharProgram>(10, still)};
  table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}}, {}}}};
  items[38] = formats::WriteCharTable(table);
  BodyVolume(items, 39, 40);
  return formats::WriteDataPackage(items);
}

// The two-bodied enemy's package: bodies A (30 joints) and B (25 joints) of 600 and 400 vertices,
// the strand, the young's scene model, four motion banks of each body and the character table.
Bytes TwinGroup() {
  constexpr int kJointsA = 30;
  constexpr int kJointsB = 25;
  constexpr int kParts = 5;
  Items items(23, formats::PackageBytes{0, 0, 0, 0});
  items[0] = formats::PackageBytes(16, 0);
  items[1] = DenseBody(kJointsA, kParts, BUSY_BODY_VERTICES * 3 / 5 / kParts);
  items[2] = DenseBody(kJointsB, kParts, BUSY_BODY_VERTICES * 2 / 5 / kParts);
  items[3] = formats::WriteModel(formats::ChainSkeleton(10, 2)).bytes;
  items[4] = formats::PackageBytes(16, 0);
  // The young's scene model: joint 0 the root, one part a young.
  formats::MdlSpec young;
  young.tag = "SCM ";
  young.joints.assign(31, formats::MdlJointSpec{});
  for (size_t j = 1; j < young.joints.size(); ++j) young.joints[j].translation[1] = 8.0f;
  young.parts.assign(30, formats::MdlPartSpec{});
  young.partTable.assign(young.joints.size(), 0);
  items[5] = formats::WriteModel(young).bytes;
  for (int b = 0; b < 4; ++b) {
    items[static_cast<size_t>(7 + b)] = formats::WriteDataPackage({SwingMotion(kJointsA, 30.0f, true)});
    items[static_cast<size_t>(11 + b)] = formats::WriteDataPackage({SwingMotion(kJointsB, 30.0f, true)});
  }
  items[15] = formats::EnemyMotion(1, 10.0f);
  formats::CharTableSpec table;
  constexpr int kEntries[4] = {14, 19, 7, 12};
  for (const int entries : kEntries) {
    table.groups.push_back(std::vector<formats::CharProgram>(
        entries, formats::CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(CHARTBL_FRAME_OWN, 0)));
  }
  table.motionSets = {{formats::BothLayers(0)}};
  items[16] = formats::WriteCharTable(table);
  BodyVolume(items, 17, 18);
  return formats::WriteDataPackage(items);
}

// The archer's package: its 42-joint body, the second model, five character tables whose bow
// entries raise the nock, fire and draw signals, four motion banks, the arrow.
Bytes ArcherGroup() {
  constexpr int kParts = 40;
  formats::CharTableSpec table;
  const formats::CharProgram plain = formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0);
  formats::CharProgram bow;
  bow.Motion(0, 0).End(2, 0).Triggers(0, {1, 1, 1, 0, 0}).End(8, 0).Triggers(0, {1, 2, 0, 0, 0}).End(CHARTBL_FRAME_OWN, 0);
  table.groups = {std::vector<formats::CharProgram>(20, plain), std::vector<formats::CharProgram>(32, plain), {plain},
                  {bow, plain, bow}};
  formats::MotionSet set;
  for (uint8_t layer = 0; layer < EM013_LAYERS; ++layer) set.entries.push_back(formats::MtSetEntry{layer, 1, 1, 0});
  table.motionSets = {{set}};
  Items items(EM013_ITEMS, formats::PackageBytes{0, 0, 0, 0});
  items[EM013_ITEM_TEXTURES] = formats::PackageBytes(16, 0);
  items[EM013_ITEM_MODEL] = DenseBody(EM013_BONES, kParts, BUSY_BODY_VERTICES / kParts);
  items[EM013_ITEM_MODEL_B] = formats::WriteModel(formats::ChainSkeleton(EM013_BONES_B, 2)).bytes;
  items[EM013_ITEM_TABLE] = formats::WriteCharTable(table);
  for (int b = 0; b < EM013_MOTION_BANKS; ++b) {
    items[static_cast<size_t>(EM013_ITEM_MOTIONS + b)] = formats::WriteDataPackage({SwingMotion(EM013_BONES, 30.0f, true)});
  }
  items[EM013_ITEM_ARROW] = formats::WriteModel(formats::ChainSkeleton(1, 1)).bytes;
  BodyVolume(items, EM013_ITEM_COLLISION, EM013_ITEM_SHAPES);
  return formats::WriteDataPackage(items);
}

// ---- The room ----

// The id of the n-th enemy: two simple ones (the five classes in turn), a spawner, a two-bodied
// one, an archer.
int KindId(int n) {
  switch (n % 5) {
    case 0:
    case 1: return BUSY_SIMPLE_IDS[(n / 5 * 2 + n % 5) % 5];
    case 2: return BUSY_SPAWNER_ID;
    case 3: return BUSY_TWIN_ID;
    default: return BUSY_ARCHER_ID;
  }
}

// The n-th place of `count` on a spiral over the room's half beyond the door (z above 0), where
// the player fights, facing the spiral's middle.
formats::EnemySetCommand Spawn(int n, int count) {
  constexpr float kMiddleZ = 500.0f;
  const float share = (static_cast<float>(n % count) + 0.5f) / static_cast<float>(count);
  const float radius = 450.0f * std::sqrt(share);
  const float angle = 2.3999632f * static_cast<float>(n);
  const int x = static_cast<int>(radius * std::sin(angle));
  const int z = static_cast<int>(kMiddleZ + radius * std::cos(angle));
  const int yaw = static_cast<int>(std::lround(std::fmod(angle + 3.1415927f, 6.2831853f) / 6.2831853f * 65536.0f)) & 0xFFFF;
  return formats::SetSpawn(KindId(n), x, 0, z, yaw);
}

Bytes EnemySets(int enemies) {
  constexpr uint8_t kPopulation = 13;
  constexpr uint8_t kAttackNum = 12;
  formats::EnemySetScript script = {formats::SetCmd(kPopulation, {enemies}), formats::SetCmd(kAttackNum, {kAttackers})};
  for (int n = 0; n < enemies; ++n) script.push_back(Spawn(n, enemies));
  for (int n = enemies; n < enemies + kRefills; ++n) {
    script.push_back(formats::SetWaitCount(enemies - 1, 0));
    script.push_back(Spawn(n, enemies));
  }
  script.push_back(formats::SetEnd());
  formats::EnemySetWriter sets;
  sets.Add(script);
  return sets.Build();
}

// The sample's first room with the busy enemy sets (item 9 of its config package).
Bytes BusyConfig(const Bytes& sampleConfig, int enemies) {
  constexpr size_t kEnemySetItem = 9;
  Items items = PackageItems(sampleConfig);
  if (items.size() <= kEnemySetItem) return {};
  items[kEnemySetItem] = EnemySets(enemies);
  return formats::WriteDataPackage(items);
}

bool Write(const std::filesystem::path& path, const std::string& bytes, bool append, std::string* error) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) *error = "cannot write " + path.string();
  return static_cast<bool>(out);
}

bool Write(const std::filesystem::path& path, const Bytes& bytes, std::string* error) {
  return Write(path, std::string(bytes.begin(), bytes.end()), false, error);
}

}  // namespace

bool WriteBusyRoomInstall(const std::string& folder, int enemies, std::string* error) {
  if (!sample::WriteSampleInstall(folder, error)) return false;
  const std::filesystem::path root(folder);
  std::ifstream in(root / "data" / "GData.pak", std::ios::binary);
  const Bytes pack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int configFile = GetRoomFileDesc(sample::SAMPLE_FIRST_ROOM, ROOM_FILE_CONFIG)->fileNo;
  const Bytes config = BusyConfig(PackEntry(pack, configFile), enemies);
  const Bytes simple = SimpleGroup(PackEntry(pack, kSimpleGroupFile));
  if (config.empty() || simple.empty()) {
    *error = "the sample's first room or enemy group was not found in its pack";
    return false;
  }
  const std::filesystem::path data2 = root / "data2";
  const std::string table = std::to_string(configFile) + " busy_room.pac\n" + std::to_string(kSimpleGroupFile) +
                            " busy_simple.pac\n" + std::to_string(kTwinFile) + " busy_twins.pac\n" +
                            std::to_string(kArcherFile) + " busy_archers.pac\n";
  const std::string groups = "[enemy-groups]\n" + std::to_string(kTwinGroup) + " 0:" + std::to_string(kTwinFile) + " 0:" +
                             std::to_string(kEnemySoundFile) + "\n" + std::to_string(kArcherGroup) + " 0:" +
                             std::to_string(kArcherFile) + " 0:" + std::to_string(kEnemySoundFile) + "\n";
  return Write(data2 / "busy_room.pac", config, error) && Write(data2 / "busy_simple.pac", simple, error) &&
         Write(data2 / "busy_twins.pac", TwinGroup(), error) && Write(data2 / "busy_archers.pac", ArcherGroup(), error) &&
         Write(data2 / "filetable.txt", table, true, error) && Write(data2 / "gametables.txt", groups, true, error);
}

}  // namespace bench
