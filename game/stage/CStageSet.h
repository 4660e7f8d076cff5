#pragma once
// The stage-set mixin that every stage gimmick carries, the look-ups over the room's gimmicks,
// and the reader of a room's set text with the records and key parsers the gimmicks share.
#include <cstdint>
#include <vector>

#include "game/world/ConfigFactroy.h"
#include "high/work/CTextScan.h"
#include "low/KernelCHeapFrame.h"
#include "low/Vu0.h"

class CCollision;
class CDrawBase;
class CWork;

// Set types, by the type word of a block head.
enum : int {
  SSTYPE_ERROR = 0,
  SSTYPE_ANY = 0,  // look-ups: any type
  SSTYPE_DUMMY = 1,
  SSTYPE_STAY = 2,
  SSTYPE_BREAK = 3,
  SSTYPE_ORBREAK = 4,
  SSTYPE_SEAL = 5,
  SSTYPE_SWITCH = 6,
  SSTYPE_YURE = 7,
  SSTYPE_LIGHT = 8,
  SSTYPE_HANG = 9,
  SSTYPE_HANG2 = 10,
  SSTYPE_COLLISION = 11,
  SSTYPE_GEAR_ARCH = 12,
  SSTYPE_NEEDLE = 13,
  SSTYPE_LIFT = 14,
  SSTYPE_SE = 15,
  SSTYPE_COLOR = 16,
  SSTYPE_FENCE = 17,
  SSTYPE_CRYSTAL = 18,
  SSTYPE_EYE = 19,
  SSTYPE_LUNGS = 20,
  SSTYPE_STOMACH = 21,
  SSTYPE_HEART = 22,
  SSTYPE_MIRROR = 23,
  SSTYPE_GATE = 24,
  SSTYPE_COMBO = 25,
  SSTYPE_SLIDE = 26,
  SSTYPE_TRUCK = 27,
  SSTYPE_ROAD = 28,
  SSTYPE_NAUSIKA = 29,
  SSTYPE_CATAPULT = 30,
  SSTYPE_BINGO = 31,
  SSTYPE_VURAZED = 32,
  SSTYPE_CONFIG = 33,
};

constexpr int STAGE_SET_WORK_LIST = 3;
// Every word of a set text fits 31 characters.
constexpr int SS_WORD_SIZE = 32;
// A model number n selects items 10n to 10n + 9 of the set-model package.
constexpr int SS_MODEL_ITEMS = 10;

class CStageSet {
 public:
  CStageSet();
  virtual ~CStageSet();
  CStageSet(const CStageSet&) = delete;
  CStageSet& operator=(const CStageSet&) = delete;

  // Gimmick-defined operations, in slot order (operations 1 to 9).
  virtual void Start(int value) {}
  virtual void Stop(int value) {}
  virtual void ShowPart(int part) {}
  virtual void HidePart(int part) {}
  virtual void SetPartColor(int part, int colour) {}
  virtual void SetColor(int colour) {}
  // -1: the set's own world matrix; null for a joint the set does not have.
  virtual const FMATRIX* GetMatrix(int joint) { return nullptr; }
  virtual void SetFlagNo(int value) {}
  virtual void PlayMotion(int motion, int mode) {}

  // The first set of the room with that number and type (SSTYPE_ANY: any type), or null.
  static CStageSet* SearchStageSet(int number, int type);
  // The sets with a number (-1: every set); null at the end. The walk has its own cursor, so a
  // search made between two steps leaves it where it was.
  static CStageSet* IterateStartNo(int number);
  static CStageSet* IterateNextNo();
  // The sets of a type; null at the end.
  static CStageSet* IterateStartType(int type);
  static CStageSet* IterateNextType();
  // The room's breakable stage sets not yet broken.
  static int CountBreakRest();

  // The work this set is part of (null for a set that is no work).
  CWork* GetWork();
  // Joins the chain the look-ups walk; every create calls it once the set is made whole (a
  // create that fails gives its memory back without the destructor, so it never joins).
  void Register();

  int mType = 0;
  int mNo = -1;

 private:
  static CStageSet* Next(bool byNumber);
  // The set is one of the room's: its work is in the sets' work list.
  bool InRoom();

  // Every set, in the order they were made, which is their order in the sets' work list (a set's
  // work is linked at the list's tail as soon as it is made). The look-ups walk this chain, so a
  // set is found without a run-time type cast of every work.
  CStageSet* mpPrevSet = nullptr;
  CStageSet* mpNextSet = nullptr;
  CWork* mpWork = nullptr;
  uint8_t mWorkKnown = 0;
  uint8_t mRegistered = 0;
};

// The stage set of a work of list 3, or null for a work that is not one.
CStageSet* StageSetOf(CWork* work);

// The matrix a "const" key fixes a set to: number -1 with joint -1 the stage's world matrix, -1
// with a joint the stage model's joint, any other number GetMatrix (joint) of that set. Null when
// it is not there.
const FMATRIX* StageSetParentMatrix(int number, int joint);

// The set text as the parsers read it: a NUL-terminated copy of the text item, words of at
// most 31 characters (a longer word is cut, and reported).
class CStageSetScan {
 public:
  // The text of an item of `size` bytes; it ends at its first NUL or at the item's end.
  void SetText(const void* item, uint32_t size);
  CStageSetScan() = default;
  CStageSetScan(const CStageSetScan&) = delete;
  CStageSetScan& operator=(const CStageSetScan&) = delete;

