#include "sample/SampleEnemy.h"

#include <array>
#include <cmath>

#include "sample/SampleFigure.h"
#include "sample/SampleInstall.h"
#include "formats/SimpleEnemyItems.h"
#include "formats/TexturePackageWriter.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;
using Place = std::array<float, 3>;

constexpr int kBodyJoints = 23;
constexpr int kBodyParts = formats::SIMPLE_ENEMY_BODY_PARTS;

// The package's items that the first simple class reads.
enum : int {
  kItemTextures = 0,
  kItemBody = 1,
  kItemCloth = 2,
  kItemCape = 3,
  kItemDeathModel = 4,
  kItemEquipTextures = 25,
  kItemEquipment = 26,
  kItemMotions = 35,
  kItemTable = 38,
  kItemCollision = 39,
  kItemShapes = 40,
};
constexpr int kOtherBodies[] = {5, 8, 13, 18};

// The figure's joints the enemy's pieces hang on (the first character's skeleton).
enum : int {
  kHips = 0,    // on the floor below the hips: the root that carries the walk
  kPelvis = 1,  // 10 above the hips
  kChest = 3,
  kNeck = 4,
  kHead = 5,
  kLeftShoulder = 6,
  kLeftUpperArm = 7,
  kLeftElbow = 8,
  kLeftHand = 9,
  kRightShoulder = 10,
  kRightUpperArm = 11,
  kRightElbow = 12,
  kRightHand = 13,
  kBack = 14,
  kLeftThigh = 15,
  kLeftKnee = 16,
  kLeftAnkle = 17,
  kRightThigh = 19,
  kRightKnee = 20,
  kRightAnkle = 21,
};

formats::MdlMaterialSpec* Material(formats::MdlSpec* model, int part) { return &model->parts[static_cast<size_t>(part)].materials[0]; }

// A block about a joint: `half` beside it in x, `depth` in z, from `below` under it to `above` over it.
void Block(formats::MdlMaterialSpec* material, int joint, float half, float depth, float below, float above) {
  const Place at = SampleFigureRest(joint);
  SampleAddBox(material, {at[0] - half, at[1] - below, at[2] - depth}, {at[0] + half, at[1] + above, at[2] + depth}, joint);
}

// A foot from the ankle forward, down to the floor.
void Foot(formats::MdlMaterialSpec* material, int ankle, float half) {
  const Place at = SampleFigureRest(ankle);
  SampleAddBox(material, {at[0] - half, 0.0f, at[2] - half}, {at[0] + half, at[1], at[2] + 16.0f + half}, ankle);
}

// The body: a broad trunk and head, thick limbs, shoulder pads; parts 17 and 18 are the stumps
// the class shows only when its head is off. The class's part groups fade the pieces in turn as
// it dies.
Bytes BodyModel() {
  formats::MdlSpec model;
  SampleFigureSkeleton(&model, kBodyJoints, true);
  model.parts.assign(kBodyParts, formats::MdlPartSpec{});
  for (formats::MdlPartSpec& part : model.parts) {
    part.materials[0].positionList.clear();
    part.sphere[3] = 220.0f;  // round the whole figure, whatever its pose
  }
  const Place neck = SampleFigureRest(kNeck);
  const Place hips = SampleFigureRest(kHips);
  SampleAddBox(Material(&model, 0), {-16.0f, hips[1] - 8.0f, -11.0f}, {16.0f, neck[1], 11.0f}, kPelvis);
  SampleAddLimb(Material(&model, 1), kLeftUpperArm, kLeftElbow, 7.0f);
  SampleAddLimb(Material(&model, 2), kLeftElbow, kLeftHand, 6.0f);
  Block(Material(&model, 3), kHead, 13.0f, 12.0f, 0.0f, 26.0f);
  SampleAddLimb(Material(&model, 4), kNeck, kHead, 6.0f);
  SampleAddLimb(Material(&model, 5), kRightUpperArm, kRightElbow, 7.0f);
  SampleAddLimb(Material(&model, 6), kRightElbow, kRightHand, 6.0f);
  Block(Material(&model, 7), kLeftHand, 7.0f, 7.0f, 12.0f, 0.0f);
  Block(Material(&model, 8), kRightHand, 7.0f, 7.0f, 12.0f, 0.0f);
  SampleAddLimb(Material(&model, 9), kLeftThigh, kLeftKnee, 9.0f);
  SampleAddLimb(Material(&model, 10), kLeftKnee, kLeftAnkle, 8.0f);
  SampleAddLimb(Material(&model, 11), kRightThigh, kRightKnee, 9.0f);
  SampleAddLimb(Material(&model, 12), kRightKnee, kRightAnkle, 8.0f);
  Foot(Material(&model, 13), kLeftAnkle, 7.0f);
  Foot(Material(&model, 14), kRightAnkle, 7.0f);
  Block(Material(&model, 15), kLeftShoulder, 12.0f, 13.0f, 8.0f, 8.0f);
  Block(Material(&model, 16), kRightShoulder, 12.0f, 13.0f, 8.0f, 8.0f);
  Block(Material(&model, 17), kNeck, 7.0f, 7.0f, 0.0f, 3.0f);
  Block(Material(&model, 18), kNeck, 5.0f, 5.0f, -3.0f, 5.0f);
  Block(Material(&model, 19), kPelvis, 18.0f, 13.0f, 22.0f, -8.0f);  // the belt
  Block(Material(&model, 20), kLeftKnee, 10.0f, 10.0f, 4.0f, 4.0f);
  Block(Material(&model, 21), kRightKnee, 10.0f, 10.0f, 4.0f, 4.0f);
  Block(Material(&model, 22), kChest, 14.0f, 13.0f, 2.0f, 8.0f);  // the chest plate
  Block(Material(&model, 23), kBack, 12.0f, 4.0f, 10.0f, 6.0f);   // the strap of the cape
  return formats::WriteModel(model).bytes;
}

