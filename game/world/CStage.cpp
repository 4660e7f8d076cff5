// The stage work: the room's scene model and scenery collision.
#include "game/world/CStage.h"

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

namespace {

// Builds a room's stage work in two steps: Create makes the work and hands its two still unbound
// grids to the scenery collision, then SetStageData unpacks the package into the model, its
// textures and those same grids. Later calls lean on two pieces of state: mpScrData, set when the
// first grid accepts its data, and the draw object's model, which the part, joint and draw calls
// test before use. OnExit releases them all.
constexpr char SOURCE[] = "game/CStage";
// The scene model's two dynamic textures.
constexpr int kDynamicTextureA = 24;
constexpr int kDynamicTextureB = 32;

}  // namespace

CStage* CStage::Create() {
  KernelStep("CStage::Create");
  KernelAssert(gAppli.mpLightMgr != nullptr, "GET_GLOBAL(CLightMgr)", SOURCE, __LINE__);
  CStage* stage = CWork::Create<CStage>(STAGE_WORK_LIST, 1);
  if (stage == nullptr) return nullptr;
  stage->InitScenery();
  return stage;
}

void CStage::InitScenery() {
  mpScrData = nullptr;
  mScenery.Init(&mGrid, &mSecondGrid);
  Vu0UnitMatrix(&mWorldMatrix);
}

// The old grid is released before the new data is tried, so a null or refused grid leaves ground
// tests off instead of running on earlier data.
bool CStage::BindScenery(const void* grid, uint32_t size) {
  mGrid.Release();
  mpScrData = grid != nullptr && mGrid.Bind(grid, size) ? grid : nullptr;
  return mpScrData != nullptr;
}

void CStage::SetStageData(void* package, uint32_t size) {
  KernelStep("CStage::SetStageData");
  mTextures.Release();
  // The textures come first because SetModelEx is given their bank.
  mTextures.Create(kDynamicTextureA, kDynamicTextureB);
  uint32_t texturesSize = 0;
  uint32_t modelSize = 0;
  const uint8_t* textures = PackageItem(package, size, STAGE_ITEM_TEXTURES, &texturesSize);
  uint8_t* model = PackageItem(package, size, STAGE_ITEM_MODEL, &modelSize);
  if (model != nullptr && mDraw.SetModelEx(model, textures, texturesSize, mTextures.bank())) {
    CModel* instance = mDraw.GetModel();
    instance->SetOtLvFar(0);
    instance->SetWorldMatrix(&mWorldMatrix);
    mDraw.LookUpLights();
  }
  mTextures.Upload();
  mModelBound = 1;
  uint32_t gridSize = 0;
  const uint8_t* grid = PackageItem(package, size, STAGE_ITEM_GRID, &gridSize);
  BindScenery(grid, gridSize);
  const uint8_t* second = PackageItem(package, size, STAGE_ITEM_SECOND_GRID, &gridSize);
  mpSecondData = second != nullptr && mSecondGrid.Bind(second, gridSize) ? second : nullptr;
}

void CStage::SetConfig(const ConfigFactroy& config) {
  mConfig = config;
  mConfigRead = 1;
}

void CStage::ShowPart(int part) {
  if (mDraw.IsModelSet()) mDraw.GetModel()->ShowPartScm(part);
}

void CStage::HidePart(int part) {
  if (mDraw.IsModelSet()) mDraw.GetModel()->HidePartScm(part);
}

const FMATRIX* CStage::GetJointMatrix(int joint) {
  if (!mDraw.IsModelSet()) return nullptr;
  CModel* model = mDraw.GetModel();
  // With 10 joints, 0 to 9 pass. The result points into the model's matrix array and is no copy.
  if (joint < 0 || joint >= model->GetJointNum() || model->GetWorldMatrices() == nullptr) return nullptr;
  return &model->GetWorldMatrices()[joint];
}

void CStage::Move() { CWorkTrans::RequestDraw(this); }

void CStage::Draw() {
  if (mDraw.IsModelSet()) mDraw.Draw(&mWorldMatrix);
}

void CStage::OnExit() {
  // The model goes before the textures whose bank it was given.
  mDraw.Release();
  if (mModelBound != 0) mTextures.Release();
  mGrid.Release();
  mSecondGrid.Release();
  mpScrData = nullptr;
  mpSecondData = nullptr;
}
