// The weapon base: the weapon ids' tables, the hold tables, the operations every weapon class
// shares, and the equipment and player operations that live beside the weapon code.
#include "game/player/CPlayerWeapon.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "game/effect/CAfterImage.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/SPlayerClass.h"
#include "game/weapon/CPlWp2Sword.h"
#include "game/weapon/CPlWpFight.h"
#include "game/weapon/CPlWpGuitar.h"
#include "game/weapon/CPlWpGun.h"
#include "game/weapon/CPlWpKesrinSword.h"
#include "game/weapon/CPlWpNunchaku.h"
#include "game/weapon/CPlWpOrynSword.h"
#include "game/weapon/CPlWpSword.h"
#include "game/player/CPlayer.h"
#include "game/core/CSystemData.h"
#include "game/effect/EffectSystem.h"
#include "game/core/GameServices.h"
#include "game/player/SPlayerStatus.h"
#include "high/motion/CBone.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"
#include "win32/WinInstallFiles.h"
#include "win32/WinTextLines.h"

namespace {

// Holds the work that the weapon classes share, from loading to drawing, and converts the stored
// equipment record to and from a player's status. Hold records are filled on the first request,
// from built-in values and then a text file. BuildHoldMatrix and its variants turn a record into a
// matrix and note the player bone it hangs on; PlayerBoneMatrix then finds that bone's matrix.
// PlWpSetIdentity must come first, since file lookups, visibility tests and draw requests read
// mpPlayer. RequestDraw, SetColorEffect and SetOtMode act on the draws in mpDrawList. CPlayer's
// resets and cloth settings come last.
constexpr const char* SOURCE = "game/CPlayerWeapon";
constexpr char kHoldFile[] = "data2/weapon_holds.txt";

}  // namespace

// IsInHand compares these with the main motion id shifted right by 8. For weapon id 5 the banks
// are 8 and 18, so motion 0x1205 (bank 18) counts as in hand. From id 10 on, both tables give the
// same bank.
const int32_t PlWpMotionBankA[PLWP_ID_NUM] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 27, 28, 29, 30, 31};
const int32_t PlWpMotionBankB[PLWP_ID_NUM] = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31};
// Ids 5 to 10 count as guns. IsShown uses this to decide whether a weapon follows the melee slot
// or the gun slot.
const int32_t PlWpGunFlag[PLWP_ID_NUM] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
const uint8_t PlWpShownIdle[PLWP_ID_NUM][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 0}, {0, 0},
                                               {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};

// Indexed by class, not by weapon id, and in the same order as kClassNames below. A new class
// needs its entry at the same position in both.
PlayerWeaponCreate gPlayerWeaponCreate[PLWP_CLASS_NUM] = {
    CPlWpSword::Create, CPlWpNunchaku::Create, CPlWp2Sword::Create, CPlWpGuitar::Create, CPlWpFight::Create,
    CPlWpNewKesrinSword::Create, CPlWpKesrinSword::Create,
    CPlWpGun::Create, CPlWpShotGun::Create, CPlWpLaser::Create, CPlWpRifle::Create, CPlWpVexaGun::Create,
    CPlWpSunderblade::Create, CPlWpOrynSword::Create};

// ---- Hold tables ----

