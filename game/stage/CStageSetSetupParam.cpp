// The key parsers and settings that the stage gimmicks share: model placement, hit volume,
// hit attributes, effect kinds, item ids, draw objects and the see-through test.
#include <cstring>
#include <new>

#include "game/core/CGameMediator.h"
#include "game/core/GameMemory.h"
#include "game/stage/CStageSet.h"
#include "game/world/CDraw.h"
#include "high/collision/CCollision.h"
#include "high/model/CLightMgr.h"
#include "high/model/MdlFile.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr char SOURCE[] = "game/CStageSet";
// Pi / 180: the set text gives angles in degrees, while SSModelParam keeps its rotation in
// radians.
constexpr float kDegreesToRadians = 0.017453292f;
// The fade test's segment ends this far above the first player's feet.
constexpr float kFadePlayerRaise = 100.0f;
// Between the near and far distances the alpha climbs in a straight line from 0 to kFadeFarAlpha;
// the slope in GetFadeAlpha is 64 / (500 - 100) = 0.16, so these four numbers must change
// together.
constexpr float kFadeFar = 500.0f;
constexpr float kFadeNear = 100.0f;
constexpr int kFadeFarAlpha = 64;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

struct ItemWord {
  const char* word;
  int id;
};
// Matched by whole word, case included. The ids are not consecutive (1 to 4 and 6 have no word),
// so an entry's place in the table is not its id.
constexpr ItemWord kItemWords[] = {
    {"RED_ORB", 0},       {"GOLD_ORB", 5},      {"BLUE_ORB", 7},      {"PURPLE_ORB", 8},
    {"BLUE_ORB_FRAGMENT", 9}, {"GREEN_ORB0", 10}, {"GREEN_ORB1", 11},  {"GREEN_ORB2", 12},
    {"WHITE_ORB0", 13},   {"WHITE_ORB1", 14},   {"WHITE_ORB2", 15},   {"VITAL_STAR_L", 16},
    {"VITAL_STAR_S", 17}, {"UMBRA_STAR", 18},   {"HOLY_WATER", 19},
};

// Fills three consecutive floats in text order. Callers pass the x of a vector, so y and z must
// follow it directly in memory; w is left as it was.
void ReadThree(CStageSetScan* scan, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = scan->GetFloat();
}

void WriteFloat(uint8_t* record, uint32_t offset, float value) { WriteF32LE(record + offset, value); }

}  // namespace

// Scaling comes first and translation last, so the position is neither scaled nor turned by the
// other two. Another order would move the set.
void SSModelParam::MakeMatrix(FMATRIX* out) const {
  Vu0UnitMatrix(out);
  Vu0ScaleMatrix(out, out, &scale);
  Vu0RotMatrix(out, out, &rot);
  Vu0TransMatrix(out, out, &pos);
}

// A key that is not handled here returns false before anything is read from the scan, so the
// caller can offer the same key to another parser. An unknown value word is reported, yet still
// answers true, and its field keeps the earlier value.
bool CStageSetSetup::ReadModelParam(SSModelParam* param, const char* key, CStageSetScan* scan) {
  char word[SS_WORD_SIZE];
  if (Is(key, "model")) {
    // Kept in a byte: -1 in the text becomes 255, the same value a record without the key holds.
    param->model = static_cast<uint8_t>(scan->GetInt());
  } else if (Is(key, "ot")) {
    scan->GetWord(word);
    if (Is(word, "far")) {
      // The level is not checked here. ApplyOt takes 1 to 30 as far levels, treats 31 to 33 like
      // the three words below, and refuses 0, after which StageSetApplyLook falls back to the
      // stage's order.
      param->ot = static_cast<uint8_t>(scan->GetInt());
    } else if (Is(word, "stg")) {
      param->ot = SS_OT_STAGE;
    } else if (Is(word, "obj")) {
      param->ot = SS_OT_OBJECT;
    } else if (Is(word, "semi")) {
      param->ot = SS_OT_SEMI;
    } else {
      KernelAssertMsg(false, "false", "ot type error.", SOURCE, __LINE__);
    }
  } else if (Is(key, "light")) {
    scan->GetWord(word);
    if (Is(word, "obj")) {
      param->light = 0;
    } else if (Is(word, "scr")) {
      param->light = 1;
    } else {
      KernelAssertMsg(false, "false", "light type error.", SOURCE, __LINE__);
    }
  } else if (Is(key, "light_calc")) {
    scan->GetWord(word);
    if (Is(word, "every")) {
      param->lightCalc = 1;
    } else if (Is(word, "once")) {
      param->lightCalc = 0;
    } else {
      KernelAssertMsg(false, "false", "light calc type error.", SOURCE, __LINE__);
    }
  } else if (Is(key, "pos")) {
    ReadThree(scan, &param->pos.x);
  } else if (Is(key, "rot")) {
    float degrees[3];
    ReadThree(scan, degrees);
    param->rot.x = Vu0WrapAngle(degrees[0] * kDegreesToRadians);
    param->rot.y = Vu0WrapAngle(degrees[1] * kDegreesToRadians);
    param->rot.z = Vu0WrapAngle(degrees[2] * kDegreesToRadians);
  } else if (Is(key, "scale")) {
    ReadThree(scan, &param->scale.x);
  } else {
    return false;
  }
  return true;
}

