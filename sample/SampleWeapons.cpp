#include "sample/SampleWeapons.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "sample/SampleFigure.h"
#include "formats/PackageWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/SoundWriter.h"
#include "formats/Tim2Writer.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;
using Place = std::array<float, 3>;

// A texture package of one solid 16 x 16 picture per colour (R, G, B, A bytes).
Bytes Textures(std::initializer_list<uint32_t> colours) {
  formats::PtxSpec package;
  for (const uint32_t rgba : colours) {
    formats::Tim2Spec picture;
    picture.width = 16;
    picture.height = 16;
    picture.imageType = 5;  // 8-bit indices into a colour table of 256 entries
    picture.clutType = 3;
    picture.clutColours = 256;
    picture.image.assign(16 * 16, 7);
    picture.clut = formats::SolidPixels32(16, 16, rgba);
    package.pictures.push_back(formats::WriteTim2(picture));
  }
  return formats::WritePtx(package);
}

// One box of a model: its corners, the joint that moves it and the texture it wears.
struct Box {
  Place low;
  Place high;
  int joint;
  uint16_t texture;
};

// A model of one part, a chain of joints (each placed from the one before) and its boxes, one
// material per texture.
formats::MdlSpec BoxModel(const std::vector<Place>& joints, const std::vector<Box>& boxes, int textures) {
  formats::MdlSpec model;
  model.joints.assign(joints.size(), formats::MdlJointSpec{});
  for (size_t j = 0; j < joints.size(); ++j) {
    for (int k = 0; k < 3; ++k) model.joints[j].translation[k] = joints[j][k];
  }
  formats::MdlPartSpec& part = model.parts[0];
  part.sphere[3] = 100.0f;
  part.materials.assign(static_cast<size_t>(textures), formats::MdlMaterialSpec{});
  for (int t = 0; t < textures; ++t) part.materials[t].texture = static_cast<uint16_t>(t);
  for (const Box& box : boxes) SampleAddBox(&part.materials[box.texture], box.low, box.high, box.joint);
  return model;
}

// A motion bank of one still motion for a skeleton of `joints` (the weapon's rest pose).
Bytes StillMotions(int joints) {
  formats::MotionSpec still;
  still.end = still.loopEnd = 1.0f;
  still.boneFlags.assign(static_cast<size_t>(joints), 0);
  return formats::WritePackage({formats::WriteMotion(still)});
}

Bytes WeaponPackage(std::vector<std::optional<formats::PackageBytes>> items) { return formats::WriteDataPackage(items); }

constexpr uint16_t kMetal = 0;
constexpr uint16_t kGrip = 1;
constexpr uint32_t kGripRgba = 0x80203060u;     // dark brown
constexpr uint32_t kGunMetalRgba = 0x80404870u;  // dark red-grey
constexpr uint32_t kTrailRgba = 0x80FFE0C0u;     // pale blue

// A package held inside another: tagged as nested, so that loading the file binds its models.
Bytes Nested(std::vector<Bytes> items) {
  Bytes package = formats::WritePackage(items);
  std::memcpy(package.data(), "PNST", 4);
  return package;
}

// The sword's effect package: the model of its swing's trail (effect model 34, which the sword's
// trail draws), a pale copy of the blade.
Bytes SwordEffects() {
  constexpr int kTrailModel = 34;
  const std::string list = "M " + std::to_string(kTrailModel) + "\n#\n";
  const formats::MdlSpec ghost =
      BoxModel({{0.0f, 0.0f, 0.0f}}, {{{-1.0f, -4.0f, 3.0f}, {1.0f, 4.0f, SAMPLE_SWORD_BLADE}, 0, kMetal}}, 1);
  return Nested({Bytes(list.begin(), list.end()), Nested({formats::WriteModel(ghost).bytes, Textures({kTrailRgba})})});
}

// The sword (weapon 0): a blade from the guard forward, a cross guard, the grip and pommel behind
// it, on its two bones (the grip's root and the blade's middle, where the charge effects sit).
// Items: 0 textures, 1 model, 2 effect package, 4 motion.
Bytes SwordFile() {
  const float blade = SAMPLE_SWORD_BLADE;
  const formats::MdlSpec model = BoxModel({{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, blade / 2.0f}},
                                       {{{-2.0f, -4.0f, 3.0f}, {2.0f, 4.0f, blade}, 0, kMetal},
                                        {{-3.0f, -10.0f, 0.0f}, {3.0f, 10.0f, 3.0f}, 0, kGrip},
                                        {{-2.0f, -2.0f, -12.0f}, {2.0f, 2.0f, 0.0f}, 0, kGrip},
                                        {{-3.0f, -3.0f, -16.0f}, {3.0f, 3.0f, -12.0f}, 0, kMetal}},
                                       2);
  return WeaponPackage({Textures({SAMPLE_SWORD_BLADE_RGBA, kGripRgba}), formats::WriteModel(model).bytes, SwordEffects(),
                        std::nullopt, StillMotions(2)});
}

// A pistol (weapon 5 holds two): the grip down from its root, the frame and barrel forward (+z).
// The model's fourth joint is the slide's: with one part and four joints its x lies at the byte
// that the pistols' recoil moves. The sample's pistols are rigid: every box rides the root.
Bytes PistolModel() {
  const formats::MdlSpec model = BoxModel({{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 8.0f},
                                        {SAMPLE_PISTOL_SLIDE_REST, 2.0f, 0.0f}},
                                       {{{-1.5f, -9.0f, -2.0f}, {1.5f, 0.0f, 3.0f}, 0, kGrip},
                                        {{-1.5f, 0.0f, -3.0f}, {1.5f, 4.0f, 15.0f}, 0, kMetal}},
                                       2);
  return formats::WriteModel(model).bytes;
}

