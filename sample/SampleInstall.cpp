#include "sample/SampleInstall.h"
#include "sample/SampleContinue.h"
#include "sample/SampleEffects.h"
#include "sample/SampleEnemy.h"
#include "sample/SampleFigure.h"
#include "sample/SampleFont.h"
#include "sample/SampleHud.h"
#include "sample/SampleLogo.h"
#include "sample/SampleMissionStart.h"
#include "sample/SampleMusic.h"
#include "sample/SampleOptions.h"
#include "sample/SampleItemGet.h"
#include "sample/SamplePause.h"
#include "sample/SampleScreens.h"
#include "sample/SampleShop.h"
#include "sample/SampleSound.h"
#include "sample/SampleStage.h"
#include "sample/SampleStatus.h"
#include "sample/SampleTitle.h"
#include "sample/SampleWeapons.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "game/scene/CSceneGame.h"
#include "formats/BootFiles.h"
#include "game/chara/tavre/CPlTavre.h"
#include "high/collision/CCollision.h"
#include "low/LittleEndian.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/SoundWriter.h"
#include "formats/EnemySetWriter.h"
#include "formats/EventScriptWriter.h"
#include "formats/LayoutFile.h"
#include "formats/RoomFiles.h"
#include "formats/SimpleEnemyItems.h"
#include "formats/TexturePackageWriter.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// Event script commands of the mission script.
enum : uint8_t {
  EVENT_END = 1,
  EVENT_GO_ROOM = 3,
  EVENT_GO_MISSION_START = 4,
  EVENT_GO_RESULT = 5,
  EVENT_ROOM = 7,
  EVENT_ROOM_END = 8,
  EVENT_MISSION_START = 11,
  EVENT_MISSION_START_END = 12,
  EVENT_DEFINE = 13,
  EVENT_DEFINE_END = 14,
  EVENT_FINISH = 61,
  EVENT_START_ENEMY_SET = 62,
  EVENT_MUSIC = 112,  // music tracks of channels 0 and 1, then each channel's command
};
constexpr int32_t kMusicStartNow = 7;
constexpr int32_t kPlainMission = -1;  // the mission-start card of a mission, not a secret one
constexpr int32_t kRoomEvent = 1;  // the kind of an event that runs as its room is entered
constexpr int32_t kNumberedOnAttach = -1;

constexpr int32_t kMarkDone = 1;

// The mission's event file: its script shows the mission-start card, whose block goes on to the
// first room at start position 0. The first
// room's entry event runs while the room is being built, before its enemy sets are there: it is
// empty. The next event, in the room's first frame, starts the enemy set once. The last room's
// first frame ends the mission: its event goes to the mission result.
Bytes MissionEventFile() {
  formats::EventScriptWriter mission;
  mission.Line(EVENT_GO_MISSION_START, {kPlainMission})
      .Line(EVENT_MISSION_START, {kPlainMission})
      .Line(EVENT_GO_ROOM, {SAMPLE_FIRST_ROOM, 0})
      .Line(EVENT_MISSION_START_END)
      .Line(EVENT_ROOM, {SAMPLE_FIRST_ROOM})
      .Line(EVENT_DEFINE, {kRoomEvent, kNumberedOnAttach})
      .Line(EVENT_DEFINE_END)
      .Line(EVENT_DEFINE, {kRoomEvent, kNumberedOnAttach})
      .Line(EVENT_START_ENEMY_SET, {SAMPLE_ENEMY_SET, 0})
      .Line(EVENT_MUSIC, {SAMPLE_ROOM_MUSIC_TRACK, SAMPLE_ROOM_SPEECH_TRACK, kMusicStartNow, kMusicStartNow})
      .Line(EVENT_FINISH, {kMarkDone})
      .Line(EVENT_DEFINE_END)
      .Line(EVENT_ROOM_END)
      .Line(EVENT_ROOM, {SAMPLE_LAST_ROOM})
      .Line(EVENT_DEFINE, {kRoomEvent, kNumberedOnAttach})
      .Line(EVENT_DEFINE_END)
      .Line(EVENT_DEFINE, {kRoomEvent, kNumberedOnAttach})
      .Line(EVENT_GO_RESULT)
      .Line(EVENT_FINISH, {kMarkDone})
      .Line(EVENT_DEFINE_END)
      .Line(EVENT_ROOM_END)
      .Line(EVENT_END);
  return formats::EventScriptWriter::File({mission.Bytes()});
}

