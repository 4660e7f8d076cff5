// The crystal beam puzzle: its layouts, the crystals, the beam trace and the breaking of crystals.
#include "game/stage/puzzle/CStageSetCrystal.h"

#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CEventMissionLight.h"
#include "game/stage/StageSetRead.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr char SOURCE[] = "game/CStageSetCrystal";
constexpr uint32_t kRateBits = 0x40;
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 36;
constexpr int kValueEffect = 3;
constexpr int kBeamEffect = 381;
constexpr int kOpenBeamEffect = 382;
constexpr int kSolvedEffect = 553;
constexpr int kBreakEffect = 28;
constexpr int kRelayBreakEffect = 4;
constexpr int kCoverBreakEffect = 554;
constexpr int kHumSound = 51;
constexpr int kSolvedSound = 52;
constexpr int kRelayBreakSound = 50;
constexpr int kCoverBreakSound = 53;
constexpr float kHumFrames = 20.0f;
// The beam leaves its crystal this many units out along the local z axis, so the same amount comes
// off the distance in Beam.
constexpr float kBeamStart = 60.0f;
// Scale per world unit of beam, 1/400: crystals 460 units apart leave 400 after kBeamStart, which
// gives a scale of 1.
constexpr float kBeamPerUnit = 0.0025f;
constexpr uint16_t kOffFlags = SS_OFF_WALL_JUMP | SS_OFF_WALL_DASH;
constexpr uint8_t kPushGroup = 13;
// Cell step {x, z} for each dir 0..7. The order must agree with the 45 degree turns in
// PlaceCrystal, or the drawn beam would point away from the traced path.
constexpr int kStep[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

// Each row is kind, dir, x, z, and a row of kind 4 ends the list. Here the beam first goes (4,6),
// (4,4), (2,2), (0,4) and back to (2,2), where it stops. With the relays at (2,2) and (4,4) broken
// it goes (4,6), (4,2), (0,2), (2,4) and reaches the end at (2,0).
constexpr SSCrystalPlace kLayout0[] = {
    {0,4,4,6}, {2,5,4,4}, {2,4,2,4}, {2,3,0,4}, {2,6,4,2}, {2,7,2,2}, {2,1,0,2}, {1,0,2,0}, {4, 0, 0, 0},
};
constexpr SSCrystalPlace kLayout1[] = {
    {0,4,4,16}, {1,0,0,10}, {1,0,8,0}, {3,6,6,10}, {2,4,0,12}, {2,2,0,14}, {2,4,0,16}, {2,2,2,10}, {2,2,2,12},
    {2,4,2,14}, {2,4,2,16}, {2,0,4,10}, {2,0,4,12}, {2,6,4,14}, {2,2,8,6}, {2,4,8,10}, {4, 0, 0, 0},
};
constexpr SSCrystalPlace kLayout2[] = {
    {0,1,0,16}, {1,3,0,15}, {3,6,6,10}, {2,1,1,10}, {2,2,3,10}, {2,0,4,10}, {2,1,0,11}, {2,2,2,11}, {2,4,3,11},
    {2,7,3,12}, {2,5,4,12}, {2,4,0,13}, {2,0,2,13}, {2,6,4,13}, {2,6,2,14}, {2,7,3,14}, {2,1,2,15}, {2,4,4,15},
    {2,4,1,16}, {2,4,2,16}, {2,1,3,16}, {2,2,1,17}, {2,3,2,17}, {2,6,4,17}, {4, 0, 0, 0},
};
constexpr SSCrystalPlace kLayout3[] = {
    {0,1,2,14}, {1,3,0,15}, {3,6,6,10}, {2,2,3,10}, {2,1,0,11}, {2,3,2,11}, {2,7,3,11}, {2,7,4,11}, {2,2,1,12},
    {2,0,4,12}, {2,7,2,13}, {2,5,4,13}, {2,4,0,14}, {2,4,3,14}, {2,4,1,15}, {2,7,2,15}, {2,7,3,15}, {2,6,4,15},
    {2,0,0,16}, {2,4,2,16}, {2,6,3,16}, {2,3,0,17}, {2,2,1,17}, {2,4,3,17}, {4, 0, 0, 0},
};
constexpr SSCrystalPlace kLayout4[] = {
    {0,6,0,14}, {0,0,0,11}, {1,4,2,17}, {3,6,6,10}, {2,0,4,10}, {2,1,2,11}, {2,3,0,12}, {2,5,1,12}, {2,2,2,12},
    {2,3,3,12}, {2,7,4,12}, {2,3,0,13}, {2,6,3,13}, {2,7,4,13}, {2,1,1,14}, {2,5,3,14}, {2,4,4,14}, {2,3,0,15},
    {2,1,1,15}, {2,2,2,15}, {2,0,1,16}, {2,0,2,16}, {2,7,3,16}, {2,4,0,17}, {4, 0, 0, 0},
};
constexpr SSCrystalPlace kLayout5[] = {
    {0,6,0,13}, {1,4,2,17}, {3,6,6,10}, {2,1,0,11}, {2,7,2,11}, {2,6,3,11}, {2,5,4,11}, {2,1,0,12}, {2,2,2,12},
    {2,6,4,12}, {0,4,4,17}, {2,0,2,13}, {2,4,4,13}, {2,3,0,14}, {2,7,2,14}, {2,5,4,14}, {2,4,0,15}, {2,7,2,15},
    {2,6,4,15}, {2,3,0,16}, {2,4,2,16}, {2,6,4,16}, {2,0,0,17}, {2,6,3,17}, {4, 0, 0, 0},
};
constexpr SSCrystalPlace kLayout6[] = {
    {0,3,1,17}, {1,6,4,11}, {1,0,8,6}, {3,6,6,10}, {2,0,8,8}, {2,2,0,10}, {2,2,3,10}, {2,4,8,10}, {2,1,0,11},
    {2,7,2,11}, {2,2,3,11}, {2,4,0,13}, {2,7,2,13}, {2,4,3,13}, {2,0,4,13}, {2,3,1,14}, {2,1,2,14}, {2,0,0,15},
    {2,3,1,15}, {2,0,3,15}, {2,7,4,15}, {2,4,2,16}, {2,3,0,17}, {2,5,2,17}, {4, 0, 0, 0},
};
constexpr SSCrystalPlace kLayout7[] = {
    {0,7,2,10}, {1,0,3,11}, {1,7,3,10}, {3,6,6,10}, {2,1,2,11}, {2,5,4,11}, {2,1,0,12}, {2,7,2,12}, {2,7,3,12},
    {2,6,4,12}, {2,3,0,13}, {2,7,2,13}, {2,6,4,13}, {2,2,0,14}, {2,2,1,14}, {2,1,3,14}, {2,4,4,14}, {2,1,0,15},
    {2,3,2,15}, {2,6,4,15}, {2,3,0,16}, {2,6,4,16}, {2,3,2,17}, {2,4,3,17}, {4, 0, 0, 0},
};
constexpr const SSCrystalPlace* kLayouts[SSCRYSTAL_LAYOUTS] = {kLayout0, kLayout1, kLayout2, kLayout3,
                                                               kLayout4, kLayout5, kLayout6, kLayout7};

// The order is the kind number: Factory stores the model under this index and Build looks it up
// with the kind of the row.
constexpr const char* kKindWords[4] = {"start", "end", "relay", "cover"};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

}  // namespace