// Items: 0 textures, 1 and 2 the pistols.
Bytes PistolsFile() {
  const Bytes pistol = PistolModel();
  return WeaponPackage({Textures({kGunMetalRgba, kGripRgba}), pistol, pistol});
}

// The shotgun (weapon 6) on its three bones (stock, body, muzzle): the stock behind, the body and
// the barrel forward. Items: 0 textures, 1 model, 3 motion.
Bytes ShotgunFile() {
  const formats::MdlSpec model = BoxModel({{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 40.0f}},
                                       {{{-2.0f, -5.0f, -22.0f}, {2.0f, 1.0f, 0.0f}, 0, kGrip},
                                        {{-2.5f, -3.0f, 0.0f}, {2.5f, 3.0f, 12.0f}, 0, kMetal},
                                        {{-1.5f, -1.5f, 12.0f}, {1.5f, 1.5f, 45.0f}, 0, kMetal}},
                                       2);
  return WeaponPackage({Textures({kGunMetalRgba, kGripRgba}), formats::WriteModel(model).bytes, std::nullopt,
                        StillMotions(3)});
}

// The three-section staff (weapon 1): a handle on the 11 joints of its main skeleton and one rod
// model that each of its three sections draws on five joints of its own. Items: 0 textures, 1 main
// model, 2 section model, 4 motion.
Bytes StaffFile() {
  constexpr int kMainJoints = 11;
  constexpr int kSectionJoints = 5;
  std::vector<Place> main(kMainJoints, Place{0.0f, 0.0f, 6.0f});
  main[0] = {0.0f, 0.0f, 0.0f};
  std::vector<Place> section(kSectionJoints, Place{0.0f, 0.0f, 8.0f});
  section[0] = {0.0f, 0.0f, 0.0f};
  const formats::MdlSpec handle = BoxModel(main, {{{-1.5f, -1.5f, 0.0f}, {1.5f, 1.5f, 8.0f}, 0, kGrip}}, 2);
  const formats::MdlSpec rod = BoxModel(section, {{{-1.5f, -1.5f, 0.0f}, {1.5f, 1.5f, 32.0f}, 0, kMetal}}, 2);
  return WeaponPackage({Textures({kGunMetalRgba, kGripRgba}), formats::WriteModel(handle).bytes,
                        formats::WriteModel(rod).bytes, std::nullopt, StillMotions(kMainJoints)});
}

std::string Number(float v) { return std::to_string(v); }

// One hold record: <class> <index> <mode 0: a still pose> <param> <alt> <bone> <x y z> <rx ry rz>.
std::string Hold(const char* weapon, int index, int bone, const Place& at, const Place& turn) {
  std::string line = std::string(weapon) + " " + std::to_string(index) + " 0 0 0 " + std::to_string(bone);
  for (const float v : at) line += " " + Number(v);
  for (const float v : turn) line += " " + Number(v);
  return line + "\n";
}

}  // namespace

std::vector<std::pair<int, Bytes>> SampleWeaponFiles() {
  return {{SAMPLE_SWORD_FILE, SwordFile()},
          {SAMPLE_STAFF_FILE, StaffFile()},
          {SAMPLE_PISTOLS_FILE, PistolsFile()},
          {SAMPLE_SHOTGUN_FILE, ShotgunFile()}};
}

std::string SampleWeaponHolds() {
  constexpr float kQuarter = 1.5707964f;
  // Turned a quarter about x the blade (+z) hangs down; a little about z it lies aslant.
  const Place onBack = {kQuarter, 0.0f, 0.6f};
  const Place straight = {0.0f, 0.0f, 0.0f};
  std::string text = "# The first character's weapon holds: <weapon> <hand state> <mode> <parameter> <alternative bone>\n"
                     "# <bone> <x y z> <rotation x y z>. Hand states 0 and 1 carry a weapon, 2 holds it in hand.\n";
  for (const int carried : {0, static_cast<int>(SAMPLE_HOLD_CARRIED)}) {
    text += Hold("sword", carried, SAMPLE_JOINT_BACK, {0.0f, 0.0f, SAMPLE_SWORD_BACK_Z}, onBack);
    text += Hold("shotgun", carried, SAMPLE_JOINT_BACK, {0.0f, 0.0f, SAMPLE_SWORD_BACK_Z - 4.0f}, {kQuarter, 0.0f, -0.6f});
    text += Hold("nunchaku", carried, SAMPLE_JOINT_HIPS, {0.0f, 0.0f, -12.0f}, {0.0f, kQuarter, 0.0f});
  }
  text += Hold("sword", SAMPLE_HOLD_IN_HAND, SAMPLE_JOINT_RIGHT_HAND, {0.0f, SAMPLE_SWORD_FIST_Y, 0.0f}, straight);
  text += Hold("shotgun", SAMPLE_HOLD_IN_HAND, SAMPLE_JOINT_RIGHT_HAND, {0.0f, SAMPLE_SWORD_FIST_Y, 0.0f}, straight);
  text += Hold("nunchaku", SAMPLE_HOLD_IN_HAND, SAMPLE_JOINT_RIGHT_HAND, {0.0f, SAMPLE_SWORD_FIST_Y, 0.0f}, straight);
  return text;
}

}  // namespace sample