// The first room's enemy sets: set 0 spawns the enemy with the entrance that stands until the
// player comes near, turned towards the player's start.
Bytes EnemySets() {
  constexpr int kWaitsForThePlayer = 8;
  const double toStart = std::atan2(SAMPLE_START_X - SAMPLE_ENEMY_X, SAMPLE_START_Z - SAMPLE_ENEMY_Z);
  const int facing = static_cast<int>(std::lround(toStart * 65536.0 / 6.283185307179586)) & 0xFFFF;  // 16-bit angle units
  formats::EnemySetWriter sets;
  sets.Add({formats::SetSpawn(SAMPLE_ENEMY_ID, static_cast<int>(SAMPLE_ENEMY_X), 0, static_cast<int>(SAMPLE_ENEMY_Z), facing,
                           kWaitsForThePlayer),
            formats::SetEnd()});
  return sets.Build();
}

// A room's scenery collision: a level floor at height 0 over x and z -1000..1000, closed by four
// walls 1000 high that face inwards.
Bytes RoomCollision() {
  constexpr float kHalf = SAMPLE_ROOM_HALF;
  constexpr float kHeight = 1000.0f;
  formats::GridSpec grid;
  for (int k = 0; k < 3; ++k) {
    grid.min[k] = -kHalf;
    grid.count[k] = 4;
  }
  grid.min[1] = -500.0f;
  grid.polygons = formats::FloorQuad(-kHalf, -kHalf, kHalf, kHalf, 0.0f);
  // Corners in the order that turns each wall's face inwards.
  const float corners[5][2] = {{kHalf, kHalf}, {kHalf, -kHalf}, {-kHalf, -kHalf}, {-kHalf, kHalf}, {kHalf, kHalf}};
  for (int i = 0; i < 4; ++i) {
    const formats::Corner p{corners[i][0], 0.0f, corners[i][1]};
    const formats::Corner q{corners[i + 1][0], 0.0f, corners[i + 1][1]};
    const formats::Corner pUp{p[0], kHeight, p[2]};
    const formats::Corner qUp{q[0], kHeight, q[2]};
    grid.polygons.push_back(formats::PolySpec{p, pUp, q});
    grid.polygons.push_back(formats::PolySpec{q, pUp, qUp});
  }
  return formats::WriteCollisionGrid(grid);
}

// The first room's items: red orbs on the way from the start position to the door, in sight but
// too far to be drawn to the player before it moves, and a pick-up beside the way.
Bytes ItemSet() {
  struct Entry {
    int kind;
    float x, z;
  };
  const std::vector<Entry> entries = {{SAMPLE_ORB_KINDS[0], SAMPLE_START_X - 70.0f, 20.0f},
                                      {SAMPLE_ORB_KINDS[1], SAMPLE_START_X, 40.0f},
                                      {SAMPLE_ORB_KINDS[2], SAMPLE_START_X + 70.0f, 20.0f},
                                      {SAMPLE_PICKUP_KIND, -400.0f, 400.0f}};
  static_assert(SAMPLE_ORB_COUNT == SAMPLE_PICKUP_INDEX, "the pick-up follows the orbs");
  Bytes set(16 + 20 * entries.size(), 0);
  WriteU16LE(&set[6], static_cast<uint16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* entry = &set[16 + 20 * i];
    entry[0] = static_cast<uint8_t>(entries[i].kind);
    WriteF32LE(entry + 4, entries[i].x);
    WriteF32LE(entry + 8, 0.0f);
    WriteF32LE(entry + 12, entries[i].z);
  }
  return set;
}

