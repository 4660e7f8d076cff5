// Model files as a drawing object takes them: a MOD, EFM or SCM model (by its tag) bound, built
// and drawn with its lights looked up and its texture scroll run, and an SHW shadow bound onto it,
// built, lit and drawn. Input pieces: the model file, the shadow file, the scroll text.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCommon.h"
#include "gs/GsDevice.h"
#include "gs/GsTexture.h"
#include "high/model/CLightMgr.h"
#include "high/model/CModel.h"
#include "high/model/CShadowModel.h"
#include "high/model/MdlFile.h"
#include "game/core/GameMemory.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/TestView.h"

namespace {

// Work memory from the program-lifetime frame (so that its packets have addresses), zeroed.
void* Work(int32_t size) {
  if (size <= 0 || size > (8 << 20)) return nullptr;
  void* work = StaticMemAlloc(static_cast<unsigned>(size));
  if (work != nullptr) std::memset(work, 0, static_cast<size_t>(size));
  return work;
}

void Run(const std::vector<std::vector<uint8_t>>& pieces) {
  const std::vector<uint8_t>& modelPiece = pieces[0];
  fuzz::InputBytes file(modelPiece.data(), modelPiece.size());
  const bool scm = file.size() >= 4 && std::memcmp(file.data(), "SCM ", 4) == 0;
  const bool efm = file.size() >= 4 && std::memcmp(file.data(), "EFM ", 4) == 0;
  const bool bound = scm ? MdlRelocScm(file.data(), file.size())
                         : (efm ? MdlRelocEfm(file.data(), file.size()) : MdlRelocMod(file.data(), file.size()));
  if (!bound) return;

  CModel model;
  model.SetData(file.data(), nullptr, 0, 0);
  void* work = Work(model.CalcWorkSize());
  if (work == nullptr) return;
  const bool built = scm ? model.BuildWorkScm(work, 0) : model.BuildWork(work, 0);
  if (!built) {
    model.Clear();
    return;
  }

  const std::string scrollText(pieces[2].begin(), pieces[2].end());
  if (!scm && !scrollText.empty()) {
    model.SetScrollText(scrollText.c_str());
    void* scrollWork = Work(model.CalcScrollWorkSize());
    if (scrollWork != nullptr) model.SetupScroll(scrollWork);
  }

  const std::vector<uint8_t>& shadowPiece = pieces[1];
  fuzz::InputBytes shadowFile(shadowPiece.data(), shadowPiece.size());
  CShadowModel shadow;
  bool shadowBuilt = false;
  if (!scm && MdlRelocShw(shadowFile.data(), shadowFile.size())) {
    shadow.Bind(&model, shadowFile.data());
    void* shadowWork = Work(shadow.CalcWorkSize());
    shadowBuilt = shadowWork != nullptr && shadow.Build(shadowWork);
  }

  CLightMgr lights;
  rigs::TestView view;
  FMATRIX at;
  Vu0UnitMatrix(&at);
  for (int frame = 0; frame < 3; ++frame) {
    gGraphEnv.bufferIndex ^= 1;
    GraphResetOtLists();
    at.m[3][0] = static_cast<float>(frame);
    if (scm) {
      model.SearchLightsScm(&lights, CLightMgr::LS_TYPE_SCR, true);
      model.DrawScm(&at);
    } else {
      model.UpdateScroll();
      model.SearchLights(&lights, CLightMgr::LS_TYPE_OBJ);
      model.Draw(&at);
      if (shadowBuilt) {
        shadow.UpdateLight(&lights);
        shadow.CalcShadowPoint();
        shadow.Draw();
      }
    }
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
  model.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fresh draw environment and game memory for every input.
  rigs::StartGraphics();
  Run(fuzz::SplitPieces(data, size, 3));
  Gs_TextureResetForTest();
  return 0;
}