namespace {

// The names of the classes in the hold file, by class.
constexpr const char* kClassNames[PLWP_CLASS_NUM] = {
    "sword", "nunchaku", "2sword", "guitar", "fight", "newkesrinsword", "kesrinsword",
    "gun",   "shotgun",  "laser",  "rifle",  "vexagun", "sunderblade", "orynsword"};

// The number of hold indexes a class accepts. ParseHoldLine refuses file lines at or above it, and
// HoldRecord refuses lookups there. For the gun it must stay above 50, the highest index
// CompileGunHolds fills.
constexpr int HoldCount(int klass) {
  return klass == PLWP_GUN || klass == PLWP_NUNCHAKU ? PLWP_HOLDS_COSTUME
         : klass == PLWP_NEWKESRIN_SWORD             ? PLWP_HOLDS_MAX
                                                     : PLWP_HOLDS;
}

// Lines of these classes must carry a second part. For the others, extra words on the line get it
// refused.
constexpr bool TwoPart(int klass) {
  return klass == PLWP_GUN || klass == PLWP_2SWORD || klass == PLWP_KESRIN_SWORD || klass == PLWP_NEWKESRIN_SWORD;
}

// The entries of tables point into records of this same object, so the two must live together. The
// read flag makes loading happen once, and logged keeps the missing-records message to one per
// class.
struct HoldTables {
  bool read = false;
  SPlWpHold records[PLWP_CLASS_NUM][PLWP_HOLDS_MAX];
  uint8_t fromFile[PLWP_CLASS_NUM] = {};
  uint8_t logged[PLWP_CLASS_NUM] = {};
  SPlWpHoldTable tables[PLWP_CLASS_NUM];
};
HoldTables gHolds;

// Both parts share one alt value, and param keeps its default.
SPlWpHold TwinPistols(uint8_t alt, uint8_t boneA, uint8_t boneB, FVECTOR posA, FVECTOR posB, FVECTOR rotA,
                      FVECTOR rotB) {
  SPlWpHold hold;
  hold.mode = 0;
  hold.part[0] = SPlWpHoldPart{alt, boneA, posA, rotA};
  hold.part[1] = SPlWpHoldPart{alt, boneB, posB, rotB};
  return hold;
}

// The twin pistols' records: in the holsters (0, 1), in the hands (40), the costume pose (50).
void CompileGunHolds(SPlWpHold* table) {
  const SPlWpHold holster = TwinPistols(1, 12, 7, {-7.0f, 14.0f, -6.0f, 1.0f}, {7.0f, 14.0f, -6.0f, 1.0f},
                                        {1.57f, 0.0f, 1.92f, 0.0f}, {1.57f, 0.0f, -1.92f, 0.0f});
  // alt is 1 here, so PlayerBoneMatrix looks bones 12 and 7 up in the player class's bone table.
  // The records at 40 and 50 have alt 0 and go through GetBoneMatrix.
  table[0] = table[1] = holster;
  table[40] = TwinPistols(0, 9, 13, {-7.6f, -3.0f, 1.0f, 1.0f}, {7.6f, -3.0f, 1.0f, 1.0f}, {}, {});
  table[50] = TwinPistols(0, 14, 14, {-13.5f, 0.0f, -13.0f, 1.0f}, {13.0f, 0.0f, -13.0f, 1.0f},
                          {1.57f, 0.0f, 1.57f, 0.0f}, {1.57f, 0.0f, -1.57f, 0.0f});
}

bool ReadPart(std::istringstream& words, SPlWpHoldPart* part) {
  // Read as int because extracting into a uint8_t would take a single character instead of a
  // number. The range check below makes the later casts lossless.
  int alt = 0;
  int bone = 0;
  // w is 1 for the position and 0 for the rotation; the file gives neither.
  FVECTOR p{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR r{};
  if (!(words >> alt >> bone >> p.x >> p.y >> p.z >> r.x >> r.y >> r.z)) return false;
  if (alt < 0 || alt > 255 || bone < 0 || bone > 255) return false;
  // The part is written after all eight values have been read and checked, so a refused part is
  // left as it was.
  part->altBone = static_cast<uint8_t>(alt);
  part->bone = static_cast<uint8_t>(bone);
  part->position = p;
  part->rotation = r;
  return true;
}

// One line: <class> <index> <mode> <param> <alt> <bone> <x> <y> <z> <rx> <ry> <rz>, and for the
// two-part classes the second part's <alt> <bone> <x> <y> <z> <rx> <ry> <rz>.
bool ParseHoldLine(const std::string& line, int* klass, int* index, SPlWpHold* hold) {
  std::istringstream words(line);
  // The classic locale fixes the decimal point as a full stop, whatever locale the program runs
  // under.
  words.imbue(std::locale::classic());
  std::string name;
  int mode = 0;
  int param = 0;
  if (!(words >> name >> *index >> mode >> param)) return false;
  // The position of the name in kClassNames is the class number, so "sword" gives 0 and "2sword"
  // gives 2.
  const auto* found = std::find_if(std::begin(kClassNames), std::end(kClassNames),
                                   [&name](const char* n) { return name == n; });
  if (found == std::end(kClassNames)) return false;
  *klass = static_cast<int>(found - std::begin(kClassNames));
  // The index limit depends on the class, so the name has to be resolved first. The index is later
  // used on gHolds.records without another check.
  if (*index < 0 || *index >= HoldCount(*klass) || mode < -1 || mode > 254 || param < 0 || param > 255) return false;
  hold->mode = static_cast<int8_t>(mode == 255 ? -1 : mode);
  hold->param = static_cast<uint8_t>(param);
  if (!ReadPart(words, &hold->part[0])) return false;
  if (TwoPart(*klass) && !ReadPart(words, &hold->part[1])) return false;
  std::string rest;
  // A word left over refuses the line, which catches a second part given to a one-part class.
  return !(words >> rest);
}

void ReadHoldTables() {
  // Set before the file is looked for, so a missing file is not searched for again until
  // PlWpResetHoldTables.
  gHolds.read = true;
  for (int k = 0; k < PLWP_CLASS_NUM; ++k) {
    for (SPlWpHold& hold : gHolds.records[k]) hold = SPlWpHold{};
    gHolds.tables[k] = SPlWpHoldTable{gHolds.records[k], HoldCount(k)};
  }
  // The built-in gun records go in before the file is read, so a file line for the same index
  // replaces them. Without the file they are the sole filled records.
  CompileGunHolds(gHolds.records[PLWP_GUN]);
  std::string path;
  if (!WinFindInstallFile(kHoldFile, &path)) return;
  WinTextLines lines(path);
  while (lines.Next()) {
    int klass = 0;
    int index = 0;
    SPlWpHold hold;
    // A refused line is logged and skipped, and the lines after it still count. ParseHoldLine may
    // already have set klass or index by then, but those locals are dropped.
    if (!ParseHoldLine(lines.Text(), &klass, &index, &hold)) {
      WinDebugLog(("weapon holds: line " + std::to_string(lines.LineNo()) +
                   " of data2/weapon_holds.txt refused").c_str());
      continue;
    }
    // When two lines name the same class and index, the later one wins.
    gHolds.records[klass][index] = hold;
    gHolds.fromFile[klass] = 1;
  }
}

}  // namespace

// Loads the tables on first use. The result belongs to gHolds and must not be freed; a class out
// of range gives null, which HoldRecord accepts.
const SPlWpHoldTable* PlWpGetHoldTable(int weaponClass) {
  if (weaponClass < 0 || weaponClass >= PLWP_CLASS_NUM) return nullptr;
  if (!gHolds.read) ReadHoldTables();
  if (gHolds.fromFile[weaponClass] == 0 && gHolds.logged[weaponClass] == 0) {
    gHolds.logged[weaponClass] = 1;
    WinDebugLog((std::string("weapon holds: data2/weapon_holds.txt gives no records of ") + kClassNames[weaponClass] +
                 "; its holds without a built-in record are not shown")
                    .c_str());
  }
  return &gHolds.tables[weaponClass];
}

// Clears the read flag, so the next PlWpGetHoldTable reads the file again. Table pointers handed
// out earlier keep their address, but see cleared entries until then.
void PlWpResetHoldTables() { gHolds = HoldTables{}; }

// ---- Creation ----

CPlayerWeapon::CPlayerWeapon() {
  mOwner = 255;
  mKind = ACTOR_KIND_PLAYER_WEAPON;
  mId = 0;
  mClass = 0;
}

// mId takes the player's id. The id serves both as weapon id and as file id, so FileItem looks up
// the file that belongs to this weapon unless mFileId is changed afterwards.
void PlWpSetIdentity(CPlayerWeapon* weapon, CPlayer* player, int id, int variant) {
  weapon->mWeaponId = static_cast<int8_t>(id);
  weapon->mFileId = id;
  weapon->mVariant = static_cast<uint8_t>(variant);
  weapon->mId = player->mId;
  weapon->mpPlayer = player;
}

bool CPlayerWeapon::AllocBones(CBone** bones, CHeapFrame* frames, int count) {
  for (int i = 0; i < count; ++i) {
    void* memory = MemAlloc(&frames[i], sizeof(CBone), 1);
    if (memory == nullptr) {
      // Undoes the bones made so far. If frame 2 fails, bones 0 and 1 are released and frame 2 is
      // left alone.
      ReleaseBones(bones, frames, i);
      return false;
    }
    bones[i] = new (memory) CBone();
  }
  return true;
}

// The bones were built with placement new, so the destructor is called by hand before the frame
// gives back the memory. Entries are set to null and null ones are skipped, so a second call does
// nothing.
void CPlayerWeapon::ReleaseBones(CBone** bones, CHeapFrame* frames, int count) {
  for (int i = 0; i < count; ++i) {
    if (bones[i] == nullptr) continue;
    bones[i]->~CBone();
    bones[i] = nullptr;
    frames[i].Release();
  }
}

// Weapon files are numbered by character, then by weapon. With the 15 ids of the tables above,
// character type 3 and file id 11 give 3 * 15 + 11 = 56. The result is null when that file is not
// loaded.
void* CPlayerWeapon::FileItem(int item, uint32_t* size) const {
  const SLoadOne* file = gLoadCtrl.GetLoadedOne(LD_KIND_WEAPON, mpPlayer->GetCharType() * PLWP_ID_NUM + mFileId);
  return file != nullptr ? file->GetChunk(item, size) : nullptr;
}

void CPlayerWeapon::LoadEffectPack(int item) const {
  uint32_t size = 0;
  void* pack = FileItem(item, &size);
  if (pack != nullptr) EffectSystemLoadPack(pack, size, EFFECT_LOAD_MODE_PLAYER);
}

bool CPlayerWeapon::SetupDraw(CDraw* draw, int modelItem, int textureItem, const char* source, int line) {
  uint32_t texSize = 0;
  void* model = FileItem(modelItem, nullptr);
  const void* textures = FileItem(textureItem, &texSize);
  draw->SetTexMode(1);
  // A missing model is a failure, while a missing texture chunk is passed on as null with size 0.
  // The caller's source and line go to KernelAssert, so its report can point at the class being
  // set up.
  return KernelAssert(model != nullptr && draw->SetModel(model, textures, texSize), "false", source, line);
}

bool CPlayerWeapon::SetupMainDraw(CDraw* draw, const char* source, int line) {
  if (!SetupDraw(draw, 1, 0, source, line)) return false;
  // Registered after the setup succeeds, because the walks over mpDrawList use the model of each
  // non-null entry without checking it.
  mpDrawList[0] = draw;
  return true;
}

// Needs a draw whose model is already set. Returning true can also mean that no shadow was wanted;
// mShadowOn tells whether one was made.
bool CPlayerWeapon::SetupShadow(CDraw* draw, CDrawShadow* shadow, int item, const char* source, int line) {
  if (mpPlayer->mShadowMode != 1 || !mpPlayer->IsMainPlayer()) return true;
  void* data = FileItem(item, nullptr);
  if (!KernelAssert(data != nullptr && shadow->Setup(draw->GetModel(), data), "false", source, line)) return false;
  draw->GetModel()->EnableShadow();
  mShadowOn = 1;
  return true;
}

// ---- Per-frame operations ----

void CPlayerWeapon::ResetHoldFlags() {
  mRotationPending = 0;
  mBoneA = 0;
  mBoneB = 0;
}

bool CPlayerWeapon::IsEquipped() {
  // Cleared on each call and set again by RequestDraw, so mDrawn tells whether a draw was
  // requested since the last check.
  mDrawn = 0;
  if (mpPlayer->IsSplitPlayer() && mpPlayer->mSplitHold == 0) return false;
  return std::find(std::begin(mpPlayer->mWeaponId), std::end(mpPlayer->mWeaponId), mWeaponId) !=
         std::end(mpPlayer->mWeaponId);
}

bool CPlayerWeapon::IsInHand() const {
  // mWeaponId is signed and can be negative; the check keeps it inside the two bank tables.
  if (mWeaponId < 0 || mWeaponId >= PLWP_ID_NUM) return false;
  const int bank = mpPlayer->mMainMotionId >> 8;
  return bank == PlWpMotionBankA[mWeaponId] || bank == PlWpMotionBankB[mWeaponId] ||
         mWeaponId == mpPlayer->mWeaponIdInHand;
}

// Outside a form, the weapon in use is shown together with its counterpart. With sword 0 in use
// and gun 5 in the gun slot, both show; with gun 5 in use, the melee slot's weapon stays visible.
// Another carried melee weapon is hidden unless PlWpShownIdle lists it. Guns skip the form rules
// and follow these in a form too.
bool CPlayerWeapon::IsShown(int holdIndex) const {
  CPlayer* player = mpPlayer;
  const int id = mWeaponId;
  if (id < 0 || id >= PLWP_ID_NUM) return false;
  const int inUse = player->mWeaponIdInHand;
  const int formKind = player->GetFormWeaponKind();
  const bool gun = PlWpGunFlag[id] != 0;
  // A slot out of range gives -1, which cannot equal id because id was checked to be at least 0.
  const auto slotId = [player](int slot) { return slot >= 0 && slot < PL_WEAPON_SLOTS ? player->mWeaponId[slot] : -1; };
  if (formKind != -1 && !gun) {
    if (id == 13 && player->mWeaponForm == 2) return true;
    // In a form that is not this weapon's own, or in form kind 5, the weapon shows only while in
    // use and at a hold index other than 0 and 1.
    if (formKind == 5 || formKind != id) return holdIndex != 0 && holdIndex != 1 && inUse == id;
    if (player->IsMainPlayer()) return true;
    return inUse == id || slotId(player->mMeleeSlot) == id;
  }
  if (inUse == id) return true;
  if (id == 13 && (player->mWeaponForm == 2 || player->mWeaponFormPending == 2)) return true;
  // An in-use id outside the table counts as not a gun, so the gun slot's weapon is shown then.
  const bool inUseGun = inUse >= 0 && inUse < PLWP_ID_NUM && PlWpGunFlag[inUse] != 0;
  if (!gun && slotId(player->mMeleeSlot) == id && inUseGun) return true;
  if (gun && slotId(player->mGunSlot) == id && !inUseGun) return true;
  return PlWpShownIdle[id][0] != 0;
}

// Does not return null: a missing table or a bad index gives a shared default record, so the
// matrix builders need no check. A bad index is reported once per weapon, not at each lookup.
const SPlWpHold* CPlayerWeapon::HoldRecord(int holdIndex) {
  static const SPlWpHold kEmpty;
  if (mpHoldTable == nullptr) return &kEmpty;
  if (holdIndex < 0 || holdIndex >= mpHoldTable->count) {
    if (mHoldReported == 0) {
      mHoldReported = 1;
      KernelAssert(false, "hold index < hold count", SOURCE, __LINE__);
    }
    return &kEmpty;
  }
  return &mpHoldTable->records[holdIndex];
}

namespace {

// Order matters: the record's rotation, then the extra one, then the position. Moving the
// translation before the rotations would give a different matrix.
void PartMatrix(FMATRIX* out, const SPlWpHoldPart& part, const FVECTOR* extraRotation) {
  static constexpr FVECTOR kUnit{1.0f, 1.0f, 1.0f, 1.0f};
  Vu0UnitMatrix(out);
  Vu0RotMatrixXYZ(out, out, &part.rotation);
  if (extraRotation != nullptr) Vu0RotMatrixXYZ(out, out, extraRotation);
  Vu0TransMatrix(out, out, &part.position);
  Vu0ScaleMatrix(out, out, &kUnit);
}

}  // namespace

// Leaves the bone choice in mAltBoneA and mBoneA for PlayerBoneMatrix(0), so it must run before
// that call.
void CPlayerWeapon::BuildHoldMatrix(FMATRIX* out, int holdIndex) {
  const SPlWpHold* hold = HoldRecord(holdIndex);
  mHoldMode = hold->mode;
  mMotionParam = hold->param;
  mAltBoneA = hold->part[0].altBone;
  mBoneA = hold->part[0].bone;
  const bool pending = mRotationPending != 0;
  // The extra rotation in mVector[2] applies to one build; the next uses the record alone unless
  // the flag is raised again.
  mRotationPending = 0;
  PartMatrix(out, hold->part[0], pending ? &mVector[2] : nullptr);
}

// Fills the bone choice for both parts from one record. It neither applies nor clears a pending
// rotation.
void CPlayerWeapon::BuildHoldMatrix2(FMATRIX* outA, FMATRIX* outB, int holdIndex) {
  const SPlWpHold* hold = HoldRecord(holdIndex);
  mHoldMode = hold->mode;
  mMotionParam = hold->param;
  mAltBoneA = hold->part[0].altBone;
  mBoneA = hold->part[0].bone;
  mAltBoneB = hold->part[1].altBone;
  mBoneB = hold->part[1].bone;
  PartMatrix(outA, hold->part[0], nullptr);
  PartMatrix(outB, hold->part[1], nullptr);
}

// Lets the two parts use different hold indexes, since just the chosen side's bone fields change.
// mHoldMode and mMotionParam are shared, so they end up with the values of the last call.
void CPlayerWeapon::BuildHoldMatrixHalf(FMATRIX* out, int holdIndex, int half) {
  const SPlWpHold* hold = HoldRecord(holdIndex);
  mHoldMode = hold->mode;
  mMotionParam = hold->param;
  const SPlWpHoldPart& part = hold->part[half != 0 ? 1 : 0];
  (half != 0 ? mAltBoneB : mAltBoneA) = part.altBone;
  (half != 0 ? mBoneB : mBoneA) = part.bone;
  PartMatrix(out, part, nullptr);
}

// In the hand, the player's trigger value is itself the hold index: for the twin pistols, a value
// of 40 picks their record for the hands.
int CPlayerWeapon::CalcHoldIndex() const { return IsInHand() ? HandState() : PLWP_HOLD_CARRIED; }

const FMATRIX* CPlayerWeapon::PlayerBoneMatrix(int part) const {
  const int bone = part == 0 ? mBoneA : mBoneB;
  const bool alt = (part == 0 ? mAltBoneA : mAltBoneB) != 0;
  if (!alt) return mpPlayer->GetBoneMatrix(bone);
  const SPlayerClass* klass = gPlayerClass[mpPlayer->GetCharType()];
  // The bone number comes from a hold record and may exceed this character's table. Callers must
  // be ready for null.
  if (klass == nullptr || bone >= klass->bones[0]) return nullptr;
  CBone** table = klass->boneTable(mpPlayer, 0);
  return table != nullptr && table[bone] != nullptr ? table[bone]->mpWorld : nullptr;
}

void CPlayerWeapon::RequestDraw() {
  // With draw mode 0 the colour fades are not updated either, and mDrawn stays as it was.
  if (mpPlayer->mDrawMode == 0) return;
  for (IDraw* draw : mpDrawList) {
    if (draw != nullptr) draw->GetModel()->UpdateColorFade();
  }
  mDrawn = 1;
  CWorkTrans::RequestDraw(this);
}

bool CPlayerWeapon::CastsShadow() const { return mpPlayer->mShadowMode == 1; }

uint8_t CPlayerWeapon::HandState() const { return mpPlayer->mTrigger1Value; }

bool CPlayerWeapon::HandStateChanged() const {
  // A difference from either value counts. With trigger 40, previous 40 and mLastHandState 0 the
  // result is true, even though the player's own value did not just change.
  return mpPlayer->mTrigger1Value != mpPlayer->mPrevTrigger1Value || mpPlayer->mTrigger1Value != mLastHandState;
}

// The cast keeps the low two flag bits and moves them to bits 6 and 7: 3 gives 0xC0, while 4
// shifts out and gives 0.
uint8_t CPlayerWeapon::MotionFlags() const { return static_cast<uint8_t>(mpPlayer->mTrigger1Flags << 6); }

// Returns null when no effect could be created, so callers must check before using it.
CEffectBase* CPlayerWeapon::SpawnEffect(int kind, int no, const FMATRIX* matrix) {
  CEffectBase* effect = CEffectBase::CreateStd(kind, no, nullptr);
  if (effect != nullptr) effect->SetParent(nullptr, matrix, 0);
  return effect;
}

void CPlayerWeapon::KillEffect(CEffectRef* effect, bool endFlag) {
  if (CEffectBase* linked = effect->GetLinked()) {
    if (endFlag) linked->mEndFlag = 1;
    linked->RequestKill();
  }
  // The reference is cleared even when nothing was linked, so it can be reused for a new effect.
  effect->Clear();
}

void CPlayerWeapon::ForgetGone(CEffectRef* effect) { effect->DropGone(); }

void CPlayerWeapon::RenewTrail(const TWorkRef<CAfterImage>& trail) {
  if (CAfterImage* linked = trail.GetLinked()) linked->Restart();
}

void CPlayerWeapon::ForgetGone(TWorkRef<CAfterImage>* trail) { trail->DropGone(); }

void CPlayerWeapon::KillTrail(TWorkRef<CAfterImage>* trail) {
  if (CAfterImage* linked = trail->GetLinked()) linked->RequestKill();
  trail->Clear();
}

// ---- Virtual operations ----

CBone* CPlayerWeapon::GetBone(int) { return nullptr; }
const FMATRIX* CPlayerWeapon::GetTipMatrix() { return nullptr; }

void CPlayerWeapon::OnDamageGiven(const SAttackStatus* status, IActor* damaged) {
  mpPlayer->OnDamageGiven(status, damaged);
}

// Kinds 0 to 3 share the default case, a fade in with the player's effect colour. Only kind 8 uses
// value.
void CPlayerWeapon::SetColorEffect(int kind, float value) {
  static constexpr uint32_t kGrey = 0xA0C0C0C0;
  if (kind < 0 || kind > 9) {
    KernelAssert(false, "false", SOURCE, 2305);
    return;
  }
  const uint32_t colour = mpPlayer->mDrawEffectColor;
  const float frames = mpPlayer->mDrawEffectTimer;
  for (IDraw* draw : mpDrawList) {
    if (draw == nullptr) continue;
    CModel* model = draw->GetModel();
    switch (kind) {
      case 4: model->StartColorPulse(colour, 0.05f, 0.0f); break;
      // Turns a duration into a rate: 20 frames give 0.05. A timer of zero or less gives 1.0 and
      // avoids the division by zero.
      case 5: model->FadeOutColor(frames > 0.0f ? 1.0f / frames : 1.0f); break;
      case 6:
        // The fade is paused as soon as it starts, so it does not run on by itself.
        model->StartColorFadeOut(colour, 1.0f);
        model->PauseColorFade();
        break;
      case 7: model->StopColorFade(); break;
      case 8: model->StartColorFadeOut(kGrey, value); break;
      case 9: model->StartColorFadeIn(kGrey, 1.0f); break;
      default: model->StartColorFadeIn(colour, 1.0f); break;
    }
  }
}

void CPlayerWeapon::SetOtMode(int mode) {
  for (IDraw* draw : mpDrawList) {
    if (draw == nullptr) continue;
    if (mode == 2) {
      draw->GetModel()->SetOtMode128();
    } else {
      draw->GetModel()->SetOtLvObj();
    }
  }
}

// ---- The stored equipment record ----

namespace {

// The record is read byte by byte as little-endian, so its layout does not depend on the host's
// byte order or alignment.
int32_t EquipI32(const uint8_t* stored, int offset) { return static_cast<int32_t>(ReadU32LE(stored + offset)); }
float EquipF32(const uint8_t* stored, int offset) { return ReadF32LE(stored + offset); }
void PutI32(uint8_t* stored, int offset, int32_t value) { WriteU32LE(stored + offset, static_cast<uint32_t>(value)); }

// Guards the per-style offsets; a style out of range would read or write outside its fields.
bool ValidStyle(int style) { return style >= 0 && style < EQUIP_STYLES; }

}  // namespace

// The buffer must hold EQUIP_RECORD_BYTES. Clearing it first sets the fields not written below,
// such as weapon levels and costume, to zero.
void SetDefaultEquip(uint8_t* stored) {
  std::memset(stored, 0, EQUIP_RECORD_BYTES);
  // 255 is no weapon id and marks an empty slot; MakeEquipSet gives such a slot level 0.
  static constexpr uint8_t kType3[PL_WEAPON_SLOTS] = {11, 12, 13, 255, 255};
  static constexpr uint8_t kOthers[PL_WEAPON_SLOTS] = {0, 255, 5, 255, 255};
  const bool type3 = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3;
  std::memcpy(stored + EQUIP_OFS_WEAPON_ID, type3 ? kType3 : kOthers, PL_WEAPON_SLOTS);
  PutI32(stored, EQUIP_OFS_MELEE_SLOT, 0);
  PutI32(stored, EQUIP_OFS_GUN_SLOT, 2);
  WriteF32LE(stored + EQUIP_OFS_HP_MAX, 6000.0f);
  WriteF32LE(stored + EQUIP_OFS_GAUGE_MAX, 0.0f);
  PutI32(stored, EQUIP_OFS_STYLE, 2);
  uint32_t abilities[PL_ABILITY_WORDS];
  SetDefaultAbilities(abilities);
  for (int i = 0; i < PL_ABILITY_WORDS; ++i) WriteU32LE(stored + EQUIP_OFS_ABILITY + 4 * i, abilities[i]);
}

void MakeEquipSet(SPlayerStatus* status, const uint8_t* stored) {
  std::memset(status, 0, sizeof *status);
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    const uint8_t id = stored[EQUIP_OFS_WEAPON_ID + slot];
    status->weaponId[slot] = id;
    // Levels are stored by weapon id, not by slot, so a weapon keeps its level when it changes
    // slots.
    status->weaponLevel[slot] = id < PLWP_ID_NUM ? EquipI32(stored, EQUIP_OFS_LEVEL + 4 * id) : 0;
  }
  status->meleeSlot = EquipI32(stored, EQUIP_OFS_MELEE_SLOT);
  status->gunSlot = EquipI32(stored, EQUIP_OFS_GUN_SLOT);
  // The gun slot indexes the weapon slots wherever a gun is drawn: one that is not a gun slot (a
  // damaged save) becomes the first gun slot.
  if (status->gunSlot < PL_MELEE_SLOTS || status->gunSlot >= PL_WEAPON_SLOTS) {
    WinDebugLog(("equipment record: gun slot " + std::to_string(status->gunSlot) + " is not 2 to 4; slot 2 is used")
                    .c_str());
    status->gunSlot = PL_MELEE_SLOTS;
  }
  // The melee slot indexes the weapon slots every frame: one that is not a melee slot becomes the
  // first, as for the gun slot.
  if (status->meleeSlot < 0 || status->meleeSlot >= PL_MELEE_SLOTS) {
    WinDebugLog(("equipment record: melee slot " + std::to_string(status->meleeSlot) + " is not 0 or 1; slot 0 is used")
                    .c_str());
    status->meleeSlot = 0;
  }
  // Must follow the melee slot correction above, as the slot is used as an index here.
  status->weaponInHand = status->weaponId[status->meleeSlot];
  const uint32_t progress = static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_FLAGS));
  const uint8_t costume = stored[EQUIP_OFS_COSTUME];
  // The stored costume counts only if at least one of progress bits 14 to 22 is set. With costume
  // 3, flags 0x4000 give 3 and flags 0x3FFF give 0.
  status->costume = (progress & 0x7FC000u) != 0 && costume != 0 ? costume : 0;
  // The story dresses the default costume only: one the player unlocked and chose is worn anywhere.
  if (status->costume == 0 && gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 0) {
    // Mission 1 gives costume 1, missions 2 to 7 keep 0, and 8 onwards give 2.
    const int mission = GetMissionNo();
    if (mission == 1) status->costume = 1;
    if (mission > 7) status->costume = 2;
  }
  status->costumeExtra = stored[EQUIP_OFS_COSTUME_EXTRA];
  const int32_t style = EquipI32(stored, EQUIP_OFS_STYLE);
  status->style = style;
  // An invalid style number is still copied, but its level and experience stay at the zero set by
  // memset.
  if (ValidStyle(style)) {
    status->styleLevel = EquipI32(stored, EQUIP_OFS_STYLE_LEVEL + 4 * style);
    status->styleExp = EquipF32(stored, EQUIP_OFS_STYLE_EXP + 4 * style);
  }
  for (int i = 0; i < PL_ABILITY_WORDS; ++i) status->ability[i] = ReadU32LE(stored + EQUIP_OFS_ABILITY + 4 * i);
  // Current health and gauge are not stored, so both start at their maximum.
  status->hp = status->hpMax = EquipF32(stored, EQUIP_OFS_HP_MAX);
  status->dtGauge = status->dtGaugeMax = EquipF32(stored, EQUIP_OFS_GAUGE_MAX);
}