// A room's lights: a grey ambient for both kinds of model and one white directional light from
// high above the room's near corner, seen by every model.
Bytes RoomLights() {
  constexpr size_t kAmbient = 4;     // two ambient colours of three u16 (8 bytes apart)
  constexpr size_t kFirstLight = 32;
  constexpr uint16_t kAmbientLevel = 72;
  constexpr uint16_t kLightLevel = 150;
  Bytes block = formats::LightBlock({0});
  for (size_t kind = 0; kind < 2; ++kind) {
    for (size_t c = 0; c < 3; ++c) WriteU16LE(&block[kAmbient + 8 * kind + 2 * c], kAmbientLevel);
  }
  uint8_t* light = &block[kFirstLight];
  light[0] = 1;  // type: seen by both searches
  light[2] = 1;  // directional
  const float position[3] = {1500.0f, 3000.0f, 2500.0f};
  for (size_t i = 0; i < 3; ++i) WriteF32LE(light + 16 + 4 * i, position[i]);
  for (size_t c = 0; c < 3; ++c) WriteU16LE(light + 36 + 2 * c, kLightLevel);
  return block;
}

// The second room's event areas: the shop, opened by the interact button on its mark.
Bytes ShopArea() {
  constexpr uint8_t kOpensShop = 5;
  constexpr size_t kPrism = 32;
  Bytes table(16 + 128, 0);
  WriteU16LE(&table[6], 1);
  uint8_t* area = &table[16];
  area[4] = kOpensShop;
  const float h = SAMPLE_SHOP_HALF;
  const float corners[4][2] = {{h, h}, {h, -h}, {-h, -h}, {-h, h}};
  for (int c = 0; c < 4; ++c) {
    WriteF32LE(area + kPrism + 16 * c, SAMPLE_SECOND_START_X + corners[c][0]);
    WriteF32LE(area + kPrism + 16 * c + 4, -100.0f);
    WriteF32LE(area + kPrism + 16 * c + 8, SAMPLE_SECOND_START_Z + corners[c][1]);
    WriteF32LE(area + kPrism + 16 * c + 12, 1.0f);
  }
  WriteF32LE(area + kPrism + 64, 400.0f);
  return table;
}

// A door that opens by walking into a square box (`kDoorHalf` about x, z), leading to the room's
// start position.
std::string DoorText(float x, float z, int room, int position) {
  const auto at = [](float v) { return std::to_string(static_cast<int>(v)); };
  const float h = SAMPLE_EXIT_DOOR_HALF;
  return "# DOOR 0 Type BtnOff BoxIn 1 " + at(x - h) + " " + at(z - h) + " " + at(x + h) + " " + at(z - h) + " " +
         at(x + h) + " " + at(z + h) + " " + at(x - h) + " " + at(z + h) + " -100 300 NextRoom " + std::to_string(room) +
         " NextPosId " + std::to_string(position) + " FadeType 0 # END";
}

