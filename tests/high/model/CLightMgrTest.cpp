/*
 * Checks how the light manager picks the strongest lights around a point, and how a light source
 * with a limited life feeds it. The fixture builds light nodes, links them into one of the
 * manager's two chains, and counts or reads the entries that Search returns. The source tests set
 * the parameters first, then reset or apply them, then update, and the last ones hand the source
 * to a manager. Chains link the nodes themselves, so a chain has to be emptied before the nodes in
 * it are destroyed.
 */
#include "high/model/CLightMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A light node with its block, owned by the test.
struct TestLight {
  SLightBlock block{};
  CLight node;

  TestLight(uint8_t type, float x, float selection, uint16_t red) {
    block.type = type;
    block.position[0] = x;
    block.selection = selection;
    block.color[0] = red;
    // The node points into its own object, so a TestLight must stay at one address once it is
    // built.
    node.mpData = &block;
  }
};

const FVECTOR ORIGIN{0.0f, 0.0f, 0.0f, 1.0f};

class CLightMgrTest : public ::testing::Test {
 protected:
  ~CLightMgrTest() override {
    // Members are destroyed in reverse order, the lights before the manager, so the chains are
    // emptied here while the nodes still exist.
    manager.mLights.RemoveAll();
    manager.mDynamicLights.RemoveAll();
  }
  TestLight& Own(uint8_t type, float x = 1.0f, float selection = 0.0f, uint16_t red = 100) {
    lights.push_back(std::make_unique<TestLight>(type, x, selection, red));
    manager.mLights.AddTail(&lights.back()->node);
    return *lights.back();
  }
  TestLight& Dynamic(uint8_t type, float x = 1.0f, float selection = 0.0f, uint16_t red = 100) {
    lights.push_back(std::make_unique<TestLight>(type, x, selection, red));
    manager.mDynamicLights.AddTail(&lights.back()->node);
    return *lights.back();
  }
  int Found(uint32_t flags) {
    const SLightEntry* entries = manager.Search(&ORIGIN, flags, nullptr);
    int found = 0;
    // A light counts only with a strength above 0. The default selection of 0 gives 1 - distance
    // squared x 0 = 1, so a light that the search meets is counted wherever it stands.
    for (int i = 0; i < LIGHT_ENTRY_COUNT; ++i) found += entries[i].strength > 0.0f;
    return found;
  }

  CLightMgr manager;
  // Growing the vector moves only the pointers, so the nodes in the chains and the references
  // returned by Own and Dynamic stay valid.
  std::vector<std::unique_ptr<TestLight>> lights;
};

TEST_F(CLightMgrTest, EachSearchSeesTheLightTypesItsFlagsName) {
  struct Case {
    uint8_t type;
    bool dynamic;
    uint32_t flags;
    bool seen;
  };
  const uint32_t own = LIGHT_SEARCH_OWN;
  const uint32_t dyn = LIGHT_SEARCH_DYNAMIC;
  // Type 7 shows the extra bit at work: a search of type 2 passes it by, and the same search with
  // LIGHT_SEARCH_TYPE_BIT2 meets it. Type 1 stays out when that bit comes without a search type.
  const Case cases[] = {
      {5, false, 1 | own, true},  {5, false, 2 | own, true},  {6, false, 1 | own, false}, {6, false, 2 | own, true},
      {7, false, 1 | own, true},  {7, false, 2 | own, false}, {7, false, 2 | own | LIGHT_SEARCH_TYPE_BIT2, true},
      {4, false, own | LIGHT_SEARCH_TYPE_BIT2, true},         {1, false, own | LIGHT_SEARCH_TYPE_BIT2, false},
      {1, false, 2 | dyn, false},  // the own chain is not walked
      {9, true, 1 | dyn, true},    // a dynamic light's special bit is ignored by the chain's search
      {9, false, 1 | own, false},  // but not in the manager's own chain
      {0, false, 3 | own, false},
  };
  for (const Case& c : cases) {
    // Each row must see one light alone. The lights of earlier rows stay in the vector, unlinked,
    // until the test ends.
    manager.mLights.RemoveAll();
    manager.mDynamicLights.RemoveAll();
    if (c.dynamic) {
      Dynamic(c.type);
    } else {
      Own(c.type);
    }
    // The cast prints the type as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(Found(c.flags), c.seen ? 1 : 0) << "type " << int(c.type) << " flags " << c.flags;
  }
}

