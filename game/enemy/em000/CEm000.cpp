/*
 * Builds an enemy from the numbered items of its package and plays its vanishing, blinking and
 * death sequences. Setup checks the variant, then SetUpCommon binds models, motion, colours,
 * collision, tables and damage values as mpRow directs; SetUpAiToShadow follows because it needs
 * the bones attached there. Afterwards DeathHook19 and DeathSequence step the sequences whose flag
 * is active, each keeping a state and a timer in its own record. The sequences share the material
 * colours, the visibility of parts and the group fades, and a death ends by removing the enemy.
 */
#include "game/enemy/em000/CEm000.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/core/CGameLoader.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CNonPlayerDeathEffect.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em000/CEm001.h"
#include "game/enemy/em000/CEm002.h"
#include "game/enemy/em000/CEm003.h"
#include "game/enemy/em000/CEm004.h"
#include "game/player/CPlayer.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/model/CModel.h"
#include "low/KernelAssert.h"

namespace {

// Item numbers for CEmItems::Get. The body, attachment and equipment models have no constant here,
// since their numbers come from the row.
constexpr int kItemTextures = 0;
constexpr int kItemDeathModel = 4;
constexpr int kItemEquipTextures = 25;
constexpr int kItemMotion = 35;
constexpr int kItemTable = 38;
constexpr int kItemCollision = 39;
constexpr int kItemShapes = 40;
constexpr int kItemEffects = 41;
// Indexed with the class code masked by 3, which keeps the index inside the four names.
constexpr const char* kSources[4] = {"game/CEm000", "game/CEm001", "game/CEm002", "game/CEm003"};

// An angle in degrees as the nearest 16-bit angle: a half added, then floored, so that the head's
// negative spins round as the positive ones do (-1 degree is -182, not -181).
int Deg16(float degrees) { return static_cast<int>(std::floor(degrees * 65536.0f / 360.0f + 0.5f)); }

// A full turn is 65536 units, so 16384 becomes about 1.5708.
float Rad16(int16_t angle) { return static_cast<float>(angle) * 6.2831855f / 65536.0f; }

// Scales the three low bytes separately and drops the top byte, since alpha is kept apart.
// Fractions are cut off: 0x22242B at 0.5 gives 0x111215. Only 8 bits of each product are kept, so
// the factor must leave every channel at 255 or below.
uint32_t ScaleColour(uint32_t colour, float factor) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const auto c = static_cast<uint32_t>(static_cast<float>((colour >> shift) & 0xFF) * factor);
    out |= (c & 0xFF) << shift;
  }
  return out;
}

SEmColour ScaleColours(const SEmColour& c, float factor) {
  return {ScaleColour(c.colourA, factor), static_cast<int32_t>(static_cast<float>(c.alphaA) * factor),
          ScaleColour(c.colourB, factor), static_cast<int32_t>(static_cast<float>(c.alphaB) * factor)};
}

// Does nothing while the draw has no model, so colours written before a model is bound do not
// reach its materials.
void Paint(CDraw& draw, int record, const SEmColour& c) {
  if (draw.IsModelSet() == 0) return;
  draw.SetMaterialColorA(record, c.colourA);
  draw.SetMaterialAlphaA(record, c.alphaA);
  draw.SetMaterialColorB(record, c.colourB);
  draw.SetMaterialAlphaB(record, c.alphaB);
}

// Head flight rows: direction offset (16-bit, from the enemy's or the player's yaw), speeds,
// gravity, spin per frame in degrees.
struct SHeadRow {
  bool fromPlayer;
  // A full turn is 65536, so -16384 is a quarter turn. 0x8000 + 0x8000 is a whole turn, which the
  // uint16_t cast in launch reduces to 0: that head flies along the player's own yaw.
  int offset;
  float speed;
  float rise;
  float gravity;
  float spin[3];
};
// Mode 0 uses the first two rows one after the other; modes 1 and 2 use the third and fourth.
// RunHead relies on this order when it computes the index.
constexpr SHeadRow kHeadRows[4] = {
    {false, -16384, 1.0f, -1.0f, 0.0f, {0.0f, 0.0f, 0.0f}},     // mode 0, first 30 frames
    {false, -16384, 0.0f, 0.0f, -0.3f, {-2.0f, 1.2f, 3.0f}},    // mode 0 after them
    {true, 0x8000 + 0x8000, 20.0f, 3.0f, -0.3f, {4.7f, 1.0f, -1.0f}},
    {true, 0x8000 + 0x4000, 5.0f, 3.0f, -0.3f, {1.5f, 0.0f, 2.0f}},
};

}  // namespace

// WriteScaledDead uses both entries. The head-off and dismember deaths take only the first and
// pair it with the row's deadSecond.
const SEmColour kEmDeadColour[2] = {{0x22242B, 128, 0x546777, 110}, {0x637B8B, 110, 0x294051, 119}};

// The one set of rates fills both the normal and the guard rates, so guarding does not change them
// here.
SEnemyDamageParam EmDamageParam(const SEmDamageWords& words) {
  SEnemyDamageParam param;
  param.damage.rates = words.rates;
  param.damage.ignore[0] = words.filter[0];
  param.damage.ignore[1] = words.filter[1];
  param.damage.guardRates = words.rates;
  param.calc = words.calc;
  param.styleExp = words.styleExp;
  return param;
}

