#include "sample/SampleFigure.h"

#include <algorithm>

#include "sample/SampleInstall.h"
#include "formats/PackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/SoundWriter.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;
using Place = std::array<float, 3>;

// The figure's 24 joints, numbered as the character's code names them (its weapons' holds, its
// gauntlets' and greaves' bone pairs, its cloth capsules): hips, spine, waist, chest, neck, head;
// each arm shoulder, upper arm, elbow, hand (left 6-9, right 10-13); a spare joint on the back;
// each leg thigh, knee, ankle, toe (left 15-18, right 19-22); a spare joint for the coat. Each
// joint is placed from its parent; the arms hang down beside the trunk.
// The legs' joints turn their frames as the character's foot placement expects a leg to lie:
// each thigh's x axis runs down the leg, its z axis to the figure's right (the knee bends about
// it); knee, ankle and toe keep the thigh's frame and are placed along its axes.
struct FigureJoint {
  uint8_t parent;
  float x, y, z;
  bool legFrame = false;  // a thigh: its frame turned a quarter about x, then a quarter back about z
};
constexpr float kQuarter = 1.5707964f;
constexpr float kThigh = 42.0f;
constexpr float kShin = 42.0f;
constexpr float kShoulderX = 10.0f;
constexpr float kUpperArm = 28.0f;
constexpr float kForearm = 24.0f;
constexpr float kChestY = 135.0f;
constexpr FigureJoint kFigure[SAMPLE_FIGURE_BONES] = {
    {255, 0.0f, 95.0f, 0.0f},                                                      // 0 hips
    {0, 0.0f, 10.0f, 0.0f},  {1, 0.0f, 10.0f, 0.0f},  {2, 0.0f, kChestY - 115.0f, 0.0f},  // 1 spine, 2 waist, 3 chest
    {3, 0.0f, 15.0f, 0.0f},  {4, 0.0f, 12.0f, 0.0f},                               // 4 neck, 5 head
    {3, kShoulderX, SAMPLE_FIGURE_SHOULDER_Y - kChestY, 0.0f},                     // 6 left shoulder
    {6, SAMPLE_FIGURE_ARM_X - kShoulderX, 0.0f, 0.0f},                             // 7 left upper arm
    {7, 0.0f, -kUpperArm, 0.0f},  {8, 0.0f, -kForearm, 0.0f},                      // 8 elbow, 9 hand
    {3, -kShoulderX, SAMPLE_FIGURE_SHOULDER_Y - kChestY, 0.0f},                    // 10 right shoulder
    {10, kShoulderX - SAMPLE_FIGURE_ARM_X, 0.0f, 0.0f},                            // 11 right upper arm
    {11, 0.0f, -kUpperArm, 0.0f}, {12, 0.0f, -kForearm, 0.0f},                     // 12 elbow, 13 hand
    {3, 0.0f, 5.0f, -10.0f},                                                       // 14 back
    {0, 10.0f, -5.0f, 0.0f, true},  {15, kThigh, 0.0f, 0.0f}, {16, kShin, 0.0f, 0.0f},   // 15-17 left leg
    {17, 6.0f, 12.0f, 0.0f},                                                       // 18 left toe
    {0, -10.0f, -5.0f, 0.0f, true}, {19, kThigh, 0.0f, 0.0f}, {20, kShin, 0.0f, 0.0f},   // 19-21 right leg
    {21, 6.0f, 12.0f, 0.0f},                                                       // 22 right toe
    {1, 0.0f, 0.0f, -12.0f},                                                       // 23 coat
};
constexpr int kLeftShoulder = 6;
constexpr int kLeftElbow = 8;
constexpr int kRightShoulder = 10;
constexpr int kRightElbow = 12;
constexpr int kNeck = 4;
constexpr int kLegs[2][3] = {{15, 16, 17}, {19, 20, 21}};  // thigh, knee, ankle

// Whether a joint's frame is a leg's (a thigh's, or below one).
bool InLegFrame(int joint) {
  for (int j = joint; j != 255; j = kFigure[j].parent) {
    if (kFigure[j].legFrame) return true;
  }
  return false;
}

