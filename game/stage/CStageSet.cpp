// The stage-set look-ups and the reader of a room's set text.
#include "game/stage/CStageSet.h"

#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CEventMissionLight.h"
#include "game/world/CStage.h"
#include "game/stage/puzzle/CStageSetBingo.h"
#include "game/stage/break/CStageSetBreak.h"
#include "game/stage/passage/CStageSetCatapult.h"
#include "game/stage/scenery/CStageSetCollision.h"
#include "game/stage/puzzle/CStageSetCombo.h"
#include "game/stage/scenery/CStageSetColor.h"
#include "game/stage/puzzle/CStageSetCrystal.h"
#include "game/stage/arena/CStageSetFence.h"
#include "game/stage/passage/CStageSetGate.h"
#include "game/stage/trap/CStageSetGearArch.h"
#include "game/stage/puzzle/CStageSetHang.h"
#include "game/stage/organ/CStageSetEye.h"
#include "game/stage/organ/CStageSetHeart.h"
#include "game/stage/organ/CStageSetLungs.h"
#include "game/stage/passage/CStageSetLift.h"
#include "game/stage/scenery/CStageSetLight.h"
#include "game/stage/arena/CStageSetMirror.h"
#include "game/stage/organ/CStageSetNausika.h"
#include "game/stage/trap/CStageSetNeedle.h"
#include "game/stage/break/CStageSetORBreak.h"
#include "game/stage/passage/CStageSetRoad.h"
#include "game/stage/scenery/CStageSetSe.h"
#include "game/stage/passage/CStageSetSeal.h"
#include "game/stage/puzzle/CStageSetSlide.h"
#include "game/stage/organ/CStageSetStomach.h"
#include "game/stage/puzzle/CStageSetSwitch.h"
#include "game/stage/passage/CStageSetTruck.h"
#include "game/stage/arena/CStageSetVurazed.h"
#include "game/stage/scenery/CStageSetYure.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "high/model/MdlFile.h"
#include "high/work/CWork.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"

namespace {

// Keeps every registered stage set on one linked chain, offers look-ups over it, and builds a
// room's sets from the text in its stage package. Setup runs Read, which picks the sections that
// suit the phase, reads each set's number and type word and lets Dispatch call the matching
// factory. Phase 0 is play; another phase is a cutscene, where only plain models are built. The
// factories draw their own keys from the same scan, so each must leave it where Read expects. The
// two walks share a single cursor, so only one can be under way at a time.
constexpr char SOURCE[] = "game/CStageSet";
constexpr float kDegreesToRadians = 0.017453292f;

// The two walks' filters and their cursor (the next set to look at).
int gIterateNo = -1;
// SSTYPE_ERROR here means that no walk by type is open; IterateNextType asserts on it.
int gIterateType = SSTYPE_ERROR;
CStageSet* gIterateCursor = nullptr;
// The chain of every set, oldest first.
CStageSet* gFirstSet = nullptr;
// Null together with gFirstSet when the chain is empty; Register and the destructor keep both ends
// in step.
CStageSet* gLastSet = nullptr;

struct TypeWord {
  const char* word;
  int type;
};
// The numbers are the ones Dispatch compares with its SSTYPE cases, so a word added here needs the
// same value there. Matching is exact and case counts.
constexpr TypeWord kTypeWords[] = {
    {"STAY", 2},        {"BREAK", 3},    {"ORBREAK", 4}, {"SEAL", 5},       {"SWITCH", 6},   {"YURE", 7},
    {"LIGHT", 8},       {"HANG", 9},     {"HANG2", 10},  {"COLLISION", 11}, {"GEAR_ARCH", 12}, {"NEEDLE", 13},
    {"LIFT", 14},       {"SE", 15},      {"COLOR", 16},  {"FENCE", 17},     {"CRYSTAL", 18}, {"EYE", 19},
    {"LUNGS", 20},      {"STOMACH", 21}, {"HEART", 22},  {"MIRROR", 23},    {"GATE", 24},    {"COMBO", 25},
    {"SLIDE", 26},      {"TRUCK", 27},   {"ROAD", 28},   {"NAUSIKA", 29},   {"CATAPULT", 30}, {"BINGO", 31},
    {"VURAZED", 32},    {"CONFIG", 33},  {"DUMMY", 1},
};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// The event object that hands out the stage sets' unique numbers: the room's, or in a cutscene
// the mission's.
CEventMissionLight* UniqueNumbers() {
  // Null when neither event exists, so the caller has to test the result.
  CEventMissionLight* event = RoomEvent();
  return event != nullptr ? event : MissionEvent();
}

}  // namespace

