/*
 * Checks the stage work: it gives ground only after its data package has brought a collision grid,
 * and it passes part and joint requests on to its scene model. A stage is created into its work
 * list, fed with SetStageData and then asked through its collision, texture and draw parts. The
 * fixture lends it a light manager through the global application object and clears the list
 * afterwards.
 */
#include "game/world/CStage.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "high/model/CLightMgr.h"
#include "high/work/CWorkMove.h"
#include "low/CPtxManager.h"
#include "low/GraphCVram.h"
#include "tests/game/player/PlayerFixture.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"

namespace {

class CStageTest : public ::testing::Test {
 protected:
  void SetUp() override { gAppli.mpLightMgr = &lights; }
  // Killing the list only requests the end of its works; the two passes carry it out, so no stage
  // is left for the next test.
  void TearDown() override {
    gAppli.mpLightMgr = nullptr;
    gWorkMove.KillList(STAGE_WORK_LIST);
    gWorkMove.MoveList(STAGE_WORK_LIST);
    gWorkMove.MoveList(STAGE_WORK_LIST);
  }

  rigs::StageSetRig rig;
  CLightMgr lights;
};

TEST_F(CStageTest, TheSceneryAnswersOnlyOnceTheRoomsGridIsBound) {
  CStage* stage = CStage::Create();
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->GetListIndex(), STAGE_WORK_LIST);
  // The room now points to the created stage instead of its own, which is put back at the end of
  // the test.
  rig.room->mediator.mpStage = stage;
  const FVECTOR above{500.0f, 100.0f, 500.0f, 1.0f};
  FVECTOR ground;
  EXPECT_FALSE(stage->IsCollisionEnabled()) << "before the binding";
  EXPECT_FALSE(stage->GetCollisionScr()->CheckGround(&above, &ground, nullptr, 0));

  // A package without item 3: still no ground.
  std::vector<uint8_t> bare = rigs::SetStagePackage("", {});
  stage->SetStageData(bare.data(), static_cast<uint32_t>(bare.size()));
  EXPECT_FALSE(stage->IsCollisionEnabled());
  EXPECT_EQ(stage->GetTextures().size(0), 24);
  EXPECT_EQ(stage->GetTextures().size(1), 32);

  const std::vector<uint8_t> grid = fake::FloorGrid(20.0f);
  // Position in the list decides an item's meaning: the grid stands fourth, which makes it item 3,
  // the one the bare package lacks.
  std::vector<uint8_t> withGrid = formats::WriteDataPackage(
      {formats::PackageBytes(16, 0), formats::SolidTexturePackage(1, 0x80808080u), rigs::SetModel(1, "SCM "), grid});
  PackageFixUp(withGrid.data(), static_cast<uint32_t>(withGrid.size()));  // as the loader binds it
  stage->SetStageData(withGrid.data(), static_cast<uint32_t>(withGrid.size()));
  EXPECT_TRUE(stage->IsCollisionEnabled());
  ASSERT_TRUE(stage->GetCollisionScr()->CheckGround(&above, &ground, nullptr, 0));
  EXPECT_FLOAT_EQ(ground.y, 20.0f);
  EXPECT_TRUE(stage->GetDraw().IsModelSet());
  // The scene's paletted picture keeps its CLUT in the first slot of the dynamic textures.
  uint32_t texturesSize = 0;
  const uint8_t* textures = PackageItem(withGrid.data(), static_cast<uint32_t>(withGrid.size()),
                                        STAGE_ITEM_TEXTURES, &texturesSize);
  // Entering the textures again serves to read their table, and needs the matching Release below
  // so that the count returns to what the stage holds.
  const SPtxTable* table = gPtxManager.Entry(textures, texturesSize);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(stage->GetTextures().texture(0), nullptr);
  EXPECT_EQ(table->entries[0]->sharedClut, 1);
  EXPECT_EQ(table->entries[0]->clutBase, stage->GetTextures().texture(0)->base);
  gPtxManager.Release(textures);
  // Parts the scene model does not have are left alone.
  AssertRecorder asserts;
  CModel* model = stage->GetDraw().GetModel();
  stage->HidePart(0);
  EXPECT_EQ(model->GetPart(0)->flags & MDL_PART_VISIBLE, 0u);
  // The model has one part, so index 5 must be ignored rather than reach past the part table.
  stage->HidePart(5);
  stage->ShowPart(0);
  EXPECT_NE(model->GetPart(0)->flags & MDL_PART_VISIBLE, 0u);
  EXPECT_EQ(stage->GetJointMatrix(1), nullptr) << "one joint";
  EXPECT_NE(stage->GetJointMatrix(0), nullptr);
  // The created stage ends in TearDown, and the room must not be left pointing to it.
  rig.room->mediator.mpStage = &rig.room->stage;
}

TEST_F(CStageTest, WithoutALightManagerItIsReportedAndMade) {
  // Undoes the fixture's SetUp so that Create finds no light manager; it must still return a
  // stage.
  gAppli.mpLightMgr = nullptr;
  AssertRecorder asserts;
  EXPECT_NE(CStage::Create(), nullptr);
  EXPECT_TRUE(asserts.Saw("GET_GLOBAL(CLightMgr)"));
}

}  // namespace