// Updates an existing record rather than building one: levels of weapons not carried and progress
// of other styles stay as stored. The costume is not written back; status->costume may be one that
// MakeEquipSet picked from the mission.
void CopyEquipSet(uint8_t* stored, const SPlayerStatus* status) {
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    const uint8_t id = status->weaponId[slot];
    stored[EQUIP_OFS_WEAPON_ID + slot] = id;
    if (id < PLWP_ID_NUM) PutI32(stored, EQUIP_OFS_LEVEL + 4 * id, status->weaponLevel[slot]);
  }
  PutI32(stored, EQUIP_OFS_MELEE_SLOT, status->meleeSlot);
  PutI32(stored, EQUIP_OFS_GUN_SLOT, status->gunSlot);
  PutI32(stored, EQUIP_OFS_STYLE, status->style);
  if (ValidStyle(status->style)) {
    PutI32(stored, EQUIP_OFS_STYLE_LEVEL + 4 * status->style, status->styleLevel);
    WriteF32LE(stored + EQUIP_OFS_STYLE_EXP + 4 * status->style, status->styleExp);
  }
  stored[EQUIP_OFS_COSTUME_EXTRA] = status->costumeExtra;
  WriteF32LE(stored + EQUIP_OFS_HP_MAX, status->hpMax);
  WriteF32LE(stored + EQUIP_OFS_GAUGE_MAX, status->dtGaugeMax);
  for (int i = 0; i < PL_ABILITY_WORDS; ++i) WriteU32LE(stored + EQUIP_OFS_ABILITY + 4 * i, status->ability[i]);
}

