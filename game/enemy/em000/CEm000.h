#pragma once
// The simple enemies of class kinds 0 to 3 (enemy ids 0 to 15): one body with up to two cloth
// attachments and an equipment model, driven by the simple-enemy controller. The four classes
// share this implementation; what differs between them is one row of constants (SEmSimpleRow).
// Their own display and death sequences replace the base's: vanish, hide and blink (alive), and
// the head-off, dismember, fade and crush deaths with their part-group fades.
#include <cstdint>

#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/com/CComEm000.h"
#include "game/enemy/em000/CEm000Shl00.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CTransform.h"

struct SLoadOne;

constexpr int EM_SIMPLE_STATUS_ROWS = 9;

// The 84-byte damage parameter record of the enemy data: rates, the four filter bytes of the damage
// object, vitality and gauges, and the style experience.
struct SEmDamageWords {
  SDamageRates rates;     // words 0 to 9
  uint8_t filter[4];      // word 10: by hit type, non-zero ignores hits of that type
  SDamageCalcParam calc;  // words 11 to 13: vitality, gauge maxima
  float word14;
  float word15;
  float word16;
  float styleExp;         // word 17
  float word18;
  float word19;
  float word20;
};
static_assert(sizeof(SEmDamageWords) == 84);

// One colour record's four values (colours 0xBBGGRR).
struct SEmColour {
  uint32_t colourA;
  int32_t alphaA;
  uint32_t colourB;
  int32_t alphaB;
};

constexpr int EM_SIMPLE_MOTION_A = 100;
constexpr int EM_SIMPLE_MOTION_B = 27;

// The data block of a simple enemy class.
struct SEmSimpleData {
  const SAttackStatus* attackStatus;  // EM_SIMPLE_STATUS_ROWS rows
  const SEmDamageWords* damageOverride;  // with a vitality override (null: the class ignores it)
  const SEmDamageWords* damage;
  const uint8_t* motionA;  // {bank, table} pairs
  const uint8_t* motionB;
  const SComParam* ai;
};

// A part list ended by -1; attachment parts (part 0 of each attachment) are flagged apart.
struct SEmPartList {
  int8_t parts[10];
  uint8_t attachments;  // 1: part 0 of every present attachment belongs to the list
};

// What one class of the family does differently.
struct SEmSimpleRow {
  uint8_t classCode;
  uint8_t firstId;
  int16_t assertLine;
  int bodyModel;
  struct {
    int model;  // -1: none
    int cloth;
    int bone;
  } attachment[2];
  int equipment[2];  // variants 0/1, 2/3
  int colourRecord;  // the second colour record that takes the set-up and dead colours
  SEmColour setupColour[2];  // colour record 0, the second colour record
  SEmColour deadSecond;      // dead colours of the second record (head-off, dismember)
  float scaleY;
  float scaleZ;
  int8_t showHides[2];
  SEmPartList headHides;
  SEmPartList groups[NPD_PART_GROUPS];
  SEmPartList crushed;
  const SEmSimpleData* data;
};

// Rows of the four classes, and the data blocks they point at.
extern const SEmSimpleRow kEmSimpleRow[4];
extern const SEmSimpleData kEm000Data;
extern const SEmSimpleData kEm001Data;
extern const SEmSimpleData kEm002Data;
extern const SEmSimpleData kEm003Data;
// The dead colours of colour record 0 and the colours the blink and the fade death scale.
extern const SEmColour kEmDeadColour[2];
// The damage parameters as the damage record and calculator read them.
SEnemyDamageParam EmDamageParam(const SEmDamageWords& words);

// Items of an enemy's load record: a package read by index, or a single file that answers every
// index. Every item is bounded by the loaded bytes.
class CEmItems {
 public:
  void Bind(const SLoadOne* load) { mpLoad = load; }
  void Bind(void* package, uint32_t size) {
    mpData = package;
    mSize = size;
  }
  void* Get(int n, uint32_t* size = nullptr) const;
  // A text item copied into `out` (at most capacity - 1 bytes) and ended with a NUL; false
  // without the item.
  bool GetText(int n, char* out, uint32_t capacity) const;

 private:
  const SLoadOne* mpLoad = nullptr;
  void* mpData = nullptr;
  uint32_t mSize = 0;
};

