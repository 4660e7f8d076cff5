#include "sample/SampleInstall.h"
#include "sample/SampleEffects.h"
#include "sample/SampleFont.h"
#include "sample/SampleHud.h"
#include "sample/SampleLogo.h"
#include "sample/SampleMissionStart.h"
#include "sample/SampleMusic.h"
#include "sample/SampleScreens.h"
#include "sample/SampleSound.h"
#include "sample/SampleStage.h"
#include "sample/SampleTitle.h"

#include <cerrno>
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
#include "tests/support/BootFiles.h"
#include "game/chara/CPlTavre.h"
#include "game/world/SAttackStatus.h"
#include "high/collision/CCollision.h"
#include "low/LittleEndian.h"
#include "tests/support/CharTableWriter.h"
#include "tests/support/CollisionWriter.h"
#include "tests/support/DemoPackageWriter.h"
#include "tests/support/ModelWriter.h"
#include "tests/support/MotionWriter.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/EnemySetWriter.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/LayoutFile.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/SimpleEnemyItems.h"
#include "tests/support/TexturePackageWriter.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// The continue dialog after a death: the backdrop and its digits (3 parts), the orb panel (4 parts
// on 5 joints), the questions and menu rows (12 parts), each with its texture package, and the
// panel's 80-frame motion.
Bytes ContinueFile() {
  const Bytes texture = test::SolidTexturePackage(1, 0x80808080u);
  return test::LayoutPackage({test::LayoutModel(1, 3), texture, test::LayoutModel(5, 4), texture,
                              test::LayoutModel(1, 12), texture, test::LayoutMotion(80.0f)});
}

// The smoke drawn behind the continue dialog.
Bytes ContinueSmokeFile() {
  return test::LayoutPackage({test::LayoutModel(1, 1), test::SolidTexturePackage(1, 0x60606060u)});
}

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
  test::EventScriptWriter mission;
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
  return test::EventScriptWriter::File({mission.Bytes()});
}

// The first room's enemy sets: set 0 spawns the enemy, turned towards the room's middle.
Bytes EnemySets() {
  constexpr int kFacingMiddle = 0x6000;  // 135 degrees in 16-bit angle units
  test::EnemySetWriter sets;
  sets.Add({test::SetSpawn(SAMPLE_ENEMY_ID, static_cast<int>(SAMPLE_ENEMY_X), 0, static_cast<int>(SAMPLE_ENEMY_Z), kFacingMiddle),
            test::SetEnd()});
  return sets.Build();
}

// A room's scenery collision: a level floor at height 0 over x and z -1000..1000, closed by four
// walls 1000 high that face inwards.
Bytes RoomCollision() {
  constexpr float kHalf = SAMPLE_ROOM_HALF;
  constexpr float kHeight = 1000.0f;
  test::GridSpec grid;
  for (int k = 0; k < 3; ++k) {
    grid.min[k] = -kHalf;
    grid.count[k] = 4;
  }
  grid.min[1] = -500.0f;
  grid.polygons = test::FloorQuad(-kHalf, -kHalf, kHalf, kHalf, 0.0f);
  // Corners in the order that turns each wall's face inwards.
  const float corners[5][2] = {{kHalf, kHalf}, {kHalf, -kHalf}, {-kHalf, -kHalf}, {-kHalf, kHalf}, {kHalf, kHalf}};
  for (int i = 0; i < 4; ++i) {
    const test::Corner p{corners[i][0], 0.0f, corners[i][1]};
    const test::Corner q{corners[i + 1][0], 0.0f, corners[i + 1][1]};
    const test::Corner pUp{p[0], kHeight, p[2]};
    const test::Corner qUp{q[0], kHeight, q[2]};
    grid.polygons.push_back(test::PolySpec{p, pUp, q});
    grid.polygons.push_back(test::PolySpec{q, pUp, qUp});
  }
  return test::WriteCollisionGrid(grid);
}