// ---- Player operations ----

void CPlayer::ResetForRetry() {
  mDeathFlag = 0;
  KernelStep("CPlayer::ResetForRetry");
  mFormKind = 0;
  mTransformedFlag = 0;
  mGuardGauge = 0.0f;
  if (mMode == 2 || mMode == 3) mMode = 0;
  mMeleeSlot = 0;
  mGunSlot = 2;
  // Slot 0 matches the melee slot just reset, so the weapon in hand and the slot agree.
  mWeaponIdInHand = mWeaponId[0];
  mDamageResult.hp = mStatusBlock.calc.hp;
  // Refills at most 3000: a maximum of 10000 gives 3000, and a maximum of 2000 gives 2000.
  if (mGaugeFlag != 0) mDtGauge = std::min(3000.0f, mDtGaugeMax);
}

void CPlayer::ResetDamageState() {
  mDamageCalc.Init(&mStatusBlock.calc, &mDamageResult, this, 1);
  mGuardGauge = 0.0f;
  // Written after Init, which receives mDamageResult, so this health value is the one that stands.
  mDamageResult.hp = mStatusBlock.calc.hp;
  UpdateGuardLevel();
  mHoldFlag = 0;
}

// The unnamed int is ignored. Both checks come before the first write, so a bad setting leaves the
// chain unchanged.
void CPlayer::LoadClothSetting(CCnsChain* chain, int, int setting) {
  constexpr int kMainItemCloth = 10;
  uint32_t size = 0;
  const SLoadOne* main = gLoadCtrl.GetLoadedOne(LD_KIND_PLAYER, GetCharType());
  const uint8_t* table = main != nullptr ? static_cast<const uint8_t*>(main->GetChunk(kMainItemCloth, &size)) : nullptr;
  // The table starts with 16-bit offsets, two per setting, and the second one is used. Setting 3
  // gives entry 7, bytes 14 and 15, so size must be at least 16. The 64-bit type keeps a large
  // setting from overflowing.
  const int64_t entry = static_cast<int64_t>(setting) * 2 + 1;
  if (!KernelAssert(table != nullptr && setting >= 0 && (entry + 1) * 2 <= size, "false", SOURCE, __LINE__)) return;
  const uint32_t offset = ReadU16LE(table + entry * 2);
  // A record is five floats, 20 bytes: stiffness, vertical gravity and three wind values.
  if (!KernelAssert(offset + 20u <= size, "false", SOURCE, __LINE__)) return;
  const uint8_t* record = table + offset;
  chain->mStiffness = ReadF32LE(record);
  chain->mGravity[0] = 0.0f;
  chain->mGravity[1] = ReadF32LE(record + 4);
  chain->mGravity[2] = 0.0f;
  // Both wind vectors get the same values.
  for (int k = 0; k < 3; ++k) chain->mWind[0][k] = chain->mWind[1][k] = ReadF32LE(record + 8 + 4 * k);
}

void CPlayer::ApplyClothSetting(CCnsChain* coat) {
  const uint8_t setting = mTrigger3;
  // Zero leaves the chain as it is but is still remembered, so the sequence 3, 3, 0, 3 loads
  // setting 3 twice. A setting that fails to load is remembered too and is not tried again while
  // it stays the same.
  if (setting != 0 && setting != mLastClothSetting) LoadClothSetting(coat, 1, setting);
  mLastClothSetting = setting;
}
