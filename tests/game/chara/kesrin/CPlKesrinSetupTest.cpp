// CPlKesrin's set-up from a mounted main package: the costume model with its cloth sets, the
// rival look, and what the costume does every frame (cloth follow and draw).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/chara/kesrin/CPlKesrin.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "gs/GsTexture.h"
#include "high/model/MdlOt.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkRate.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/EffectEnv.h"
#include "rigs/FakePlayer.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "formats/ModelWriter.h"
#include "formats/PackWriter.h"
#include "formats/TexturePackageWriter.h"
#include "tests/support/PlayerLoad.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

constexpr int kMainFile = 6;  // the first main file of character type 1

std::vector<uint8_t> Floats(uint32_t size) {
  std::vector<uint8_t> bytes(size, 0);
  for (uint32_t at = 0; at + 4 <= size; at += 4) WriteF32LE(&bytes[at], static_cast<float>(at));
  return bytes;
}

std::vector<uint8_t> Model(int joints, int parts) {
  formats::MdlSpec model;
  model.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  model.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
  return formats::WriteModel(model).bytes;
}

// "ClothNum n" and sets 0..n-1, set s on costume bone 10 + s.
std::string ClothSets(int n) {
  std::string text = "ClothNum " + std::to_string(n) + "\n";
  for (int s = 0; s < n; ++s) text += "ClothNo " + std::to_string(s) + " Bone " + std::to_string(10 + s) + " X End\n";
  return text;
}

// The main package: the base model (24 joints, 13 parts), the data entries, and the costume
// model of `costumeJoints` joints (entry 12) with the cloth text (entry 13); with `pictures`, a
// texture package of that many plain grey pictures (entry 0).
std::vector<uint8_t> MainPackage(const std::string& cloth, int costumeJoints = 30, int pictures = 0) {
  std::vector<std::optional<formats::PackageBytes>> items(15);
  if (pictures > 0) items[0] = formats::SolidTexturePackage(pictures, 0x80808080);
  items[1] = Model(24, 13);
  items[9] = Floats(16);
  items[10] = Floats(16);
  items[11] = Floats(CPlKesrin::kEntry11Size);
  items[12] = Model(costumeJoints, 1);
  items[13] = formats::TextBytes(cloth);
  items[14] = std::vector<uint8_t>(16, 0);
  return formats::WriteDataPackage(items);
}

class KesrinSetupTest : public ::testing::Test {
 protected:
  void Mount(const std::vector<uint8_t>& main) {
    WinAfsReset();
    formats::PackWriter pack;
    for (int i = 0; i < 200; ++i) {
      if (i == kMainFile) {
        pack.AddEntry(main);
      } else {
        pack.AddEntry(100);
      }
    }
    install_.WriteFile("data/GData.pak", pack.Build());
    AfsInit();
    if (graphics_) {
      rigs::StartGraphics();
      ASSERT_TRUE(rigs::EnsureGameHeaps());
    } else {
      ASSERT_TRUE(rigs::StartGameHeaps());
    }
    test::StartPlayerLoad();
    room_ = std::make_unique<rigs::Room>();
    ASSERT_TRUE(gLoadCtrl.PlayerReq(1, false, 0));
    ASSERT_TRUE(test::LoadUntil(LD_KIND_PLAYER, 1));
  }
  void TearDown() override {
    for (CPlayer* player : made_) player->Kill();
    made_.clear();
    if (room_ != nullptr) {
      for (CPlayer*& slot : room_->mediator.mpPlayer) slot = nullptr;
    }
    rigs::EffectEnv::EndAllWorks();
    room_.reset();
    test::EndPlayerLoad();
    if (graphics_) Gs_TextureResetForTest();
    rigs::ResetGameMemory();
  }
  CPlKesrin* Make() {
    CPlayer* player = CPlayer::Create(1, 0, 0);
    if (player == nullptr) return nullptr;
    made_.push_back(player);
    return dynamic_cast<CPlKesrin*>(player);
  }

  rigs::TempInstall install_;
  std::unique_ptr<rigs::Room> room_;
  std::vector<CPlayer*> made_;
  bool graphics_ = false;
};

// The costume has two cloth chains: up to two sets load, one chain each; a third set is reported
// and left without a chain.
TEST_F(KesrinSetupTest, CostumeClothSetsBeyondTheTwoChainsAreReportedAndTheFirstTwoLoaded) {
  for (int sets : {1, 2, 3}) {
    SCOPED_TRACE(sets);
    Mount(MainPackage(ClothSets(sets)));
    CPlKesrin* kesrin = Make();
    ASSERT_NE(kesrin, nullptr);
    AssertRecorder asserts;
    kesrin->Init();
    ASSERT_TRUE(kesrin->IsDataBound());
    ASSERT_EQ(kesrin->mSubModelBound[0], 1);
    EXPECT_EQ(asserts.From("game/CPlKesrin"), sets > 2);
    for (int s = 0; s < sets; ++s) {
      const CBone* bone = kesrin->mCostumeBones[10 + s];
      ASSERT_NE(bone, nullptr) << s;
      EXPECT_EQ(bone->mpConstraint, s < 2 ? &kesrin->mCostumeChain[s] : nullptr) << s;
    }
    TearDown();
  }
}

// The costume's bones are a block of 39: a costume model with more joints is reported and left
// unbound (nothing binds past the block).
TEST_F(KesrinSetupTest, ACostumeModelWithMoreJointsThanItsBonesIsReportedAndLeftUnbound) {
  struct Case {
    int joints;
    bool bound;
  };
  for (const Case& c : {Case{39, true}, Case{40, false}}) {
    SCOPED_TRACE(c.joints);
    Mount(MainPackage(ClothSets(1), c.joints));
    CPlKesrin* kesrin = Make();
    ASSERT_NE(kesrin, nullptr);
    AssertRecorder asserts;
    kesrin->Init();
    EXPECT_TRUE(kesrin->IsDataBound());
    EXPECT_EQ(kesrin->mSubModelBound[0], c.bound ? 1 : 0);
    EXPECT_EQ(asserts.From("game/CPlKesrin"), !c.bound);
    TearDown();
  }
}

