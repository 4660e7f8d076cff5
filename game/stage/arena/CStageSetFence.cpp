// The falling stake fence: the stake table and each stake's fall, rest, sink and fade.
#include "game/stage/arena/CStageSetFence.h"

#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "game/stage/StageSetRead.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs 39 stakes through one cycle: wait out of sight, fall when the player comes near, stand
// planted, sink when the player leaves, then fade and wait again. Factory reads the settings,
// Create attaches two models to each stake, and the first active Move calls Setup before later
// ones step the stakes. StepStake reads a fixed table row and updates the position, speed, alpha,
// show flags and matrix in the matching StakeWork, from which Draw takes what it needs. Row i of
// kStakes belongs to mStake[i], and the two share no other link than that index.
constexpr char SOURCE[] = "game/CStageSetFence";
constexpr uint32_t kRateBits = 0x40;
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 37;
constexpr int kLandSound = 60;
// Share of the path from start to rest covered per unit of step, so long and short falls alike
// take about 20 frames at speed 1.
constexpr float kFallShare = 0.05f;
constexpr float kSinkSpeed = 5.0f;
constexpr float kSinkFrames = 20.0f;
constexpr float kFadeSpeed = 3.2f;
constexpr uint8_t kFullAlpha = 64;

// The stream point is where the fall line crosses height 0, so it differs from the rest point when
// the stake ends below ground. In the third row x goes from 2214.67 to 2128.68 over a drop of
// 2320.31; the last 120.31 of that drop account for 4.46, and 2128.68 + 4.46 = 2133.14. Change a
// start or rest point and the stream point has to be worked out again.
constexpr SSFenceStake kStakes[SSFENCE_STAKES] = {
    {{2417.33f, 4102.23f}, {2253.83f, 0.0f, 3938.73f}, {6.0f, 45.0f, 0.0f}, {2253.83f, 3938.73f}, -11.25f},
    {{1592.16f, 3919.46f}, {2197.03f, -226.0f, 3919.46f}, {0.0f, 46.0f, 14.0f}, {2140.66f, 3919.46f}, -11.25f},
    {{2214.67f, 3949.27f}, {2128.68f, -120.31f, 3863.28f}, {3.0f, 45.0f, 0.0f}, {2133.14f, 3867.74f}, -11.25f},
    {{1412.84f, 3717.32f}, {1827.77f, -123.54f, 3509.6f}, {7.0f, 44.0f, 15.0f}, {1805.73f, 3520.64f}, -33.75f},
    {{2460.21f, 3695.88f}, {1719.51f, 0.0f, 3446.8f}, {9.0f, 47.0f, -12.0f}, {1719.51f, 3446.8f}, -33.75f},
    {{1814.32f, 3125.75f}, {1379.68f, -214.92f, 3192.16f}, {-6.0f, 75.0f, -16.0f}, {1418.37f, 3186.25f}, -56.25f},
    {{1209.72f, 2890.76f}, {1374.91f, 0.0f, 3115.02f}, {-23.0f, 75.0f, -18.0f}, {1374.91f, 3115.02f}, -56.25f},
    {{1060.92f, 2710.5f}, {1266.16f, -163.93f, 2915.74f}, {-7.0f, 45.0f, 0.0f}, {1251.93f, 2901.51f}, -67.5f},
    {{597.87f, 3314.99f}, {1198.51f, 0.0f, 2736.92f}, {19.0f, 41.0f, 28.0f}, {1198.51f, 2736.92f}, -78.75f},
    {{1022.08f, 2523.22f}, {1168.7f, -170.07f, 2669.84f}, {-5.0f, 45.0f, 0.0f}, {1158.18f, 2659.32f}, -78.75f},
    {{751.97f, 2184.91f}, {1128.26f, -105.0f, 2561.2f}, {-13.0f, 45.0f, 0.0f}, {1111.12f, 2544.06f}, -90.0f},
    {{1045.92f, 2951.76f}, {1200.14f, 0.0f, 2477.32f}, {17.0f, 44.0f, 16.0f}, {1200.14f, 2477.32f}, -90.0f},
    {{1461.82f, 1929.21f}, {1268.78f, -249.85f, 2499.35f}, {-18.0f, 43.0f, -17.0f}, {1288.47f, 2441.21f}, -90.0f},
    {{839.5f, 2383.27f}, {1227.22f, -201.99f, 2263.11f}, {4.0f, 45.0f, 12.0f}, {1194.62f, 2273.21f}, -101.25f},
    {{1763.3f, 1655.24f}, {1276.98f, -100.8f, 2139.24f}, {-16.0f, 43.0f, -23.0f}, {1298.28f, 2118.04f}, -101.25f},
    {{224.42f, 2880.25f}, {1337.41f, -86.66f, 1795.89f}, {29.0f, 36.0f, 44.0f}, {1295.2f, 1837.01f}, -123.75f},
    {{1286.79f, 2028.25f}, {1419.81f, 0.0f, 1892.16f}, {5.0f, 45.0f, 7.0f}, {1419.81f, 1892.16f}, -123.75f},
    {{1665.95f, 1512.12f}, {1530.76f, -241.52f, 1632.88f}, {-4.0f, 45.0f, -6.0f}, {1544.13f, 1620.93f}, -135.0f},
    {{1611.97f, 1581.64f}, {1832.39f, 0.0f, 1331.25f}, {9.0f, 44.0f, 12.0f}, {1832.39f, 1331.25f}, -146.25f},
    {{2181.91f, 1077.32f}, {2035.91f, -214.75f, 1226.69f}, {-5.0f, 45.0f, -7.0f}, {2048.89f, 1213.41f}, -157.5f},
    {{2275.84f, 996.86f}, {2455.97f, -223.75f, 1176.99f}, {-6.0f, 45.0f, 0.0f}, {2439.34f, 1160.36f}, -180.0f},
    {{2555.6f, 1272.58f}, {2555.6f, 0.0f, 1272.58f}, {0.0f, 45.0f, 0.0f}, {2555.6f, 1272.58f}, -180.0f},
    {{2804.47f, 1528.86f}, {2915.06f, 0.0f, 1447.29f}, {3.0f, 45.0f, 5.0f}, {2915.06f, 1447.29f}, -202.5f},
    {{2737.75f, 1183.57f}, {3098.89f, -202.82f, 1544.71f}, {-12.0f, 45.0f, 0.0f}, {3068.41f, 1514.23f}, -213.75f},
    {{3371.36f, 1802.82f}, {3113.35f, -103.78f, 1544.81f}, {9.0f, 45.0f, 0.0f}, {3124.97f, 1556.43f}, -213.75f},
    {{3163.56f, 1565.7f}, {3299.66f, 0.0f, 1701.8f}, {-5.0f, 45.0f, 0.0f}, {3299.66f, 1701.8f}, -225.0f},
    {{3946.3f, 1816.81f}, {3355.98f, -51.0f, 1787.59f}, {1.0f, 44.0f, -14.0f}, {3369.36f, 1788.25f}, -236.25f},
    {{3444.47f, -845.0f}, {3610.77f, 0.0f, 2023.65f}, {-61.0f, 25.0f, -33.0f}, {3610.77f, 2023.65f}, -247.5f},
    {{3061.6f, 2196.26f}, {3964.13f, -194.85f, 2030.15f}, {5.0f, 42.0f, 24.0f}, {3890.73f, 2043.66f}, -258.75f},
    {{3676.78f, 3202.59f}, {3693.39f, -119.23f, 2467.15f}, {24.0f, 42.0f, 17.0f}, {3692.54f, 2504.96f}, -270.0f},
    {{4172.49f, 2010.57f}, {3646.68f, 0.0f, 2688.17f}, {-22.0f, 40.0f, -28.0f}, {3646.68f, 2688.17f}, -281.25f},
    {{3635.86f, 2630.39f}, {3646.58f, -253.98f, 2812.27f}, {-6.0f, 45.0f, -4.0f}, {3645.47f, 2793.45f}, -281.25f},
    {{3707.67f, 3218.62f}, {3714.17f, 0.0f, 3109.97f}, {4.0f, 45.0f, 3.0f}, {3714.17f, 3109.97f}, -303.75f},
    {{3647.14f, 3188.45f}, {3647.14f, -102.23f, 3188.45f}, {0.0f, 45.0f, 0.0f}, {3647.14f, 3188.45f}, -303.75f},
    {{3223.56f, 3927.31f}, {3672.42f, -276.39f, 3223.61f}, {35.0f, 62.0f, 42.0f}, {3622.32f, 3302.15f}, -303.75f},
    {{3551.01f, 3332.85f}, {3538.95f, -159.63f, 3361.97f}, {-1.0f, 45.0f, -1.0f}, {3539.77f, 3360.0f}, -303.75f},
    {{3294.01f, 3626.11f}, {3476.8f, 0.0f, 3462.49f}, {6.0f, 45.0f, 9.0f}, {3476.8f, 3462.49f}, -315.0f},
    {{3022.78f, 4281.28f}, {3298.88f, -142.8f, 4014.12f}, {9.0f, 44.0f, 13.0f}, {3282.05f, 4030.4f}, -326.25f},
    {{3737.36f, 3738.56f}, {3323.89f, 0.0f, 4170.09f}, {-15.0f, 43.0f, -21.0f}, {3323.89f, 4170.09f}, -326.25f},
};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// Gives null when there is no mediator or no main player; StepStake takes that as a player
// infinitely far off.
const FVECTOR* PlayerPos() {
  CGameMediator* mediator = GetGameMediator();
  CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  return player != nullptr ? &player->mPos : nullptr;
}