bool CStageSetSetup::ReadHitShape(SSHitShape* shape, const char* key, CStageSetScan* scan) {
  if (Is(key, "hit")) {
    char word[SS_WORD_SIZE];
    scan->GetWord(word);
    // The count of numbers that follow the shape word. It stays 0 for an unknown word, so nothing
    // more is read and the shape keeps its former kind.
    int values = 0;
    if (Is(word, "sphere")) {
      shape->shape = SS_HIT_SPHERE;
      values = 4;
    } else if (Is(word, "box")) {
      shape->shape = SS_HIT_BOX;
      values = 6;
    } else if (Is(word, "cylinder")) {
      shape->shape = SS_HIT_CYLINDER;
      values = 5;
    } else if (Is(word, "capsule")) {
      shape->shape = SS_HIT_CAPSULE;
      values = 7;
    } else {
      KernelAssertMsg(false, "false", "hit shape type error.", SOURCE, __LINE__);
    }
    // The capsule's 7 values fill the array exactly. A shorter shape leaves the tail untouched,
    // which does no harm because MakeHitShape reads only the values of its own kind.
    for (int i = 0; i < values; ++i) shape->value[i] = scan->GetFloat();
  } else if (Is(key, "hit_rot")) {
    for (float& angle : shape->rot) {
      // Brings the angle to -180 up to but not including 180: 270 becomes -90 and 180 becomes
      // -180. With one turn at most, 600 ends at 240.
      angle = scan->GetFloat();
      // Wrapped once only.
      if (angle >= 180.0f) angle -= 360.0f;
      if (angle < -180.0f) angle += 360.0f;
    }
  } else if (Is(key, "hit_jnt")) {
    shape->jnt = static_cast<uint8_t>(scan->GetInt());
  } else if (Is(key, "hit_ride")) {
    char word[SS_WORD_SIZE];
    scan->GetWord(word);
    // Any word but "on" counts as off, without a report.
    shape->ride = Is(word, "on") ? 1 : 0;
  } else {
    return false;
  }
  return true;
}

bool CStageSetSetup::ReadHitAttr(SSHitAttr* attr, const char* key, CStageSetScan* scan) {
  if (Is(key, "material")) {
    // Kept as n + 16, and it must fit the collision's attribute byte.
    int32_t material = 0;
    // The limits -16 to 239 make the stored value 0 to 255. A refused number has still been read,
    // so the key counts as handled and the former material stays.
    if (scan->GetIntIn(&material, -16, 255 - 16, "material out of range.", SOURCE, __LINE__)) {
      attr->material = material + 16;
    }
    return true;
  }
  if (!Is(key, "hitattr")) return false;
  char word[SS_WORD_SIZE];
  scan->GetWord(word);
  if (Is(word, "type")) {
    scan->GetWord(word);
    if (Is(word, "camera")) {
      // Replaces the whole attribute instead of changing single bits, so it overrides earlier
      // "hitattr" keys while later ones still adjust it. 0x1806 switches off wall dash, wall jump,
      // blood and shell hits; the camera bit 0x0008 stays clear, so camera hits remain on.
      attr->hitMask = 0;
      attr->offFlags = 0x1806;
    } else {
      KernelAssertMsg(false, "false", "hitattr type type error.", SOURCE, __LINE__);
    }
    return true;
  }
  // The on/off word is optional: "hitattr camhit" means the same as "hitattr on camhit".
  bool on = true;
  if (Is(word, "off") || Is(word, "on")) {
    on = Is(word, "on");
    scan->GetWord(word);
  }
  // These bits mean "off", so switching on clears one and switching off sets it. From the default
  // 0x180C, "on camhit" gives 0x1804 and "off shellhit" gives 0x180E.
  auto offFlag = [&](uint16_t flag) {
    attr->offFlags = on ? static_cast<uint16_t>(attr->offFlags & ~flag) : static_cast<uint16_t>(attr->offFlags | flag);
  };
  if (Is(word, "charhit")) {
    // Here a set bit means "on", the reverse of the off flags. The default 0xF000 is 0x5000 and
    // 0xA000 together, so "off charhit" leaves 0xA000.
    attr->hitMask = on ? (attr->hitMask | 0x5000u) : (attr->hitMask & ~0x5000u);
  } else if (Is(word, "shellhit")) {
    // Shell hits are held in both the mask and an off flag; both must change together or the two
    // would disagree.
    attr->hitMask = on ? (attr->hitMask | 0xA000u) : (attr->hitMask & ~0xA000u);
    offFlag(SS_OFF_SHELL_HIT);
  } else if (Is(word, "camhit")) {
    offFlag(SS_OFF_CAMERA_HIT);
  } else if (Is(word, "walljump")) {
    offFlag(SS_OFF_WALL_JUMP);
  } else if (Is(word, "walldash")) {
    offFlag(SS_OFF_WALL_DASH);
  } else if (Is(word, "blood")) {
    offFlag(SS_OFF_BLOOD);
  } else {
    KernelAssertMsg(false, "false", "hitattr attr_str error.", SOURCE, __LINE__);
  }
  return true;
}

