// The needle trap: parser, creation, the spawner and the needles' cycle.
#include "game/stage/trap/CStageSetNeedle.h"

#include <cstring>

#include "game/core/CDifficult.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/stage/StageSetRead.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs a trap in which groups of three needles sweep along X, stabbing as they go. Create builds
// the needles from one model file; the first Move runs Setup, which picks the level that selects
// rows of the pace and side tables, and later frames go through Spawn. Spawn counts down to the
// next start, gives an idle group its side and steps the busy groups: StepNeedle moves the
// position and BuildMatrix turns it into the matrix used for drawing and collision. Setup must
// precede StartGroup, since mpSides is null until then.
constexpr char SOURCE[] = "game/CStageSetNeedle";
constexpr uint32_t kRateBits = 0x40;
constexpr uint8_t kImmovable = 13;
constexpr int kSoundKind = 8;
constexpr int kStabSound = 15;
constexpr float kDegToRad = VU0_PI / 180.0f;
// Upper bounds, not included, of levels 0 to 3: 329 gives level 1, 330 gives level 2, and 850 or
// more gives level 4.
constexpr float kLevelBelow[4] = {250.0f, 330.0f, 500.0f, 850.0f};

// Needle damage 1000 (the word layout of every attack-status record).
constexpr SAttackStatus kNeedle{0,    0, 0, 0,    1000.0f, 0.0f, 60.0f, 0.0f, 1000.0f, 3, 0.0f, 8, 0.0f,
                                0.0f, 0.0f, 0, 2, 30.0f, 1, 0, 2, 0};

struct SCorridor {
  float startX;
  float endX;
  float spacing;
  uint16_t yaw;
};
// The sign of the spacing is the direction of travel. In type 0 the needles start at 1200, 1400
// and 1600 and advance 600 a pass, so together they stab at each 200 step from 1200 to 8800 in 13
// passes.
constexpr SCorridor kCorridor[NEEDLE_TYPES] = {
    {1200.0f, 8800.0f, 200.0f, 16384}, {8800.0f, 1200.0f, -200.0f, 49153}, {8800.0f, 1200.0f, -200.0f, 49153}};

enum : uint8_t { kAxisY = 1, kAxisZ = 2 };

// Side rows by level: level 2 stabs 100 shorter from the walls.
constexpr SNeedleSide kSides[NEEDLE_LEVELS][4] = {
    {{1400, 2500, 180, kAxisY, -650, -50}, {-500, 2500, 0, kAxisY, 350, 50}, {500, 3500, -90, kAxisZ, -600, -50},
     {500, 1500, 90, kAxisZ, 600, 50}},
    {{1400, 2500, 180, kAxisY, -650, -50}, {-500, 2500, 0, kAxisY, 350, 50}, {500, 3500, -90, kAxisZ, -600, -50},
     {500, 1500, 90, kAxisZ, 600, 50}},
    {{1400, 2500, 180, kAxisY, -650, -50}, {-500, 2500, 0, kAxisY, 350, 50}, {500, 3500, -90, kAxisZ, -500, -50},
     {500, 1500, 90, kAxisZ, 500, 50}},
    {{1400, 2500, 180, kAxisY, -650, -50}, {-500, 2500, 0, kAxisY, 350, 50}, {500, 3500, -90, kAxisZ, -600, -50},
     {500, 1500, 90, kAxisZ, 600, 50}},
    {{1400, 2500, 180, kAxisY, -650, -50}, {-500, 2500, 0, kAxisY, 350, 50}, {500, 3500, -90, kAxisZ, -600, -50},
     {500, 1500, 90, kAxisZ, 600, 50}},
};

// Frames of wind-up, stab, hold and pull-back by level.
constexpr float kPhaseTime[NEEDLE_LEVELS][4] = {
    {10, 10, 15, 5}, {7, 7, 12, 4}, {15, 10, 15, 5}, {8, 8, 13, 3}, {5, 5, 10, 3}};

constexpr float kInterval[NEEDLE_TYPES][NEEDLE_LEVELS] = {
    {110, 100, 110, 90, 70}, {120, 120, 150, 110, 100}, {100, 100, 100, 100, 100}};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// Falls back to 0 while the game objects are not there, which selects level 0 for types 0 and 1.