// Turns degrees into a matrix, X then Y then Z. The translation is set last, so the turn does not
// move the point the model stands on.
FMATRIX Turned(const float* degrees, float x, float y, float z) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  const FVECTOR rot{degrees[0] * kDegToRad, degrees[1] * kDegToRad, degrees[2] * kDegToRad, 1.0f};
  Vu0RotMatrixXYZ(&m, &m, &rot);
  const FVECTOR at{x, y, z, 1.0f};
  Vu0SetMatrixTrans(&m, &at);
  return m;
}

}  // namespace

const SSFenceStake& CStageSetFence::Stake(int i) { return kStakes[i]; }

CStageSet* CStageSetFence::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  return StageSetCreateWithPackages<CStageSetFence, SSFenceParam>(
      packages, scan, SOURCE, [&](SSFenceParam* param, const char* key) {
    if (Is(key, "fence")) {
      param->fence = scan->GetInt();
    } else if (Is(key, "stream")) {
      param->stream = scan->GetInt();
    } else if (Is(key, "uv")) {
      // Takes four numbers in a row, in the order of SSFenceParam::uv; a block without this key
      // keeps -1 as the part and so does not scroll.
      for (int32_t& v : param->uv) v = scan->GetInt();
    } else {
      // False tells the block reader that the key is not one of this set's.
      return false;
    }
    return true;
  });
}