// Null for a number outside the table; Build depends on that to refuse a bad "no".
const SSCrystalPlace* CStageSetCrystal::Layout(int no) {
  return no >= 0 && no < SSCRYSTAL_LAYOUTS ? kLayouts[no] : nullptr;
}

CStageSet* CStageSetCrystal::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  return StageSetCreateWithPackages<CStageSetCrystal, SSCrystalParam>(
      packages, scan, SOURCE, [&](SSCrystalParam* param, const char* key) {
    for (int k = 0; k < 4; ++k) {
      if (Is(key, kKindWords[k])) {
        param->model[k] = static_cast<int16_t>(scan->GetInt());
        return true;
      }
    }
    if (Is(key, "no")) {
      param->no = scan->GetInt();
    } else if (Is(key, "pos")) {
      param->pos = StageSetReadPos(scan);
    } else {
      return false;
    }
    return true;
  });
}

CStageSetCrystal::CStageSetCrystal() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  // Index 0 is a real crystal, so empty cells need their own mark instead of zero.
  std::memset(mGrid, SSCRYSTAL_EMPTY, sizeof mGrid);
}

CStageSetCrystal::~CStageSetCrystal() = default;

CStageSetCrystal* CStageSetCrystal::Create(const SStageSetPackages& packages, const SSCrystalParam& param) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  CWorkPull pull;
  CStageSetCrystal* set = pull.Start<CStageSetCrystal>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  set->mData = param;
  set->mPackages = packages;
  // A model that was not found is not refused here; Build checks it once a layout row needs that
  // kind.
  for (int k = 0; k < 4; ++k) set->mpModel[k] = packages.ModelItem(param.model[k], 0, &set->mModelSize[k]);
  set->mPos = param.pos;
  set->Register();
  return set;
}

