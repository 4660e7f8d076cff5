// The first character's figure, its arms and its weapons.
#include "tests/e2e/SampleGameTest.h"

namespace sample_e2e {
namespace {

// ---- The first character's weapons and the figure's arms ----

// A place given in a bone's frame, in the world (the matrix's rows are the bone's axes, then its
// place).
FVECTOR InBoneFrame(const FMATRIX& bone, float x, float y, float z) {
  FVECTOR at{};
  for (int k = 0; k < 3; ++k) (&at.x)[k] = x * bone.m[0][k] + y * bone.m[1][k] + z * bone.m[2][k] + bone.m[3][k];
  return at;
}

float Distance(const FVECTOR& a, const FVECTOR& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

FVECTOR Translation(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }

// The sword blade's blue in the last frame: its pixels and their mean row; and the topmost row
// that shows the figure's grey below the head-up display, between its side pieces (the room's
// scenery is of other colours).
struct FigureRows {
  int blade = 0;
  float bladeRow = 0.0f;
  int top = -1;
};

// The last frame below the head-up display's top band (the transformation gauge's orbs are its
// lowest) and between its side pieces (the style icon on the left, the rank emblem and its bar on
// the right).
struct RoomView {
  explicit RoomView(const rigs::GameRun& game) {
    pixels = game.Pixels(&width, &height);
    const HudScreen screen{width, height};
    firstRow = screen.Row(sample::SAMPLE_HUD_DF_Y - sample::SAMPLE_HUD_DF_SIZE / 2.0f) + 2;
    left = screen.Column(sample::SAMPLE_HUD_EXP_X + 10.0f * sample::SAMPLE_HUD_EXP_PITCH + 8.0f);
    right = screen.Column(sample::SAMPLE_HUD_RANK_X - sample::SAMPLE_HUD_RANK_WIDTH);
  }
  uint32_t At(int row, int column) const { return pixels[static_cast<size_t>(row) * width + column]; }
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  int firstRow = 0;
  int left = 0;
  int right = 0;
};

// The sword blade's blue.
bool BladePixel(uint32_t p) { return Blue8(p) > Red8(p) + 60 && Blue8(p) > Green8(p) + 30; }

FigureRows ReadFigureRows(const rigs::GameRun& game) {
  const RoomView view(game);
  FigureRows rows;
  double sum = 0.0;
  for (int row = view.firstRow; row < view.height; ++row) {
    for (int column = view.left; column < view.right; ++column) {
      const uint32_t p = view.At(row, column);
      if (FigurePixel(p) && rows.top < 0) rows.top = row;
      if (BladePixel(p)) {
        ++rows.blade;
        sum += row;
      }
    }
  }
  if (rows.blade > 0) rows.bladeRow = static_cast<float>(sum / rows.blade);
  return rows;
}

// The pixels of the last frame's left third below the head-up display (the style icon's column
// left out), where a figure standing in the middle of the screen draws nothing.
std::vector<uint32_t> LeftThird(const rigs::GameRun& game) {
  const RoomView view(game);
  std::vector<uint32_t> third;
  for (int row = view.firstRow; row < view.height; ++row) {
    for (int column = view.left; column < view.width / 3; ++column) third.push_back(view.At(row, column));
  }
  return third;
}

// The pixels of the left third in the colours of the figure's weapons: the sword's blue blade and
// the pistols' red-grey metal (the room's floor there is teal, crossed by a dark red band).
int WeaponPixelsOnTheLeft(const rigs::GameRun& game) {
  int count = 0;
  for (const uint32_t p : LeftThird(game)) {
    const bool blade = BladePixel(p);
    const bool metal = Red8(p) > Green8(p) + 8 && Red8(p) > Blue8(p) + 8 && Green8(p) > Red8(p) / 2;
    count += blade || metal ? 1 : 0;
  }
  return count;
}

TEST_F(SampleGameTest, TheFirstCharacterHoldsItsSwordCarriesItsPistolsAndSwingsItsArms) {
  AssertRecorder asserts;
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);

  // The set-up makes every weapon of the equipment from its file: the sword and the pistols, and
  // the staff and the shotgun that it keeps ready for the empty second slots.
  auto* sword = dynamic_cast<CPlWpSword*>(player->mpWeapon[0]);
  auto* pistols = dynamic_cast<CPlWpGun*>(player->mpWeapon[2]);
  ASSERT_NE(sword, nullptr);
  ASSERT_NE(pistols, nullptr);
  EXPECT_NE(dynamic_cast<CPlWpNunchaku*>(player->mpWeapon[1]), nullptr);
  EXPECT_NE(dynamic_cast<CPlWpShotGun*>(player->mpWeapon[3]), nullptr);
  for (const char* source : {"game/CPlWpSword", "game/CPlWpNunchaku", "game/CPlWpGun", "game/CPlWpShotGun"}) {
    EXPECT_FALSE(asserts.From(source)) << source;
  }
  // The sword's trail binds its model from the sword's effect package.
  EXPECT_FALSE(asserts.Saw("model file bound"));
  const std::string& log = WinDebugLogText();
  EXPECT_EQ(log.find("weapon_holds.txt refused"), std::string::npos) << log;
  for (const char* weapon : {"sword", "nunchaku", "shotgun"}) {
    EXPECT_EQ(log.find(std::string("gives no records of ") + weapon), std::string::npos) << log;
  }

  // On entering the room the character stands in the sword's stance, the sword in the right fist.
  ASSERT_GE(game.RunUntil([player] { return rigs::GameRun::Room()->GetState() == GAME_MAIN_MAIN && player->mAction == eActNeutral; }, 120), 0);
  for (int i = 0; i < 10; ++i) game.Frame();
  const auto bone = [player](int joint) { return *player->GetBoneMatrix(joint); };
  // The figure stands on its legs: the hips at their height above the player's place (they
  // bob down by at most 1 while standing).
  EXPECT_NEAR(bone(sample::SAMPLE_JOINT_HIPS).m[3][1] - player->mPos.y, 94.5f, 0.6f);
  ASSERT_EQ(sword->mHoldIndex, sample::SAMPLE_HOLD_IN_HAND);
  EXPECT_EQ(sword->mBoneA, sample::SAMPLE_JOINT_RIGHT_HAND);
  EXPECT_LT(Distance(Translation(sword->mWorld), InBoneFrame(bone(sample::SAMPLE_JOINT_RIGHT_HAND), 0.0f, sample::SAMPLE_SWORD_FIST_Y, 0.0f)), 0.5f);
  const FigureRows standing = ReadFigureRows(game);
  EXPECT_GT(standing.blade, 30) << "the blade is drawn";
  ASSERT_GT(standing.top, 0);
  EXPECT_GT(standing.bladeRow, standing.top + 20) << "the blade hangs low, at the hand";

  // The pistols of mission 1's costume sit on the back joint, either side (the character's costume
  // pose); the staff and the shotgun, in slots that read empty, are not drawn.
  ASSERT_EQ(player->mCostume, 1);
  EXPECT_EQ(pistols->mDrawn, 1);
  EXPECT_EQ(pistols->mHoldIndex, 50);
  EXPECT_LT(Distance(Translation(pistols->mWorld[0]), InBoneFrame(bone(sample::SAMPLE_JOINT_BACK), -13.5f, 0.0f, -13.0f)), 0.5f);
  EXPECT_LT(Distance(Translation(pistols->mWorld[1]), InBoneFrame(bone(sample::SAMPLE_JOINT_BACK), 13.0f, 0.0f, -13.0f)), 0.5f);
  EXPECT_FLOAT_EQ(pistols->GetSlide(0), sample::SAMPLE_PISTOL_SLIDE_REST);
  EXPECT_EQ(player->mpWeapon[1]->mDrawn, 0);
  EXPECT_EQ(player->mpWeapon[3]->mDrawn, 0);
  // Nothing of the figure, its sword and its pistols reaches far from it: no stray triangle runs
  // from the sword hand across the room to the screen's left edge.
  EXPECT_EQ(WeaponPixelsOnTheLeft(game), 0);

  // The attack raises the sword arm: at the top of the swing the right hand is over its shoulder
  // (its upper arm turned 2.6 back from hanging), the left stays low, and the raised arm and
  // sword show above the head (the room's camera, high behind the figure, shows the hand a few
  // rows over it).
  game.pad().Button(kAttackButton, true);
  game.Frame();
  game.pad().Release();
  ASSERT_GE(game.RunUntil([player] { return player->mAction == eActAttack; }, 10), 0) << "action " << player->mAction;
  const CMotion* motion = player->mForm[0].GetMotionPlayer();
  // (An orb's pick-up may hold the room for a few frames on the way.)
  ASSERT_GE(game.RunUntil([motion] { return motion->mFrame[0] >= sample::SAMPLE_ATTACK_RAISED_FRAME; }, 60), 0);
  EXPECT_EQ(sword->mHoldIndex, sample::SAMPLE_HOLD_IN_HAND);
  const float shoulder = bone(sample::SAMPLE_JOINT_RIGHT_UPPER_ARM).m[3][1];
  EXPECT_GT(bone(sample::SAMPLE_JOINT_RIGHT_HAND).m[3][1], shoulder + 30.0f);
  EXPECT_LT(bone(sample::SAMPLE_JOINT_LEFT_HAND).m[3][1], bone(sample::SAMPLE_JOINT_LEFT_UPPER_ARM).m[3][1] - 40.0f);
  const FigureRows raised = ReadFigureRows(game);
  EXPECT_LT(raised.top, standing.top - 4) << "the raised arm shows over the head";
  EXPECT_GT(raised.blade, 30);
  EXPECT_LT(raised.bladeRow, standing.top) << "the blade is over the head";
  EXPECT_EQ(WeaponPixelsOnTheLeft(game), 0) << "the swing and its trail stay at the figure";
  // The sword's trail finds its model, which the sword's effect package brings.
  EXPECT_FALSE(asserts.From("game/CAfterImage"));
  EXPECT_FALSE(asserts.Saw("model file bound"));
  ASSERT_GE(game.RunUntil([player] { return player->mAction == eActNeutral; }, 120), 0);

  // Walking carries the sword on the back, and the arms swing against each other: along the way the
  // figure faces, the hands part by up to twice an arm's swing (52 long, 0.5 each way).
  game.pad().LeftStick(0, -kWalkTilt);
  float parted = 0.0f;
  int strayPixels = 0;
  for (int i = 0; i < 40; ++i) {
    game.Frame();
    const FMATRIX hips = bone(sample::SAMPLE_JOINT_HIPS);
    const FVECTOR left = Translation(bone(sample::SAMPLE_JOINT_LEFT_HAND));
    const FVECTOR right = Translation(bone(sample::SAMPLE_JOINT_RIGHT_HAND));
    parted = std::max(parted, std::fabs((left.x - right.x) * hips.m[2][0] + (left.y - right.y) * hips.m[2][1] + (left.z - right.z) * hips.m[2][2]));
    strayPixels = std::max(strayPixels, WeaponPixelsOnTheLeft(game));
  }
  EXPECT_EQ(strayPixels, 0) << "nothing of the sword and pistols on the left while walking";
  EXPECT_EQ(sword->mHoldIndex, sample::SAMPLE_HOLD_CARRIED);
  EXPECT_EQ(sword->mBoneA, sample::SAMPLE_JOINT_BACK);
  EXPECT_LT(Distance(Translation(sword->mWorld), InBoneFrame(bone(sample::SAMPLE_JOINT_BACK), 0.0f, 0.0f, sample::SAMPLE_SWORD_BACK_Z)), 0.5f);
  EXPECT_GT(parted, 35.0f);
  game.pad().Release();
}

}  // namespace
}  // namespace sample_e2e