// ---- The chain of sets and the look-ups ----
CStageSet* StageSetOf(CWork* work) { return dynamic_cast<CStageSet*>(work); }

// Number -1 means the stage itself, and with it joint -1 means the stage's world matrix rather
// than one of its joints. Any other number is looked up among the sets in the room, whatever their
// type. Null comes back when the mediator, the stage or the set is missing.
const FMATRIX* StageSetParentMatrix(int number, int joint) {
  if (number == -1) {
    CGameMediator* mediator = GetGameMediator();
    CStage* stage = mediator != nullptr ? mediator->mpStage : nullptr;
    if (stage == nullptr) return nullptr;
    return joint == -1 ? &stage->GetWorldMatrix() : stage->GetJointMatrix(joint);
  }
  CStageSet* set = CStageSet::SearchStageSet(number, SSTYPE_ANY);
  return set != nullptr ? set->GetMatrix(joint) : nullptr;
}

// A new set is not on the chain yet: until Register is called no search or walk can find it.
CStageSet::CStageSet() = default;

// Appends the set at the tail, so searches and walks meet sets in the order they registered. A
// second call does nothing, which keeps a set from being linked twice.
void CStageSet::Register() {
  if (mRegistered != 0) return;
  mRegistered = 1;
  mpPrevSet = gLastSet;
  if (gLastSet != nullptr) {
    gLastSet->mpNextSet = this;
  } else {
    gFirstSet = this;
  }
  gLastSet = this;
}

CStageSet::~CStageSet() {
  // A set that never registered has no neighbours to mend, and treating it as linked would
  // overwrite both ends of the chain with null.
  if (mRegistered == 0) return;
  // A walk standing on this set goes on from the next one.
  if (gIterateCursor == this) gIterateCursor = mpNextSet;
  // A missing neighbour means this set was at that end, so the matching end pointer moves instead.
  // For the sole set both ends become null.
  if (mpPrevSet != nullptr) {
    mpPrevSet->mpNextSet = mpNextSet;
  } else {
    gFirstSet = mpNextSet;
  }
  (mpNextSet != nullptr ? mpNextSet->mpPrevSet : gLastSet) = mpPrevSet;
}

CWork* CStageSet::GetWork() {
  // Known once the set is made whole (not from its constructor).
  if (mWorkKnown == 0) {
    // The cast goes sideways from the set to the work its full class also derives from. While the
    // base constructor runs that class does not exist yet, so the cast would give null, and the
    // null would be remembered for good.
    mpWork = dynamic_cast<CWork*>(this);
    mWorkKnown = 1;
  }
  return mpWork;
}

// A set that is no work, or whose work sits in another list, counts as absent for every look-up
// here.
bool CStageSet::InRoom() {
  const CWork* work = GetWork();
  return work != nullptr && work->GetListIndex() == STAGE_SET_WORK_LIST;
}

// Returns the oldest match, so of two sets with the same number the later one is hidden unless the
// type tells them apart. It keeps its own position and can be called in the middle of a walk.
CStageSet* CStageSet::SearchStageSet(int number, int type) {
  for (CStageSet* set = gFirstSet; set != nullptr; set = set->mpNextSet) {
    if (set->mNo == number && (type == SSTYPE_ANY || set->mType == type) && set->InRoom()) return set;
  }
  return nullptr;
}

// Starting a walk drops the one in progress, by number or by type, since both use the same cursor.
// Clearing the type makes a stray IterateNextType assert instead of going on with an old filter.
CStageSet* CStageSet::IterateStartNo(int number) {
  gIterateNo = number;
  gIterateType = SSTYPE_ERROR;
  gIterateCursor = gFirstSet;
  return IterateNextNo();
}

CStageSet* CStageSet::IterateNextNo() { return Next(true); }

// The number filter goes back to -1 here, so a walk begun by type has to be continued with
// IterateNextType: IterateNextNo would then let every set through.
CStageSet* CStageSet::IterateStartType(int type) {
  gIterateNo = -1;
  gIterateType = type;
  gIterateCursor = gFirstSet;
  return IterateNextType();
}

CStageSet* CStageSet::IterateNextType() {
  KernelAssert(gIterateType != SSTYPE_ERROR, "mIterateType != SSTYPE_ERROR", SOURCE, __LINE__);
  return Next(false);
}

