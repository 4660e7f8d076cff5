#pragma once
// Set models of the arena gimmicks: the style trial statue (eleven joints, nine parts, two
// motions) and the light pillar (a moving pillar with its second model, or the plain centre).
#include <cstdint>
#include <string>
#include <vector>

#include "game/enemy/em031/CEm031.h"

#include "rigs/StageSetRig.h"
#include "formats/MotionWriter.h"

namespace rigs {

// A chain of `joints` joints with `parts` parts.
inline std::vector<uint8_t> PartedModel(int joints, int parts) {
  formats::MdlSpec spec;
  spec.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  spec.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
  return formats::WriteModel(spec).bytes;
}

// A motion bank of `count` motions of `frames` frames over `joints` joints.
inline std::vector<uint8_t> JointMotions(int joints, int count, float frames) {
  std::vector<std::optional<formats::PackageBytes>> motions;
  for (int i = 0; i < count; ++i) motions.emplace_back(formats::EnemyMotion(joints, frames));
  return formats::WriteDataPackage(motions);
}

constexpr int kStatueJoints = 11;
constexpr int kStatueParts = 9;

inline SetModelEntry StatueModel(int number, int joints = kStatueJoints) {
  return {number, PartedModel(joints, kStatueParts), JointMotions(joints, 2, 10.0f)};
}

// A pillar of types 0 to 5: model `number` (four joints, its motions 0..2) and its second model.
inline std::vector<SetModelEntry> PillarModels(int number, int second) {
  return {{number, PartedModel(4, 1), JointMotions(4, 3, 20.0f)}, {second, PartedModel(1, 1), {}}};
}

constexpr int kPillarModel = 10;
constexpr int kPillarSecond = 11;
constexpr int kCentreModel = 12;

// The seven station blocks, each at the boss's station point, unlit.
inline std::string PillarBlocks() {
  std::string text;
  for (int n = 0; n < EM031_STATIONS; ++n) {
    const SEm031Station& s = kEm031Stations[n];
    const bool centre = n == EM031_STATIONS - 1;
    text += "# SET " + std::to_string(n) + " VURAZED model " + std::to_string(centre ? kCentreModel : kPillarModel) +
            (centre ? "" : " model2 " + std::to_string(kPillarSecond)) + " type " + std::to_string(n) + " pos " +
            std::to_string(static_cast<int>(s.outerX)) + " 0 " + std::to_string(static_cast<int>(s.outerZ)) +
            " lightflg 0 ";
  }
  return text;
}

inline std::vector<SetModelEntry> PillarArenaModels() {
  std::vector<SetModelEntry> out = PillarModels(kPillarModel, kPillarSecond);
  out.push_back({kCentreModel, PartedModel(1, 1), {}});
  return out;
}

}  // namespace rigs