// Only the first letter decides. An empty or unknown word is reported and then gives 3, the same
// answer as 'V'.
int CStageSetSetup::GetEffKind(const char* word) {
  switch (word[0]) {
    case 'P':
      return 0;
    case 'E':
      return 1;
    case 'G':
      return 2;
    case 'V':
      return 3;
    default:
      KernelAssertMsg(false, "false", "eff_id error.", SOURCE, __LINE__);
      return 3;
  }
}

int CStageSetSetup::GetItemId(const char* word) {
  for (const ItemWord& entry : kItemWords) {
    if (Is(word, entry.word)) return entry.id;
  }
  // The fallback 0 is also the id of RED_ORB, so a caller cannot tell an unknown word from that
  // item by the result.
  KernelAssertMsg(false, "false", "item_id error.", SOURCE, __LINE__);
  return 0;
}

// Each known kind clears the whole record before writing, so reused memory leaves no old values
// behind. Floats start at byte 16, and what follows the first three depends on the kind.
void CStageSetSetup::MakeHitShape(uint8_t* record, const SSHitShape* shape) {
  const float* v = shape->value;
  switch (shape->shape) {
    case SS_HIT_SPHERE:
      std::memset(record, 0, COLLISION_SHAPE_BYTES);
      record[0] = COLLISION_KIND_SPHERE;
      for (int i = 0; i < 3; ++i) WriteFloat(record, 16 + 4 * i, v[i]);
      // The fourth component of the point at bytes 16 to 27; the cylinder and capsule need it too.
      WriteFloat(record, 28, 1.0f);
      WriteFloat(record, 32, v[3]);
      break;
    case SS_HIT_BOX:
      std::memset(record, 0, COLLISION_SHAPE_BYTES);
      record[0] = COLLISION_KIND_BOX;
      for (int i = 0; i < 3; ++i) WriteFloat(record, 16 + 4 * i, v[i]);
      // The box has no w after its position: its rotation follows at once at bytes 28 to 39, still
      // in degrees, and its last three values at 40 to 51. The other kinds ignore "hit_rot".
      for (int i = 0; i < 3; ++i) WriteFloat(record, 28 + 4 * i, shape->rot[i]);
      for (int i = 0; i < 3; ++i) WriteFloat(record, 40 + 4 * i, v[3 + i]);
      break;
    case SS_HIT_CYLINDER:
      std::memset(record, 0, COLLISION_SHAPE_BYTES);
      record[0] = COLLISION_KIND_CYLINDER;
      for (int i = 0; i < 3; ++i) WriteFloat(record, 16 + 4 * i, v[i]);
      WriteFloat(record, 28, 1.0f);
      WriteFloat(record, 32, v[3]);
      WriteFloat(record, 36, v[4]);
      break;
    case SS_HIT_CAPSULE:
      std::memset(record, 0, COLLISION_SHAPE_BYTES);
      record[0] = COLLISION_KIND_CAPSULE;
      for (int i = 0; i < 3; ++i) WriteFloat(record, 16 + 4 * i, v[i]);
      WriteFloat(record, 28, 1.0f);
      // The second point takes bytes 32 to 43 with its own w at 44, which pushes the last value to
      // 48.
      for (int i = 0; i < 3; ++i) WriteFloat(record, 32 + 4 * i, v[3 + i]);
      WriteFloat(record, 44, 1.0f);
      WriteFloat(record, 48, v[6]);
      break;
    default:
      break;
  }
}

