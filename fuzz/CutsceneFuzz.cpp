// Cutscene scripts as the cutscene player reads them: the script and its named parameter texts
// (clip texts of every track kind) in a cutscene package whose resources are fixed and sound (a
// model "mdl" with its textures "tex" and shadow "shw", a motion "run", a visibility file "blink",
// cameras "still" and "cam"), the player started and run for some frames, drawn in a view, then
// released. Input pieces: the script, then up to six pairs of a parameter name and its text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCommon.h"
#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "high/demo/CDemo.h"
#include "high/model/CLightMgr.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/work/HighStatics.h"
#include "low/CriAdx.h"
#include "formats/CameraMotionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "formats/MotionWriter.h"
#include "rigs/TestView.h"

namespace {

constexpr int kParams = 6;
constexpr int kFrames = 30;

// A loaded-file record holding the package in game memory, as the loader leaves it.
class Loaded {
 public:
  explicit Loaded(const formats::PackageBytes& bytes) {
    void* memory = MemAlloc(&record.memory, static_cast<unsigned>(bytes.size()), 0);
    if (memory == nullptr) return;
    std::memcpy(memory, bytes.data(), bytes.size());
    record.data = memory;
    record.state = LD_STATE_LOADED;
  }
  ~Loaded() { record.memory.Release(); }
  bool ok() const { return record.data != nullptr; }
  SLoadOne record;
};

formats::DemoPackageSpec Package(const std::vector<std::vector<uint8_t>>& pieces) {
  formats::DemoPackageSpec spec;
  spec.script.assign(pieces[0].begin(), pieces[0].end());
  for (int i = 0; i < kParams; ++i) {
    const std::vector<uint8_t>& name = pieces[1 + 2 * i];
    const std::vector<uint8_t>& text = pieces[2 + 2 * i];
    if (name.empty()) continue;
    spec.params.emplace_back(std::string(name.begin(), name.end()), std::string(text.begin(), text.end()));
  }
  spec.models = {{"mdl", formats::WriteModel(formats::ChainSpec(3)).bytes},
                 {"tex", formats::SolidTexturePackage(1, 0x80808080u)},
                 {"shw", formats::WriteShadow({}).bytes}};
  formats::MotionSpec motion;
  motion.end = 20.0f;
  motion.loopEnd = 20.0f;
  motion.boneFlags = {0x40, 0, 0};
  motion.channels = {formats::FloatChannel({{0, 0.0f}, {20, 5.0f}})};
  spec.motions = {{"run", formats::WriteMotion(motion)}};
  formats::HideSpec hide;
  hide.partFlags = {1};
  hide.channels = {formats::SwitchChannel({{0, true}, {5, false}})};
  spec.hides = {{"blink", formats::WriteHide(hide)}};
  spec.cameras = {{"still", formats::WriteCameraMotion(0.0f, 1000.0f)}, {"cam", formats::WriteCameraMotion(0.0f, 10.0f)}};
  return spec;
}

void KillWorks() {
  gWorkMove.KillAll();
  for (int pass = 0; pass < 3; ++pass) gWorkMove.Move();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::vector<uint8_t>> pieces = fuzz::SplitPieces(data, size, 1 + 2 * kParams);
  HighInitStatics();
  rigs::StartGraphics();
  if (!rigs::EnsureGameHeaps()) return 0;
  gScrEfcMgr.Init();
  CLightMgr lights;
  gAppli.mpLightMgr = &lights;
  gAppli.mPartState = 0;
  AdxtResetHandles();
  gCriAdx.Init();
  {
    Loaded package(formats::WriteDemoPackage(Package(pieces)));
    CDemo demo;
    if (package.ok() && demo.Init(&package.record, nullptr)) {
      rigs::TestView view;
      for (int frame = 0; frame < kFrames; ++frame) {
        const bool end = demo.Update();
        gWorkMove.Move();
        demo.mIsStartFrame = 0;
        CView::SetCurrent(&view.view);
        CWorkTrans::DrawPass();
        rigs::EndHeadlessFrame();
        if (end) break;
      }
    }
    demo.Release();
    KillWorks();
  }
  gAppli.mpLightMgr = nullptr;
  AdxtResetHandles();
  gScrEfcMgr.Init();
  rigs::ResetGameMemory();
  return 0;
}