CStageSetFence::CStageSetFence() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
}

CStageSetFence::~CStageSetFence() = default;

CStageSetFence* CStageSetFence::Create(const SStageSetPackages& packages, const SSFenceParam& param) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  uint32_t stakeSize = 0;
  uint32_t streamSize = 0;
  // Both files are looked up before any work is pulled, so a missing model ends the creation with
  // nothing to undo.
  uint8_t* stakeFile = packages.ModelItem(param.fence, 0, &stakeSize);
  uint8_t* streamFile = packages.ModelItem(param.stream, 0, &streamSize);
  if (!KernelAssert(stakeFile != nullptr && streamFile != nullptr, "false", SOURCE, __LINE__)) return nullptr;
  CWorkPull pull;
  CStageSetFence* set = pull.Start<CStageSetFence>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  set->mData = param;
  for (StakeWork& s : set->mStake) {
    if (!StageSetAttachModel(set, &s.stakeFrame, &s.stake, stakeFile, stakeSize, packages) ||
        !StageSetAttachModel(set, &s.streamFrame, &s.stream, streamFile, streamSize, packages)) {
      KernelAssert(false, "false", SOURCE, __LINE__);
      return nullptr;
    }
    s.stake->GetModel()->SetOtLvObj();
    s.stream->GetModel()->SetOtLvObj();
  }
  // Registered only after all 78 models are attached, which is why Draw and StepStake use the
  // model pointers without testing them.
  set->Register();
  return set;
}