// The shared step of both walks; the flag picks which filter applies. Returns null at the end of
// the chain, and goes on returning null until a new walk starts or the cursor is set again.
CStageSet* CStageSet::Next(bool byNumber) {
  while (gIterateCursor != nullptr) {
    CStageSet* set = gIterateCursor;
    // The cursor moves on before the set is handed out, so the caller may destroy that set and
    // still continue. If the following set is destroyed as well, its destructor moves the cursor
    // past it.
    gIterateCursor = set->mpNextSet;
    // Number -1 walks every set.
    const bool match = byNumber ? (gIterateNo == -1 || set->mNo == gIterateNo) : set->mType == gIterateType;
    if (match && set->InRoom()) return set;
  }
  return nullptr;
}

// Counts the breakables in the room that are still whole. It leaves the shared cursor alone, so an
// open walk is not disturbed.
int CStageSet::CountBreakRest() {
  int rest = 0;
  for (CStageSet* set = gFirstSet; set != nullptr; set = set->mpNextSet) {
    if (set->mType != SSTYPE_BREAK || !set->InRoom()) continue;
    // A cutscene's placed model of type 3 is no breakable.
    const auto* breakable = dynamic_cast<const CStageSetBreak*>(set);
    if (breakable != nullptr && breakable->IsBroken() == 0) ++rest;
  }
  return rest;
}

// ---- The text ----
void CStageSetScan::SetText(const void* item, uint32_t size) {
  // The text is copied up to its first nul, or up to the item's full size when it has none, and
  // then terminated. The scan thus cannot run past the item, and a null item becomes an empty
  // text.
  const char* text = static_cast<const char*>(item);
  const void* nul = text != nullptr ? std::memchr(text, '\0', size) : nullptr;
  const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : (text != nullptr ? size : 0);
  mText.assign(text, text + length);
  mText.push_back('\0');
  mScan.SetText(mText.data());
}

// The caller's buffer must hold SS_WORD_SIZE characters. At the end of the text it receives an
// empty word along with the false result, so code that ignores the result still has a terminated
// string.
bool CStageSetScan::GetWord(char* word) {
  char read[TEXT_SCAN_WORD_MAX];
  if (mScan.GetToken(read, TEXT_SCAN_WORD_MAX) == nullptr) {
    word[0] = '\0';
    return false;
  }
  const size_t length = std::strlen(read);
  // The length leaves no room for the terminator from SS_WORD_SIZE on. Such a word is reported and
  // cut to SS_WORD_SIZE - 1 characters; the rest of it is already consumed and does not come back
  // as the next word.
  if (length >= static_cast<size_t>(SS_WORD_SIZE)) {
    KernelAssertMsg(false, "false", "word too long.", SOURCE, __LINE__);
    read[SS_WORD_SIZE - 1] = '\0';
  }
  std::memcpy(word, read, std::strlen(read) + 1);
  return true;
}

// The result of GetWord is not passed on, so a caller cannot tell from the return value that the
// text had run out.
int CStageSetScan::GetInt() {
  char word[SS_WORD_SIZE];
  GetWord(word);
  return TextToInt32(word);
}

float CStageSetScan::GetFloat() {
  char word[SS_WORD_SIZE];
  GetWord(word);
  return TextToFloat(word);
}

// Both limits are allowed values. On a refusal the target keeps what it held, but the word has
// been consumed, so the next read starts after it. The source and line are the caller's, so the
// report points to the factory that asked.
bool CStageSetScan::GetIntIn(int32_t* value, int32_t low, int32_t high, const char* message, const char* source,
                             int line) {
  const int32_t read = GetInt();
  if (!KernelAssertMsg(read >= low && read <= high, "false", message, source, line)) return false;
  *value = read;
  return true;
}

bool CStageSetScan::GetFloatIn(float* value, float low, float high, const char* message, const char* source,
                               int line) {
  const float read = GetFloat();
  // A NaN fails both comparisons anyway; the finite test also stops an infinity when a limit is
  // itself infinite.
  if (!KernelAssertMsg(std::isfinite(read) && read >= low && read <= high, "false", message, source, line)) return false;
  *value = read;
  return true;
}