// The items of a package the factory hands over: through its load record when the loader holds
// it, else the package bounded by the size the loader knows of it.
CEmItems EmItemsOf(void* package, const SEnemyCreateData* record);
// The joint count in the header of model item n; -1 when the item is absent or too short to hold it.
int EmModelJoints(const CEmItems& items, int n);
// The same of a model's bytes.
int EmModelJoints(const void* model, uint32_t size);

class CEm000 : public CNonPlayerDeath {
 public:
  explicit CEm000(const SEmSimpleRow* row = &kEmSimpleRow[0]) : mpRow(row) {}
  ~CEm000() override = default;

  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted. The package is the loaded enemy package of the record's load group.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // A class of the family (kinds 0 to 4) with the load record named (a single-item record serves
  // every item).
  static CNonPlayer* CreateFrom(int classKind, SEnemyCreateData* record, const SLoadOne* load);
  // The load record of the package the game loader holds for the record's enemy; null when it
  // holds another or none.
  static const SLoadOne* LoaderRecordOf(const void* package, const SEnemyCreateData* record);

  void Setup() override;

  // The class's display and death sequences.
  void DeathHook19();
  void DeathSequence();
  void HideBody();
  void ShowBody();
  void UpdateDeathA() override { DeathHook19(); }
  void UpdateDeathB() override { DeathSequence(); }
  void HideModels() override { HideBody(); }
  void ShowModels() override { ShowBody(); }

  int Variant() const { return mEnemyCreateData.EnemyID - mpRow->firstId; }
  bool KnownVariant() const { return Variant() >= 0 && Variant() <= 3; }
  bool HasAttachment(int i) const { return mSubPresent[i] != 0; }

  // The sequence records by the reaction that starts them.
  struct SRecord {
    int32_t state = 0;
    float timer = 0.0f;
  };
  enum : int { SEQ_DONE = 100 };

  const SEmSimpleRow* mpRow;
  CEmItems mItems;
  CComEm000 mCom;
  CCnsDirPos mLook[3];  // bones 5, 3, 14
  CCnsMatrix mHeadCns;
  CTransform mBodyTransform;
  CTransform mOffsetTransform;
  SMotionBank mMotion;
  const FMATRIX* mJointMatrices[NPD_JOINT_REACHABLE] = {};
  CModel* mTableModels[1] = {};
  FVECTOR mAim[2] = {};  // aim points A and B of the bones 3 and 14
  SRecord mRecord[NPD_SEQ_COUNT];
  SEmColour mColour[3] = {};  // what the body's colour records 0 to 2 were last given
  struct SHead {
    int32_t mode = 0;  // defined from construction: a bare 1002 runs mode 0
    int32_t sub = 0;
    int32_t phase = 1;
    float flight = 0.0f;
    int16_t spin[3] = {};
    FVECTOR pos{};
    FVECTOR vel{};
    FVECTOR acc{};
    FVECTOR prev{};
    FMATRIX matrix{};
  } mHead;

 protected:
  template <class T>
  static CNonPlayer* CreateClass(SEnemyCreateData* record, void* package, const SLoadOne* load, int groups4);
  // The colour records: record 0 and the second record on the body, the second record on each
  // present attachment.
  void WriteColours(const SEmColour& first, const SEmColour& second);
  void WriteScaledDead(float factor);
  void HideList(const SEmPartList& list);
  void ShowList(const SEmPartList& list);
  bool SetUpCommon();
  void SetUpAiToShadow(int calcMode);
  void FailSetup() { RequestKill(); }

 private:
  void RunVanish();
  void RunHide();
  void RunBlink();
  void RunHeadOff();
  void RunHead();
  void RunDismember();
  void RunFade();
  void RunGroupFades();
  void RunCrush();
  void HandHeadToConstraint();
  void GroupStep(int a, int b, int group);
  void End();
};

template <class T>
CNonPlayer* CEm000::CreateClass(SEnemyCreateData* record, void* package, const SLoadOne* load, int groups4) {
  T* enemy = CreatePooled<T>(23 + 6 + 6 + groups4, record, package);
  if (enemy == nullptr) return nullptr;
  if (load != nullptr) {
    enemy->mItems.Bind(load);
  } else {
    enemy->mItems.Bind(package, enemy->mPackageSize);
  }
  return enemy;
}