// The rooms: the first with a door that opens by walking into it, leading to the second room's
// start position 1; the second with a door in its far corner to the last room, where the mission
// ends.
std::vector<formats::RoomFiles> Rooms() {
  formats::RoomFiles first;
  first.room = SAMPLE_FIRST_ROOM;
  first.lights = RoomLights();
  first.startPositions = formats::StartPositionBlock({{0, SAMPLE_START_X, 0.0f, SAMPLE_START_Z, 0.0f}});
  first.cameraAreas = SampleRoomCamera();
  first.stageGrid = RoomCollision();
  first.itemSet = ItemSet();
  first.enemySetBlock = EnemySets();
  first.thirdPackage = SampleRoomEffects();
  first.doorText = "# DOOR 0 Type BtnOff BoxIn 1 -1000 -150 1000 -150 1000 -50 -1000 -50 -100 300 NextRoom " +
                   std::to_string(SAMPLE_SECOND_ROOM) + " NextPosId 1 FadeType 0 # END";
  first.stageTextures = SampleStageTextures();
  first.stageModel = SampleStageModel({{-1000.0f, -150.0f, 1000.0f, -50.0f}});
  formats::RoomFiles second;
  second.room = SAMPLE_SECOND_ROOM;
  second.lights = RoomLights();
  second.startPositions = formats::StartPositionBlock(
      {{0, 0.0f, 0.0f, 0.0f, 0.0f}, {0, SAMPLE_SECOND_START_X, 0.0f, SAMPLE_SECOND_START_Z, 90.0f}});
  second.cameraAreas = SampleRoomCamera();
  second.eventAreas = ShopArea();
  second.stageGrid = RoomCollision();
  second.doorText = DoorText(SAMPLE_EXIT_DOOR_X, SAMPLE_EXIT_DOOR_Z, SAMPLE_LAST_ROOM, 0);
  second.stageTextures = SampleStageTextures();
  constexpr float kDoorHalf = SAMPLE_EXIT_DOOR_HALF;
  constexpr float kShopHalf = SAMPLE_SHOP_HALF;
  second.stageModel = SampleStageModel({{SAMPLE_EXIT_DOOR_X - kDoorHalf, SAMPLE_EXIT_DOOR_Z - kDoorHalf,
                                         SAMPLE_EXIT_DOOR_X + kDoorHalf, SAMPLE_EXIT_DOOR_Z + kDoorHalf},
                                        {SAMPLE_SECOND_START_X - kShopHalf, SAMPLE_SECOND_START_Z - kShopHalf,
                                         SAMPLE_SECOND_START_X + kShopHalf, SAMPLE_SECOND_START_Z + kShopHalf, true}});
  formats::RoomFiles last;
  last.room = SAMPLE_LAST_ROOM;
  last.lights = RoomLights();
  last.startPositions = formats::StartPositionBlock({{0, 0.0f, 0.0f, 0.0f, 0.0f}});
  last.cameraAreas = SampleRoomCamera();
  last.stageGrid = RoomCollision();
  last.stageTextures = SampleStageTextures();
  last.stageModel = SampleStageModel({});
  return {first, second, last};
}

// ---- The first character ----

// The figure's collision: the swing's strike, a sphere 60 before the figure and 50 up (forward
// being +z) that follows the figure's model (model 0), on only while an attack swings; and its body,
// a sphere 90 up of radius 60 (clear of the floor the figure stands in), that takes blows and keeps
// the figure out of walls. The programs of layer 1 (the layer whose table switches the figure's
// volumes) set the body again at each motion: a motion's start releases the volumes of the last.
constexpr uint8_t kStrikeVolume = 0;
constexpr uint8_t kBodyVolume = 1;
constexpr int16_t kSwingFrames = 16;
constexpr int16_t kUntilReleased = -1;
constexpr uint8_t kVolumeLayer = 1;

Bytes CollisionList() {
  constexpr uint8_t kFigureModel = 0;
  constexpr uint8_t kStrikeShape = 0;  // u16 shape index
  constexpr uint8_t kBodyShape = 1;
  return Bytes{COLLISION_ENTRY_ATTACK, kFigureModel, kStrikeShape, 0,
               COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, kFigureModel, kBodyShape, 0};
}

Bytes CollisionShapes() {
  Bytes shapes = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 50.0f, 60.0f, 1.0f, 70.0f});
  const Bytes body = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 90.0f, 0.0f, 1.0f, 60.0f});
  shapes.insert(shapes.end(), body.begin(), body.end());
  return shapes;
}