// ---- Items ----

void* CEmItems::Get(int n, uint32_t* size) const {
  // A bound loader record takes precedence over the raw package. The check for a negative number
  // covers only the package path, so callers with optional items test the number themselves.
  if (mpLoad != nullptr) return mpLoad->GetChunk(n, size);
  if (mpData == nullptr || n < 0) return nullptr;
  return PackageItem(mpData, mSize, static_cast<uint32_t>(n), size);
}

// Copies up to the first NUL or the end of the item, so the item need not be terminated. Longer
// text is cut to leave room for the NUL: with capacity 8, a 20-byte text gives 7 characters. If it
// returns false, out is untouched.
bool CEmItems::GetText(int n, char* out, uint32_t capacity) const {
  uint32_t size = 0;
  const auto* text = static_cast<const char*>(Get(n, &size));
  if (text == nullptr || capacity == 0) return false;
  const uint32_t limit = std::min(size, capacity - 1);
  uint32_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  std::memcpy(out, text, length);
  out[length] = '\0';
  return true;
}

// ---- Create ----

CEmItems EmItemsOf(void* package, const SEnemyCreateData* record) {
  CEmItems items;
  // A package held by the loader is read through its chunk record; any other package needs its
  // size looked up so that PackageItem gets the bounds.
  if (const SLoadOne* load = CEm000::LoaderRecordOf(package, record)) {
    items.Bind(load);
  } else {
    items.Bind(package, CNonPlayerDeath::LoadedPackageSize(package, record));
  }
  return items;
}

int EmModelJoints(const CEmItems& items, int n) {
  uint32_t size = 0;
  const void* model = items.Get(n, &size);
  return EmModelJoints(model, size);
}

// Reads the joint count from byte 17 of the model, so at least 18 bytes are needed. A missing or
// shorter model gives -1, which cannot be confused with a count of 0.
int EmModelJoints(const void* model, uint32_t size) {
  constexpr uint32_t kJointByte = 17;
  if (model == nullptr || size <= kJointByte) return -1;
  return static_cast<const uint8_t*>(model)[kJointByte];
}

// Finds the loader's entry for the enemy's load group and accepts it only if its data pointer is
// this very package. Null means the package has to be read without a loader record.
const SLoadOne* CEm000::LoaderRecordOf(const void* package, const SEnemyCreateData* record) {
  const CGameMediator* context = GetGameMediator();
  CGameLoader* loader = context != nullptr && context->mpGameW != nullptr ? context->mpGameW->mpGameLoader : nullptr;
  if (loader == nullptr || package == nullptr || record == nullptr) return nullptr;
  SLoadOneGame* one = loader->Find(GAME_LOAD_ENEMY, CFactoryEnemy::GetLoadGroup(record->EnemyID));
  return one != nullptr && one->loadOne != nullptr && one->loadOne->data == package ? one->loadOne : nullptr;
}

CNonPlayer* CEm000::Create(SEnemyCreateData* record, void* package) {
  return CreateClass<CEm000>(record, package, LoaderRecordOf(package, record), 0);
}

// A null load record is passed on as null data. A class kind outside 0 to 4 creates nothing and
// gives null.
CNonPlayer* CEm000::CreateFrom(int classKind, SEnemyCreateData* record, const SLoadOne* load) {
  void* data = load != nullptr ? load->data : nullptr;
  switch (classKind) {
    case 0: return CreateClass<CEm000>(record, data, load, 0);
    case 1: return CreateClass<CEm001>(record, data, load, 0);
    case 2: return CreateClass<CEm002>(record, data, load, 0);
    case 3: return CreateClass<CEm003>(record, data, load, 0);
    case 4: return CreateClass<CEm004>(record, data, load, 4);
    default: return nullptr;
  }
}

// ---- Set-up ----

void CEm000::Setup() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = mpRow->classCode;
  // Must come before SetUpCommon, which picks its models by variant and reads the row's data.
  if (!KnownVariant()) {
    // No model data for an id outside the class's four.
    KernelAssert(false, "false", kSources[mpRow->classCode & 3], mpRow->assertLine);
    FailSetup();
    return;
  }
  // SetUpCommon has already called FailSetup on each path that returns false, so nothing more is
  // reported here.
  if (!SetUpCommon()) return;
  SetUpAiToShadow(1);
}

