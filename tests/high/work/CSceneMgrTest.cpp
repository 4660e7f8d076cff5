/*
 * Drives a scene manager with scripted scenes that log every call, then compares the log with the
 * expected order. A request is only stored by SetRequest; the next Update ends the old scene, has
 * the factory build the new one, initialises it and updates it in the same call. The scene's
 * result passes through Transition, which may store another request, before Update returns it.
 * Scenes, factory and test share one SceneScript, which must outlive the scenes because their
 * destructors write to it too.
 */
#include "high/work/CSceneMgr.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "game/scene/CSceneFactoryApp.h"

namespace {

using Events = std::vector<std::string>;

// The log and the settings shared by the factory and its scenes. The constructed count runs over
// all ids and numbers the instances from 1.
struct SceneScript {
  Events events;
  std::map<int, int> results;  // scene id -> what Update returns
  int constructed = 0;
};

class TestScene : public CScene {
 public:
  TestScene(SceneScript* script, int instance) : mScript(script), mInstance(instance) {}
  ~TestScene() override { Log("destroyed"); }
  void Init() override { Log("Init"); }
  void Term() override { Log("Term"); }
  int Update() override {
    // The manager sets mRequest when a finish is asked for, and the log text makes that visible.
    Log(mRequest ? "Update(finish asked)" : "Update");
    // An id without a scripted result gets 0, since the map inserts a zero on first access.
    return mScript->results[mSceneId];
  }
  void Draw() override { Log("Draw"); }

 private:
  // Entries read id#instance:call, so "2#2:Init" is scene 2, built as the second scene overall.
  void Log(const char* what) {
    mScript->events.push_back(std::to_string(mSceneId) + "#" + std::to_string(mInstance) + ":" +
                              what);
  }
  SceneScript* mScript;
  int mInstance;
};

// Builds scenes in its own storage (the scene manager releases its frame around them).
// Ids 0 to 9 exist; others give null.
class TestFactory : public ISceneFactory {
 public:
  explicit TestFactory(SceneScript* script) : mScript(script) {}
  CScene* Create(CHeapFrame* frame, int sceneId) override {
    if (sceneId < 0 || sceneId > 9) return nullptr;
    mScript->events.push_back("create " + std::to_string(sceneId));
    // There is storage for one scene only, so the previous one must already be destroyed when the
    // next is built here.
    return new (mStorage) TestScene(mScript, ++mScript->constructed);
  }

 private:
  SceneScript* mScript;
  alignas(TestScene) unsigned char mStorage[sizeof(TestScene)];
};

// A manager whose transition turns result 3 into a request for scene 2.
class TestSceneMgr : public CSceneMgr {
 public:
  // Any result other than 3 goes back to the caller unchanged. Result 3 becomes 0, so the caller
  // sees an ordinary frame.
  int Transition(int sceneId, int result) override {
    if (result == 3) {
      mRequest = 2;
      return 0;
    }
    return result;
  }
};

class CSceneMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { manager.SetFactory(&factory); }
  // Ends a remaining scene while the script it logs to and the factory storage it lives in still
  // exist.
  void TearDown() override {
    if (manager.GetScene() != nullptr) manager.Release();
  }

  SceneScript script;
  TestFactory factory{&script};
  TestSceneMgr manager;
};

TEST_F(CSceneMgrTest, NoSceneGivesZero) {
  EXPECT_EQ(manager.Update(), 0);
  manager.SetRequest(SCENE_REQUEST_FINISH);  // nothing to finish: only cleared
  EXPECT_EQ(manager.Update(), 0);
  EXPECT_EQ(manager.GetRequest(), SCENE_REQUEST_NONE);
  EXPECT_TRUE(script.events.empty());
}

TEST_F(CSceneMgrTest, SwitchEndsTheOldSceneAndRunsTheNewOneInTheSameFrame) {
  manager.SetRequest(1);
  EXPECT_EQ(manager.Update(), 0);
  // The scene's constructor receives no id, so the 1 in "1#1:Init" shows that the manager sets
  // mSceneId before it calls Init.
  EXPECT_EQ(script.events, (Events{"create 1", "1#1:Init", "1#1:Update"}));
  EXPECT_EQ(manager.GetScene()->mSceneId, 1);
  EXPECT_EQ(manager.GetRequest(), SCENE_REQUEST_NONE);

  // Result 3 stores a request for scene 2; it takes effect at the next update, so this
  // frame's draw still belongs to scene 1.
  script.events.clear();
  script.results[1] = 3;
  EXPECT_EQ(manager.Update(), 0);
  manager.Draw();
  EXPECT_EQ(manager.GetRequest(), 2);
  EXPECT_EQ(script.events, (Events{"1#1:Update", "1#1:Draw"}));

  script.events.clear();
  script.results[2] = 7;
  // The stored request is served first, so the 7 comes from the new scene 2 and not from scene 1.
  EXPECT_EQ(manager.Update(), 7);
  EXPECT_EQ(script.events,
            (Events{"1#1:Term", "1#1:destroyed", "create 2", "2#2:Init", "2#2:Update"}));
}