// Any other type, such as the default 255 of a set without a "light" key, leaves the draw object's
// search type alone.
void CStageSetSetup::ApplyLight(CDrawBase* draw, int lightType) {
  // "light obj" searches as the objects do (it sees the room lights of "valid obj"), "light scr" as
  // the scene models do (the lights of "valid scr").
  if (lightType == 0) draw->SetLightSearchType(CLightMgr::LS_TYPE_OBJ);
  if (lightType == 1) draw->SetLightSearchType(CLightMgr::LS_TYPE_SCR);
}

// The model is used without a null check, so the draw object must have its model set before this
// call.
bool CStageSetSetup::ApplyOt(CDrawBase* draw, int level) {
  CModel* model = draw->GetModel();
  if (level >= 1 && level <= 30) {
    model->SetOtLvFar(level);
  } else if (level == SS_OT_STAGE) {
    model->SetOtLvStg();
  } else if (level == SS_OT_OBJECT) {
    model->SetOtLvObj();
  } else if (level == SS_OT_SEMI) {
    // Semi-transparent sets share the objects' order and differ only in the alpha setting that
    // follows.
    model->SetOtLvObj();
    draw->SetAlpha(128, 1);
  } else {
    return false;
  }
  return true;
}

// Tests the line from the camera's eye to a point above the player against the collision's world
// shape, and only when it is crossed turns the camera's distance to the point into an alpha.
int CStageSetSetup::GetFadeAlpha(const CCollision* collision, const FVECTOR* point) {
  if (collision == nullptr) return SS_FADE_CLEAR;
  const CView* view = CView::GetCurrent();
  const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
  const CGameMediator* mediator = GetGameMediator();
  const CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  // Without a camera or a player nothing can stand between them.
  if (camera == nullptr || player == nullptr) return SS_FADE_CLEAR;
  SSegment segment{camera->mEye, player->mPos};
  segment.start.w = segment.end.w = 1.0f;
  segment.end.y += kFadePlayerRaise;
  const CCollision::WorldShape& w = collision->mWorld;
  FVECTOR hit{};
  FVECTOR normal{};
  bool touched = false;
  // The kind tells which member of the world shape is valid. A kind without a case leaves
  // `touched` false and so counts as clear.
  switch (collision->mWorldKind) {
    case COLLISION_KIND_SPHERE:
      touched = gCollisionCalc.CheckSegmentSphere(&segment, &w.sphere, &hit);
      break;
    case COLLISION_KIND_BOX:
      touched = gCollisionCalc.CheckSegmentBox(&segment, &w.box, &hit, &normal);
      break;
    case COLLISION_KIND_CAPSULE:
      touched = gCollisionCalc.CheckSegmentCapsule(&segment, &w.capsule, &hit);
      break;
    case COLLISION_KIND_CYLINDER:
      touched = gCollisionCalc.CheckSegmentCylinder(&segment, &w.cylinder, &hit);
      break;
    default:
      break;
  }
  if (!touched) return SS_FADE_CLEAR;
  // Measured from the eye to the caller's point, not to where the segment met the shape; `hit` and
  // `normal` are only filled for the calls.
  const float d = Vu0Distance(&segment.start, point);
  if (d >= kFadeFar) return kFadeFarAlpha;
  if (d <= kFadeNear) return 0;
  // The fraction is cut off: at distance 260 this is 160 * 0.16 = 25.6, so 25.
  return static_cast<int>((d - kFadeNear) * 0.16f);
}

// The object is built in place in the frame's memory, so it must be ended with FreeCDraw and not
// with delete. It has no model yet; StageSetPullModel sets that next.
CDrawBase* CStageSetSetup::PullCDraw(CHeapFrame* frame, const void* model, uint32_t size) {
  const uint32_t kind = MdlGetKind(model, size);
  if (kind == MDL_KIND_MOD || kind == MDL_KIND_EFM) {
    void* memory = MemAlloc(frame, sizeof(CDraw), -1);
    return memory != nullptr ? new (memory) CDraw() : nullptr;
  }
  if (kind == MDL_KIND_SCM) {
    void* memory = MemAlloc(frame, sizeof(CDrawSCM), -1);
    return memory != nullptr ? new (memory) CDrawSCM() : nullptr;
  }
  KernelAssertMsg(false, "false", "[CStageSetSetup::PullCDraw] format error.", SOURCE, __LINE__);
  return nullptr;
}

// The order matters: the object releases what it holds while still alive, then is destroyed, and
// only then does its memory go. For null the frame is not released either.
void CStageSetSetup::FreeCDraw(CHeapFrame* frame, CDrawBase* draw) {
  if (draw == nullptr) return;
  draw->Release();
  draw->~CDrawBase();
  frame->Release();
}