// The cape: six joints hanging down the back from joint 14, a cloth panel on each.
Bytes CapeModel() {
  constexpr int kJoints = 6;
  constexpr float kLink = 14.0f;
  formats::MdlSpec model;
  model.joints.assign(kJoints, formats::MdlJointSpec{});
  model.parents.resize(kJoints);
  for (int j = 0; j < kJoints; ++j) {
    model.parents[static_cast<size_t>(j)] = static_cast<uint8_t>(j == 0 ? 255 : j - 1);
    model.joints[static_cast<size_t>(j)].translation[1] = j == 0 ? 0.0f : -kLink;
  }
  model.parts.assign(1, formats::MdlPartSpec{});
  formats::MdlMaterialSpec* cloth = Material(&model, 0);
  cloth->positionList.clear();
  for (int j = 0; j < kJoints; ++j) {
    const float top = -kLink * static_cast<float>(j);
    SampleAddBox(cloth, {-14.0f - j, top - kLink, -2.0f}, {14.0f + j, top, 0.0f}, j);
  }
  model.parts[0].sphere[3] = 120.0f;
  return formats::WriteModel(model).bytes;
}

// The club, drawn on the left hand through the class's own offset (a turn of 0.20725785 about x,
// then the move (-15, -61.4, -18.93)): the model places the grip where that offset brings it back
// to the hand, and the club hangs down from the fist. Part 1 is its head.
Bytes ClubModel() {
  constexpr float kTurn = -0.20725785f;
  const float c = std::cos(kTurn);
  const float s = std::sin(kTurn);
  // A point of the hand's frame in the model's: the offset undone.
  const auto fromHand = [&](float x, float y, float z) {
    const float px = x + 15.0f;
    const float py = y + 61.399399f;
    const float pz = z + 18.932699f;
    return Place{px, py * c - pz * s, py * s + pz * c};
  };
  const auto around = [](const Place& a, const Place& b, float grow, Place* low, Place* high) {
    for (int k = 0; k < 3; ++k) {
      (*low)[k] = std::min(a[k], b[k]) - grow;
      (*high)[k] = std::max(a[k], b[k]) + grow;
    }
  };
  formats::MdlSpec model;
  model.parts.assign(2, formats::MdlPartSpec{});
  for (formats::MdlPartSpec& part : model.parts) {
    part.materials[0].positionList.clear();
    part.sphere[3] = 150.0f;
  }
  Place low{};
  Place high{};
  around(fromHand(0.0f, 0.0f, 0.0f), fromHand(0.0f, -60.0f, 8.0f), 4.0f, &low, &high);
  SampleAddBox(Material(&model, 0), low, high, 0);
  around(fromHand(0.0f, -60.0f, 8.0f), fromHand(0.0f, -85.0f, 12.0f), 9.0f, &low, &high);
  SampleAddBox(Material(&model, 1), low, high, 0);
  return formats::WriteModel(model).bytes;
}