float DifficultyValue() {
  CGameMediator* m = GetGameMediator();
  if (m == nullptr || m->mpGameW == nullptr || m->mpGameW->mpDifficult == nullptr) return 0.0f;
  return m->mpGameW->mpDifficult->Get();
}

}  // namespace

// ---- Parser and creation ----

bool CStageSetNeedle::ReadKey(SSNeedleParam* param, const char* key, CStageSetScan* scan) {
  if (Is(key, "model")) {
    param->model = scan->GetInt();
  } else if (Is(key, "type")) {
    param->type = scan->GetInt();
  } else {
    return false;
  }
  return true;
}

CStageSet* CStageSetNeedle::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  return StageSetCreateWithPackages<CStageSetNeedle, SSNeedleParam>(
      packages, scan, SOURCE, [scan](SSNeedleParam* param, const char* key) { return ReadKey(param, key, scan); });
}

CStageSetNeedle::CStageSetNeedle() = default;
CStageSetNeedle::~CStageSetNeedle() = default;

CStageSetNeedle* CStageSetNeedle::Create(const SStageSetPackages& packages, const SSNeedleParam& param) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  // The corridor and pace tables know types 0 to 2.
  if (!KernelAssertMsg(param.type >= 0 && param.type < NEEDLE_TYPES, "false", "type error.", SOURCE, __LINE__)) {
    return nullptr;
  }
  uint32_t size = 0;
  uint8_t* file = packages.ModelItem(param.model, 0, &size);
  if (file == nullptr) return nullptr;
  CWorkPull pull;
  CStageSetNeedle* set = pull.Start<CStageSetNeedle>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  for (SNeedle& n : set->mNeedles) {
    n.draw = StageSetPullModel(&n.drawFrame, file, size, packages);
    if (n.draw == nullptr) {
      set->RequestKill();
      return nullptr;
    }
    n.draw->GetModel()->SetOtLvObj();
  }
  set->mTrapType = static_cast<uint8_t>(param.type);
  set->Register();
  return set;
}

int CStageSetNeedle::LevelOf(float difficulty, int type) {
  if (type == 2) return 4;
  for (int i = 0; i < 4; ++i) {
    if (difficulty < kLevelBelow[i]) return i;
  }
  return 4;
}

void CStageSetNeedle::Setup() {
  for (SNeedle& n : mNeedles) {
    n.pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    n.rot = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    BuildMatrix(&n);
  }
  mDifficulty = DifficultyValue();
  mLevel = static_cast<uint8_t>(LevelOf(mDifficulty, mTrapType));
  mpSides = kSides[mLevel];
  mKind = ACTOR_KIND_STAGE;
  mPos = FVECTOR{kCorridor[mTrapType].startX, mpSides[0].y, mpSides[0].z, 1.0f};
  mYaw = kCorridor[mTrapType].yaw;
  mRateMask |= kRateBits;
}