// The first room's items: red orbs along the way from the start position to the door, and a
// pick-up beside the way.
Bytes ItemSet() {
  struct Entry {
    uint8_t kind;
    float x, z;
  };
  const std::vector<Entry> entries = {
      {SAMPLE_ORB_KIND, 370.0f, 300.0f}, {SAMPLE_ORB_KIND, 337.0f, 200.0f}, {SAMPLE_ORB_KIND, 304.0f, 100.0f},
      {SAMPLE_PICKUP_KIND, -400.0f, 400.0f}};
  static_assert(SAMPLE_ORB_COUNT == SAMPLE_PICKUP_INDEX, "the pick-up follows the orbs");
  Bytes set(16 + 20 * entries.size(), 0);
  WriteU16LE(&set[6], static_cast<uint16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* entry = &set[16 + 20 * i];
    entry[0] = entries[i].kind;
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
  Bytes block = test::LightBlock({0});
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
std::vector<test::RoomFiles> Rooms() {
  test::RoomFiles first;
  first.room = SAMPLE_FIRST_ROOM;
  first.lights = RoomLights();
  first.startPositions = test::StartPositionBlock({{0, 400.0f, 0.0f, 400.0f, 0.0f}});
  first.stageGrid = RoomCollision();
  first.itemSet = ItemSet();
  first.enemySetBlock = EnemySets();
  first.thirdPackage = SampleRoomEffects();
  first.doorText = "# DOOR 0 Type BtnOff BoxIn 1 -1000 -150 1000 -150 1000 -50 -1000 -50 -100 300 NextRoom " +
                   std::to_string(SAMPLE_SECOND_ROOM) + " NextPosId 1 FadeType 0 # END";
  first.stageTextures = SampleStageTextures();
  first.stageModel = SampleStageModel({{-1000.0f, -150.0f, 1000.0f, -50.0f}});
  test::RoomFiles second;
  second.room = SAMPLE_SECOND_ROOM;
  second.lights = RoomLights();
  second.startPositions =
      test::StartPositionBlock({{0, 0.0f, 0.0f, 0.0f, 0.0f}, {0, -300.0f, 0.0f, 60.0f, 90.0f}});
  second.stageGrid = RoomCollision();
  second.doorText = DoorText(SAMPLE_EXIT_DOOR_X, SAMPLE_EXIT_DOOR_Z, SAMPLE_LAST_ROOM, 0);
  second.stageTextures = SampleStageTextures();
  constexpr float kDoorHalf = SAMPLE_EXIT_DOOR_HALF;
  second.stageModel = SampleStageModel({{SAMPLE_EXIT_DOOR_X - kDoorHalf, SAMPLE_EXIT_DOOR_Z - kDoorHalf,
                                         SAMPLE_EXIT_DOOR_X + kDoorHalf, SAMPLE_EXIT_DOOR_Z + kDoorHalf}});
  test::RoomFiles last;
  last.room = SAMPLE_LAST_ROOM;
  last.lights = RoomLights();
  last.startPositions = test::StartPositionBlock({{0, 0.0f, 0.0f, 0.0f, 0.0f}});
  last.stageGrid = RoomCollision();
  last.stageTextures = SampleStageTextures();
  last.stageModel = SampleStageModel({});
  return {first, second, last};
}

// ---- The first character ----

// The figure's 24 joints: hips, spine, chest, neck, head; each arm shoulder, upper arm, forearm,
// hand; each leg thigh, shin, foot, toe; three spare joints on the chest for weapons and the
// coat. Units are the game's (a figure some 180 high); each joint is placed from its parent.
struct FigureJoint {
  uint8_t parent;
  float x, y, z;
};
constexpr FigureJoint kFigure[SAMPLE_FIGURE_BONES] = {
    {255, 0.0f, 95.0f, 0.0f},                                                    // 0 hips
    {0, 0.0f, 15.0f, 0.0f},    {1, 0.0f, 20.0f, 0.0f},  {2, 0.0f, 20.0f, 0.0f},  // 1 spine, 2 chest, 3 neck
    {3, 0.0f, 12.0f, 0.0f},                                                      // 4 head
    {2, 8.0f, 15.0f, 0.0f},    {5, 10.0f, 0.0f, 0.0f},  {6, 28.0f, 0.0f, 0.0f},  // 5-7 left arm
    {7, 25.0f, 0.0f, 0.0f},                                                      // 8 left hand
    {2, -8.0f, 15.0f, 0.0f},   {9, -10.0f, 0.0f, 0.0f}, {10, -28.0f, 0.0f, 0.0f},  // 9-11 right arm
    {11, -25.0f, 0.0f, 0.0f},                                                    // 12 right hand
    {0, 10.0f, -5.0f, 0.0f},   {13, 0.0f, -42.0f, 0.0f}, {14, 0.0f, -42.0f, 0.0f},  // 13-15 left leg
    {15, 0.0f, -6.0f, 12.0f},                                                    // 16 left toe
    {0, -10.0f, -5.0f, 0.0f},  {17, 0.0f, -42.0f, 0.0f}, {18, 0.0f, -42.0f, 0.0f},  // 17-19 right leg
    {19, 0.0f, -6.0f, 12.0f},                                                    // 20 right toe
    {2, 0.0f, 10.0f, -10.0f},  {2, 0.0f, 10.0f, 10.0f}, {1, 0.0f, 0.0f, -12.0f},  // 21-23 weapons, coat
};

// A joint's place in the figure's rest pose.
std::array<float, 3> RestPosition(int joint) {
  std::array<float, 3> at{};
  for (int j = joint; j != 255; j = kFigure[j].parent) {
    at[0] += kFigure[j].x;
    at[1] += kFigure[j].y;
    at[2] += kFigure[j].z;
  }
  return at;
}

// A box around the bone from joint `from` to joint `to` (a cube about `from` when `to` is -1),
// moved by `from` alone: one strip of 14 vertices whose first two start it.
void AddLimbBox(test::MdlMaterialSpec* material, int from, int to) {
  constexpr float kThickness = 6.0f;
  constexpr float kHeadSize = 10.0f;
  const std::array<float, 3> a = RestPosition(from);
  const std::array<float, 3> b = to >= 0 ? RestPosition(to) : a;
  const float grow = to >= 0 ? kThickness : kHeadSize;
  std::array<float, 3> low{};
  std::array<float, 3> high{};
  for (int k = 0; k < 3; ++k) {
    low[k] = std::min(a[k], b[k]) - grow;
    high[k] = std::max(a[k], b[k]) + grow;
  }
  if (to < 0) low[1] = a[1];  // the head sits on its neck joint
  static constexpr uint8_t kStrip[14][3] = {{0, 1, 1}, {1, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 1}, {1, 1, 0},
                                            {0, 1, 1}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  constexpr uint16_t kStripStart = 0x8000;
  for (int i = 0; i < 14; ++i) {
    std::array<float, 3> p{};
    std::array<float, 3> n{};
    for (int k = 0; k < 3; ++k) {
      p[k] = kStrip[i][k] != 0 ? high[k] : low[k];
      n[k] = kStrip[i][k] != 0 ? 0.577f : -0.577f;
    }
    material->positionList.push_back(p);
    material->normalList.push_back(n);
    material->uvList.push_back({static_cast<int16_t>(kStrip[i][0] * 4095), static_cast<int16_t>(kStrip[i][1] * 4095)});
    material->skinList.push_back({0, static_cast<uint8_t>(from * 4), 0, 0});
    material->flagList.push_back(i < 2 ? kStripStart : 0);
  }
}

Bytes FigureModel() {
  test::MdlSpec model;
  model.joints.assign(SAMPLE_FIGURE_BONES, test::MdlJointSpec{});
  model.parents.resize(SAMPLE_FIGURE_BONES);
  for (int j = 0; j < SAMPLE_FIGURE_BONES; ++j) {
    model.parents[j] = kFigure[j].parent;
    model.joints[j].translation[0] = kFigure[j].x;
    model.joints[j].translation[1] = kFigure[j].y;
    model.joints[j].translation[2] = kFigure[j].z;
  }
  // Parts 0 to 2 carry the figure's boxes: trunk and head, arms, legs. Parts 3 to 6 are the
  // character's swapped weapon parts and stay as the writer makes them.
  model.parts.assign(7, test::MdlPartSpec{});
  const std::vector<std::vector<std::pair<int, int>>> bodyParts = {
      {{0, 2}, {2, 4}, {4, -1}},                  // hips to chest, chest to head, the head
      {{6, 7}, {7, 8}, {10, 11}, {11, 12}},       // upper arms and forearms
      {{13, 14}, {14, 15}, {17, 18}, {18, 19}},   // thighs and shins
  };
  for (size_t part = 0; part < bodyParts.size(); ++part) {
    test::MdlMaterialSpec& material = model.parts[part].materials[0];
    material.positionList.clear();
    for (const auto& [from, to] : bodyParts[part]) AddLimbBox(&material, from, to);
    material.vertices = static_cast<uint16_t>(material.positionList.size());
    model.parts[part].sphere[3] = 120.0f;
  }
  return test::WriteModel(model).bytes;
}

// Channel flags of a bone's curves: rotation about x, translation along y.
constexpr uint16_t kRotateX = 0x08;
constexpr uint16_t kMoveY = 0x80;
constexpr int kLeftThigh = 13;
constexpr int kRightThigh = 17;
constexpr int kRightUpperArm = 10;

// A motion of `frames` frames whose curves swing the given bones about x through the keys
// (radians), both legs opposite to each other when `legs`; the hips bob by `bob`.
struct SwingSpec {
  float frames;
  bool loop;
  std::vector<std::pair<uint16_t, float>> legSwing;  // keys of the left thigh; the right is opposite
  std::vector<std::pair<uint16_t, float>> armSwing;  // keys of the right upper arm
  float bob;
};

Bytes SwingMotion(const SwingSpec& swing) {
  test::MotionSpec spec;
  spec.end = spec.loopEnd = swing.frames;
  spec.loop = swing.loop;
  spec.boneFlags.assign(SAMPLE_FIGURE_BONES, 0);
  const uint16_t last = static_cast<uint16_t>(swing.frames);
  // The curve gives the hips' height itself: their place in the rest pose, lowered by the bob.
  const float hips = kFigure[0].y;
  spec.boneFlags[0] = kMoveY;
  spec.channels.push_back(test::FloatChannel({{0, hips}, {static_cast<uint16_t>(last / 2), hips - swing.bob}, {last, hips}}));
  if (!swing.armSwing.empty()) {
    spec.boneFlags[kRightUpperArm] = kRotateX;
    spec.channels.push_back(test::FloatChannel(swing.armSwing));
  }
  if (!swing.legSwing.empty()) {
    std::vector<std::pair<uint16_t, float>> opposite;
    for (const auto& [frame, angle] : swing.legSwing) opposite.emplace_back(frame, -angle);
    spec.boneFlags[kLeftThigh] = kRotateX;
    spec.boneFlags[kRightThigh] = kRotateX;
    spec.channels.push_back(test::FloatChannel(swing.legSwing));
    spec.channels.push_back(test::FloatChannel(opposite));
  }
  return test::WriteMotion(spec);
}

// Motion bank 0: stand, walk, run, jump, attack, damage (in this order: SAMPLE_MOTION_*).
Bytes MotionBank() {
  return fixtures::Package({
      SwingMotion({60.0f, true, {}, {}, 1.0f}),
      SwingMotion({30.0f, true, {{0, 0.5f}, {15, -0.5f}, {30, 0.5f}}, {{0, -0.4f}, {15, 0.4f}, {30, -0.4f}}, 2.0f}),
      SwingMotion({20.0f, true, {{0, 0.9f}, {10, -0.9f}, {20, 0.9f}}, {{0, -0.8f}, {10, 0.8f}, {20, -0.8f}}, 4.0f}),
      SwingMotion({20.0f, false, {{0, 0.0f}, {6, 0.8f}, {20, 0.2f}}, {}, 0.0f}),
      SwingMotion({24.0f, false, {}, {{0, 0.0f}, {6, -2.2f}, {14, 1.2f}, {24, 0.0f}}, 0.0f}),
      SwingMotion({20.0f, false, {{0, 0.0f}, {5, -0.3f}, {20, 0.0f}}, {{0, 0.0f}, {5, 0.6f}, {20, 0.0f}}, 6.0f}),
  });
}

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
  Bytes shapes = test::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 50.0f, 60.0f, 1.0f, 70.0f});
  const Bytes body = test::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 90.0f, 0.0f, 1.0f, 60.0f});
  shapes.insert(shapes.end(), body.begin(), body.end());
  return shapes;
}