// Beside a type-3 first player the rival's base model (materials 0 and 1) and costume (material 0)
// draw with palette colours 0 and 0x32328C at alphas 200 and 40: the palette words (0xAABBGGRR)
// 0xC8000000 and 0x2832328C. Beside another first player the textures are drawn as they are.
TEST_F(KesrinSetupTest, BesideATypeThreeFirstPlayerTheRivalsPalettesTakeTheRivalLook) {
  for (const int firstType : {0, 3}) {
    SCOPED_TRACE(firstType);
    Mount(MainPackage(ClothSets(1), 30, 3));
    {
      rigs::FakePlayer first(firstType);
      room_->mediator.mpPlayer[PL_MAIN] = &first;
      CPlKesrin* kesrin = Make();
      ASSERT_NE(kesrin, nullptr);
      kesrin->Init();
      ASSERT_NE(kesrin->mForm[0].IsModelSet(), 0);
      ASSERT_EQ(kesrin->mSubModelBound[0], 1);
      const CModel* base = kesrin->mForm[0].GetModel();
      const CModel* costume = kesrin->mSubModel[0].GetModel();
      if (firstType != 3) {
        EXPECT_EQ(base->mpCluts, nullptr);
        EXPECT_EQ(costume->mpCluts, nullptr);
      } else {
        ASSERT_NE(base->mpCluts, nullptr);
        ASSERT_NE(costume->mpCluts, nullptr);
        ASSERT_EQ(base->mTextureNum, 3);
        ASSERT_EQ(costume->mTextureNum, 3);
        for (const int material : {0, 1}) {
          EXPECT_EQ(base->mpCluts[material].from, 0xC8000000u) << material;
          EXPECT_EQ(base->mpCluts[material].to, 0x2832328Cu) << material;
        }
        EXPECT_EQ(costume->mpCluts[0].from, 0xC8000000u);
        EXPECT_EQ(costume->mpCluts[0].to, 0x2832328Cu);
        // The materials the look leaves keep the plain words they were bound with.
        EXPECT_EQ(base->mpCluts[2].from | base->mpCluts[2].to, 0u);
        EXPECT_EQ(costume->mpCluts[1].from | costume->mpCluts[1].to, 0u);
      }
      room_->mediator.mpPlayer[PL_MAIN] = nullptr;
    }
    TearDown();
  }
}

// Untransformed, the costume settles on bone 3 with its chain base; every frame its chains are
// rebased, the model follows bone 3 and the chain base takes bone 0.
TEST_F(KesrinSetupTest, TheCostumeSettlesOnBoneThreeAndFollowsItWithTheBaseTakingBoneZero) {
  Mount(MainPackage(ClothSets(2)));
  CPlKesrin* kesrin = Make();
  ASSERT_NE(kesrin, nullptr);
  kesrin->Init();
  ASSERT_EQ(kesrin->mSubModelBound[0], 1);
  ASSERT_EQ(kesrin->mCurForm, 0);
  for (int b : {0, 3}) {
    ASSERT_NE(kesrin->mpBone[b], nullptr);
    ASSERT_NE(kesrin->mpBone[b]->mpWorld, nullptr);
  }
  kesrin->mpBone[0]->mpWorld->m[3][0] = 111.0f;
  kesrin->mpBone[3]->mpWorld->m[3][0] = 333.0f;
  const FMATRIX* costumeRoot = kesrin->mCostumeBones[0]->mpWorld;
  ASSERT_NE(costumeRoot, nullptr);
  kesrin->ResetCloth();
  EXPECT_EQ(kesrin->mCostumeBase.m[3][0], 333.0f) << "settled on bone 3";
  EXPECT_EQ(costumeRoot->m[3][0], 333.0f);
  kesrin->mpBone[3]->mpWorld->m[3][0] = 444.0f;
  kesrin->UpdateCloth();
  EXPECT_EQ(costumeRoot->m[3][0], 444.0f) << "the costume model follows bone 3";
  EXPECT_EQ(kesrin->mCostumeBase.m[3][0], 111.0f) << "the chain base takes bone 0";
}

// Untransformed the costume model draws (on the object list); transformed without form parts
// nothing of the costume draws.
TEST_F(KesrinSetupTest, TheCostumeDrawsOnlyUntransformed) {
  graphics_ = true;
  Mount(MainPackage(ClothSets(1)));
  CPlKesrin* kesrin = Make();
  ASSERT_NE(kesrin, nullptr);
  kesrin->Init();
  ASSERT_EQ(kesrin->mSubModelBound[0], 1);
  const int buffer = gGraphEnv.bufferIndex & 1;
  const FMATRIX kUntouched{{{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}}};
  CModel* costume = kesrin->mSubModel[0].GetModel();
  struct Case {
    int form;
    bool drawn;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.form);
    GraphResetOtLists();
    *costume->GetSkinMatrices(buffer) = kUntouched;
    kesrin->mCurForm = c.form;
    kesrin->DrawSubModels();
    EXPECT_EQ(costume->GetSkinMatrices(buffer)->m[0][0] != kUntouched.m[0][0], c.drawn);
    EXPECT_EQ(MdlOtGetCounters(MDL_OT_OBJ).models, c.drawn ? 1 : 0);
  }
  kesrin->mCurForm = 0;
}

}  // namespace