// The two flags arrive through the same call and are told apart by order: the first value is the
// solved flag mFlagA, any later one goes to mFlagB.
void CStageSetCrystal::SetFlagNo(int value) {
  if (mFlagCalls++ == 0) {
    mFlagA = static_cast<int16_t>(value);
  } else {
    mFlagB = static_cast<int16_t>(value);
  }
}

// A negative flag number or a room without an event object counts as not set.
bool CStageSetCrystal::FlagSet(int flag) const {
  const CEventMissionLight* event = RoomEvent();
  return flag >= 0 && event != nullptr && event->IsFlag(flag);
}

void CStageSetCrystal::RaiseFlag(int flag) {
  CEventMissionLight* event = RoomEvent();
  if (flag >= 0 && event != nullptr) event->SetFlag(flag);
}

CEffectBase* CStageSetCrystal::GetBeam(int i) const { return static_cast<CEffectBase*>(mCrystal[i].beam.Get()); }

// Returns the index into mCrystal, or -1 for an empty cell or one outside the grid. Broken
// crystals keep their cell, so callers have to check alive themselves.
int CStageSetCrystal::CrystalAt(int x, int z) const {
  if (x < 0 || x >= SSCRYSTAL_GRID || z < 0 || z >= SSCRYSTAL_GRID) return -1;
  const uint8_t i = mGrid[x + SSCRYSTAL_GRID * z];
  return i == SSCRYSTAL_EMPTY ? -1 : i;
}

FVECTOR CStageSetCrystal::CrystalPos(const Crystal& c) const {
  return FVECTOR{mData.pos.x + SSCRYSTAL_CELL * static_cast<float>(c.x), mData.pos.y,
                 mData.pos.z + SSCRYSTAL_CELL * static_cast<float>(c.z), 1.0f};
}

void CStageSetCrystal::PlaceCrystal(Crystal* c) const {
  Vu0UnitMatrix(&c->matrix);
  // Turns are kept within -180..180 degrees: dir 4 stays at 180, while dir 6 gives 270 and becomes
  // -90.
  float degrees = static_cast<float>(c->dir) * 45.0f;
  if (degrees > 180.0f) degrees -= 360.0f;
  Vu0RotMatrixY(&c->matrix, &c->matrix, degrees * kDegToRad);
  const FVECTOR at = CrystalPos(*c);
  // The position is written last, so the turn works on a matrix that has no offset yet.
  Vu0SetMatrixTrans(&c->matrix, &at);
}