void CStageSetNeedle::Stop(int value) {
  switch (value) {
    case 0:
      mActive = 0;
      break;
    case 1:
      mNoMoreStarts = 1;
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

// ---- Frame ----

void CStageSetNeedle::Move() {
  UpdateSpeed();
  if (mStep[0] == 0) {
    Setup();
    mStep[0] = 1;
    return;
  }
  // Returning before Spawn keeps the start timer, delays and phases as they are, so after Start
  // the needles go on from where they stopped.
  if (mActive == 0) return;
  Spawn(mSpeed);
  CWorkTrans::RequestDraw(this);
}

float CStageSetNeedle::CycleTime() const {
  const float* t = kPhaseTime[mLevel];
  return t[0] + t[1] + t[2] + t[3];
}

void CStageSetNeedle::Spawn(float s) {
  if (mNoMoreStarts == 0) {
    mStartTimer -= s;
    // The timer is reloaded only when a group starts. With none idle it stays negative, so the
    // start is tried again each frame. At type 0, level 0 and a step of 1, a group runs for about
    // 600 frames while starts come about 110 apart, so the four groups in use are soon all busy.
    if (mStartTimer < 0.0f) {
      if (mTrapType == 0) {
        // Type 0 uses only the even groups, one per start, on any of the four sides.
        for (int g = 0; g < NEEDLE_GROUPS; g += 2) {
          if (mGroups[g].busy != 0) continue;
          StartGroup(g, static_cast<int>(gMtRandom.GetU32() % 4));
          mStartTimer = kInterval[mTrapType][mLevel];
          break;
        }
      } else {
        // The other types start a pair together: the even group moves along Y (side 0 or 1), the
        // odd one along Z (side 2 or 3), so both must be idle.
        for (int i = 0; i < NEEDLE_GROUPS / 2; ++i) {
          if (mGroups[2 * i].busy != 0 || mGroups[2 * i + 1].busy != 0) continue;
          StartGroup(2 * i, static_cast<int>(gMtRandom.GetU32() & 1));
          StartGroup(2 * i + 1, 2 + static_cast<int>(gMtRandom.GetU32() & 1));
          mStartTimer = kInterval[mTrapType][mLevel];
          break;
        }
      }
    }
  }
  for (int g = 0; g < NEEDLE_GROUPS; ++g) {
    if (mGroups[g].busy != 0) StepGroup(g, s);
  }
}

void CStageSetNeedle::StartGroup(int g, int side) {
  SGroup& group = mGroups[g];
  group.busy = 1;
  group.side = static_cast<uint8_t>(side);
  const SNeedleSide& row = mpSides[side];
  const SCorridor& corridor = kCorridor[mTrapType];
  for (int i = 0; i < NEEDLE_PER_GROUP; ++i) {
    SNeedle& n = mNeedles[g * NEEDLE_PER_GROUP + i];
    n.pos = FVECTOR{static_cast<float>(i) * corridor.spacing + corridor.startX, row.y, row.z, 1.0f};
    n.rot = FVECTOR{row.rotX, 0.0f, 0.0f, 1.0f};
    group.phase[i] = NEEDLE_WIND_UP;
    // Spreads the three needles evenly over one cycle: at level 0 the cycle is 10 + 10 + 15 + 5 =
    // 40, giving delays of 0, 13.3 and 26.7.
    group.delay[i] = static_cast<float>(i) * CycleTime() / 3.0f;
    group.timer[i] = kPhaseTime[mLevel][0];
    BuildMatrix(&n);

    SSHitShape box;
    box.shape = SS_HIT_BOX;
    const float size = mLevel >= 3 ? 420.0f : 400.0f;
    const float values[6] = {-50.0f, 0.0f, 0.0f, 100.0f, size, 500.0f};
    for (int v = 0; v < 6; ++v) box.value[v] = values[v];
    CStageSetSetup::MakeHitShape(n.shape, &box);
    n.entry[0] = COLLISION_ENTRY_ATTACK;
    // Groups are reused, so whatever the needle's last run registered is released before Init runs
    // again on the same buffers.
    n.collision.ReleaseAll();
    n.collision.Init(n.entry, sizeof n.entry, n.shape, sizeof n.shape, 4, &kNeedle, 1, this, nullptr);
    n.collision.mPushWeight = kImmovable;
    n.collision.SetAttackStatus(0);
    ArmNeedle(&n);
  }
}

// Called at the start and again before each further pass, so each stab has its own attack number.
// The box is tied to the needle's world matrix by pointer, which BuildMatrix keeps rewriting.
void CStageSetNeedle::ArmNeedle(SNeedle* needle) {
  needle->collision.ReleaseAll();
  needle->collision.NewAttackNo();
  needle->follow[0] = &needle->world;
  needle->collision.SetCollision(0, -1, needle->follow, 1);
}

void CStageSetNeedle::Push(SNeedle* needle, const SNeedleSide& side, float amount) const {
  if (side.axis == kAxisY) {
    needle->pos.y += amount;
  } else {
    needle->pos.z += amount;
  }
}

void CStageSetNeedle::StepGroup(int g, float s) {
  SGroup& group = mGroups[g];
  int done = 0;
  for (int i = 0; i < NEEDLE_PER_GROUP; ++i) {
    StepNeedle(g, i, s);
    BuildMatrix(&mNeedles[g * NEEDLE_PER_GROUP + i]);
    if (group.phase[i] == NEEDLE_DONE) ++done;
  }
  if (done == NEEDLE_PER_GROUP) group.busy = 0;
}

void CStageSetNeedle::StepNeedle(int g, int i, float s) {
  SGroup& group = mGroups[g];
  SNeedle& n = mNeedles[g * NEEDLE_PER_GROUP + i];
  const SNeedleSide& row = mpSides[group.side];
  const float* time = kPhaseTime[mLevel];
  group.delay[i] -= s;
  if (group.delay[i] >= 0.0f) return;
  float& timer = group.timer[i];
  switch (group.phase[i]) {
    case NEEDLE_WIND_UP:
      timer -= s;
      if (timer >= 0.0f) {
        // Moves by a share of the distance per step. At level 0 with a step of 1, side 1 rises 50
        // / 10 = 5 a frame for 10 frames while the timer goes from 9 to 0; the 11th frame only
        // changes the phase.
        Push(&n, row, row.windUp / time[0] * s);
      } else {
        group.phase[i] = NEEDLE_STAB;
        timer = time[1];
      }
      break;
    case NEEDLE_STAB:
      timer -= s;
      if (timer >= 0.0f) {
        Push(&n, row, row.stab / time[1] * s);
        n.collision.Update(0, s);
      } else {
        group.phase[i] = NEEDLE_HOLD;
        timer = time[2];
        // The group's three needles share the toggle, so every second stab is heard: needle 0,
        // then 2, then 1, then 0 again.
        if (group.soundToggle == 0) {
          gMseGrm.PlaySe3d(kSoundKind, kStabSound, n.pos, 32, 0, 0);
        }
        group.soundToggle ^= 1;
      }
      break;
    case NEEDLE_HOLD:
      timer -= s;
      if (timer >= 0.0f) {
        n.collision.Update(0, s);
      } else {
        group.phase[i] = NEEDLE_PULL_BACK;
        timer = time[3];
      }
      break;
    case NEEDLE_PULL_BACK: {
      timer -= s;
      if (timer >= 0.0f) {
        // Undoes wind-up and stab together: side 1 at level 0 goes back (350 + 50) / 5 = 80 a
        // frame.
        Push(&n, row, -(row.stab + row.windUp) / time[3] * s);
        break;
      }
      const SCorridor& corridor = kCorridor[mTrapType];
      n.pos.x += 3.0f * corridor.spacing;
      // Back to the exact start row, so rounding, or a step that does not divide the phase time,
      // cannot add up over the passes.
      n.pos.y = row.y;
      n.pos.z = row.z;
      // The end itself counts as inside, and the comparison turns round with the direction of
      // travel. In type 0, needle 0 stabs at 8400, moves to 9000 and is done.
      const bool inside = corridor.spacing > 0.0f ? n.pos.x <= corridor.endX : n.pos.x >= corridor.endX;
      if (inside) {
        group.phase[i] = NEEDLE_WIND_UP;
        timer = time[0];
        ArmNeedle(&n);
      } else {
        // Parks the needle well outside the corridor, here at 9000 + 2000 = 11000, because Draw
        // also draws the needles of idle groups.
        n.pos.x += 10.0f * corridor.spacing;
        group.phase[i] = NEEDLE_DONE;
      }
      break;
    }
    case NEEDLE_DONE:
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetNeedle::BuildMatrix(SNeedle* needle) {
  FMATRIX& m = needle->world;
  Vu0UnitMatrix(&m);
  const FVECTOR r{needle->rot.x * kDegToRad, needle->rot.y * kDegToRad, needle->rot.z * kDegToRad, 1.0f};
  Vu0RotMatrix(&m, &m, &r);
  // Written after the rotation, so the position itself is not turned.
  m.m[3][0] = needle->pos.x;
  m.m[3][1] = needle->pos.y;
  m.m[3][2] = needle->pos.z;
}

// ---- Work ----

void CStageSetNeedle::Draw() {
  if (mActive == 0) return;
  for (SNeedle& n : mNeedles) {
    if (n.draw != nullptr) n.draw->Draw(&n.world);
  }
}

void CStageSetNeedle::OnExit() {
  for (SNeedle& n : mNeedles) {
    n.collision.ReleaseAll();
    CStageSetSetup::FreeCDraw(&n.drawFrame, n.draw);
    n.draw = nullptr;
  }
}