TEST_F(CLightMgrTest, TheFourStrongestStandInFallingOrderAndTheThresholdIsNotEnough) {
  // Strength is 1 minus the squared distance times the selection, as in 1 - 1 x 0.25 = 0.75. Five
  // of the seven lights beat 0.5, but there are four places, so the one of 0.6 falls out.
  manager.mThreshold = 0.5f;
  Own(1, 1.0f, 0.5f, 1);    // strength 0.5: the threshold itself, dropped
  Own(1, 1.0f, 0.25f, 2);   // 0.75
  Own(1, 2.0f, 0.0f, 3);    // 1.0 at any distance
  Dynamic(1, 1.0f, 0.1f, 4);  // 0.9
  Dynamic(1, 1.0f, 0.0f, 5);  // 1.0, found later: stands above the earlier 1.0
  Dynamic(1, 1.0f, 0.4f, 6);  // 0.6
  Dynamic(1, 3.0f, 1.0f, 7);  // 0
  const SLightEntry* e = manager.Search(&ORIGIN, 1 | LIGHT_SEARCH_OWN | LIGHT_SEARCH_DYNAMIC, nullptr);
  // The red value tells the lights apart, which strength alone could not do for the two of 1.0.
  const float reds[4] = {5, 3, 4, 2};
  const float strengths[4] = {1.0f, 1.0f, 0.9f, 0.75f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e[i].color[0], reds[i]) << i;
    EXPECT_FLOAT_EQ(e[i].strength, strengths[i]) << i;
  }
}

TEST_F(CLightMgrTest, EntriesCarryTheVectorColourAndCoefficients) {
  TestLight& point = Own(1, 3.0f, 0.01f, 200);
  point.block.position[1] = 4.0f;
  point.block.attenuation = 0.02f;
  point.block.negative = 1;
  point.block.color[2] = 50;
  SLightEntry e;
  // MakeEntry works straight on the block, so neither the chains nor the threshold play a part.
  // The offsets 3 and 4 give a squared distance of 25 and so a strength of 0.75.
  CLightMgr::MakeEntry(&e, &point.block, &ORIGIN);
  EXPECT_EQ(e.vector[0], 3.0f);
  EXPECT_EQ(e.vector[1], 4.0f);
  EXPECT_EQ(e.vector[3], 0.02f) << "w: the attenuation coefficient";
  EXPECT_EQ(e.color[0], -200.0f) << "a negative light subtracts";
  EXPECT_EQ(e.color[2], -50.0f);
  EXPECT_EQ(e.color[3], 0.01f) << "the selection coefficient";
  EXPECT_FLOAT_EQ(e.strength, 1.0f - 25.0f * 0.01f);

  // The block still holds an attenuation of 0.02 and a selection of 0.01; the entry of a
  // directional light gets 0 and 1 in their place.
  point.block.directional = 1;
  point.block.negative = 0;
  CLightMgr::MakeEntry(&e, &point.block, &ORIGIN);
  EXPECT_EQ(e.vector[3], 0.0f);
  EXPECT_EQ(e.color[3], 1.0f);
  EXPECT_EQ(e.strength, 1.0f);
}

TEST_F(CLightMgrTest, SearchTypeTwoPutsTheSpecialLightFirstOverTheDefaults) {
  SLightEntry defaults[4] = {};
  for (int i = 0; i < 4; ++i) {
    // The defaults have strengths 4, 3, 2 and 1, none below the 1.0 of a light with selection 0,
    // so the special light cannot owe its first place to strength.
    defaults[i].strength = 4.0f - static_cast<float>(i);
    defaults[i].color[0] = static_cast<float>(10 + i);
  }
  TestLight& special = Own(0, 1.0f, 0.0f, 99);
  // Own has linked the node, so it is taken out again: only mpSpecial may bring it into the
  // result.
  manager.mLights.RemoveAll();
  manager.mpSpecial = &special.node;
  const SLightEntry* e = manager.Search(&ORIGIN, 1, defaults);
  EXPECT_EQ(e[0].color[0], 10.0f) << "type 1: no special light";
  e = manager.Search(&ORIGIN, 2, defaults);
  EXPECT_EQ(e[0].color[0], 99.0f);
  EXPECT_EQ(e[1].color[0], 10.0f);
  EXPECT_EQ(e[3].color[0], 12.0f) << "the last default drops out";
}

TEST(CLightSourceTest, ALightSourceLivesItsDurationAndMovesWithItsMatrix) {
  SLightParam param{};
  param.type = 1;
  param.duration = 10.0f;
  param.startPosition[0] = 1.0f;
  param.startColor[0] = 100;
  CLightSource source;
  FMATRIX placed;
  Vu0UnitMatrix(&placed);
  placed.m[3][1] = 5.0f;
  source.SetParam(&param, &placed, false);
  source.Reset();
  placed.m[3][1] = 0.0f;  // copied: a later change does not move the light
  // Ten updates bring the remaining time from 10 to exactly 0. The source ends only when the time
  // falls below 0, and it stays ended on further calls.
  for (int i = 1; i <= 10; ++i) ASSERT_TRUE(source.Update()) << "update " << i;
  EXPECT_EQ(source.mRemain, 0.0f) << "a remaining time of exactly 0 still lives";
  EXPECT_FALSE(source.Update()) << "the eleventh update";
  EXPECT_FALSE(source.Update());
  EXPECT_EQ(source.mBlock.position[0], 1.0f);
  EXPECT_EQ(source.mBlock.position[1], 5.0f);
  EXPECT_EQ(source.mNode.mpData, &source.mBlock);
}