// Gives the crystal one volume, shaped by its kind, and clears its hit mark. Trigger calls this
// again on crystals that may still hold a volume, hence the release at the start.
void CStageSetCrystal::SetupCollision(Crystal* c) {
  c->collision.ReleaseAll();
  SSHitShape shape;
  switch (c->kind) {
    case SSCRYSTAL_COVER: {
      shape.shape = SS_HIT_BOX;
      const float box[6] = {0.0f, 0.0f, 0.0f, 150.0f, 400.0f, 100.0f};
      std::memcpy(shape.value, box, sizeof box);
      break;
    }
    case SSCRYSTAL_RELAY:
      shape.shape = SS_HIT_SPHERE;
      shape.value[3] = 70.0f;
      break;
    default: {
      shape.shape = SS_HIT_CAPSULE;
      const float capsule[7] = {0.0f, 80.0f, -40.0f, 0.0f, -70.0f, -40.0f, 80.0f};
      std::memcpy(shape.value, capsule, sizeof capsule);
      break;
    }
  }
  CStageSetSetup::MakeHitShape(c->shape, &shape);
  c->entry[0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
  c->entry[1] = 0;
  c->entry[2] = 0;
  c->entry[3] = 0;
  // The volume follows this matrix by pointer, so the crystal has to stay where it is in memory
  // while the collision is held.
  c->matrices[0] = &c->matrix;
  c->collision.Init(c->entry, sizeof c->entry, c->shape, sizeof c->shape, 4, nullptr, 0, this, c);
  c->collision.mPushWeight = kPushGroup;
  c->collision.NewAttackNo();
  // The volume keeps the mask of a group-4 body: every attack reaches it, the player's shots too.
  CCollision* volume = c->collision.SetCollision(0, -1, c->matrices, 1);
  StageSetBodyVolume(volume, volume != nullptr ? volume->mHitMask : 0, kOffFlags, 0);
  c->hit = 0;
}

// Fills mCrystal, the grid and the start cell from the layout rows. It stops at the first failure
// and returns false, leaving the crystals made so far for OnExit to free.
bool CStageSetCrystal::Build() {
  const SSCrystalPlace* place = Layout(mData.no);
  if (!KernelAssertMsg(place != nullptr, "false", "crystal layout out of range.", SOURCE, __LINE__)) return false;
  const bool coversGone = FlagSet(mFlagB);
  for (int i = 0; i < SSCRYSTAL_MAX && place[i].kind != SSCRYSTAL_LIST_END; ++i) {
    const SSCrystalPlace& p = place[i];
    Crystal& c = mCrystal[i];
    c.kind = p.kind;
    if (mpModel[p.kind] == nullptr) {
      KernelAssertMsg(false, "false", "crystal model missing.", SOURCE, __LINE__);
      RequestKill();
      return false;
    }
    if (!StageSetAttachModel(this, &c.drawFrame, &c.draw, mpModel[p.kind], mModelSize[p.kind], mPackages)) {
      KernelAssert(false, "false", SOURCE, __LINE__);
      return false;
    }
    c.draw->GetModel()->SetOtLvObj();
    c.inUse = 1;
    // A cover that is already gone still takes its slot, model and grid cell. With alive at 0 it
    // gets no collision, is not drawn and lets the beam through.
    c.alive = p.kind == SSCRYSTAL_COVER && coversGone ? 0 : 1;
    c.dir = p.dir;
    c.x = p.x;
    c.z = p.z;
    c.beamTo = -1;
    // Trace begins at this cell. When a list has two starts, as kLayout4 does, the later row wins:
    // (0,11) and not (0,14).
    if (p.kind == SSCRYSTAL_START) {
      mStartX = p.x;
      mStartZ = p.z;
    }
    mGrid[p.x + SSCRYSTAL_GRID * p.z] = static_cast<uint8_t>(i);
    PlaceCrystal(&c);
    if (c.alive != 0) SetupCollision(&c);
    // Only the kinds that HitCheck can break become lock-on targets.
    if (p.kind == SSCRYSTAL_RELAY || p.kind == SSCRYSTAL_COVER) {
      c.lockOn.Init();
      c.lockOn.mpOwner = this;
      c.lockOn.mpMatrix = &c.matrix;
      c.lockOn.mPos = CrystalPos(c);
      c.lockOn.mDistance = 100000.0f;
    }
    mCount = static_cast<int16_t>(i + 1);
  }
  return true;
}

void CStageSetCrystal::Setup() {
  mKind = ACTOR_KIND_STAGE;
  // Set before any early return, so Move does not run the setup a second time.
  mStep = 1;
  // Solved in an earlier visit: nothing comes back.
  if (FlagSet(mFlagA)) {
    mActive = 0;
    return;
  }
  // Layout 2 stands for a random pick from 2..7: a random value of 13 leaves 1 after the modulo
  // and selects layout 3.
  if (mData.no == 2) mData.no = static_cast<int>(gMtRandom.GetU32() % 6u) + 2;
  if (!Build()) {
    // A layout outside the table builds nothing and the set stays still; a model that could not
    // be set has the set removed already.
    mActive = 0;
    return;
  }
  CollisionStep();
  Trace();
  mRateMask |= kRateBits;
}

// Records where the beam of a crystal goes and creates its effect. With a target the length is
// fitted to the gap: 860 units gives (860 - 60) * 0.0025 = 2. Without one the open beam effect is
// used at scale 1.
void CStageSetCrystal::Beam(Crystal* from, const Crystal* to, int toIndex) {
  FMATRIX local;
  Vu0UnitMatrix(&local);
  float scale = 1.0f;
  if (to != nullptr) {
    const FVECTOR a = CrystalPos(*from);
    const FVECTOR b = CrystalPos(*to);
    scale = (std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)) -
             kBeamStart) *
            kBeamPerUnit;
  }
  Vu0ScaleMatrixXYZ(&local, 2.0f, 2.0f, scale);
  local.m[3][2] = kBeamStart;
  // Set even when no effect could be created, because Trace and HitCheck read beamTo to know which
  // crystals the path uses.
  from->beamTo = static_cast<int16_t>(to != nullptr ? toIndex : SSCRYSTAL_OPEN);
  from->beamScale = scale;
  const int effect = to != nullptr ? kBeamEffect : kOpenBeamEffect;
  CEffectBase* beam = CEffectBase::Create(kValueEffect, effect, &local, kRateBits);
  if (beam != nullptr) {
    // The beam hangs on the matrix of its crystal, so local holds only the offset and scale and
    // the direction comes from the crystal.
    beam->SetParent(&local, &from->matrix, EFFECT_LINK_WHOLE);
    beam->mEndFlag = 1;
  }
  from->beam = CWorkRef::Of(beam);
}