// Order matters: the models come first because attaching them fills mpJointWork, which the cloth,
// the collision and later the AI read. A missing body, attachment model or equipment fails the
// set-up; missing effects, cloth text, collision or table data is tolerated and leaves that
// feature out.
bool CEm000::SetUpCommon() {
  const SEmSimpleRow& row = *mpRow;
  const SEmSimpleData& data = *row.data;
  const int variant = Variant();
  uint32_t size = 0;
  if (void* effects = mItems.Get(kItemEffects, &size)) EffectSystemLoadPack(effects, size, 2);

  // Body.
  uint32_t texSize = 0;
  const void* textures = mItems.Get(kItemTextures, &texSize);
  uint32_t motionSize = 0;
  const void* motion = mItems.Get(kItemMotion, &motionSize);
  // Kept as a member because its address is handed to the death parameters, the character tables
  // and the vanish effect, which need it beyond this call.
  mMotion = SMotionBank{motion, motionSize};
  mDeathParam[0] = textures;
  mDeathTexturesSize = texSize;
  mDeathParam[1] = &mMotion;
  void* body = mItems.Get(row.bodyModel);
  // Bound with the texture flag: the model keeps a palette per texture, which the colour records
  // of the set-up, the blink and the deaths tint.
  mDrawBody.SetTexFlag(1);
  if (body == nullptr || !mDrawBody.SetModel(body, textures, texSize)) {
    FailSetup();
    return false;
  }
  const char* source = kSources[row.classCode & 3];
  if (!AttachToBones(mDrawBody, &mMotion, mpJointWork, NPD_JOINT_REACHABLE, source, __LINE__)) {
    FailSetup();
    return false;
  }

  // Cloth attachments of variants 0 and 1.
  for (int i = 0; i < 2; ++i) {
    // Skipped attachments get neither a model nor a presence mark, which is why later loops test
    // mSubPresent before touching mDrawSub.
    if (variant > 1 || row.attachment[i].model < 0) continue;
    mSubPresent[i] = 1;
    mSubJoint[i] = row.attachment[i].bone;
    void* model = mItems.Get(row.attachment[i].model);
    mDrawSub[i].SetTexFlag(1);
    if (model == nullptr || !mDrawSub[i].SetModel(model, textures, texSize)) {
      FailSetup();
      return false;
    }
    // The body owns the first NPD_JOINT_REACHABLE entries and each attachment the next six, so the
    // second one starts at NPD_JOINT_REACHABLE + 6.
    CBone** bones = &mpJointWork[NPD_JOINT_REACHABLE + 6 * i];
    if (!AttachToBones(mDrawSub[i], &mMotion, bones, 6, source, __LINE__)) {
      FailSetup();
      return false;
    }
    mChain[i].Init();
    uint32_t textSize = 0;
    if (mItems.Get(row.attachment[i].cloth, &textSize) != nullptr) {
      // The extra byte is for the terminator: a 300-byte item gets 301 bytes, so GetText can copy
      // all 300 characters.
      std::vector<char> text(static_cast<size_t>(textSize) + 1);
      if (mItems.GetText(row.attachment[i].cloth, text.data(), static_cast<uint32_t>(text.size()))) {
        mChain[i].LoadParam(bones, 6, text.data(), 0);
      }
    }
  }

  // Done after the body and the attachments have their models, because Paint skips a draw without
  // one.
  WriteColours(row.setupColour[0], row.setupColour[1]);

  // Equipment.
  uint32_t equipTexSize = 0;
  const void* equipTextures = mItems.Get(kItemEquipTextures, &equipTexSize);
  // Variants 0 and 1 share the first equipment model; the others take the second.
  void* equipment = mItems.Get(row.equipment[variant < 2 ? 0 : 1]);
  if (equipment == nullptr || !mDrawExtra.SetModel(equipment, equipTextures, equipTexSize)) {
    FailSetup();
    return false;
  }
  mExtraShown = 1;

  ShowBody();

  // Placement.
  mPos = mEnemyCreateData.Pos;
  SetYaw16(mEnemyCreateData.RotY);
  mScale = FVECTOR{1.0f, row.scaleY, row.scaleZ, 1.0f};

  mBodyTransform.Reset();
  mBodyTransform.mTrans = mPos;
  mBodyTransform.CalcMatrix(0);
  mOffsetTransform.Reset();
  mOffsetTransform.SetTrans(-15.0f, -61.399399f, -18.932699f);
  mOffsetTransform.SetRot(0.20725785f, 0.0f, 0.0f);
  mOffsetTransform.CalcMatrix(0);
  // This is a copy, so a later change to mOffsetTransform does not reach mExtraMatrix by itself.
  mExtraMatrix = *mOffsetTransform.GetMatrix();

  // Collision: every volume of the list follows its joint and hands its hits to the damage record.
  // The body volumes are there from the start, until the character table's first motion sets its
  // own; an attack volume strikes only when the table switches it on with its attack status.
  uint32_t listSize = 0;
  uint32_t shapesSize = 0;
  const auto* list = static_cast<const uint8_t*>(mItems.Get(kItemCollision, &listSize));
  const auto* shapes = static_cast<const uint8_t*>(mItems.Get(kItemShapes, &shapesSize));
  // Needs the bones attached above. Only the body's joints are listed, so a volume cannot follow
  // an attachment bone, and an absent bone leaves a null entry.
  for (int j = 0; j < NPD_JOINT_REACHABLE; ++j) mJointMatrices[j] = mpJointWork[j] != nullptr ? mpJointWork[j]->mpWorld : nullptr;
  if (list != nullptr && shapes != nullptr &&
      mCollision.Init(list, listSize, shapes, shapesSize, 2, data.attackStatus, EM_SIMPLE_STATUS_ROWS, this, &mDamage)) {
    mCollision.mScale = mScale.y;  // the volumes grow with the body
    // The count comes from the size of the list; a trailing piece shorter than one entry is
    // ignored by the division.
    for (uint32_t n = 0; n < listSize / COLLISION_ENTRY_BYTES; ++n) {
      if ((list[COLLISION_ENTRY_BYTES * n] & COLLISION_ENTRY_ATTACK) != 0) continue;
      mCollision.SetCollision(static_cast<int>(n), -1, mJointMatrices, NPD_JOINT_REACHABLE);
    }
  }

  // Character tables: slot 0 without collision, slot 1 with it; its volumes sit on the body joints
  // their collision entries name.
  uint32_t tableSize = 0;
  const void* table = mItems.Get(kItemTable, &tableSize);
  mTableModels[0] = mDrawBody.GetModel();
  for (int layer = 0; layer < 2; ++layer) {
    // A layer whose Init fails, or that has no table data, is simply left without a selected
    // table.
    if (table != nullptr &&
        mTable[layer].Init(table, tableSize, layer, 1, &mMotion, 1, &mDrawBody, layer == 1 ? nullptr : mTableModels,
                           layer == 1 ? 0 : 1, &mSpeed, layer == 1 ? &mCollision : nullptr)) {
      mTable[layer].SetTable(0, 0);
    }
  }
  SetMotionTables(data.motionA, EM_SIMPLE_MOTION_A, data.motionB, EM_SIMPLE_MOTION_B);

  // Damage parameters: an override (times 10, at most 20000) where the class takes one.
  const auto override = static_cast<uint32_t>(mEnemyCreateData.Param[0]);
  // Zero means no override. A value of 150 gives 1500 hit points, while 3000 would give 30000 and
  // is capped at 20000. The other damage words stay those of the override record.
  if (data.damageOverride != nullptr && override != 0) {
    // Works on a copy, since the record behind data.damageOverride belongs to the row's data and
    // not to this enemy.
    SEmDamageWords words = *data.damageOverride;
    words.calc.hp = std::min(static_cast<float>(override) * 10.0f, 20000.0f);
    mDamageParam = EmDamageParam(words);
  } else {
    mDamageParam = EmDamageParam(*data.damage);
  }
  return true;
}