// The first character's attack-status row that its swing strikes with (row 0, every bank), in the
// game tables' order of fields: reaction, class and hit type 0, 40 damage, no critical, 10 to each
// gauge, no launch, no reaction asked of a player, no gauge gain, no spark, the sample's style
// points and time, a hit stop of 2, lethal, hit sound 0, no launch speed, hit yaw and element 0,
// guard kind 255.
std::string AttackStatusRows() {
  const auto number = [](float value) { return std::to_string(value); };
  return "[player-attack]\n0 -1 0 0 0 0 40 0 10 0 10 255 0 -1 " + number(SAMPLE_BLOW_STYLE_POINTS) + " " +
         number(SAMPLE_BLOW_STYLE_TIME) + " 2 0 0 0 0 0 255\n";
}

// The weapons' motion banks: 3 to 22 (two banks for each of the first ten weapons) and 27 to 31.
bool IsWeaponBank(int bank) { return (bank >= 3 && bank <= 22) || (bank >= 27 && bank <= 31); }

// The character table: every entry of bank 0 (the moves) plays its motion, every entry of the
// other banks the attack, but for the damage bank. Each entry plays the motion set of the same
// number of motion-set group 0, which plays motion bank 0's motion on both layers. The first
// entry of a weapon's bank is its stance: the figure stands, the weapon in hand. Each program
// also sets the hand state (the second trigger byte) that places the weapons: the attacks and
// the stances hold the sword in hand, the moves and the damage carry it; the attacks' swing
// flag draws the sword's trail. The sword's repeated thrust (its first bank's entry 8) loops its
// motion until the attack is let go, then finishes at the loop's event: the sample's thrust raises
// that event (a latched event, value 1) from its start, so the thrust ends as soon as it is let go.
Bytes CharacterTable() {
  constexpr int kBanks = 34;
  constexpr int kEntries = 56;
  constexpr int16_t kOwnEnd = 0x7FFF;
  constexpr int kSwordBank = 3;
  constexpr int kRepeatedThrust = 8;
  constexpr uint8_t kLoopEvent = 0x41;
  formats::CharTableSpec table;
  table.mode = 0;
  table.shareSamePrograms = true;
  table.groups.resize(kBanks);
  const auto moveMotion = [](int entry) {
    switch (entry) {
      case 1: return SAMPLE_MOTION_WALK;
      case 2: return SAMPLE_MOTION_RUN;
      case 4:
      case 5:
      case 6:
      case 9: return SAMPLE_MOTION_JUMP;
      default: return SAMPLE_MOTION_STAND;
    }
  };
  // The take-offs (entries 4, 5 and 9 of the moves) raise the event trigger as the feet leave
  // the floor, when the arms are highest.
  const auto takeOff = [](int bank, int entry) { return bank == 0 && (entry == 4 || entry == 5 || entry == 9); };
  for (int bank = 0; bank < kBanks; ++bank) {
    for (int entry = 0; entry < kEntries; ++entry) {
      formats::CharProgram program;
      const bool stance = entry == 0 && IsWeaponBank(bank);
      const bool attack = bank != 0 && bank != SAMPLE_DAMAGE_BANK && !stance;
      const auto hand = static_cast<uint8_t>(attack ? SAMPLE_HOLD_IN_HAND | SAMPLE_HOLD_SWING : stance ? SAMPLE_HOLD_IN_HAND : SAMPLE_HOLD_CARRIED);
      const uint8_t event = bank == kSwordBank && entry == kRepeatedThrust ? kLoopEvent : 0;
      program.Triggers(0, {0, hand, event, 0, 0});
      if (bank == 0) {
        program.Motion(0, static_cast<uint8_t>(moveMotion(entry)));
      } else if (stance) {
        // A weapon's stance, which the player keeps after an attack and on entering a room.
        program.Motion(0, SAMPLE_MOTION_STAND);
      } else if (!attack) {
        program.Motion(0, SAMPLE_MOTION_DAMAGE);
      } else {
        // The swing strikes with the first attack-status row through its frames.
        program.Motion(0, SAMPLE_MOTION_ATTACK).AttackStatus(0).Volumes(kVolumeLayer, kSwingFrames, {kStrikeVolume});
      }
      program.Volumes(kVolumeLayer, kUntilReleased, {kBodyVolume});
      if (takeOff(bank, entry)) program.End(SAMPLE_TAKE_OFF_FRAME, 0).Triggers(0, {0, hand, event, 0, 1});
      table.groups[bank].push_back(program.End(kOwnEnd, 1));
    }
  }
  table.motionSets.resize(1);
  for (int motion = 0; motion < SAMPLE_MOTION_COUNT; ++motion) {
    const auto m = static_cast<uint16_t>(motion);
    table.motionSets[0].push_back(formats::MotionSet{{{0, 2, 1, m}, {1, 2, 1, m}}, {}});
  }
  return formats::WriteCharTable(table);
}