// Rebuilds the whole path from the start cell, walking cell by cell in the direction of the
// current crystal and turning at each live relay. Returns true only when the end is reached, and
// leaves mSolved and the flags to the caller.
bool CStageSetCrystal::Trace() {
  // The old path must be wiped first: a beamTo left over from the last trace would look like a
  // loop and stop the new one early.
  for (Crystal& c : mCrystal) {
    if (c.inUse == 0) continue;
    if (CEffectBase* beam = static_cast<CEffectBase*>(c.beam.Get())) beam->RequestKill();
    c.beam.Clear();
    c.beamTo = -1;
  }
  const int start = CrystalAt(mStartX, mStartZ);
  if (!KernelAssert(start >= 0 && mCrystal[start].kind == SSCRYSTAL_START, "false", SOURCE, __LINE__)) return false;
  Crystal* current = &mCrystal[start];
  int x = current->x;
  int z = current->z;
  // Every step of the path moves one cell; the grid's diagonal bounds a path that turns at
  // every crystal.
  for (int guard = 0; guard < SSCRYSTAL_GRID * SSCRYSTAL_GRID * 2; ++guard) {
    const int dir = current->dir & 7;
    x += kStep[dir][0];
    z += kStep[dir][1];
    if (x < 0 || x >= SSCRYSTAL_GRID || z < 0 || z >= SSCRYSTAL_GRID) {
      Beam(current, nullptr, -1);
      return false;
    }
    const int i = CrystalAt(x, z);
    // Empty cells and broken crystals do not stop the beam; it goes on in the same direction.
    if (i < 0 || mCrystal[i].alive == 0) continue;
    Crystal* reached = &mCrystal[i];
    // This crystal already sends a beam in this trace, so the path has closed on itself and would
    // repeat for ever. The last beam is still drawn up to it.
    if (reached->beamTo != -1) {
      Beam(current, reached, i);
      return false;
    }
    switch (reached->kind) {
      // The start the trace began at has its beamTo set by now and is caught above, so this case
      // is for a second start in the list.
      case SSCRYSTAL_START:
        Beam(current, reached, i);
        return false;
      case SSCRYSTAL_END: {
        Beam(current, reached, i);
        CEffectBase::Create(kValueEffect, kSolvedEffect, &reached->matrix, kRateBits);
        gMseGrm.PlaySe3d(kRoomBank, kSolvedSound, CrystalPos(*reached), kSoundSet, 0, 0);
        return true;
      }
      case SSCRYSTAL_RELAY:
        Beam(current, reached, i);
        current = reached;
        break;
      // A live cover blocks the path. The beam is drawn as an open one, not fitted to the distance
      // of the cover.
      case SSCRYSTAL_COVER:
        Beam(current, nullptr, -1);
        return false;
      default:
        KernelAssert(false, "false", SOURCE, __LINE__);
        break;
    }
  }
  return false;
}

void CStageSetCrystal::CollisionStep() {
  for (Crystal& c : mCrystal) {
    if (c.inUse == 0 || c.alive == 0) continue;
    PlaceCrystal(&c);
    c.collision.Update(0, 1.0f);
    // Once solved, the crystals keep their collision but are no longer offered for lock-on.
    if (mSolved == 0 && (c.kind == SSCRYSTAL_RELAY || c.kind == SSCRYSTAL_COVER)) {
      c.lockOn.mPos = CrystalPos(c);
      CLockOnTarget::RegisterTarget(&c.lockOn);
    }
  }
}