// Puts a stake back at its start, hidden and waiting. The stream flag is left alone: Setup clears
// it for a new fence, and the step from planted to sinking clears it before a stake can come back
// here.
void CStageSetFence::Reset(int i) {
  StakeWork& s = mStake[i];
  const SSFenceStake& t = kStakes[i];
  s.pos = FVECTOR{t.start[0], SSFENCE_START_Y, t.start[1], 1.0f};
  for (float& v : s.velocity) v = 0.0f;
  s.alpha = kFullAlpha;
  s.showStake = 0;
  s.state = SSFENCE_WAITING;
}

void CStageSetFence::PlaceStake(int i) {
  mStake[i].matrix = Turned(kStakes[i].rot, mStake[i].pos.x, mStake[i].pos.y, mStake[i].pos.z);
}

void CStageSetFence::Setup() {
  for (int i = 0; i < SSFENCE_STAKES; ++i) {
    Reset(i);
    PlaceStake(i);
    const float yaw[3] = {0.0f, kStakes[i].streamYaw, 0.0f};
    // The stream's matrix is built once, since the stream stays on the ground at its own point
    // while the stake moves.
    mStake[i].streamMatrix = Turned(yaw, kStakes[i].stream[0], 0.0f, kStakes[i].stream[1]);
    mStake[i].showStream = 0;
  }
  mKind = ACTOR_KIND_STAGE;
  mRateMask |= kRateBits;
}