// Takes bones 3, 5 and 14 from mpJointWork, so the body must already be attached. The AI receives
// the addresses of the collision and the speed, both members of this enemy.
void CEm000::SetUpAiToShadow(int calcMode) {
  const SEmSimpleData& data = *mpRow->data;
  mpCom = &mCom;
  mCom.Init(&mEnemyCreateData, data.ai, this, this, mpJointWork, &mCollision, &mSpeed);
  // Lock-on on bone 3.
  SetUpDamageAndLockOn(&mCom, calcMode, mpJointWork[3]);

  // Bone 5 looks at the main player's head while there is one; bones 3 and 14 aim at points A/B.
  LookAtPlayerHead(&mLook[0], mpJointWork[5]);
  AimAtPoints(&mLook[1], mpJointWork[3], mAim, std::cos(1.5707963f));
  AimAtPoints(&mLook[2], mpJointWork[14], mAim, std::cos(1.5707963f));

  CGameMediator* context = GetGameMediator();
  // The shadow follows the enemy and ends by itself once the enemy is gone.
  if (context == nullptr || context->mNoShadow == 0) EfcShadowCreate(0, this, 2.5f);
}

// ---- Show and hide ----

void CEm000::HideBody() {
  if (mDrawBody.IsModelSet() != 0) mDrawBody.GetModel()->HideAllParts();
  for (int i = 0; i < 2; ++i) {
    if (mSubPresent[i] != 0 && mDrawSub[i].IsModelSet() != 0) mDrawSub[i].GetModel()->HideAllParts();
  }
  if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
}

