#pragma once
// The sample's first character as a jointed figure of boxes: its model (the 24 joints of the
// character's skeleton) and its motions (stand, walk, run, jump, attack, damage as key curves).
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace formats {
struct MdlMaterialSpec;
struct MdlSpec;
}

namespace sample {

// The figure's joints that the tests and the weapons' holds name. Units are the game's: the
// figure stands some 175 high, facing +z, its left side towards +x.
enum : int {
  SAMPLE_JOINT_HIPS = 0,
  SAMPLE_JOINT_CHEST = 3,
  SAMPLE_JOINT_HEAD = 5,
  SAMPLE_JOINT_LEFT_UPPER_ARM = 7,
  SAMPLE_JOINT_LEFT_HAND = 9,
  SAMPLE_JOINT_RIGHT_UPPER_ARM = 11,
  SAMPLE_JOINT_RIGHT_HAND = 13,
  SAMPLE_JOINT_BACK = 14,  // the spare joint on the back of the chest that carries the sword
};
// The arms hang from their shoulders: each arm's centre line lies this far beside the body's
// middle, clear of the trunk's half width.
constexpr float SAMPLE_FIGURE_ARM_X = 18.0f;
constexpr float SAMPLE_FIGURE_TRUNK_HALF = 8.0f;
constexpr float SAMPLE_FIGURE_SHOULDER_Y = 146.0f;
constexpr float SAMPLE_FIGURE_HEAD_TOP = 172.0f;
// The figure's parts: the body (trunk, head, arms) and the legs are always drawn; the hands and
// feet come in the variants that the character's hand pose and its Fight weapon switch between.
enum : int {
  SAMPLE_PART_BODY = 0,        // trunk, head, shoulders, upper arms, forearms
  SAMPLE_PART_GRIP_HANDS = 1,  // the hands closed in a grip (the hand pose that asks for them)
  SAMPLE_PART_LEGS = 2,        // thighs and shins
  SAMPLE_PART_HANDS = 3,       // the open hands
  SAMPLE_PART_GLOVED_HANDS = 4,  // the slimmer hands that the gauntlets cover
  SAMPLE_PART_GLOVED_FEET = 5,   // the slimmer feet that the greaves cover
  SAMPLE_PART_FEET = 6,
  SAMPLE_FIGURE_PARTS = 7
};

// Swings of the figure's motions, radians about x (positive: a hanging limb swings backwards).
constexpr float SAMPLE_WALK_ARM_SWING = 0.5f;
constexpr float SAMPLE_ATTACK_ARM_RAISE = -2.6f;  // the sword arm at the top of the swing
constexpr uint16_t SAMPLE_ATTACK_RAISED_FRAME = 6;

// A box of the model from `low` to `high` (rest-pose places), moved by `joint` alone: one strip
// of 14 vertices.
void SampleAddBox(formats::MdlMaterialSpec* material, const std::array<float, 3>& low, const std::array<float, 3>& high,
                  int joint);

// The figure's skeleton: the place of a joint in the rest pose (the figure's units, facing +z), and
// the first `bones` joints of it written into a model (the room's enemy shares all but the last).
// With `rootOnFloor` joint 0 lies on the floor below the hips and its children stand up by the
// hips' height: a body whose root joint carries its walk (the motion's root moves the body).
std::array<float, 3> SampleFigureRest(int joint);
void SampleFigureSkeleton(formats::MdlSpec* model, int bones, bool rootOnFloor = false);
// A box around the bone from joint `from` to joint `to`, `grow` wider on every side, moved by `from`.
void SampleAddLimb(formats::MdlMaterialSpec* material, int from, int to, float grow);

std::vector<uint8_t> SampleFigureModel();
// Motion bank 0 of the first character: the SAMPLE_MOTION_* motions in their order.
std::vector<uint8_t> SampleMotionBank();

// A motion of the figure's first `bones` joints over `frames` frames: the upper arms and the left
// thigh swing about x through their keys (radians; the right thigh opposite to the left), the
// hips bob down by `bob` and back; on a skeleton whose root lies on the floor the root goes
// `forward` along z over the motion instead (a walk that carries the body; each loop goes on from
// where the last ended).
using SampleKeys = std::vector<std::pair<uint16_t, float>>;
struct SampleSwing {
  float frames;
  bool loop;
  SampleKeys leftThigh;
  SampleKeys leftArm;
  SampleKeys rightArm;
  float bob;
  float forward = 0.0f;
  bool rootOnFloor = false;
};
std::vector<uint8_t> SampleSwingMotion(const SampleSwing& swing, int bones);

}  // namespace sample
