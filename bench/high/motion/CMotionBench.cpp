#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "high/model/CModel.h"
#include "high/motion/CMotion.h"
#include "high/model/MdlFile.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"

namespace {

constexpr int kBones = 60;
constexpr int kFrames = 120;

// A 60-joint skeleton (two limbs of 30 joints from one root joint chain), half of it on layer 1.
formats::MdlSpec Skeleton() {
  formats::MdlSpec spec;
  spec.joints.assign(kBones, formats::MdlJointSpec{});
  spec.parents.resize(kBones);
  spec.partTable.resize(kBones);
  for (int j = 0; j < kBones; ++j) {
    spec.parents[j] = j == 0 ? 0xFF : (j == 30 ? 0 : static_cast<uint8_t>(j - 1));
    spec.partTable[j] = j < 30 ? 0 : 1;
    spec.joints[j].translation[1] = j == 0 ? 0.0f : 1.0f;
  }
  return spec;
}

// Translation and rotation channels on every bone: hermite keys every 8 frames.
std::vector<uint8_t> Motion(float phase) {
  formats::MotionSpec spec;
  spec.end = kFrames;
  spec.loop = true;
  spec.loopEnd = kFrames;
  spec.boneFlags.assign(kBones, 0x40 | 0x80 | 0x100 | 0x08 | 0x10 | 0x20);
  for (int b = 0; b < kBones; ++b) {
    for (int c = 0; c < 6; ++c) {
      formats::ChannelSpec channel;
      channel.type = 1;
      for (int f = 0; f <= kFrames; f += 8) {
        const float value = 0.3f * std::sin(0.05f * f + phase + 0.1f * b + c);
        channel.keys.push_back(formats::KeySpec{static_cast<uint16_t>(f), true, value, 0.01f, 0.01f});
      }
      spec.channels.push_back(channel);
    }
  }
  return formats::WriteMotion(spec);
}

// One drawing object's worth of motion: a built MOD instance of `Joints` joints, its bones and
// its player.
template <int Joints>
struct Animated {
  explicit Animated(const formats::MdlSpec& spec) : file(formats::WriteModel(spec)) {
    MdlRelocMod(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
    model.SetData(file.bytes.data(), nullptr, 0, 0);
    work.resize(static_cast<size_t>(model.CalcWorkSize()) / sizeof(FVECTOR));
    model.BuildWork(work.data(), 0);
    for (int i = 0; i < Joints; ++i) pointers[i] = &bones[i];
    motion.SetModel(&model, pointers);
  }

  formats::MdlBytes file;
  std::vector<FVECTOR> work;
  CModel model;
  CBone bones[Joints];
  CBone* pointers[Joints];
  CMotion motion;
};

// Per model and frame: layer 0 plays every bone, layer 1 plays its half in a long blend from
// another motion; then the bones' world matrices and the skinning matrices of the draw step.
void MotionTwoLayersWorldAndSkin(benchmark::State& state) {
  const int models = static_cast<int>(state.range(0));
  const std::vector<uint8_t> walk = Motion(0.0f);
  const std::vector<uint8_t> wave = Motion(1.5f);
  std::vector<std::unique_ptr<Animated<kBones>>> set;
  for (int i = 0; i < models; ++i) {
    set.push_back(std::make_unique<Animated<kBones>>(Skeleton()));
    CMotion& motion = set.back()->motion;
    motion.SetMotion(walk.data(), static_cast<uint32_t>(walk.size()), 0, 0);
    motion.SetMotion(1, wave.data(), static_cast<uint32_t>(wave.size()), 100000, 1);
  }
  FMATRIX root;
  Vu0UnitMatrix(&root);
  for (auto _ : state) {
    for (auto& animated : set) {
      animated->motion.AdvanceMotion(1.0f);
      animated->motion.AdvanceMotion(1, 1.0f);
      animated->motion.CalcMatrix(&root);
      animated->model.DrawNoUpdate();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * models);
}
BENCHMARK(MotionTwoLayersWorldAndSkin)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);


// A busy room's enemies: sixty 24-joint figures each playing a looping swing (every joint turns
// about x and y on float keys, the root moves along x; the other curves stay unbound), then their
// world matrices.
constexpr int kRoomFigures = 60;
constexpr int kFigureJoints = 24;

std::vector<uint8_t> RoomSwing() {
  formats::MotionSpec spec;
  spec.end = spec.loopEnd = 30.0f;
  spec.loop = true;
  spec.boneFlags.assign(kFigureJoints, 0x08 | 0x10);
  spec.boneFlags[0] |= formats::MOTION_TX;
  spec.channels.push_back(formats::FloatChannel({{0, 0.0f}, {30, 20.0f}}));
  for (int j = 0; j < kFigureJoints; ++j) {
    spec.channels.push_back(formats::FloatChannel({{0, 0.0f}, {15, 0.15f}, {30, 0.0f}}));
    spec.channels.push_back(formats::FloatChannel({{0, 0.0f}, {15, -0.1f}, {30, 0.0f}}));
  }
  return formats::WriteMotion(spec);
}

using RoomFigure = Animated<kFigureJoints>;

void BM_MotionSwingingRoom(benchmark::State& state) {
  const std::vector<uint8_t> swing = RoomSwing();
  std::vector<std::unique_ptr<RoomFigure>> room;
  std::vector<FMATRIX> places(kRoomFigures);
  for (int i = 0; i < kRoomFigures; ++i) {
    room.push_back(std::make_unique<RoomFigure>(formats::ChainSkeleton(kFigureJoints, 1)));
    room.back()->motion.SetMotion(swing.data(), static_cast<uint32_t>(swing.size()), 0, 0);
    // Each figure at its own point of the loop.
    room.back()->motion.SetFrame(static_cast<float>(i % 30));
    Vu0UnitMatrix(&places[i]);
    Vu0RotMatrixY(&places[i], &places[i], 0.1f * static_cast<float>(i));
    places[i].m[3][0] = static_cast<float>(i) * 40.0f;
  }
  for (auto _ : state) {
    for (int i = 0; i < kRoomFigures; ++i) {
      room[i]->motion.AdvanceMotion(1.0f);
      room[i]->motion.CalcMatrix(&places[i]);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRoomFigures);
}
BENCHMARK(BM_MotionSwingingRoom)->Unit(benchmark::kMicrosecond);

}  // namespace