TEST(CLightSourceTest, AnInterpolatedSourceMovesFromItsStartToItsEndValues) {
  SLightParam param{};
  param.type = 2;
  param.mode = 1;
  param.duration = 4.0f;
  param.endPosition[2] = 8.0f;
  param.startColor[1] = 10;
  param.endColor[1] = 13;
  param.endSelection = 2.0f;
  FMATRIX borrowed;
  Vu0UnitMatrix(&borrowed);
  CLightSource source;
  // With true the source goes on reading the caller's matrix, which therefore has to outlive the
  // updates.
  source.SetParam(&param, &borrowed, true);
  source.ApplyParam();
  borrowed.m[3][0] = 7.0f;  // borrowed: used as it stands
  // A quarter of the way, z is 8 x 0.25 = 2 and the selection 2 x 0.25 = 0.5. The colour step is
  // cut to a whole number before it is added to the start value, so 10 stays 10.
  ASSERT_TRUE(source.Update());  // f = 1/4
  EXPECT_EQ(source.mBlock.position[2], 2.0f);
  EXPECT_EQ(source.mBlock.position[0], 7.0f);
  EXPECT_EQ(source.mBlock.color[1], 10) << "trunc(3 x 0.25) = 0";
  EXPECT_EQ(source.mBlock.selection, 0.5f);
  ASSERT_TRUE(source.Update());
  EXPECT_EQ(source.mBlock.color[1], 11) << "trunc(3 x 0.5) = 1";
}

TEST(CLightSourceTest, RegisteringFollowsTheType) {
  struct Case {
    uint8_t type;
    bool special;
    bool dynamic;
  };
  // Type 9 is 8 + 1 and goes to both places, 8 alone only to the special slot, and 0 to neither.
  const Case cases[] = {{0, false, false}, {1, false, true}, {8, true, false}, {9, true, true}, {6, false, true}};
  for (const Case& c : cases) {
    CLightMgr manager;
    CLightSource source;
    SLightParam param{};
    param.type = c.type;
    FMATRIX m;
    Vu0UnitMatrix(&m);
    source.SetParam(&param, &m, false);
    source.AddToMgr(&manager);
    EXPECT_EQ(manager.mpSpecial == &source.mNode, c.special) << int(c.type);
    EXPECT_EQ(manager.mDynamicLights.GetHead() == &source.mNode, c.dynamic) << int(c.type);
    // The source is destroyed before the manager, so its node leaves the chain first.
    manager.mDynamicLights.RemoveAll();
  }
}

// An enemy flashes its attack light (the light is handed to the manager at once) and, later in
// the same move, its running light step hands it over again: the search still meets it once
// and ends.
TEST_F(CLightMgrTest, ALightHandedOverTwiceInAFrameIsSearchedOnce) {
  Dynamic(1, 2.0f);
  SLightParam param{};
  param.type = 5;
  param.duration = 60.0f;
  param.startPosition[0] = 1.0f;
  param.endPosition[0] = 1.0f;
  param.startColor[0] = param.endColor[0] = 100;
  FMATRIX bone;
  Vu0UnitMatrix(&bone);
  CLightSource flash;
  // Declared after the flash, so it is destroyed before it, also when an ASSERT leaves the test
  // early. The fixture's destructor would come too late, as the flash is gone by then.
  struct Unlink {
    CChain& chain;
    ~Unlink() { chain.RemoveAll(); }
  } unlink{manager.mDynamicLights};  // before the light goes
  flash.SetParam(&param, &bone, true);
  flash.ApplyParam();
  ASSERT_TRUE(flash.Update());
  flash.AddToMgr(&manager);
  ASSERT_TRUE(flash.UpdateStep(1.0f));
  flash.AddToMgr(&manager);

  std::vector<const CChainNode*> met;
  // The walk gives up after four nodes, so a chain closed into a ring fails the comparison instead
  // of looping for ever.
  for (const CChainNode* n = manager.mDynamicLights.GetHead(); n != nullptr && met.size() < 4; n = n->GetNext()) {
    met.push_back(n);
  }
  ASSERT_EQ(met, (std::vector<const CChainNode*>{&lights[0]->node, &flash.mNode}));
  EXPECT_EQ(Found(1 | LIGHT_SEARCH_DYNAMIC), 2);
}

}  // namespace
