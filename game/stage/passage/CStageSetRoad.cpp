// The floating road.
#include "game/stage/passage/CStageSetRoad.h"

#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "game/stage/StageSetRead.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Stone blocks hang in the air, and each flies into the road when the player nears its place.
// Factory reads a model number and Create attaches the model. The first active Move runs Setup to
// give the blocks their start pose, and each Move then steps every block through waiting, flying
// and placed. WriteMatrix puts each pose into the model's joints, so Draw adds no transform of its
// own. mAllPlaced skips the flight, and the event flag carries a finished road over to a later
// visit.
constexpr char SOURCE[] = "game/CStageSetRoad";
constexpr uint32_t kSetupRateBits = 0x20;
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr float kDrift = 0.1f;  // degrees a frame about z
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 43;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

constexpr SSRoadRow Row(float sx, float sy, float sz, float px, float py, float pz, float rx, float ry, float rz) {
  return SSRoadRow{{sx, sy, sz, 1.0f}, {px, py, pz, 1.0f}, {rx, ry, rz, 1.0f}};
}

// Brings an angle into the range above -180 up to and including 180: 190 becomes -170, and -180
// becomes 180.
float Wrap(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a <= -180.0f) a += 360.0f;
  return a;
}

}  // namespace

const SSRoadRow kStageSetRoadBlocks[SSROAD_BLOCKS] = {
    Row(2511, 538, 1802, 2386, -182, 2835, 69, 0, -28),    Row(3649, 1119, 1876, 2446, -84, 2359, 0, 0, 89),
    Row(1121, 838, 1773, 1966, -39, 2301, 85, -14, -38),   Row(2335, 1678, 915, 2140, 34, 2167, 77, -38, 8),
    Row(1641, 2428, 694, 2173, 197, 1709, 23, -51, -87),   Row(282, -237, 2012, 1820, 155, 1670, 0, 17, 109),
    Row(-39, 1976, 2202, 1572, 160, 1942, 124, -46, -47),  Row(1122, 1744, 586, 1850, 281, 1418, 113, 23, -70),
    Row(4113, 321, 654, 2139, 343, 1142, 178, 0, 0),       Row(471, 2459, -51, 2526, 459, 982, 154, 0, 77),
    Row(1287, 2314, -181, 2788, 527, 516, 78, 60, -63),    Row(3131, 2466, -358, 2344, 478, 571, 116, 47, -56),
    Row(2192, 2729, -30, 2559, 612, 254, -4, 45, -53),     Row(4466, 2918, -193, 2612, 683, -193, 64, -3, -166),
    Row(726, 3882, -737, 2277, 651, -74, 107, -32, -44),
};

CStageSet* CStageSetRoad::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  int model = -1;
  const bool read = StageSetReadBlock(scan, SOURCE, [&](const char* key) {
    if (!Is(key, "model")) return false;
    model = scan->GetInt();
    return true;
  });
  if (!read) return nullptr;
  CStageSetRoad* set = Create(packages, model);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSetRoad::CStageSetRoad() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
}

CStageSetRoad::~CStageSetRoad() = default;

CStageSetRoad* CStageSetRoad::Create(const SStageSetPackages& packages, int model) {
  if (packages.textures == nullptr) return nullptr;
  uint32_t size = 0;
  uint8_t* file = packages.ModelItem(model, 0, &size);
  if (file == nullptr) return nullptr;
  // The road writes joints 1 to 15.
  const int bones = SStageSetPackages::BoneCount(file, size);
  // A negative count is refused without a report; a count from 0 to 15 is reported as well.
  if (bones < 0 ||
      !KernelAssertMsg(bones >= SSROAD_BONES_MIN, "false", "road model needs 16 joints.", SOURCE, __LINE__)) {
    return nullptr;
  }
  CWorkPull pull;
  CStageSetRoad* set = pull.Start<CStageSetRoad>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End() ||
      !StageSetAttachModel(set, &set->mDrawFrame, &set->mpDraw, file, size, packages)) {
    return nullptr;
  }
  CDrawBase* draw = set->mpDraw;
  draw->SetDrawBones(1);
  set->mActive = 1;
  set->mAllPlaced = 0;
  set->Register();
  return set;
}

void CStageSetRoad::Start(int value) {
  if (value == 0) {
    mActive = 1;
  } else if (value == 1) {
    mAllPlaced = 1;
  } else {
    KernelAssert(false, "false", SOURCE, __LINE__);
  }
}

// Runs from the first active Move, not from Create, so a flag number set in between through
// SetFlagNo still counts here.
void CStageSetRoad::Setup() {
  CEventMissionLight* event = RoomEvent();
  // Completed in an earlier visit: every block in its place from the first frame.
  if (mFlagNo != -1 && event != nullptr && event->IsFlag(mFlagNo)) mAllPlaced = 1;
  for (int i = 0; i < SSROAD_BLOCKS; ++i) {
    Block& b = mBlock[i];
    b.state = SSROAD_WAITING;
    b.pos = kStageSetRoadBlocks[i].start;
    b.rot = kStageSetRoadBlocks[i].rot;
    b.velocity = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    WriteMatrix(i);
  }
  mKind = ACTOR_KIND_STAGE;
  mRateMask |= kSetupRateBits;
}