// ---- motions ----

enum : uint8_t {
  kMotionStand = 0,
  kMotionWalk,
  kMotionAttack,
  kMotionHit,
  kMotionDown,
  kMotionDeath,
  kMotionTurn,
  kMotionPose,  // the stand played once: what an entry without a motion of its own shows
  kMotionCount
};
constexpr float kAttackFrames = 40.0f;

Bytes Motions() {
  const SampleKeys walkArm = {{0, 0.4f}, {20, -0.4f}, {40, 0.4f}};
  SampleKeys walkBack;
  for (const auto& [frame, angle] : walkArm) walkBack.emplace_back(frame, -angle);
  // The club arm (the left) goes up behind the head, comes down before the body and back.
  const auto strike = static_cast<uint16_t>(SAMPLE_ENEMY_STRIKE_FROM);
  const auto struck = static_cast<uint16_t>(SAMPLE_ENEMY_STRIKE_FROM + SAMPLE_ENEMY_STRIKE_FRAMES);
  const SampleKeys clubArm = {{0, 0.0f}, {strike, -2.8f}, {struck, -0.5f}, {static_cast<uint16_t>(kAttackFrames), 0.0f}};
  const SampleKeys otherArm = {{0, 0.0f}, {strike, -0.8f}, {struck, 0.3f}, {static_cast<uint16_t>(kAttackFrames), 0.0f}};
  const SampleKeys lunge = {{0, 0.0f}, {strike, -0.3f}, {struck, 0.5f}, {static_cast<uint16_t>(kAttackFrames), 0.0f}};
  const SampleKeys recoil = {{0, 0.0f}, {5, 0.7f}, {20, 0.0f}};
  const auto swing = [](float frames, bool loop, const SampleKeys& thigh, const SampleKeys& left, const SampleKeys& right,
                        float forward) { return SampleSwingMotion({frames, loop, thigh, left, right, 0.0f, forward, true}, kBodyJoints); };
  std::vector<Bytes> motions(kMotionCount);
  motions[kMotionStand] = swing(60.0f, true, {}, {{0, 0.05f}, {30, -0.05f}, {60, 0.05f}}, {}, 0.0f);
  // The walk carries the body 2.5 a frame.
  motions[kMotionWalk] = swing(40.0f, true, {{0, 0.45f}, {20, -0.45f}, {40, 0.45f}}, walkBack, walkArm, 100.0f);
  motions[kMotionAttack] = swing(kAttackFrames, false, lunge, clubArm, otherArm, 40.0f);
  motions[kMotionHit] = swing(20.0f, false, {}, recoil, recoil, -10.0f);
  // Lying down lasts past the frame (45 to 90) at which a downed enemy gets up.
  motions[kMotionDown] = swing(100.0f, false, {{0, 0.0f}, {20, 0.9f}, {100, 0.9f}}, recoil, recoil, 0.0f);
  motions[kMotionDeath] = swing(60.0f, false, {{0, 0.0f}, {30, 1.0f}, {60, 1.0f}}, recoil, recoil, 0.0f);
  motions[kMotionTurn] = swing(20.0f, false, {{0, 0.0f}, {10, 0.3f}, {20, 0.0f}}, {}, {}, 0.0f);
  motions[kMotionPose] = swing(30.0f, false, {}, {{0, 0.05f}, {30, -0.05f}}, {}, 0.0f);
  return formats::WriteDataPackage(std::vector<std::optional<formats::PackageBytes>>(motions.begin(), motions.end()));
}

// ---- the character table ----

// The collision list: the body (takes blows, stands the figure on the floor) and the club's
// strike before the body, both on the root joint on the floor.
constexpr uint8_t kBodyVolume = 0;
constexpr uint8_t kStrikeVolume = 1;
constexpr uint8_t kVolumeLayer = 1;  // the table player that drives the collision
constexpr int16_t kUntilReleased = -1;
constexpr int kEntries = 100;

Bytes CollisionList() {
  return Bytes{COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, kHips, 0, 0, COLLISION_ENTRY_ATTACK, kHips, 1, 0};
}

