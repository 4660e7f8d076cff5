// Motions and their key curves as the drawing objects and cameras play them: a motion (".mot")
// on a three-joint model's bones, a visibility file (".hid") on its parts and a camera motion,
// each stepped through frames forward, backward and by jumps. Input pieces: the motion, the
// visibility file, the camera motion, the frame steps (one signed byte each, in quarter frames).
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCommon.h"
#include "game/core/GameMemory.h"
#include "high/motion/CBone.h"
#include "high/motion/CCameraMotion.h"
#include "high/motion/CHide.h"
#include "high/model/CModel.h"
#include "high/motion/CMotion.h"
#include "high/model/MdlFile.h"
#include "rigs/GraphTestEnv.h"
#include "formats/ModelWriter.h"

namespace {

constexpr int kJoints = 3;

// The model the motions play on: a chain of three joints, joint 1 on motion layer 1, two parts.
class ChainModel {
 public:
  ChainModel() {
    formats::MdlSpec spec;
    spec.joints.assign(kJoints, formats::MdlJointSpec{});
    for (int j = 1; j < kJoints; ++j) spec.joints[j].translation[1] = 1.0f;
    spec.partTable = {0, 1, 0};
    spec.parts.resize(2);
    file_ = formats::WriteModel(spec).bytes;
    ok_ = MdlRelocMod(file_.data(), static_cast<uint32_t>(file_.size()));
    if (!ok_) return;
    model.SetData(file_.data(), nullptr, 0, 0);
    work_.assign(static_cast<size_t>(model.CalcWorkSize()) / sizeof(FVECTOR) + 1, FVECTOR{});
    ok_ = model.BuildWork(work_.data(), 0);
  }
  ~ChainModel() { model.Clear(); }
  bool ok() const { return ok_; }

  CModel model;

 private:
  std::vector<uint8_t> file_;
  std::vector<FVECTOR> work_;
  bool ok_ = false;
};

float Step(const std::vector<uint8_t>& steps, int i) {
  if (steps.empty()) return 1.0f;
  return static_cast<float>(static_cast<int8_t>(steps[static_cast<size_t>(i) % steps.size()])) / 4.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    rigs::StartGraphics();
    return true;
  }();
  (void)started;
  const std::vector<std::vector<uint8_t>> pieces = fuzz::SplitPieces(data, size, 4);
  const std::vector<uint8_t>& steps = pieces[3];
  ChainModel chain;
  if (!chain.ok()) return 0;

  CBone bones[kJoints];
  CBone* bonePointers[kJoints];
  for (int i = 0; i < kJoints; ++i) bonePointers[i] = &bones[i];
  CMotion motion;
  motion.SetModel(&chain.model, bonePointers);
  fuzz::InputBytes motionFile(pieces[0].data(), pieces[0].size());
  motion.SetMotion(motionFile.data(), motionFile.size(), 0, 0);
  motion.SetMotion(1, motionFile.data(), motionFile.size(), 4, 1);

  fuzz::InputBytes hideFile(pieces[1].data(), pieces[1].size());
  CHide hide;
  hide.SetModel(&chain.model);
  hide.SetHideData(hideFile.data(), hideFile.size());

  fuzz::InputBytes cameraFile(pieces[2].data(), pieces[2].size());
  CCameraMotion camera;
  camera.SetData(cameraFile.data(), cameraFile.size());

  FMATRIX root;
  Vu0UnitMatrix(&root);
  for (int frame = 0; frame < 24; ++frame) {
    const float step = Step(steps, frame);
    motion.AdvanceMotion(step);
    motion.AdvanceMotion(1, step);
    motion.BlendStep();
    motion.CalcMatrix(&root);
    hide.Update(step);
    camera.Step(step);
    if (frame % 8 == 7) {
      motion.SetFrame(step * 10.0f);
      hide.SetFrame(step * 10.0f);
      camera.SetFrame(step * 10.0f);
    }
  }
  return 0;
}