void CStageSetRoad::Se(int number, const FVECTOR& at) { gMseGrm.PlaySe3d(kRoomBank, number, at, kSoundSet, 0, 0); }

void CStageSetRoad::WriteMatrix(int i) {
  Block& b = mBlock[i];
  const FVECTOR r{Wrap(b.rot.x) * kDegToRad, Wrap(b.rot.y) * kDegToRad, Wrap(b.rot.z) * kDegToRad, 1.0f};
  Vu0UnitMatrix(&b.matrix);
  Vu0RotMatrixXYZ(&b.matrix, &b.matrix, &r);
  b.matrix.m[3][0] += b.pos.x;
  b.matrix.m[3][1] += b.pos.y;
  b.matrix.m[3][2] += b.pos.z;
  // Joint 0 is left alone, and i + 1 stays inside the model because Create refuses one with fewer
  // than 16 joints.
  if (FMATRIX* joints = mpDraw != nullptr ? mpDraw->GetModel()->GetWorldMatrices() : nullptr) joints[i + 1] = b.matrix;
}

void CStageSetRoad::UpdateBlock(int i) {
  Block& b = mBlock[i];
  const SSRoadRow& row = kStageSetRoadBlocks[i];
  const float s = mSpeed;
  // Checked before the states, so a block that is waiting or in mid-flight jumps straight to its
  // place without a sound.
  if (mAllPlaced != 0 && b.state != SSROAD_PLACED) {
    b.velocity = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    b.pos = row.place;
    b.rot = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    b.state = SSROAD_PLACED;
  }
  if (b.state == SSROAD_WAITING) {
    CGameMediator* mediator = GetGameMediator();
    const CPlayer* player = mediator != nullptr ? mediator->mpPlayer[0] : nullptr;
    FVECTOR d{0.0f, 0.0f, 0.0f, 0.0f};
    if (player != nullptr) d = FVECTOR{row.place.x - player->mPos.x, row.place.y - player->mPos.y, row.place.z - player->mPos.z, 0.0f};
    // The null test must come first: without a player d is zero, and a length of 0 would count as
    // near and launch the block.
    if (player == nullptr || Vu0Length(&d) >= SSROAD_NEAR) {
      b.rot.z += kDrift;
    } else {
      b.state = SSROAD_FLYING;
      // Velocity is the whole way divided by 30. The first block goes from x 2511 to 2386, so it
      // moves -125 / 30, about -4.17, per unit of speed.
      b.velocity = FVECTOR{(row.place.x - row.start.x) / SSROAD_FLIGHT, (row.place.y - row.start.y) / SSROAD_FLIGHT,
                           (row.place.z - row.start.z) / SSROAD_FLIGHT, 1.0f};
      // The turn runs from the drifted angle back to zero, not from the table's angle, so the
      // block arrives unrotated however long it waited.
      b.rotVelocity = FVECTOR{-b.rot.x / SSROAD_FLIGHT, -b.rot.y / SSROAD_FLIGHT, -b.rot.z / SSROAD_FLIGHT, 1.0f};
      b.timer = SSROAD_FLIGHT;
      Se(142, b.pos);
    }
  } else if (b.state == SSROAD_FLYING) {
    b.timer -= s;
    // At speed 1 the timer runs from 29 down to 0 over thirty moves, which cover the full way; the
    // next call makes it negative and places the block.
    if (b.timer >= 0.0f) {
      b.pos.x += s * b.velocity.x;
      b.pos.y += s * b.velocity.y;
      b.pos.z += s * b.velocity.z;
      b.rot.x += s * b.rotVelocity.x;
      b.rot.y += s * b.rotVelocity.y;
      b.rot.z += s * b.rotVelocity.z;
    } else {
      b.state = SSROAD_PLACED;
      // Writing the table's place removes rounding error and any last part step that an uneven
      // speed left over.
      b.pos = row.place;
      b.rot = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      Se(143, b.pos);
    }
  }
  WriteMatrix(i);
}

void CStageSetRoad::Move() {
  UpdateSpeed();
  if (mActive == 0) return;
  if (mStep == 0) {
    Setup();
    mStep = 1;
  }
  for (int i = 0; i < SSROAD_BLOCKS; ++i) UpdateBlock(i);
  bool placed = true;
  for (const Block& b : mBlock) placed = placed && b.state == SSROAD_PLACED;
  CEventMissionLight* event = RoomEvent();
  // Testing the flag first keeps the road from setting it again each frame.
  if (placed && mFlagNo != -1 && event != nullptr && !event->IsFlag(mFlagNo)) {
    event->SetFlag(mFlagNo);
    mAllPlaced = 1;
  }
  CWorkTrans::RequestDraw(this);
}

void CStageSetRoad::Draw() {
  if (mpDraw == nullptr) return;
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  // The joints already hold world positions, so the model is drawn with a unit matrix; another
  // matrix would move the road a second time.
  mpDraw->Draw(&identity);
}

void CStageSetRoad::OnExit() {
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  mpDraw = nullptr;
}