Bytes CollisionShapes() {
  Bytes shapes = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 50.0f, 0.0f, 1.0f, 50.0f});
  const Bytes strike = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 85.0f, 130.0f, 1.0f, 80.0f});
  shapes.insert(shapes.end(), strike.begin(), strike.end());
  return shapes;
}

// What each entry of the table plays: the entries the class's actions name through its motion
// tables. The attacks strike with the attack-status row the class gives each.
struct EntryMotion {
  uint8_t motion;
  int status;  // the attack-status row of an attack, -1 none
};

EntryMotion EntryOf(int entry) {
  switch (entry) {
    case 1:
    case 2:
    case 3:
      return {kMotionWalk, -1};
    case 44:  // waking as the player comes near
    case 55:
    case 72:
      return {kMotionTurn, -1};
    case 47: return {kMotionAttack, 0};
    case 48: return {kMotionAttack, 1};
    case 49: return {kMotionAttack, 2};
    case 50:
    case 70:
    case 73:
    case 74:
    case 75:
    case 89:
      return {kMotionAttack, 0};
    case 31: return {kMotionDeath, -1};
    case 23:
    case 24:
    case 28:
    case 58:
    case 62:
    case 63:
      return {kMotionDown, -1};
    default:
      break;
  }
  // The hit reactions of the second motion table.
  if ((entry >= 16 && entry <= 30) || entry == 33 || entry == 37 || entry == 41 || (entry >= 59 && entry <= 65)) {
    return {kMotionHit, -1};
  }
  // Standing (entry 0, the start without an entrance; 81, the entrance that waits for the
  // player), guarding and waiting hold until the actions move on; the other entries end, for the
  // actions that wait for their end.
  if (entry == 0 || entry == 11 || entry == 53 || entry == 81) return {kMotionStand, -1};
  return {kMotionPose, -1};
}

Bytes CharacterTable() {
  formats::CharTableSpec table;
  table.mode = 1;  // the simple enemies read their tables without section headers
  table.shareSamePrograms = true;
  table.groups.resize(1);
  for (int entry = 0; entry < kEntries; ++entry) {
    const EntryMotion what = EntryOf(entry);
    const bool loops = what.motion == kMotionStand || what.motion == kMotionWalk;
    formats::CharProgram program;
    program.Motion(0, what.motion).Volumes(kVolumeLayer, kUntilReleased, {kBodyVolume});
    if (what.status >= 0) {
      // The club's strike is on while it comes down.
      program.End(static_cast<int16_t>(SAMPLE_ENEMY_STRIKE_FROM), 0)
          .AttackStatus(static_cast<uint8_t>(what.status))
          .Volumes(kVolumeLayer, SAMPLE_ENEMY_STRIKE_FRAMES, {kStrikeVolume});
    }
    table.groups[0].push_back(program.End(CHARTBL_FRAME_OWN, loops ? 0 : CHARTBL_END_STOP));
  }
  table.motionSets.resize(1);
  for (int motion = 0; motion < kMotionCount; ++motion) {
    const auto m = static_cast<uint16_t>(motion);
    const uint8_t loop = motion == kMotionStand || motion == kMotionWalk ? 1 : 0;
    table.motionSets[0].push_back(formats::MotionSet{{{0, loop, 1, m}, {1, loop, 1, m}}, {}});
  }
  return formats::WriteCharTable(table);
}

uint32_t TextureColour(uint32_t rgb) {
  // The texture's colour words are 0xAABBGGRR, alpha 0x80 opaque.
  return 0x80000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

}  // namespace

std::vector<uint8_t> SampleEnemyGroupFile() {
  std::vector<formats::ItemBytes> items = formats::SimpleEnemyGroupItems();
  const Bytes body = BodyModel();
  items[kItemTextures] = formats::SolidTexturePackage(1, TextureColour(SAMPLE_ENEMY_COLOUR));
  items[kItemBody] = body;
  for (int other : kOtherBodies) items[static_cast<size_t>(other)] = body;
  items[kItemCape] = CapeModel();
  items[kItemDeathModel] = body;
  items[kItemEquipTextures] = formats::SolidTexturePackage(1, TextureColour(0x504038));
  items[kItemEquipment] = ClubModel();
  items[kItemMotions] = Motions();
  items[kItemTable] = CharacterTable();
  items[kItemCollision] = CollisionList();
  items[kItemShapes] = CollisionShapes();
  return formats::PackageOfItems(items);
}

}  // namespace sample
