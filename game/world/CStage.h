#pragma once
// The stage work of a room: its scene model with the model's dynamic textures, and the room's
// scenery collision over the stage package's two grids.
#include <cstdint>

#include "game/world/CCollisionScr.h"
#include "game/world/CDraw.h"
#include "game/world/ConfigFactroy.h"
#include "high/collision/CCollisionGrid.h"
#include "high/work/CWork.h"
#include "low/GraphCVram.h"
#include "low/Vu0.h"

constexpr int STAGE_WORK_LIST = 2;

// Items of a room's stage package.
enum : int {
  STAGE_ITEM_TEXTURES = 1,
  STAGE_ITEM_MODEL = 2,
  STAGE_ITEM_GRID = 3,
  STAGE_ITEM_SET_TEXT = 4,
  STAGE_ITEM_SET_MODELS = 5,
  STAGE_ITEM_SECOND_GRID = 6,
};

class CStage : public CWork {
 public:
  CStage() = default;
  ~CStage() override = default;

  // The stage work in its list; the current light manager must exist. Null when it cannot be made.
  static CStage* Create();

  // Binds the room's stage package (its model, textures and scenery collision data).
  void SetStageData(void* package, uint32_t size);
  // The configuration the room's set text gave; null before or when no set text was read.
  const ConfigFactroy* GetConfig() const { return mConfigRead != 0 ? &mConfig : nullptr; }
  void SetConfig(const ConfigFactroy& config);
  // The scenery collision that uses the room's two grids.
  CCollisionScr* GetCollisionScr() { return &mScenery; }
  // Binds the scenery collision to the grids and the room's collision frame (Create does it).
  void InitScenery();
  // The room's scenery grid (null: none, and no ground tests); false when the grid refuses it.
  bool BindScenery(const void* grid, uint32_t size);
  CCollisionGrid* GetGrid() { return &mGrid; }
  // The room's scenery grid (package item 3) is bound: ground tests may be made.
  bool IsCollisionEnabled() const { return mpScrData != nullptr; }
  // Shows or hides a part of the stage model; a part past the count is ignored.
  void ShowPart(int part);
  void HidePart(int part);

  const FMATRIX& GetWorldMatrix() const { return mWorldMatrix; }
  // The scene model's joint matrix, or null outside its joints or without a model.
  const FMATRIX* GetJointMatrix(int joint);
  CDrawSCM& GetDraw() { return mDraw; }
  const CVramTexBuf& GetTextures() const { return mTextures; }

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

 private:
  CDrawSCM mDraw;
  CVramTexBuf mTextures;
  uint8_t mModelBound = 1;
  FMATRIX mWorldMatrix{};
  CCollisionGrid mGrid;
  CCollisionGrid mSecondGrid;
  CCollisionScr mScenery;
  const void* mpScrData = nullptr;
  const void* mpSecondData = nullptr;
  ConfigFactroy mConfig;
  uint8_t mConfigRead = 0;
};