// A joint's place in the figure's rest pose. In a leg's frame x runs down, y forward, z to the
// figure's right.
Place RestPosition(int joint) {
  Place at{};
  for (int j = joint; j != 255; j = kFigure[j].parent) {
    const FigureJoint& k = kFigure[j];
    const bool leg = kFigure[j].parent != 255 && InLegFrame(kFigure[j].parent);
    at[0] += leg ? -k.z : k.x;
    at[1] += leg ? -k.x : k.y;
    at[2] += leg ? k.y : k.z;
  }
  return at;
}

// A box about joint `joint`: `half` beside it in x and z, from `below` under it to `above` over it.
void AddBlock(formats::MdlMaterialSpec* material, int joint, float half, float below, float above, float front = 0.0f) {
  const Place at = RestPosition(joint);
  SampleAddBox(material, {at[0] - half, at[1] - below, at[2] - half}, {at[0] + half, at[1] + above, at[2] + half + front},
               joint);
}

// The hands of a variant: a block hanging from each wrist.
void AddHands(formats::MdlMaterialSpec* material, float half, float length, float lift) {
  for (int hand : {SAMPLE_JOINT_LEFT_HAND, SAMPLE_JOINT_RIGHT_HAND}) AddBlock(material, hand, half, length, -lift);
}

// The feet of a variant: from each ankle forward past its toe, down to the floor.
void AddFeet(formats::MdlMaterialSpec* material, float half) {
  for (const auto& leg : kLegs) {
    const Place ankle = RestPosition(leg[2]);
    SampleAddBox(material, {ankle[0] - half, 0.0f, ankle[2] - half}, {ankle[0] + half, ankle[1], ankle[2] + 12.0f + half},
                 leg[2]);
  }
}

}  // namespace

std::array<float, 3> SampleFigureRest(int joint) { return RestPosition(joint); }

void SampleFigureSkeleton(formats::MdlSpec* model, int bones, bool rootOnFloor) {
  model->joints.assign(static_cast<size_t>(bones), formats::MdlJointSpec{});
  model->parents.resize(static_cast<size_t>(bones));
  const float hips = kFigure[SAMPLE_JOINT_HIPS].y;
  for (int j = 0; j < bones; ++j) {
    model->parents[j] = kFigure[j].parent;
    model->joints[j].translation[0] = kFigure[j].x;
    model->joints[j].translation[1] = kFigure[j].y;
    model->joints[j].translation[2] = kFigure[j].z;
    if (rootOnFloor) {
      if (j == SAMPLE_JOINT_HIPS) model->joints[j].translation[1] = 0.0f;
      if (kFigure[j].parent == SAMPLE_JOINT_HIPS) model->joints[j].translation[1] += hips;
    }
    if (kFigure[j].legFrame) {
      model->joints[j].rotation[0] = kQuarter;
      model->joints[j].rotation[2] = -kQuarter;
    }
  }
}

void SampleAddLimb(formats::MdlMaterialSpec* material, int from, int to, float grow) {
  const Place a = RestPosition(from);
  const Place b = RestPosition(to);
  Place low{};
  Place high{};
  for (int k = 0; k < 3; ++k) {
    low[k] = std::min(a[k], b[k]) - grow;
    high[k] = std::max(a[k], b[k]) + grow;
  }
  SampleAddBox(material, low, high, from);
}