// The first character's main package: model (1), motion bank 0 (2), character table (5), collision
// list and shapes (6, 7) and the three data entries (9, 10, 11).
Bytes CharacterPackage() {
  std::vector<std::optional<formats::PackageBytes>> items(16);
  items[0] = formats::SolidTexturePackage(1, 0x80808080u);
  items[1] = SampleFigureModel();
  items[2] = SampleMotionBank();
  items[5] = CharacterTable();
  items[6] = CollisionList();
  items[7] = CollisionShapes();
  items[9] = Bytes(CPlTavre::kEntry9Size, 0);
  items[10] = Bytes(CPlTavre::kEntry10Size, 0);
  items[11] = Bytes(CPlTavre::kEntry11Size, 0);
  return formats::WriteDataPackage(items);
}

// The marker of a sample installation: `make run` writes a folder that holds it afresh.
constexpr const char* kMarker =
    "This folder holds the sample installation that grm3se_sample writes: data files the project\n"
    "makes in the game's formats to show and test the engine, none of the game's content.\n";

constexpr const char* kFileTable =
    "# Loose data files of data2/, one \"<id> <name>\" pair a line.\n"
    "# The sample installation keeps every file in data/GData.pak and lists none here.\n";

// The first character's jump rows ([player-params], rows 3 on: nine floats each, value n of jump
// type t and air kind k at float 45 k + 9 t + n). Kind 0 is the take-off, kind 1 the higher jump
// the held button reloads; type 0 jumps with the stick, type 4 without. Each gives the ground
// speed (13), the rise speed (16), its gravity (19), the gravity after the rise (20) and the air
// step of the stick (21): a held jump rises about 160, a tap about 90, the figure being 180 tall.
std::string JumpRows() {
  constexpr int kPerKind = 45;
  constexpr int kPerType = 9;
  constexpr int kJumpRowFirst = 3;
  // Up to value 21 of kind 1, type 4, in whole rows.
  constexpr size_t kRows = (kPerKind + 4 * kPerType + 21) / kPerType + 1;
  std::array<float, kRows * kPerType> values{};
  for (int kind = 0; kind < 2; ++kind) {
    for (int type : {0, 4}) {
      float* v = &values[static_cast<size_t>(kind * kPerKind + type * kPerType)];
      v[13] = type == 0 ? 6.0f : 0.0f;
      v[16] = kind == 0 ? 16.0f : 20.0f;
      v[19] = kind == 0 ? -1.2f : -1.0f;
      v[20] = -2.0f;
      v[21] = 2.0f;
    }
  }
  std::string text = "[player-params]\n";
  for (size_t row = 0; row < values.size() / kPerType; ++row) {
    text += "0 " + std::to_string(kJumpRowFirst + row);
    for (size_t i = 0; i < kPerType; ++i) text += " " + std::to_string(values[row * kPerType + i]);
    text += "\n";
  }
  return text;
}

