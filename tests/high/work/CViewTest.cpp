/*
 * Compares the view's matrices and getters with values worked out from the screen size, field of
 * view and camera. Init or SetProjection fixes the projection, SetViewMatrix or SetCamera supplies
 * the world-to-view part, and GetWorldScreen gives the two combined. UpdateVib then shifts the
 * world-to-view matrix for a shake, so it has to run after the view matrix is set. The tests write
 * shared globals such as gViewScreen, gWorkRate and the current view, which is why the fixture
 * resets the statics before and after each one.
 */
#include "high/work/CView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "high/work/HighStatics.h"
#include "tests/support/VectorChecks.h"

namespace {

using test::Identity;

// Applies the matrix and divides by w, leaving the undivided w in the fourth component. The point
// must not give a w of zero.
FVECTOR Project(const FMATRIX* m, const FVECTOR& p) {
  FVECTOR s;
  Vu0ApplyMatrix(&s, m, &p);
  return FVECTOR{s.x / s.w, s.y / s.w, s.z / s.w, s.w};
}

class CViewTest : public ::testing::Test {
 protected:
  void SetUp() override { HighInitStatics(); }
  void TearDown() override { HighInitStatics(); }
};

TEST_F(CViewTest, ProjectionScaleFromScreenHeightAndFieldOfView) {
  gViewScreen.displayHeight = 480;
  gViewScreen.displayAspect = 1.0f;
  CView view;
  view.Init(0);
  EXPECT_EQ(view.GetFov(), 0.9599310f);
  // The scale is half the screen height over the tangent of half the field of view: 240 /
  // tan(0.47997) = 240 / 0.52057, about 461.04.
  EXPECT_NEAR(view.GetProjScale(), 461.04f, 0.005f);

  // Mode 1 takes the other screen height.
  gViewScreen.height = 480;
  // Different heights show which one each mode reads: mode 1 still works from 480, while mode 0
  // follows 224 and drops to about 215.15.
  gViewScreen.displayHeight = 224;
  view.Init(1);
  EXPECT_NEAR(view.GetProjScale(), 461.04f, 0.005f);
  view.Init(0);
  EXPECT_NEAR(view.GetProjScale(), 224.0f / 480.0f * 461.04f, 0.005f);
}

TEST_F(CViewTest, NearAndFarPlanesMapToTheDepthRange) {
  CView view;
  view.Init(0);
  // Outside a cutscene the near plane is moved 8 units out.
  EXPECT_EQ(view.GetNear(), 9.0f);
  EXPECT_EQ(view.GetFar(), 16777000.0f / 8.0f);
  // Depth runs backwards: the near plane has the largest value and the far plane zero.
  EXPECT_EQ(view.GetDepthNear(), 16777000.0f);
  EXPECT_EQ(view.GetDepthFar(), 0.0f);

  view.SetProjection(0.8f, 10.0f, 1000.0f);
  EXPECT_EQ(view.GetNear(), 18.0f);
  const FMATRIX id = Identity();
  view.SetViewMatrix(&id);

  const FVECTOR atNear{0, 0, view.GetNear(), 1}, atFar{0, 0, view.GetFar(), 1};
  FVECTOR s = Project(view.GetWorldScreen(), atNear);
  EXPECT_NEAR(s.x, 2048.0f, 1e-3f);
  EXPECT_NEAR(s.y, 2048.0f, 1e-3f);
  EXPECT_NEAR(s.z, 16777000.0f, 16777000.0f * 1e-6f);
  s = Project(view.GetWorldScreen(), atFar);
  // Zero has no relative error, so the tolerance is absolute: 20 in a range of 16777000 is about
  // one part in a million.
  EXPECT_NEAR(s.z, 0.0f, 20.0f);

  // The drawing-area path (world to clip, then clip to screen) lands on the same point.
  const FVECTOR p{30, -20, 200, 1};
  const FVECTOR direct = Project(view.GetWorldScreen(), p);
  FVECTOR clip;
  Vu0ApplyMatrix(&clip, view.GetWorldClip(), &p);
  // The divide has to come before the clip-to-screen matrix. With w set to 1 here, the result
  // needs no second divide.
  const FVECTOR ndc{clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, 1.0f};
  FVECTOR viaClip;
  Vu0ApplyMatrix(&viaClip, view.GetClipScreen(), &ndc);
  EXPECT_NEAR(viaClip.x, direct.x, 1e-2f);
  EXPECT_NEAR(viaClip.y, direct.y, 1e-2f);
  EXPECT_NEAR(viaClip.z, direct.z, std::fabs(direct.z) * 1e-5f);
}

TEST_F(CViewTest, SetFovChangesOnlyTheScale) {
  CView view;
  view.Init(0);
  const float nearDist = view.GetNear(), farDist = view.GetFar();
  const float before = view.GetViewScreen()->m[0][0];
  view.SetFov(0.5f);
  EXPECT_EQ(view.GetNear(), nearDist);
  EXPECT_EQ(view.GetFar(), farDist);
  // Narrowing the angle enlarges the picture by the ratio of the half-angle tangents: 0.5206 /
  // 0.2553, about 2.04.
  EXPECT_NEAR(view.GetViewScreen()->m[0][0] / before,
              std::tan(0.9599310f / 2.0f) / std::tan(0.25f), 1e-5f);
  // The screen centre sits in the row multiplied by view depth, so dividing by that depth gives
  // 2048 back.
  EXPECT_EQ(view.GetViewScreen()->m[2][0], 2048.0f);
}

TEST_F(CViewTest, CameraBindingAndDirection) {
  CCamera camera;
  EXPECT_EQ(camera.mFov, 0.9599310f);
  EXPECT_EQ(camera.mUp.y, 1.0f);
  EXPECT_EQ(camera.mUp.w, 1.0f);
  EXPECT_EQ(camera.mEye.w, 1.0f);
  camera.mEye = FVECTOR{0, 0, 100, 1};
  camera.mTarget = FVECTOR{0, 0, 0, 1};
  camera.CalcMatrix();
  EXPECT_EQ(camera.GetYaw(), 32768);  // looking along -z

  CView view;
  view.Init(0);
  view.SetCamera(&camera);
  EXPECT_EQ(view.GetCamera(), &camera);
  const FVECTOR* dir = view.GetCameraDir();
  EXPECT_NEAR(dir->x, 0.0f, 1e-6f);
  // The camera looks along -z, yet the direction is +z: it points from the target back to the eye.
  EXPECT_NEAR(dir->z, 1.0f, 1e-6f);
  EXPECT_NEAR(view.GetViewWorld()->m[3][2], 100.0f, 1e-4f);

  const FMATRIX id = Identity();
  view.SetViewMatrix(&id);
  EXPECT_EQ(view.GetCamera(), nullptr);

  struct Case {
    FVECTOR target;
    int yaw;
  } cases[] = {{{0, 0, 1, 1}, 0}, {{1, 0, 0, 1}, 16384}, {{-1, 5, 0, 1}, -16384}};
  // Puts the eye back from z = 100; from there the target at x = 1 would give a yaw close to a
  // half turn, not 16384. A full turn is 65536 units, and height is ignored, as the target with y
  // = 5 shows.
  camera.Init();
  for (const Case& c : cases) {
    camera.mTarget = c.target;
    EXPECT_EQ(camera.GetYaw(), c.yaw);
  }
}

TEST_F(CViewTest, CurrentView) {
  EXPECT_EQ(CView::GetCurrent(), nullptr);
  CView::InitCurrent();  // nothing to do
  CView view;
  CView::SetCurrent(&view);
  CView::InitCurrent();
  EXPECT_EQ(view.GetFov(), 0.9599310f);
  EXPECT_EQ(view.GetMode(), 0);
}

TEST_F(CViewTest, ShakePresetFadesOutLinearly) {
  CView view;
  view.Init(0);
  const FMATRIX id = Identity();
  view.SetViewMatrix(&id);
  view.SetVibType(9);
  EXPECT_EQ(view.GetVibAxes(), 3);
  EXPECT_EQ(view.GetVibFrames(), 10.0f);

  const int expected[] = {90, 80, 70, 60, 50, 40, 30, 20, 10, 0};
  for (int frame = 0; frame < 10; ++frame) {
    // Read before the update, because the offset is drawn from the amplitude as it stood and only
    // then is the amplitude lowered.
    const int amplitude = view.GetVibCurrent();
    // The shake is added into the matrix, so setting it again each frame leaves just this frame's
    // offset to check.
    view.SetViewMatrix(&id);
    view.UpdateVib();
    // The camera moved by at most half the amplitude on both axes.
    const FMATRIX* m = view.GetWorldView();
    EXPECT_GE(m->m[3][0], -amplitude / 2);
    EXPECT_LT(m->m[3][0], amplitude - amplitude / 2);
    EXPECT_GE(m->m[3][1], -amplitude / 2);
    EXPECT_LT(m->m[3][1], amplitude - amplitude / 2);
    EXPECT_EQ(m->m[3][2], 0.0f);
    EXPECT_EQ(view.GetVibCurrent(), expected[frame]) << frame;
  }
  EXPECT_EQ(view.GetVibFrames(), 0.0f);
  view.SetViewMatrix(&id);
  view.UpdateVib();  // over: the camera stays put
  EXPECT_EQ(view.GetWorldView()->m[3][0], 0.0f);
}

TEST_F(CViewTest, ShakeTakesItsOffsetsFromTheSharedGenerator) {
  CView view;
  view.Init(0);
  const FMATRIX id = Identity();
  view.SetViewMatrix(&id);
  view.SetVib(2, 40, 3, 0);  // horizontal only, constant amplitude
  // Matches the shared generator only while nothing else has drawn from that one since SetUp.
  CMtRandom copy;
  copy.SetSeed(CMtRandom::DEFAULT_SEED);
  view.UpdateVib();
  // An amplitude of 40 gives whole offsets from -20 to 19.
  const int x = static_cast<int>(copy.GetU32() % 40) - 20;
  EXPECT_EQ(view.GetWorldView()->m[3][0], static_cast<float>(x));
  EXPECT_EQ(view.GetWorldView()->m[3][1], 0.0f);
  EXPECT_EQ(view.GetVibCurrent(), 40);

  // A slowed game shakes longer.
  gWorkRate.mRate[0] = 0.5f;
  view.UpdateVib();
  // The first update took a full frame, 3 to 2; at half rate the second takes 0.5.
  EXPECT_EQ(view.GetVibFrames(), 1.5f);
}

TEST_F(CViewTest, ShakeEnvelopesAndReset) {
  struct Case {
    int envelope;
    int current, target;
  } cases[] = {{0, 30, 30}, {1, 30, 0}, {2, 0, 30}, {7, 5, 0}};
  // Envelope 0 holds the amplitude, 1 falls from it to zero and 2 rises from zero to it. An
  // unknown envelope still replaces the frames and axes, but leaves the earlier current and target
  // values.
  for (const Case& c : cases) {
    CView view;
    view.SetVib(1, 5, 1, 1);  // current 5, target 0: what an unknown envelope keeps
    view.SetVib(2, 30, 4, c.envelope);
    EXPECT_EQ(view.GetVibFrames(), 4.0f);
    EXPECT_EQ(view.GetVibAxes(), 2);
    EXPECT_EQ(view.GetVibCurrent(), c.current) << c.envelope;
    EXPECT_EQ(view.GetVibTarget(), c.target) << c.envelope;
    view.ResetVib();
    EXPECT_EQ(view.GetVibFrames(), 0.0f);
    EXPECT_EQ(view.GetOffsetX(), 2048.0f);
    EXPECT_EQ(view.GetOffsetY(), 2048.0f);
  }

  // Types beyond the table are refused without reading past it.
  CView view;
  view.SetVibType(16);
  view.SetVibType(-1);
  EXPECT_EQ(view.GetVibFrames(), 0.0f);
  view.SetVibType(2);
  EXPECT_EQ(view.GetVibAxes(), 1);
  EXPECT_EQ(view.GetVibCurrent(), 80);
  EXPECT_EQ(view.GetVibFrames(), 5.0f);
}

TEST_F(CViewTest, SphereVisibility) {
  CView view;
  view.Init(0);
  EXPECT_EQ(view.IsVisibleSphere(0, 0, -1000, 1), 1);  // no camera: always visible

  CCamera camera;
  camera.mEye = FVECTOR{0, 0, 0, 1};
  camera.mTarget = FVECTOR{0, 0, 10, 1};
  camera.CalcMatrix();
  view.SetCamera(&camera);
  struct Case {
    const char* name;
    float x, y, z, r;
    int visible;
  } cases[] = {
      {"ahead", 0, 0, 50, 1, 1},
      {"far to the side", 500, 0, 50, 1, 0},
      {"just outside the side plane, touching it", 50, 0, 50, 20, 1},
      {"above the cone", 0, 300, 50, 1, 0},
      {"just behind the eye, larger than its distance", 0, 0, -1, 2, 1},
      {"behind the eye", 0, 0, -10, 2, 0},
  };
  // Behind the eye the radius decides: at z = -1 a radius of 2 reaches one unit in front, while at
  // z = -10 it stops at -8.
  for (const Case& c : cases) EXPECT_EQ(view.IsVisibleSphere(c.x, c.y, c.z, c.r), c.visible) << c.name;
}

}  // namespace