uint8_t* SStageSetPackages::ModelItem(int model, int k, uint32_t* size) const {
  *size = 0;
  if (model < 0 || k < 0 || k >= SS_MODEL_ITEMS) return nullptr;
  // The package is a flat table with SS_MODEL_ITEMS entries per model: model 2 with k = 1 is entry
  // 2 * SS_MODEL_ITEMS + 1.
  const uint32_t index = static_cast<uint32_t>(model) * SS_MODEL_ITEMS + static_cast<uint32_t>(k);
  uint8_t* item = PackageItem(models, modelsSize, index, size);
  if (item == nullptr && models != nullptr && modelsSize >= PACKAGE_HEADER_BYTES) {
    // An item the table names but the package does not hold is refused, with a report.
    const auto* bytes = static_cast<const uint8_t*>(models);
    // Worked out in 64 bits so that a large index cannot wrap round and pass the size test.
    // Offsets are four bytes each and follow the header, whose word at byte 4 is the entry count.
    const uint64_t entry = PACKAGE_HEADER_BYTES + 4ull * index;
    if (index < ReadU32LE(bytes + 4) && entry + 4 <= modelsSize) {
      const uint32_t offset = ReadU32LE(bytes + entry);
      // Offset 0 marks an empty entry and passes without a report; only an offset at or past the
      // end of the package is reported.
      KernelAssertMsg(offset == 0 || offset < modelsSize, "false", "model item outside the package.", SOURCE,
                      __LINE__);
    }
  }
  return item;
}

// Returns -1 for a missing or short model, which keeps a refusal apart from a model with no
// joints.
int SStageSetPackages::BoneCount(const uint8_t* model, uint32_t size) {
  if (!KernelAssertMsg(model != nullptr && size >= MDL_HEADER_BYTES, "false", "model item shorter than its header.",
                       SOURCE, __LINE__)) {
    return -1;
  }
  return MdlHeader::JointCount(model);
}

// ---- The reader ----
int CStageSetSetup::GetSetType(const char* word) {
  for (const TypeWord& entry : kTypeWords) {
    if (Is(word, entry.word)) return entry.type;
  }
  KernelAssertMsg(false, "false", "type error.", SOURCE, __LINE__);
  return SSTYPE_ERROR;
}

// Only phase 0 hands the configuration to the stage. That happens even if the text has no CONFIG
// block, in which case the stage gets the defaults set in Read; if there was no text to read, its
// configuration is left alone.
void CStageSetSetup::Setup(void* stagePackage, uint32_t size, int phase) {
  KernelStepArg("CStageSetSetup::Setup", phase);
  CStageSetSetup record;
  const bool read = record.Read(stagePackage, size, phase);
  if (phase != 0 || !read) return;
  CGameMediator* mediator = GetGameMediator();
  if (mediator != nullptr && mediator->mpStage != nullptr) mediator->mpStage->SetConfig(record.GetConfig());
}

bool CStageSetSetup::Read(void* stagePackage, uint32_t size, int phase) {
  if (stagePackage == nullptr || size < PACKAGE_HEADER_BYTES) return false;
  // With 4 items or fewer there is no set text.
  if (ReadU32LE(static_cast<const uint8_t*>(stagePackage) + 4) <= STAGE_ITEM_SET_TEXT) return false;
  mPhase = phase;
  mSectionPhase = 0;
  mConfig = ConfigFactroy{};
  // Volume shadows apply unless a CONFIG block names another mode; the other fields keep the
  // defaults of the struct.
  mConfig.shadow = 1;
  SStageSetPackages packages;
  packages.textures = PackageItem(stagePackage, size, STAGE_ITEM_TEXTURES, &packages.texturesSize);
  packages.models = PackageItem(stagePackage, size, STAGE_ITEM_SET_MODELS, &packages.modelsSize);
  // The set models are bound where they lie (a model bound before stays as it is).
  if (packages.models != nullptr) PackageFixUp(packages.models, packages.modelsSize);
  uint32_t textSize = 0;
  const uint8_t* text = PackageItem(stagePackage, size, STAGE_ITEM_SET_TEXT, &textSize);
  CStageSetScan scan;
  scan.SetText(text, textSize);

  // For "# COMMON # SET 3 STAY ...", ReadSection takes "# COMMON", WANT_HASH takes the next hash,
  // and WANT_SET takes SET before the number 3 and the type word are read.
  enum { SECTION, WANT_HASH, WANT_SET } state = SECTION;
  char word[SS_WORD_SIZE];
  for (;;) {
    if (state == SECTION) {
      if (ReadSection(&scan) == SECTION_END) break;
      state = WANT_HASH;
      continue;
    }
    if (!scan.GetWord(word)) break;
    if (state == WANT_HASH) {
      if (Is(word, "#")) state = WANT_SET;
      continue;
    }
    // Any other word after a hash closes the run of sets, as DEMO_END does in a cutscene. The
    // search for a section then needs a fresh hash.
    if (!Is(word, "SET")) {
      state = SECTION;  // the word is consumed
      continue;
    }
    const int number = scan.GetInt();
    char typeWord[SS_WORD_SIZE];
    scan.GetWord(typeWord);
    const int type = GetSetType(typeWord);
    // Nothing will read this block's keys, so WANT_HASH passes over them up to the next hash.
    if (type == SSTYPE_ERROR || type == SSTYPE_DUMMY) {
      state = WANT_HASH;
      continue;
    }
    // The state stays at WANT_SET: whoever reads the block must also take the hash that ends it,
    // as ReadConfig does, so that the next word is SET or a closing word.
    Dispatch(type, number, packages, &scan);
  }
  return true;
}