// The attack-status rows: every attack deals the same blow.
Bytes AttackStatusRows() {
  constexpr int kRows = 64;
  SAttackStatus blow{};
  blow.damage = 40.0f;
  blow.gauge1Damage = blow.gauge2Damage = 10.0f;
  blow.playerReaction = 255;
  blow.sparkDirection = -1;
  blow.hitStop = 2.0f;
  blow.guardKind = 255;
  Bytes rows(kRows * sizeof(SAttackStatus));
  for (int row = 0; row < kRows; ++row) {
    uint8_t* at = &rows[row * sizeof(SAttackStatus)];
    at[offsetof(SAttackStatus, playerReaction)] = blow.playerReaction;
    at[offsetof(SAttackStatus, guardKind)] = blow.guardKind;
    WriteF32LE(at + offsetof(SAttackStatus, damage), blow.damage);
    WriteF32LE(at + offsetof(SAttackStatus, gauge1Damage), blow.gauge1Damage);
    WriteF32LE(at + offsetof(SAttackStatus, gauge2Damage), blow.gauge2Damage);
    WriteU32LE(at + offsetof(SAttackStatus, sparkDirection), static_cast<uint32_t>(blow.sparkDirection));
    WriteF32LE(at + offsetof(SAttackStatus, hitStop), blow.hitStop);
  }
  return rows;
}