TEST_F(CSceneMgrTest, RequestingTheCurrentIdMakesAFreshInstance) {
  manager.SetRequest(4);
  manager.Update();
  // An equal id is not skipped: the old instance ends completely before its successor is created.
  manager.SetRequest(4);
  script.events.clear();
  manager.Update();
  EXPECT_EQ(script.events,
            (Events{"4#1:Term", "4#1:destroyed", "create 4", "4#2:Init", "4#2:Update"}));
}

TEST_F(CSceneMgrTest, FinishRequestAsksTheSceneWithoutSwitching) {
  manager.SetRequest(5);
  manager.Update();
  manager.SetRequest(SCENE_REQUEST_FINISH);
  script.events.clear();
  manager.Update();
  EXPECT_EQ(script.events, (Events{"5#1:Update(finish asked)"}));
  // The flag stays on the scene, while the manager's own request is already cleared.
  EXPECT_EQ(manager.GetScene()->mRequest, 1);
  EXPECT_EQ(manager.GetRequest(), SCENE_REQUEST_NONE);
}

TEST_F(CSceneMgrTest, UnknownSceneLeavesTheManagerEmpty) {
  manager.SetRequest(3);
  manager.Update();
  manager.SetRequest(42);
  script.events.clear();
  EXPECT_EQ(manager.Update(), 0);
  // The old scene ends although no new one can be built. No "create" entry appears because the
  // factory turns 42 away before it logs.
  EXPECT_EQ(script.events, (Events{"3#1:Term", "3#1:destroyed"}));
  EXPECT_EQ(manager.GetScene(), nullptr);
  EXPECT_EQ(manager.GetRequest(), SCENE_REQUEST_NONE);
  EXPECT_EQ(manager.Update(), 0);
}

TEST_F(CSceneMgrTest, MinusOnePassesThroughNestedManagers) {
  // The outer scene runs an inner manager and reports what it returned.
  SceneScript innerScript;
  TestFactory innerFactory(&innerScript);
  CSceneMgr inner;
  inner.SetFactory(&innerFactory);
  inner.SetRequest(6);
  innerScript.results[6] = -1;

  class OuterScene : public CScene {
   public:
    explicit OuterScene(CSceneMgr* inner) : mInner(inner) {}
    int Update() override { return mInner->Update(); }
    CSceneMgr* mInner;
  };
  class OuterFactory : public ISceneFactory {
   public:
    explicit OuterFactory(CSceneMgr* inner) : mInner(inner) {}
    // Ignores the id and always builds the outer scene, in this factory's own storage.
    CScene* Create(CHeapFrame*, int) override { return new (mStorage) OuterScene(mInner); }
    CSceneMgr* mInner;
    alignas(OuterScene) unsigned char mStorage[sizeof(OuterScene)];
  } outerFactory(&inner);

  TestSceneMgr outer;
  outer.SetFactory(&outerFactory);
  outer.SetRequest(0);
  // The -1 travels from scene 6 through the inner manager and the outer scene to the outer caller.
  // It is a plain result on the way and must not end up as a stored request.
  EXPECT_EQ(outer.Update(), -1);
  EXPECT_EQ(outer.GetRequest(), SCENE_REQUEST_NONE);
  EXPECT_EQ(innerScript.events, (Events{"create 6", "6#1:Init", "6#1:Update"}));
  // Both managers are released while the factories that hold their scenes still exist. The outer
  // scene has no Term of its own, so it does not use the inner manager again.
  inner.Release();
  outer.Release();
}

TEST_F(CSceneMgrTest, ReleaseEndsTheScene) {
  manager.SetRequest(8);
  manager.Update();
  script.events.clear();
  EXPECT_FALSE(manager.Release());  // the test factory keeps its scenes outside the frame
  EXPECT_EQ(script.events, (Events{"8#1:Term", "8#1:destroyed"}));
  EXPECT_EQ(manager.GetScene(), nullptr);
}

TEST(CSceneTest, BaseSceneDoesNothing) {
  CScene scene;
  EXPECT_EQ(scene.mRequest, 0);
  scene.Init();
  scene.Term();
  scene.Draw();
  EXPECT_EQ(scene.Update(), 0);
}

}  // namespace