// Builds one set, or reads the configuration, from the keys that follow the type word. A factory
// that returns null simply leaves no set behind.
void CStageSetSetup::Dispatch(int type, int number, const SStageSetPackages& packages, CStageSetScan* scan) {
  CStageSet* set = nullptr;
  if (mPhase == 0) {
    switch (type) {
      case SSTYPE_STAY:
        set = CStageSetStay::Factory(packages, scan);
        break;
      case SSTYPE_BREAK:
        set = CStageSetBreak::Factory(packages, scan);
        break;
      case SSTYPE_ORBREAK:
        set = CStageSetORBreak::Factory(packages, scan);
        break;
      case SSTYPE_SEAL:
        set = CStageSetSeal::Factory(packages, scan);
        break;
      case SSTYPE_SWITCH:
        set = CStageSetSwitch::Factory(packages, scan);
        break;
      case SSTYPE_COLLISION:
        set = CStageSetCollision::Factory(packages, scan);
        break;
      case SSTYPE_SE:
        set = CStageSetSe::Factory(packages, scan);
        break;
      case SSTYPE_LIGHT:
        set = CStageSetLight::Factory(packages, scan);
        break;
      case SSTYPE_COLOR:
        set = CStageSetColor::Factory(packages, scan);
        break;
      case SSTYPE_YURE:
        set = CStageSetYure::Factory(packages, scan);
        break;
      case SSTYPE_LIFT:
        set = CStageSetLift::Factory(packages, scan);
        break;
      case SSTYPE_SLIDE:
        set = CStageSetSlide::Factory(packages, scan);
        break;
      case SSTYPE_CATAPULT:
        set = CStageSetCatapult::Factory(packages, scan);
        break;
      case SSTYPE_HANG:
        set = CStageSetHang::Factory(packages, scan);
        break;
      case SSTYPE_HANG2:
        set = CStageSetHang2::Factory(packages, scan);
        break;
      case SSTYPE_GEAR_ARCH:
        set = CStageSetGearArch::Factory(packages, scan);
        break;
      case SSTYPE_ROAD:
        set = CStageSetRoad::Factory(packages, scan);
        break;
      case SSTYPE_TRUCK:
        set = CStageSetTruck::Factory(packages, scan);
        break;
      case SSTYPE_CRYSTAL:
        set = CStageSetCrystal::Factory(packages, scan);
        break;
      case SSTYPE_BINGO:
        set = CStageSetBingo::Factory(packages, scan);
        break;
      case SSTYPE_FENCE:
        set = CStageSetFence::Factory(packages, scan);
        break;
      case SSTYPE_MIRROR:
        set = CStageSetMirror::Factory(scan);
        break;
      case SSTYPE_GATE:
        set = CStageSetGate::Factory(packages, scan);
        break;
      case SSTYPE_COMBO:
        set = CStageSetCombo::Factory(packages, scan);
        break;
      case SSTYPE_VURAZED:
        set = CStageSetVurazed::Factory(packages, scan);
        break;
      case SSTYPE_HEART:
        set = CStageSetHeart::Factory(packages, scan);
        break;
      case SSTYPE_LUNGS:
        set = CStageSetLungs::Factory(packages, scan);
        break;
      case SSTYPE_EYE:
        set = CStageSetEye::Factory(packages, scan);
        break;
      case SSTYPE_NAUSIKA:
        set = CStageSetNausika::Factory(packages, scan);
        break;
      case SSTYPE_STOMACH:
        set = CStageSetStomach::Factory(packages, scan);
        break;
      case SSTYPE_NEEDLE:
        set = CStageSetNeedle::Factory(packages, scan);
        break;
      case SSTYPE_CONFIG:
        // CONFIG is written like a set, number included, but makes none, so that number goes
        // unused.
        ReadConfig(scan);
        break;
      default:
        break;
    }
  } else if (type == SSTYPE_STAY || type == SSTYPE_BREAK) {
    // Unless the block is read here its first key sends the reader to the next section.
    if (mSectionPhase != 0) set = CStageSetStayDemo::Factory(packages, scan);
  } else if (type == SSTYPE_ORBREAK) {
    // The crystal is not built in a cutscene, but it keeps its unique number.
    if (CEventMissionLight* event = UniqueNumbers()) event->NextSSUniqueNo();
  }
  // Type and number are filled in only after the factory returns, so a factory cannot use them. A
  // cutscene's plain model also gets the type from the text, which is why a type of BREAK does not
  // prove the class.
  if (set != nullptr) {
    set->mType = type;
    set->mNo = number;
  }
}