// The character table: every entry of bank 0 (the moves) plays its motion, every entry of the
// other banks the attack, but for the damage bank. Each entry plays the motion set of the same
// number of motion-set group 0, which plays motion bank 0's motion on both layers.
Bytes CharacterTable() {
  constexpr int kBanks = 34;
  constexpr int kEntries = 56;
  constexpr int16_t kOwnEnd = 0x7FFF;
  test::CharTableSpec table;
  table.mode = 0;
  table.groups.resize(kBanks);
  const auto moveMotion = [](int entry) {
    switch (entry) {
      case 1: return SAMPLE_MOTION_WALK;
      case 2: return SAMPLE_MOTION_RUN;
      case 4:
      case 5:
      case 6: return SAMPLE_MOTION_JUMP;
      default: return SAMPLE_MOTION_STAND;
    }
  };
  for (int bank = 0; bank < kBanks; ++bank) {
    for (int entry = 0; entry < kEntries; ++entry) {
      test::CharProgram program;
      if (bank == 0) {
        program.Motion(0, static_cast<uint8_t>(moveMotion(entry)));
      } else if (bank == SAMPLE_DAMAGE_BANK) {
        program.Motion(0, SAMPLE_MOTION_DAMAGE);
      } else {
        // The swing strikes with the first attack-status row through its frames.
        program.Motion(0, SAMPLE_MOTION_ATTACK).AttackStatus(0).Volumes(kVolumeLayer, kSwingFrames, {kStrikeVolume});
      }
      program.Volumes(kVolumeLayer, kUntilReleased, {kBodyVolume});
      table.groups[bank].push_back(program.End(kOwnEnd, 1));
    }
  }
  table.motionSets.resize(1);
  for (int motion = 0; motion < SAMPLE_MOTION_COUNT; ++motion) {
    const auto m = static_cast<uint16_t>(motion);
    table.motionSets[0].push_back(test::MotionSet{{{0, 2, 1, m}, {1, 2, 1, m}}, {}});
  }
  return test::WriteCharTable(table);
}