  // The next word into word[SS_WORD_SIZE]; false, with an empty word, at the end of the text.
  bool GetWord(char* word);
  int GetInt();
  float GetFloat();
  // The next number, taken into `*value` only when it lies within [low, high] (a float also only
  // when finite); a number outside is refused with the block's report (`message` under the
  // block's source and line) and `*value` keeps what it held. Whether it was taken.
  bool GetIntIn(int32_t* value, int32_t low, int32_t high, const char* message, const char* source, int line);
  bool GetFloatIn(float* value, float low, float high, const char* message, const char* source, int line);
  bool IsEnd() const { return mScan.IsEnd(); }

 private:
  CTextScan mScan;
  std::vector<char> mText;
};

// The two packages that every gimmick parser is handed: the room's textures and its set models.
struct SStageSetPackages {
  const void* textures = nullptr;
  uint32_t texturesSize = 0;
  void* models = nullptr;
  uint32_t modelsSize = 0;

  // Item 10 model + k of the set-model package with its size; null when absent, for a model
  // number below 0, or when the item lies outside the package.
  uint8_t* ModelItem(int model, int k, uint32_t* size) const;
  // The bone count in the header of a model item, or -1 (reported) for an item too short for
  // its header.
  static int BoneCount(const uint8_t* model, uint32_t size);
};

// "model", "ot", "light", "light_calc", "pos", "rot", "scale".
struct SSModelParam {
  uint8_t model = 255;
  uint8_t ot = 0;
  uint8_t light = 255;
  uint8_t lightCalc = 0;
  FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR rot{0.0f, 0.0f, 0.0f, 1.0f};  // radians
  FVECTOR scale{1.0f, 1.0f, 1.0f, 1.0f};

  // scale x rotation (Z, then Y, then X) x translation.
  void MakeMatrix(FMATRIX* out) const;
};

enum : uint8_t {
  SS_HIT_SPHERE = 0,
  SS_HIT_BOX = 1,
  SS_HIT_CYLINDER = 2,
  SS_HIT_CAPSULE = 3,
  SS_HIT_NONE = 255,
};

// "hit", "hit_rot", "hit_jnt", "hit_ride".
struct SSHitShape {
  uint8_t shape = SS_HIT_NONE;
  uint8_t jnt = 255;
  uint8_t ride = 0;
  float value[7] = {};
  float rot[3] = {};  // degrees
};

// "material", "hitattr".
struct SSHitAttr {
  int32_t material = 0;
  uint32_t hitMask = 0xF000;
  uint16_t offFlags = 0x180C;
};

// Off flags of the hit attributes.
enum : uint16_t {
  SS_OFF_SHELL_HIT = 0x0002,
  SS_OFF_BLOOD = 0x0004,
  SS_OFF_CAMERA_HIT = 0x0008,
  SS_OFF_WALL_JUMP = 0x0800,
  SS_OFF_WALL_DASH = 0x1000,
};

// Ordering levels of "ot".
enum : uint8_t {
  SS_OT_STAGE = 31,
  SS_OT_OBJECT = 32,
  SS_OT_SEMI = 33,
};

// What a fade test answers when nothing stands between the camera and the player.
constexpr int SS_FADE_CLEAR = 128;

// Creates the room's stage gimmicks of a phase (0 the room, 1 a cutscene) from the set text of
// a stage package, and keeps the room configuration the text gives.
class CStageSetSetup {
 public:
  // Reads the package's set text; in the room phase the configuration goes to the room's stage.
  static void Setup(void* stagePackage, uint32_t size, int phase);
  // Reads the text into this record; false when the package has 4 items or fewer (nothing read).
  [[nodiscard]] bool Read(void* stagePackage, uint32_t size, int phase);

  static int GetSetType(const char* word);

  // The shared key parsers: true when the key was theirs (its values are then read).
  [[nodiscard]] static bool ReadModelParam(SSModelParam* param, const char* key, CStageSetScan* scan);
  [[nodiscard]] static bool ReadHitShape(SSHitShape* shape, const char* key, CStageSetScan* scan);
  [[nodiscard]] static bool ReadHitAttr(SSHitAttr* attr, const char* key, CStageSetScan* scan);
  static int GetEffKind(const char* word);
  static int GetItemId(const char* word);
  // The 80-byte collision shape record of the parsed shape; a shape of none leaves it alone.
  static void MakeHitShape(uint8_t* record, const SSHitShape* shape);
  static void ApplyLight(CDrawBase* draw, int lightType);
  // True when the level was one of the fixed levels (1 to 33) and was set.
  static bool ApplyOt(CDrawBase* draw, int level);
  // 128 when the collision does not stand between the camera and the first player, else the
  // alpha of its see-through drawing by the camera's distance to the point (0 to 64).
  static int GetFadeAlpha(const CCollision* collision, const FVECTOR* point);
  // A draw object for the model file's kind (MOD and EFM: CDraw, SCM: CDrawSCM) in memory of
  // the frame; null for another kind (reported) or without memory.
  static CDrawBase* PullCDraw(CHeapFrame* frame, const void* model, uint32_t size);
  // Ends a draw object made by PullCDraw: released, destroyed, its memory given back.
  static void FreeCDraw(CHeapFrame* frame, CDrawBase* draw);

  // The CONFIG block (up to and including its "#").
  void ReadConfig(CStageSetScan* scan);

  const ConfigFactroy& GetConfig() const { return mConfig; }
  int GetSectionPhase() const { return mSectionPhase; }

 private:
  enum : int { SECTION_FOUND, SECTION_END };
  int ReadSection(CStageSetScan* scan);
  void Dispatch(int type, int number, const SStageSetPackages& packages, CStageSetScan* scan);

  int mPhase = 0;
  int mSectionPhase = 0;
  // Its shadow mode is 1 once a text was read.
  ConfigFactroy mConfig;
};