// Breaks at most one struck relay or cover and returns true when the beam has to be traced again.
bool CStageSetCrystal::HitCheck() {
  bool changed = false;
  bool broken = false;
  for (Crystal& c : mCrystal) {
    const bool breakable = c.kind == SSCRYSTAL_RELAY || c.kind == SSCRYSTAL_COVER;
    if (!broken && breakable && c.inUse != 0 && c.alive != 0 && c.hit != 0) {
      // One crystal breaks in a frame.
      broken = true;
      c.alive = 0;
      c.collision.ReleaseAll();
      const bool relay = c.kind == SSCRYSTAL_RELAY;
      CEffectBase::Create(kValueEffect, kBreakEffect, &c.matrix, kRateBits);
      CEffectBase::Create(kValueEffect, relay ? kRelayBreakEffect : kCoverBreakEffect, &c.matrix, kRateBits);
      gMseGrm.PlaySe3d(kRoomBank, relay ? kRelayBreakSound : kCoverBreakSound, CrystalPos(c), kSoundSet, 0, 0);
      // A relay that sends no beam is not on the path, so breaking it cannot change the trace. A
      // cover always asks for a new one, since it may have been blocking the beam.
      if (c.beamTo != -1 || !relay) {
        RaiseFlag(mFlagB);
        changed = true;
      }
    }
    // Cleared for every crystal, so a second one struck in the same frame is spared and does not
    // break a frame later.
    c.hit = 0;
  }
  return changed;
}

void CStageSetCrystal::Move() {
  UpdateSpeed();
  for (Crystal& c : mCrystal) {
    // The effect behind the reference has ended by itself; the stale reference is dropped.
    if (!c.beam.IsEmpty() && c.beam.Get() == nullptr) c.beam.Clear();
  }
  if (mActive == 0) return;
  if (mStep == 0) {
    Setup();
    // Setup can switch the set off or ask for its removal, and in either case nothing below may
    // run.
    if (mActive == 0 || GetLifeState() != WORK_STATE_RUNNING) return;
  }
  if (mSolved != 0) {
    CollisionStep();
  } else {
    const bool changed = HitCheck();
    // Trace runs only after a change, because each call kills and recreates all the beams.
    const bool solved = changed && Trace();
    // Comes after HitCheck, so a crystal broken in this frame is neither updated nor registered
    // for lock-on.
    CollisionStep();
    if (solved) {
      mSolved = 1;
      RaiseFlag(mFlagA);
    }
  }
  // Counts down by the speed of the actor, so the hum slows with it. At speed 1 the count goes
  // from 20 to 0 and the sound plays on the 21st step, when it falls below zero.
  mHum -= mSpeed;
  if (mHum < 0.0f) {
    mHum = kHumFrames;
    if (mCrystal[0].inUse != 0) gMseGrm.PlaySe3d(kRoomBank, kHumSound, CrystalPos(mCrystal[0]), kSoundSet, 0, 0);
  }
  CWorkTrans::RequestDraw(this);
}

// Resets an unsolved puzzle: start, end and relays come back with fresh collision and the beam is
// traced again. Covers are left as they are, broken or whole, and a solved puzzle ignores the
// call.
void CStageSetCrystal::Trigger() {
  if (mSolved != 0) return;
  for (Crystal& c : mCrystal) {
    if (c.inUse == 0 || c.kind == SSCRYSTAL_COVER) continue;
    c.alive = 1;
    SetupCollision(&c);
  }
  mSolved = 0;
  // mCount is 0 when no layout was built, for instance after an earlier solve, and then there is
  // no start to trace from.
  if (mCount > 0 && Trace()) {
    mSolved = 1;
    RaiseFlag(mFlagA);
  }
}

void CStageSetCrystal::Draw() {
  for (Crystal& c : mCrystal) {
    if (c.inUse != 0 && c.alive != 0 && c.draw != nullptr) c.draw->Draw(&c.matrix);
  }
}

void CStageSetCrystal::OnExit() {
  for (Crystal& c : mCrystal) {
    CStageSetSetup::FreeCDraw(&c.drawFrame, c.draw);
    // Draw skips a crystal with a null draw, so the freed one is not used again.
    c.draw = nullptr;
    // Beams are works of their own and would outlive the set, so each one still running is ended
    // here.
    if (CEffectBase* beam = static_cast<CEffectBase*>(c.beam.Get())) {
      beam->mEndFlag = 1;
      beam->RequestKill();
    }
    c.beam.Clear();
    c.collision.ReleaseAll();
  }
}