// The first character's main package: model (1), motion bank 0 (2), character table (5), collision
// list and shapes (6, 7), the three data entries (9, 10, 11) and the attack-status rows (15).
Bytes CharacterPackage() {
  std::vector<std::optional<test::PackageBytes>> items(16);
  items[0] = test::SolidTexturePackage(1, 0x80808080u);
  items[1] = FigureModel();
  items[2] = MotionBank();
  items[5] = CharacterTable();
  items[6] = CollisionList();
  items[7] = CollisionShapes();
  items[9] = Bytes(CPlTavre::kEntry9Size, 0);
  items[10] = Bytes(CPlTavre::kEntry10Size, 0);
  items[11] = Bytes(CPlTavre::kEntry11Size, 0);
  items[15] = AttackStatusRows();
  return test::WriteDataPackage(items);
}

// The marker of a sample installation: `make run` writes a folder that holds it afresh.
constexpr const char* kMarker =
    "This folder holds the sample installation that grm3se_sample writes: data files the project\n"
    "makes in the game's formats to show and test the engine, none of the game's content.\n";

constexpr const char* kFileTable =
    "# Loose data files of data2/, one \"<id> <name>\" pair a line.\n"
    "# The sample installation keeps every file in data/GData.pak and lists none here.\n";

std::string GameTables() {
  std::string text = "# The sample installation's tables.\n[file-ids]\n";
  text += "900 fixed 0:" + std::to_string(SAMPLE_TITLE_FILE) + "\n";
  // The first character's sound files.
  for (int number : {173, 174, 176, 178}) text += std::to_string(number) + " fixed 0:" + std::to_string(SAMPLE_CHARACTER_SOUND_FILE) + "\n";
  // The continue dialog: one file for each language and both orb modes.
  constexpr int kLanguages = 11;
  text += "293 langselect";
  for (int language = 0; language < kLanguages; ++language) {
    for (int mode = 0; mode < 2; ++mode) text += " 0:" + std::to_string(SAMPLE_CONTINUE_FILE);
  }
  text += "\n820 fixed 0:" + std::to_string(SAMPLE_CONTINUE_SMOKE_FILE) + "\n";
  text += SampleScreenFileIds();
  text += SampleMissionStartFileIds();
  // The first room's pick-up: its kind, then the mission, the room and its place in the item set.
  const uint32_t pickup = static_cast<uint32_t>(SAMPLE_PICKUP_KIND) << 24 |
                          static_cast<uint32_t>(SAMPLE_MISSION << 10 | SAMPLE_FIRST_ROOM) << 8 | SAMPLE_PICKUP_INDEX;
  text += "[pickup-keys]\n0 " + std::to_string(static_cast<int32_t>(pickup)) + "\n";
  text += std::string("[movies]\n") + SAMPLE_LOGO_MOVIE_LINE;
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
  std::map<int, Bytes> boot = test::BootFiles();
  for (auto& [number, bytes] : SampleSystemBankFiles()) boot[number] = std::move(bytes);
  for (auto& [number, bytes] : boot) files.emplace_back(number, std::move(bytes));
  files.emplace_back(SAMPLE_MENU_BANK_FILE, SampleMenuBankFile());
  files.emplace_back(SAMPLE_FONT_FILE, SampleFontFile());
  files.emplace_back(SAMPLE_TITLE_FILE, SampleTitleFile());
  files.emplace_back(SAMPLE_HUD_FILE, SampleHudFile());
  files.emplace_back(SCENE_GAME_EVENT_FILE + SAMPLE_MISSION, MissionEventFile());
  files.emplace_back(SAMPLE_CHARACTER_SOUND_FILE, Bytes{});
  files.emplace_back(SAMPLE_ENEMY_GROUP_FILE, test::PackageOfItems(test::SimpleEnemyGroupItems()));
  files.emplace_back(SAMPLE_ENEMY_SOUND_FILE, Bytes{});
  files.emplace_back(SAMPLE_CONTINUE_FILE, ContinueFile());
  files.emplace_back(SAMPLE_CONTINUE_SMOKE_FILE, ContinueSmokeFile());
  for (auto& file : SampleScreenFiles()) files.push_back(std::move(file));
  for (auto& file : SampleMissionStartFiles()) files.push_back(std::move(file));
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
  const Bytes pack = test::GamePackBytes(Rooms(), files);
  const std::string table = kFileTable;
  const std::string tables = GameTables();
  return WriteWhole(root / "data" / "GData.pak", pack.data(), pack.size(), error) &&
         WriteWhole(root / "data2" / "filetable.txt", table.data(), table.size(), error) &&
         WriteWhole(root / "data2" / "gametables.txt", tables.data(), tables.size(), error) &&
         WriteWhole(root / "data2" / "sample.txt", kMarker, std::strlen(kMarker), error) &&
         WriteSampleLogo((root / SAMPLE_LOGO_FILE).string(), error) && WriteStreams(root, error);
}


}  // namespace sample