// Advances one stake by one frame. The player's distance is read only while waiting and while
// planted, so a fall, a sinking or a fade once begun runs to its end even if the player turns
// back.
void CStageSetFence::StepStake(int i, const FVECTOR* player) {
  StakeWork& s = mStake[i];
  const SSFenceStake& t = kStakes[i];
  const float step = mSpeed;
  // On the ground plane; without a player nothing comes near.
  float distance = 1.0e9f;
  // Measured from the rest point, not from where the stake is now, so the test means the same in
  // every state.
  if (player != nullptr) distance = std::hypot(player->x - t.rest[0], player->z - t.rest[2]);
  auto fly = [&]() {
    s.pos.x += s.velocity[0] * step;
    s.pos.y += s.velocity[1] * step;
    s.pos.z += s.velocity[2] * step;
  };
  switch (s.state) {
    case SSFENCE_WAITING:
      if (distance < SSFENCE_DROP) {
        // The speed is fixed here for the whole fall. The first stake drops from 2200 to 0, which
        // gives -110 per frame at speed 1, and x changes by (2253.83 - 2417.33) * 0.05 = -8.175.
        s.velocity[0] = (t.rest[0] - t.start[0]) * kFallShare;
        s.velocity[1] = (t.rest[1] - SSFENCE_START_Y) * kFallShare;
        s.velocity[2] = (t.rest[2] - t.start[1]) * kFallShare;
        s.showStake = 1;
        s.state = SSFENCE_FALLING;
      }
      break;
    case SSFENCE_FALLING:
      fly();
      // The test is strict: the first stake stands at exactly 0 after 20 frames at speed 1 and
      // lands on the 21st. Only the height is snapped, and that happens before the sound is played
      // at the stake's position.
      if (s.pos.y < t.rest[1]) {
        for (float& v : s.velocity) v = 0.0f;
        s.pos.y = t.rest[1];
        s.showStream = 1;
        gMseGrm.PlaySe3d(kRoomBank, kLandSound, s.pos, kSoundSet, 0, 0);
        s.state = SSFENCE_PLANTED;
      }
      break;
    case SSFENCE_PLANTED:
      // Rising takes 700 while dropping takes 500, so a player walking about between the two
      // distances does not make a stake go up and down. With no player the distance is 1.0e9 and
      // planted stakes sink.
      if (distance > SSFENCE_RISE) {
        s.velocity[0] = 0.0f;
        s.velocity[1] = -kSinkSpeed;
        s.velocity[2] = 0.0f;
        s.alpha = kFullAlpha;
        s.showStream = 0;
        s.timer = kSinkFrames;
        s.state = SSFENCE_SINKING;
      }
      break;
    case SSFENCE_SINKING:
      fly();
      s.timer -= step;
      // From 20 at speed 1 the timer falls below zero on the 21st frame, by which time the stake
      // has sunk 105. The downward speed is kept, so it goes on sinking while it fades.
      if (s.timer < 0.0f) s.state = SSFENCE_FADING;
      break;
    case SSFENCE_FADING: {
      fly();
      // The loss is cut to a whole number, so at speed 1 alpha drops by 3, not 3.2, and 64 reaches
      // 0 on the 22nd frame. It is worked out as an int and held at 0 because a uint8_t would wrap
      // round to a high value.
      const int alpha = static_cast<int>(s.alpha) - static_cast<int>(kFadeSpeed * step);
      s.alpha = static_cast<uint8_t>(alpha > 0 ? alpha : 0);
      if (s.alpha == 0) Reset(i);
      break;
    }
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
  // Done after the switch, so the matrix fits this frame's position, including the jump back to
  // the start made by Reset.
  PlaceStake(i);
  // Scrolls the stream in every state, shown or hidden, so its texture does not start afresh at
  // each landing.
  if (mData.uv[0] != -1) {
    const float du = static_cast<float>(mData.uv[2]) * step;
    const float dv = static_cast<float>(mData.uv[3]) * step;
    s.stream->GetModel()->ScrollUvF(mData.uv[0], mData.uv[1], du, dv);
    s.scrolledU += du;
  }
  CModel* model = s.stake->GetModel();
  if (s.state == SSFENCE_FADING) {
    model->SetAlphaScm(s.alpha, 1);
  } else {
    // Takes the fade off again in the other states; otherwise a stake reset after fading would
    // fall again with the faded look.
    model->ResetAlphaScm();
  }
}

void CStageSetFence::Move() {
  UpdateSpeed();
  // A stopped fence leaves before the draw request too, so it is frozen and asks for no drawing
  // until Start.
  if (mActive == 0) return;
  if (mStep == 0) {
    Setup();
    // The stakes are first stepped on the next active frame, when Setup has filled in their
    // positions and matrices.
    mStep = 1;
  } else if (KernelAssert(mStep == 1, "false", SOURCE, __LINE__)) {
    const FVECTOR* player = PlayerPos();
    for (int i = 0; i < SSFENCE_STAKES; ++i) StepStake(i, player);
  }
  CWorkTrans::RequestDraw(this);
}

void CStageSetFence::Draw() {
  for (StakeWork& s : mStake) {
    if (s.showStake != 0) s.stake->Draw(&s.matrix);
    if (s.showStream != 0) s.stream->Draw(&s.streamMatrix);
  }
}

void CStageSetFence::OnExit() {
  for (StakeWork& s : mStake) {
    CStageSetSetup::FreeCDraw(&s.stakeFrame, s.stake);
    CStageSetSetup::FreeCDraw(&s.streamFrame, s.stream);
    // Cleared after freeing so that no pointer to a freed model is left in the stake.
    s.stake = nullptr;
    s.stream = nullptr;
  }
}