std::string GameTables() {
  std::string text = "# The sample installation's tables.\n[file-ids]\n";
  text += "900 fixed 0:" + std::to_string(SAMPLE_TITLE_FILE) + "\n";
  // The continue dialog: one file for each language and both orb modes.
  constexpr int kLanguages = 11;
  text += "293 langselect";
  for (int language = 0; language < kLanguages; ++language) {
    for (int mode = 0; mode < 2; ++mode) text += " 0:" + std::to_string(SAMPLE_CONTINUE_FILE);
  }
  text += "\n820 fixed 0:" + std::to_string(SAMPLE_CONTINUE_SMOKE_FILE) + "\n";
  text += SampleScreenFileIds();
  text += SampleOptionFileIds();
  text += SampleMissionStartFileIds();
  text += SampleItemGetFileIds();
  text += SampleStatusFileIds();
  text += SampleShopTables();
  text += SampleStatusMapTables();
  // The first room's pick-up in each mission: its kind, then the mission, the room and its place
  // in the item set.
  text += "[pickup-keys]\n";
  for (int mission = SAMPLE_MISSION; mission <= SAMPLE_LAST_MISSION; ++mission) {
    const uint32_t pickup = static_cast<uint32_t>(SAMPLE_PICKUP_KIND) << 24 |
                            static_cast<uint32_t>(mission << 10 | SAMPLE_FIRST_ROOM) << 8 | SAMPLE_PICKUP_INDEX;
    text += std::to_string(mission - SAMPLE_MISSION) + " " + std::to_string(static_cast<int32_t>(pickup)) + "\n";
  }
  text += std::string("[movies]\n") + SAMPLE_LOGO_MOVIE_LINE + SAMPLE_OPENING_MOVIE_LINE;
  text += AttackStatusRows();
  text += JumpRows();
  // The sample missions' grading at the difficulties whose records the program does not carry (a
  // new game plays difficulty 1): its start, maximum and rate, then the thresholds of time (two
  // short rooms: a minute is quick), orbs (its first room holds 1200), style and damage (a clear
  // without a blow taken grades best). The style average is 10 for each rank a landed blow finds
  // (rank 0 counts 1): at difficulty 1 blows at the lowest rank grade above the lowest grade, and
  // each rank more a grade more.
  text += "[rank]\n";
  for (int mission = SAMPLE_MISSION; mission <= SAMPLE_LAST_MISSION; ++mission) {
    const std::string number = std::to_string(mission);
    text += "0 " + number + " 1 200 400 0.0035 100 130 200 300 1000 800 500 200 3500 2500 1500 900 1 1000 2000 3000\n";
    text += "0 " + number + " 3 600 800 0.0049 100 120 150 200 1100 900 600 300 5000 4000 3000 2000 1 500 1000 2000\n";
  }
  text += SampleShopCustomize();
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

bool WriteStreams(const std::filesystem::path& root, std::string* error) {
  for (const SampleStreamFile& file : SampleStreamFiles()) {
    if (!WriteWhole(root / file.path, file.bytes.data(), file.bytes.size(), error)) return false;
  }
  return true;
}

}  // namespace