// Moves the scan to just after the next section name that applies and sets mSectionPhase, which
// tells Dispatch whether a cutscene builds the section's models. COMMON takes the running phase,
// so it is built either way; GAME is also entered in a cutscene, but with 0, so its models are not
// built there.
int CStageSetSetup::ReadSection(CStageSetScan* scan) {
  enum { SEEK, HEAD, SKIP, SKIP_HEAD } state = SEEK;
  char word[SS_WORD_SIZE];
  while (scan->GetWord(word)) {
    switch (state) {
      case SEEK:
        if (Is(word, "#")) state = HEAD;
        break;
      case HEAD:
        if (Is(word, "COMMON")) {
          mSectionPhase = mPhase;
          return SECTION_FOUND;
        }
        if (Is(word, "GAME")) {
          mSectionPhase = 0;
          return SECTION_FOUND;
        }
        if (Is(word, "DEMO")) {
          mSectionPhase = 1;
          // In play the whole section is skipped. Hashes inside it lead to SKIP_HEAD, which
          // returns to SKIP for words such as SET and ends the skipping only at DEMO_END.
          if (mPhase == 1) return SECTION_FOUND;
          state = SKIP;
        }
        break;
      case SKIP:
        if (Is(word, "#")) state = SKIP_HEAD;
        break;
      case SKIP_HEAD:
        state = Is(word, "DEMO_END") ? SEEK : SKIP;
        break;
    }
  }
  return SECTION_END;
}

// ---- The room configuration ----
void CStageSetSetup::ReadConfig(CStageSetScan* scan) {
  char key[SS_WORD_SIZE];
  while (scan->GetWord(key)) {
    if (Is(key, "#")) return;
    if (Is(key, "shadow")) {
      char value[SS_WORD_SIZE];
      scan->GetWord(value);
      if (Is(value, "none")) {
        mConfig.shadow = 0;
      } else if (Is(value, "volume")) {
        mConfig.shadow = 1;
      } else if (Is(value, "maru")) {
        mConfig.shadow = 2;
      } else {
        KernelAssertMsg(false, "false", "[ConfigFactroy/shadow]syntax error.", SOURCE, __LINE__);
      }
    } else if (Is(key, "cam_rotx")) {
      // The text holds degrees: 30 is stored as about 0.5236 radians.
      mConfig.camRotX = scan->GetFloat() * kDegreesToRadians;
    } else if (Is(key, "cam_len")) {
      mConfig.camLen[0] = scan->GetFloat();
      mConfig.camLen[1] = scan->GetFloat();
    } else if (Is(key, "cam_aov")) {
      mConfig.camAov = scan->GetFloat() * kDegreesToRadians;
    } else if (Is(key, "cam_init")) {
      FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
      // All three coordinates are read before the room for them is checked, so a refused point
      // still leaves the scan at the next key.
      at.x = scan->GetFloat();
      at.y = scan->GetFloat();
      at.z = scan->GetFloat();
      // The cameras hold 8 start positions: a ninth is dropped.
      if (KernelAssertMsg(mConfig.camInitNum < STAGE_CAM_INIT_MAX, "Num <= PLCAM_INITPOS_NUM",
                          "[ConfigFactroy]cam_init over.", SOURCE, __LINE__)) {
        // With seven points stored the next goes to index 7 and the count becomes 8, at which the
        // test above refuses any more.
        mConfig.camInit[mConfig.camInitNum++] = at;
      }
    } else {
      KernelAssertMsg(false, "false", "[ConfigFactroy]syntax error.", SOURCE, __LINE__);
    }
  }
  // Reached only when the text runs out before the closing hash; the values read so far stay in
  // mConfig.
  KernelAssert(false, "false", SOURCE, __LINE__);
}