void CEm000::ShowBody() {
  if (mDrawBody.IsModelSet() != 0) {
    // Everything is shown first and the row's showHides are hidden again, since the reverse order
    // would reveal them. The variant check guards the read of mpRow.
    mDrawBody.GetModel()->ShowAllParts();
    if (KnownVariant()) {
      for (const int8_t part : mpRow->showHides) {
        if (part >= 0) mDrawBody.HidePart(part);
      }
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (mSubPresent[i] != 0 && mDrawSub[i].IsModelSet() != 0) mDrawSub[i].GetModel()->ShowAllParts();
  }
  if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->ShowAllParts();
}

void CEm000::WriteColours(const SEmColour& first, const SEmColour& second) {
  mColour[0] = first;
  // If colourRecord is 0, the second colour replaces the first, so the order of these writes
  // counts. The attachments receive only the second colour.
  mColour[mpRow->colourRecord] = second;
  Paint(mDrawBody, 0, first);
  Paint(mDrawBody, mpRow->colourRecord, second);
  for (int i = 0; i < 2; ++i) {
    if (mSubPresent[i] != 0) Paint(mDrawSub[i], mpRow->colourRecord, second);
  }
}

// Factor 0 gives black with alpha 0 and factor 1 the full dead colours, because the alphas are
// scaled along with the channels.
void CEm000::WriteScaledDead(float factor) {
  WriteColours(ScaleColours(kEmDeadColour[0], factor), ScaleColours(kEmDeadColour[1], factor));
}

void CEm000::HideList(const SEmPartList& list) {
  for (const int8_t part : list.parts) {
    // A negative number marks an unused place in the list and is passed over.
    if (part >= 0 && mDrawBody.IsModelSet() != 0) mDrawBody.HidePart(part);
  }
}

void CEm000::ShowList(const SEmPartList& list) {
  for (const int8_t part : list.parts) {
    if (part >= 0 && mDrawBody.IsModelSet() != 0) mDrawBody.ShowPart(part);
  }
}

// ---- Slot 19: vanish, hide, blink ----

void CEm000::DeathHook19() {
  // The three sequences run independently, each returning at once while its flag is clear. RunHide
  // and RunBlink change the same parts, so the later call decides if both act.
  RunVanish();
  RunHide();
  RunBlink();
}

void CEm000::RunVanish() {
  SSequence& flag = mSequence[NPD_SEQ_DEATH_EFFECT];
  SRecord& r = mRecord[NPD_SEQ_DEATH_EFFECT];
  if (flag.active == 0) return;
  if (r.state == 0) {
    for (int i = 0; i < 2; ++i) {
      CBone* joint = GetJoint(mSubJoint[i]);
      if (mSubPresent[i] == 0 || mDrawSub[i].IsModelSet() == 0 || joint == nullptr) continue;
      mChain[i].mRate = mSpeed;
      // The cloth is switched off while the attachment's matrices are computed from its joint,
      // then on again, so it does not take part in that placement.
      mChain[i].mEnable = 0;
      mDrawSub[i].CalcMatrix(joint->mpWorld);
      mChain[i].mEnable = 1;
    }
    SDeathEffectParam param{};
    param.owner = this;
    param.model = mItems.Get(kItemDeathModel);
    param.textures = mDeathParam[0];
    param.texturesSize = mDeathTexturesSize;
    param.motion = &mMotion;
    param.joints = mpJointWork;
    param.jointCount = NPD_JOINT_REACHABLE;
    // If no effect can be created, the timer below still runs, so the sequence ends at the same
    // time either way.
    if (CNonPlayerDeathEffect* ghost = CNonPlayerDeathEffect::Create(&param)) {
      ghost->Start();
      Keep(NPD_KEPT_DEATH_EFFECT, ghost);
      DrawNormal();
    }
    // At speed 1 the sequence finishes on the 64th call after this one.
    r.timer = 64.0f;
    r.state = 1;
  } else if (r.state == 1) {
    r.timer -= mSpeed;
    if (r.timer <= 0.0f) {
      DrawNormal();
      // The finished state stays in the record: if the flag is raised again without a reset of the
      // state, the next call just clears it.
      r.state = SEQ_DONE;
      flag.active = 0;
    }
  } else {
    flag.active = 0;
  }
}

void CEm000::RunHide() {
  SSequence& flag = mSequence[NPD_SEQ_VANISH];
  SRecord& r = mRecord[NPD_SEQ_VANISH];
  if (flag.active == 0) return;
  if (r.state == 0) {
    // The reaction and the hiding happen once, on the first call; the body returns after 40 units
    // of mSpeed.
    SetReaction(8, &mPos);
    HideBody();
    r.timer = 40.0f;
    r.state = 1;
  } else if (r.state == 1) {
    r.timer -= mSpeed;
    if (r.timer <= 0.0f) {
      ShowBody();
      r.state = 2;
      flag.active = 0;
    }
  } else {
    flag.active = 0;  // ran once already
  }
}

// Hides the body for 30 units, shows it, then tints it with the dead colours for another 30 before
// restoring the set-up colours.
void CEm000::RunBlink() {
  SSequence& flag = mSequence[NPD_SEQ_BLINK];
  SRecord& r = mRecord[NPD_SEQ_BLINK];
  if (flag.active == 0) return;
  switch (r.state) {
    case 0:
      HideBody();
      r.timer = 30.0f;
      r.state = 1;
      break;
    case 1:
      r.timer -= mSpeed;
      if (r.timer <= 0.0f) {
        ShowBody();
        r.timer = 30.0f;
        r.state = 2;
      }
      break;
    case 2:
      // The timer counts down, so the tint starts at the full dead colours and darkens: at speed 1
      // the factors are 1, 29/30 and so on to 1/30.
      WriteScaledDead(r.timer / 30.0f);
      r.timer -= mSpeed;
      if (r.timer <= 0.0f) {
        // Needed because the tint also overwrote mColour, not just the materials.
        WriteColours(mpRow->setupColour[0], mpRow->setupColour[1]);
        r.state = 3;
        flag.active = 0;
      }
      break;
    default: flag.active = 0; break;
  }
}

// ---- Slot 20: the deaths ----

void CEm000::DeathSequence() {
  // Each death can remove the enemy, so IsGone is asked before the next one starts. The group
  // fades run without that check, and after the first three deaths, so a group those start gets
  // its first fade step in the same call.
  RunHeadOff();
  if (!IsGone()) RunDismember();
  if (!IsGone()) RunFade();
  RunGroupFades();
  if (!IsGone()) RunCrush();
}

void CEm000::End() {
  HideBody();
  Remove();
}

// Negative arguments mean nothing to do for that slot. Only the fade's switch is set here:
// RunGroupFades continues from whatever mPartFadeValue holds, so that value must be prepared
// beforehand.
void CEm000::GroupStep(int a, int b, int group) {
  if (a >= 0) SetReaction(a, &mPos);
  if (b >= 0) SetReaction(b, &mPos);
  if (group >= 0) mPartFadeOn[group] = 1;
}

void CEm000::RunHeadOff() {
  SSequence& flag = mSequence[NPD_SEQ_CLASS];
  SRecord& r = mRecord[NPD_SEQ_CLASS];
  if (flag.active == 0) return;
  // The timer is read before this call's mSpeed is added. At most one state passes per call, even
  // when a large step crosses two limits.
  const float t = r.timer;
  switch (r.state) {
    case 0:
      // The sequence's own state selects the flight. Values outside 0 to 2 make RunHead return at
      // once, so the death then runs without a flying head.
      mHead.mode = flag.state;
      WriteColours(kEmDeadColour[0], mpRow->deadSecond);
      HideList(mpRow->headHides);
      // The reverse of ShowBody: the row's normally hidden parts appear as the headHides parts go.
      for (const int8_t part : mpRow->showHides) {
        if (part >= 0 && mDrawBody.IsModelSet() != 0) mDrawBody.ShowPart(part);
      }
      SetReaction(105, &mPos);
      if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
      mHead.flight = 0.0f;
      mHead.sub = 0;
      mHead.phase = 1;
      r.timer = 0.0f;
      r.state = 1;
      break;
    case 1:
      if (t >= 30.0f) {
        GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
        r.state = 2;
      }
      break;
    case 2:
      if (t >= 110.0f) {
        GroupStep(204, -1, 4);
        r.state = 3;
      }
      break;
    case 3:
      if (t >= 115.0f) {
        GroupStep(206, -1, 5);
        r.state = 4;
      }
      break;
    case 4:
      if (t >= 120.0f) {
        End();
        r.state = SEQ_DONE;
        flag.active = 0;
        // Returns before RunHead, so that the head is no longer moved once the enemy has been
        // removed.
        return;
      }
      break;
    default: flag.active = 0; return;
  }
  // Also reached from state 0, so the head is launched in the call that starts the death.
  RunHead();
  r.timer += mSpeed;
}

// Ties bone 2 to the flying head. The constraint keeps a pointer to mHead.matrix and the bone
// keeps one to mHeadCns, so both must outlive the call, which is why they are members.
void CEm000::HandHeadToConstraint() {
  CBone* bone = mpJointWork[2];
  if (bone == nullptr) return;
  mHeadCns.Init();
  // The bone takes the flying head's matrix as its world matrix.
  mHeadCns.mMode = CNS_MATRIX_EXTERNAL;
  mHeadCns.mpMatrix = &mHead.matrix;
  Vu0UnitMatrix(&mHeadCns.mOffset);
  mHeadCns.mEnable = 1;
  bone->mpConstraint = &mHeadCns;
}

// Sub 0 launches the head, 1 waits for time to pass, 2 flies, 3 starts the fades on landing and 4
// holds the head in place.
void CEm000::RunHead() {
  SHead& h = mHead;
  if (h.mode < 0 || h.mode > 2) return;
  // Mode 0 gives row 0 in phase 1 and row 1 afterwards; mode 1 gives row 2 and mode 2 row 3.
  auto rowFor = [&]() -> const SHeadRow& { return kHeadRows[h.mode == 0 ? (h.phase == 1 ? 0 : 1) : h.mode + 1]; };
  auto launch = [&](const SHeadRow& row) {
    int base = Yaw16();
    if (row.fromPlayer) {
      CPlayer* player = EmMainPlayer();
      // Without a main player the enemy's own yaw is used as the base.
      base = player != nullptr ? static_cast<int16_t>(GetEnemyYaw(player)) : base;
    }
    const auto dir = static_cast<uint16_t>(base + row.offset);
    // With yaw 0 and the first row, dir is 49152, whose sine is -1 and cosine 0, so the velocity
    // is (-1, -1, 0).
    h.vel = FVECTOR{Vu0SinAngle16(dir) * row.speed, row.rise, Vu0CosAngle16(dir) * row.speed, 0.0f};
    h.acc = FVECTOR{0.0f, row.gravity, 0.0f, 0.0f};
  };
  switch (h.sub) {
    case 0: {
      h.spin[0] = 0;
      h.spin[1] = Yaw16();
      h.spin[2] = 0;
      const FMATRIX* head = mpJointWork[2] != nullptr ? mpJointWork[2]->mpWorld : nullptr;
      // Starts from the translation row of the head bone's world matrix, or from the enemy's
      // position if there is no such matrix.
      h.pos = head != nullptr ? FVECTOR{head->m[3][0], head->m[3][1], head->m[3][2], 1.0f} : mPos;
      launch(rowFor());
      h.flight = 0.0f;
      h.sub = 1;
      break;
    }
    case 1:
      h.flight += mSpeed;
      // With a positive mSpeed this passes on the first call; at speed 0 the head waits.
      if (h.flight > 0.0f) {
        h.flight = 0.0f;
        h.sub = 2;
      }
      break;
    case 2: {
      const SHeadRow& row = rowFor();
      const bool firstPhase = h.mode == 0 && h.phase == 1;
      if (!firstPhase) {
        // The cast wraps the angle into 16 bits. A spin of -2 degrees adds -364 on each call.
        for (int k = 0; k < 3; ++k) h.spin[k] = static_cast<int16_t>(h.spin[k] + Deg16(row.spin[k]));
      }
      // The matrix is rebuilt from the accumulated angles each time, which clears its translation;
      // both ways out of this step therefore write row 3 again.
      Vu0UnitMatrix(&h.matrix);
      Vu0RotMatrixZ(&h.matrix, &h.matrix, Rad16(h.spin[2]));
      Vu0RotMatrixX(&h.matrix, &h.matrix, Rad16(h.spin[0]));
      Vu0RotMatrixY(&h.matrix, &h.matrix, Rad16(h.spin[1]));
      // Gravity goes into the velocity before the move, so it already affects the first step.
      // Velocity and spin are applied once per call, while the flight time counts mSpeed.
      h.vel = FVECTOR{h.vel.x + h.acc.x, h.vel.y + h.acc.y, h.vel.z + h.acc.z, 0.0f};
      h.prev = h.pos;
      h.pos = FVECTOR{h.pos.x + h.vel.x, h.pos.y + h.vel.y, h.pos.z + h.vel.z, 1.0f};
      bool landed = false;
      if (!firstPhase) {
        if (CCollisionScr* scenery = EmScenery()) {
          // The line is tested 30 units lower in y than the head, so the head stops that far above
          // the surface it meets. The first phase of mode 0 skips the test altogether.
          const FVECTOR from{h.prev.x, h.prev.y - 30.0f, h.prev.z, 1.0f};
          const FVECTOR to{h.pos.x, h.pos.y - 30.0f, h.pos.z, 1.0f};
          FVECTOR hit;
          SCollisionPoly poly{};
          landed = scenery->CheckLine(&from, &to, &hit, &poly, 4);
        }
      }
      if (landed) {
        // The head stays where it was before the step that hit.
        h.pos = h.prev;
        h.matrix.m[3][0] = h.pos.x;
        h.matrix.m[3][1] = h.pos.y;
        h.matrix.m[3][2] = h.pos.z;
        h.sub = 3;
        break;
      }
      h.matrix.m[3][0] = h.pos.x;
      h.matrix.m[3][1] = h.pos.y;
      h.matrix.m[3][2] = h.pos.z;
      HandHeadToConstraint();
      if (firstPhase) {
        h.flight += mSpeed;
        // The comparison is strict: at speed 1 the 30th step leaves flight at 30 and the 31st
        // switches. The relaunch replaces the drift by zero velocity and gravity of -0.3, so the
        // head falls from where it is.
        if (h.flight > 30.0f) {
          h.phase = 2;
          launch(kHeadRows[1]);
        }
      }
      break;
    }
    case 3:
      HandHeadToConstraint();
      // Groups 0 to 3 begin to fade on landing, not at a set time; RunHeadOff's timer starts
      // groups 4 and 5. Moving on to sub 4 ensures this happens once.
      GroupStep(200, 202, 0);
      GroupStep(203, 201, 1);
      GroupStep(205, -1, 2);
      GroupStep(-1, -1, 3);
      h.sub = 4;
      break;
    default: HandHeadToConstraint(); break;
  }
}

void CEm000::RunDismember() {
  SSequence& flag = mSequence[NPD_SEQ_BURST];
  SRecord& r = mRecord[NPD_SEQ_BURST];
  if (flag.active == 0) return;
  // The time at which each state's step is due, indexed by the state. One step at most is taken
  // per call, so after a long frame the overdue ones follow on successive calls.
  static constexpr float kAt[8] = {0.0f, 5.0f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f, 60.0f};
  // Tested before kAt is indexed, because the table has only eight entries.
  if (r.state >= 8) {
    flag.active = 0;
    return;
  }
  if (r.state == 0) r.timer = 0.0f;
  const float t = r.timer;
  if (t >= kAt[r.state]) {
    switch (r.state) {
      case 0:
        WriteColours(kEmDeadColour[0], mpRow->deadSecond);
        SetReaction(105, &mPos);
        if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
        GroupStep(200, -1, 0);
        break;
      case 1: GroupStep(202, 203, 1); break;
      case 2: GroupStep(201, -1, 2); break;
      case 3: GroupStep(205, -1, 3); break;
      case 4:
        GroupStep(204, -1, 4);
        // The reward comes at time 20, well before the removal at 60, and the state advance below
        // keeps it from being given twice.
        GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
        break;
      case 5: GroupStep(206, -1, 5); break;
      // Has no action of its own; it only leads on to the final state, which waits for 60.
      case 6: break;
      default:
        End();
        r.state = SEQ_DONE;
        flag.active = 0;
        return;
    }
    ++r.state;
  }
  r.timer += mSpeed;
}

void CEm000::RunFade() {
  SSequence& flag = mSequence[NPD_SEQ_BURN];
  SRecord& r = mRecord[NPD_SEQ_BURN];
  if (flag.active == 0) return;
  struct Step {
    float at;
    int a, b, group;
  };
  // States 3 to 8 use entries 0 to 5. State 8 fires at 115 and advances to 9, where the enemy is
  // removed at 120.
  static constexpr Step kSteps[6] = {{90.0f, 200, -1, 0},  {95.0f, 202, 203, 1}, {100.0f, 201, -1, 2},
                                     {105.0f, 205, -1, 3}, {110.0f, 204, -1, 4}, {115.0f, 206, -1, 5}};
  const float t = r.timer;
  // The states do not run in numeric order: 0, 1, 2, 10, then 3 to 8, and 9 last.
  switch (r.state) {
    case 0:
      r.timer = 0.0f;
      r.state = 1;
      break;
    case 1:
    case 2:
      // Rises from nearly black to the full dead colours over 60 units; the reward at 30 falls
      // halfway, at factor 0.5, without interrupting the tint.
      WriteScaledDead(t / 60.0f);
      if (r.state == 1 && t >= 30.0f) {
        GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
        r.state = 2;
      } else if (r.state == 2 && t >= 60.0f) {
        r.state = 10;
      }
      break;
    case 10:
      if (t >= 70.0f) {
        SetReaction(105, &mPos);
        if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
        r.state = 3;
      }
      break;
    case 9:
      if (t >= 120.0f) {
        End();
        r.state = SEQ_DONE;
        flag.active = 0;
        return;
      }
      break;
    default:
      if (r.state >= 3 && r.state <= 8) {
        const Step& s = kSteps[r.state - 3];
        if (t >= s.at) {
          GroupStep(s.a, s.b, s.group);
          ++r.state;
        }
      } else {
        flag.active = 0;
        return;
      }
      break;
  }
  r.timer += mSpeed;
}

// Lowers each active group's alpha by 64 per call, regardless of mSpeed, and hides the parts on
// the call after the value drops below 1. Starting from 128, the parts get alpha 128, then 64, and
// are hidden on the third call.
void CEm000::RunGroupFades() {
  for (int g = 0; g < NPD_PART_GROUPS; ++g) {
    if (mPartFadeOn[g] == 0) continue;
    const SEmPartList& list = mpRow->groups[g];
    const bool alpha = mPartFadeValue[g] >= 1;
    auto touch = [&](CDraw& draw, int part) {
      if (draw.IsModelSet() == 0) return;
      if (alpha) {
        SetFadePartAlpha(draw, part, mPartFadeValue[g]);
      } else {
        draw.HidePart(part);
      }
    };
    for (const int8_t part : list.parts) {
      if (part >= 0) touch(mDrawBody, part);
    }
    // An attachment fades as a whole through its part 0, together with the one body group marked
    // for it.
    if (list.attachments != 0 && Variant() <= 1) {
      for (int i = 0; i < 2; ++i) {
        if (mSubPresent[i] != 0) touch(mDrawSub[i], 0);
      }
    }
    if (alpha) {
      mPartFadeValue[g] -= 64;
    } else {
      mPartFadeValue[g] = 0;
      // The value is left at 0, so switching the group on again would hide its parts at once
      // without a fade.
      mPartFadeOn[g] = 0;
    }
  }
}

void CEm000::RunCrush() {
  SSequence& flag = mSequence[NPD_SEQ_SHATTER];
  SRecord& r = mRecord[NPD_SEQ_SHATTER];
  if (flag.active == 0) return;
  CModel* model = mDrawBody.IsModelSet() != 0 ? mDrawBody.GetModel() : nullptr;
  const SEmPartList& parts = mpRow->crushed;
  if (r.state == 0) {
    if (model != nullptr) {
      // Only the parts to be crushed stay visible; the rest of the body, the attachments and the
      // equipment vanish immediately.
      model->HideAllParts();
      for (const int8_t part : parts.parts) {
        if (part >= 0) mDrawBody.ShowPart(part);
      }
    }
    for (int i = 0; i < 2; ++i) {
      if (mSubPresent[i] != 0 && mDrawSub[i].IsModelSet() != 0) mDrawSub[i].GetModel()->HideAllParts();
    }
    if (mDrawExtra.IsModelSet() != 0) mDrawExtra.GetModel()->HideAllParts();
    for (int k = 0; k < NPD_CRUSH_MAX; ++k) {
      const int part = parts.parts[k];
      mCrushStarted[k] = 0;
      if (part < 0) continue;
      if (model != nullptr && mCrush[k].Setup(model, part, 0x10000000)) {
        mCrushStarted[k] = 1;
      } else if (model != nullptr) {
        // A part that cannot be set up for crushing is hidden, as it would otherwise remain whole
        // among the pieces.
        mDrawBody.HidePart(part);
      }
    }
    r.timer = 0.0f;
    r.state = 1;
  } else if (r.state == 1 || r.state == 2) {
    for (int k = 0; k < NPD_CRUSH_MAX; ++k) {
      if (mCrushStarted[k] == 0) continue;
      mCrush[k].StartAt(&mFlyTarget, 0x01011000, &mFlyParam);
      mCrush[k].Update();
    }
    // Strict comparisons: at speed 1 the reward comes when the timer reads 31 and the end when it
    // reads 101.
    if (r.state == 1 && r.timer > 30.0f) {
      GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
      r.state = 2;
    } else if (r.state == 2 && r.timer > 100.0f) {
      r.state = 3;
    }
  }
  // A separate test rather than an else, so that the state set just above ends the sequence in the
  // same call. The attachments and equipment were hidden at the start, so only the body is left to
  // hide.
  if (r.state == 3) {
    if (model != nullptr) model->HideAllParts();
    Remove();
    r.state = SEQ_DONE;
    flag.active = 0;
    return;
  }
  if (r.state >= SEQ_DONE) {
    flag.active = 0;
    return;
  }
  r.timer += mSpeed;
}