bool WriteSampleInstall(const std::string& folder, std::string* error) {
  const std::filesystem::path root(folder);
  std::vector<std::pair<int, Bytes>> files;
  // The boot's files, with the sample's system bank in place of the boot's one tone.
  std::map<int, Bytes> boot = formats::BootFiles();
  for (auto& [number, bytes] : SampleSystemBankFiles()) boot[number] = std::move(bytes);
  for (auto& [number, bytes] : boot) files.emplace_back(number, std::move(bytes));
  files.emplace_back(SAMPLE_MENU_BANK_FILE, SampleMenuBankFile());
  files.emplace_back(SAMPLE_FONT_FILE, SampleFontFile());
  files.emplace_back(SAMPLE_TITLE_FILE, SampleTitleFile());
  files.emplace_back(SAMPLE_HUD_FILE, SampleHudFile());
  files.emplace_back(SAMPLE_COMMON_EFFECTS_FILE, SampleCommonEffects());
  // The second mission plays the same rooms again.
  for (int mission = SAMPLE_MISSION; mission <= SAMPLE_LAST_MISSION; ++mission) {
    files.emplace_back(SCENE_GAME_EVENT_FILE + mission, MissionEventFile());
  }
  // The sound banks at their file numbers: the characters', the weapons', the styles' and the
  // result's.
  for (int number : {173, 174, 176, 178}) files.emplace_back(number, SampleCharacterBankFile());
  for (int k = 0; k < SAMPLE_WEAPON_SOUND_FILES; ++k) {
    files.emplace_back(SAMPLE_WEAPON_SOUND_FIRST + k, SampleWeaponBankFile(k));
  }
  for (int k = 0; k < SAMPLE_STYLE_SOUND_FILES; ++k) files.emplace_back(SAMPLE_STYLE_SOUND_FIRST + k, SampleStyleBankFile());
  files.emplace_back(SAMPLE_RESULT_BANK_FILE, SampleResultBankFile());
  files.emplace_back(SAMPLE_ENEMY_GROUP_FILE, SampleEnemyGroupFile());
  files.emplace_back(SAMPLE_ENEMY_SOUND_FILE, SampleEnemyBankFile());
  files.emplace_back(SAMPLE_CONTINUE_FILE, SampleContinueFile());
  files.emplace_back(SAMPLE_CONTINUE_SMOKE_FILE, SampleContinueSmokeFile());
  for (auto& file : SampleScreenFiles()) files.push_back(std::move(file));
  for (auto& file : SampleOptionFiles()) files.push_back(std::move(file));
  for (auto& file : SampleMissionStartFiles()) files.push_back(std::move(file));
  for (auto& file : SampleWeaponFiles()) files.push_back(std::move(file));
  // The pause menu (stay slot 5).
  files.emplace_back(SAMPLE_PAUSE_FILE, SamplePauseFile());
  // The item notices' frame (stay slot 4) and the pick-up's notice.
  for (auto& file : SampleItemGetFiles()) files.push_back(std::move(file));
  // The status menu's pages and the shop's.
  for (auto& file : SampleStatusFiles()) files.push_back(std::move(file));
  for (auto& file : SampleShopFiles()) files.push_back(std::move(file));
  // One main package serves every costume of the first character.
  const Bytes character = CharacterPackage();
  for (int costume = 0; costume < SAMPLE_CHARACTER_FILE_COUNT; ++costume) {
    files.emplace_back(SAMPLE_CHARACTER_FILE + costume, character);
  }
  // Each number holds one file: a second one would silently take its place in the pack.
  std::map<int, int> written;
  for (const auto& file : files) {
    if (++written[file.first] > 1) {
      *error = "data file " + std::to_string(file.first) + " is made twice";
      return false;
    }
  }
  const Bytes pack = formats::GamePackBytes(Rooms(), files);
  const std::string table = kFileTable;
  const std::string tables = GameTables();
  const std::string holds = SampleWeaponHolds();
  return WriteWhole(root / "data" / "GData.pak", pack.data(), pack.size(), error) &&
         WriteWhole(root / "data2" / "filetable.txt", table.data(), table.size(), error) &&
         WriteWhole(root / "data2" / "gametables.txt", tables.data(), tables.size(), error) &&
         WriteWhole(root / "data2" / "weapon_holds.txt", holds.data(), holds.size(), error) &&
         WriteWhole(root / "data2" / "sample.txt", kMarker, std::strlen(kMarker), error) &&
         WriteSampleLogo((root / SAMPLE_LOGO_FILE).string(), error) &&
         WriteSampleOpening((root / SAMPLE_OPENING_FILE).string(), error) && WriteStreams(root, error);
}


}  // namespace sample