void SampleAddBox(formats::MdlMaterialSpec* material, const std::array<float, 3>& low, const std::array<float, 3>& high,
                  int joint) {
  static constexpr uint8_t kStrip[14][3] = {{0, 1, 1}, {1, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 1}, {1, 1, 0},
                                            {0, 1, 1}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  constexpr uint16_t kStripStart = 0x8000;
  for (int i = 0; i < 14; ++i) {
    Place p{};
    Place n{};
    for (int k = 0; k < 3; ++k) {
      p[k] = kStrip[i][k] != 0 ? high[k] : low[k];
      n[k] = kStrip[i][k] != 0 ? 0.577f : -0.577f;
    }
    material->positionList.push_back(p);
    material->normalList.push_back(n);
    material->uvList.push_back({static_cast<int16_t>(kStrip[i][0] * 4095), static_cast<int16_t>(kStrip[i][1] * 4095)});
    material->skinList.push_back({0, static_cast<uint8_t>(joint * 4), 0, 0});
    material->flagList.push_back(i < 2 ? kStripStart : 0);
  }
  material->vertices = static_cast<uint16_t>(material->positionList.size());
}

Bytes SampleFigureModel() {
  formats::MdlSpec model;
  SampleFigureSkeleton(&model, SAMPLE_FIGURE_BONES);
  model.parts.assign(SAMPLE_FIGURE_PARTS, formats::MdlPartSpec{});
  for (formats::MdlPartSpec& part : model.parts) {
    part.materials[0].positionList.clear();
    part.sphere[3] = 200.0f;  // round the whole figure, whatever its pose
  }
  const auto material = [&model](int part) { return &model.parts[part].materials[0]; };
  // The body: trunk from the hips to the neck, neck, head, and each arm's shoulder, upper arm and
  // forearm, apart from the trunk below the shoulders.
  SampleAddLimb(material(SAMPLE_PART_BODY), SAMPLE_JOINT_HIPS, kNeck, SAMPLE_FIGURE_TRUNK_HALF);
  SampleAddLimb(material(SAMPLE_PART_BODY), kNeck, SAMPLE_JOINT_HEAD, 3.0f);
  AddBlock(material(SAMPLE_PART_BODY), SAMPLE_JOINT_HEAD, 10.0f, 0.0f, SAMPLE_FIGURE_HEAD_TOP - RestPosition(SAMPLE_JOINT_HEAD)[1]);
  for (const auto& [shoulder, upper, elbow, hand] : {std::array<int, 4>{kLeftShoulder, SAMPLE_JOINT_LEFT_UPPER_ARM, kLeftElbow, SAMPLE_JOINT_LEFT_HAND},
                                                     std::array<int, 4>{kRightShoulder, SAMPLE_JOINT_RIGHT_UPPER_ARM, kRightElbow, SAMPLE_JOINT_RIGHT_HAND}}) {
    SampleAddLimb(material(SAMPLE_PART_BODY), shoulder, upper, 5.0f);
    SampleAddLimb(material(SAMPLE_PART_BODY), upper, elbow, 4.0f);
    SampleAddLimb(material(SAMPLE_PART_BODY), elbow, hand, 4.0f);
  }
  for (const auto& leg : kLegs) {
    SampleAddLimb(material(SAMPLE_PART_LEGS), leg[0], leg[1], 6.0f);
    SampleAddLimb(material(SAMPLE_PART_LEGS), leg[1], leg[2], 6.0f);
  }
  AddHands(material(SAMPLE_PART_HANDS), 4.5f, 10.0f, 0.0f);
  AddHands(material(SAMPLE_PART_GRIP_HANDS), 5.5f, 9.0f, 1.0f);
  AddHands(material(SAMPLE_PART_GLOVED_HANDS), 3.5f, 9.0f, 0.0f);
  AddFeet(material(SAMPLE_PART_FEET), 5.0f);
  AddFeet(material(SAMPLE_PART_GLOVED_FEET), 4.0f);
  return formats::WriteModel(model).bytes;
}

namespace {

// Channel flags of a bone's curves: rotation about x, y, z; translation along y.
constexpr uint16_t kRotateX = 0x08;
constexpr uint16_t kRotateY = 0x10;
constexpr uint16_t kRotateZ = 0x20;
constexpr uint16_t kMoveY = 0x80;
constexpr uint16_t kMoveZ = 0x100;  // translation along z

using Keys = SampleKeys;

Keys Opposite(const Keys& keys) {
  Keys opposite;
  for (const auto& [frame, angle] : keys) opposite.emplace_back(frame, -angle);
  return opposite;
}

}  // namespace

Bytes SampleSwingMotion(const SampleSwing& swing, int bones) {
  formats::MotionSpec spec;
  spec.end = spec.loopEnd = swing.frames;
  spec.loop = swing.loop;
  spec.boneFlags.assign(static_cast<size_t>(bones), 0);
  const uint16_t last = static_cast<uint16_t>(swing.frames);
  // The channels follow the bones' order, and a bone's curves the order of their flags.
  const auto swingBone = [&spec](int bone, const Keys& keys) {
    if (keys.empty()) return;
    spec.boneFlags[bone] = kRotateX;
    spec.channels.push_back(formats::FloatChannel(keys));
  };
  if (swing.rootOnFloor) {
    // The root carries the body: its z goes forward over the motion.
    if (swing.forward != 0.0f) {
      spec.boneFlags[SAMPLE_JOINT_HIPS] = kMoveZ;
      spec.channels.push_back(formats::FloatChannel({{0, 0.0f}, {last, swing.forward}}));
    }
  } else {
    // The hips' curve gives their height itself: from their rest height down by the bob and back.
    const float hips = kFigure[SAMPLE_JOINT_HIPS].y;
    spec.boneFlags[SAMPLE_JOINT_HIPS] = kMoveY;
    spec.channels.push_back(formats::FloatChannel({{0, hips}, {static_cast<uint16_t>(last / 2), hips - swing.bob}, {last, hips}}));
  }
  swingBone(SAMPLE_JOINT_LEFT_UPPER_ARM, swing.leftArm);
  swingBone(SAMPLE_JOINT_RIGHT_UPPER_ARM, swing.rightArm);
  // A thigh keeps its turned frame; its swing about the figure's x axis is its turn about y
  // (applied between the frame's two quarter turns).
  const auto swingThigh = [&spec, last](int bone, const Keys& keys) {
    spec.boneFlags[bone] = kRotateX | kRotateY | kRotateZ;
    spec.channels.push_back(formats::FloatChannel({{0, kQuarter}, {last, kQuarter}}));
    spec.channels.push_back(formats::FloatChannel(keys.empty() ? Keys{{0, 0.0f}, {last, 0.0f}} : keys));
    spec.channels.push_back(formats::FloatChannel({{0, -kQuarter}, {last, -kQuarter}}));
  };
  swingThigh(kLegs[0][0], swing.leftThigh);
  swingThigh(kLegs[1][0], Opposite(swing.leftThigh));
  return formats::WriteMotion(spec);
}

Bytes SampleMotionBank() {
  // Walking and running, each arm swings against the leg of its side.
  const float walk = SAMPLE_WALK_ARM_SWING;
  const Keys walkArm = {{0, walk}, {15, -walk}, {30, walk}};
  const Keys runArm = {{0, 0.9f}, {10, -0.9f}, {20, 0.9f}};
  const Keys jumpArms = {{0, 0.0f}, {6, -0.6f}, {20, -0.2f}};
  const Keys hitArms = {{0, 0.0f}, {5, 0.6f}, {20, 0.0f}};
  // The attack raises the sword arm high, strikes down before the figure and comes back; the
  // other arm draws back a little.
  const Keys swordArm = {{0, 0.0f}, {SAMPLE_ATTACK_RAISED_FRAME, SAMPLE_ATTACK_ARM_RAISE}, {14, -0.8f}, {24, 0.0f}};
  return formats::WritePackage({
      SampleSwingMotion({60.0f, true, {}, {}, {}, 1.0f}, SAMPLE_FIGURE_BONES),
      SampleSwingMotion({30.0f, true, {{0, 0.5f}, {15, -0.5f}, {30, 0.5f}}, Opposite(walkArm), walkArm, 2.0f}, SAMPLE_FIGURE_BONES),
      SampleSwingMotion({20.0f, true, {{0, 0.9f}, {10, -0.9f}, {20, 0.9f}}, Opposite(runArm), runArm, 4.0f}, SAMPLE_FIGURE_BONES),
      SampleSwingMotion({20.0f, false, {{0, 0.0f}, {6, 0.8f}, {20, 0.2f}}, jumpArms, jumpArms, 0.0f}, SAMPLE_FIGURE_BONES),
      SampleSwingMotion({24.0f, false, {}, {{0, 0.0f}, {SAMPLE_ATTACK_RAISED_FRAME, 0.3f}, {24, 0.0f}}, swordArm, 0.0f},
                        SAMPLE_FIGURE_BONES),
      SampleSwingMotion({20.0f, false, {{0, 0.0f}, {5, -0.3f}, {20, 0.0f}}, hitArms, hitArms, 6.0f}, SAMPLE_FIGURE_BONES),
  });
}

}  // namespace sample
