#pragma once
// The character table manager: plays the byte-coded character tables with which every animated
// actor drives its motions. For each action a table holds a short program that chooses the motion
// (interpolation, loop, start frame), switches attack and body volumes on and off through the
// actor's collision manager, sets trigger bytes the actor polls and, while the motion plays, fires
// timed key events (sounds, footsteps). An actor starts an entry with SetTable, calls Update once
// a frame and polls IsEnd, IsLoop and the triggers. An entry can chain motions: when one reaches
// its end point the program runs on into its next block.
//
// Table file (little-endian, read in place): +0 u16 offset of the group section, +2 u16 offset of
// the motion-set section, +4 u16 a third section (not read). In table mode 0 each section begins
// with the u16 offset of its table from the section; in mode 1 the sections are the tables.
//   Group table: u16 offsets of the groups from the table, ended by 0xFFFF. A group: u16 offsets
//   of its entries' programs from the group.
//   Program: commands, each a code byte and its operands; a run of commands ends in an end record.
//   Motion-set table: u16 offsets of the motion-set groups from the table; a group: u16 offsets of
//   its motion sets from the group. A motion set: u8 count, a byte, count 6-byte MT_SET entries
//   {u8 layer, u8 loop flag (0 off, 1 on, 2 the motion's own), u8 keep-root, a byte, u16 motion
//   number: bank = number / 100, index = number % 100}, then the keys: u8 count, a byte, records
//   {u8 code '0'-'9', u8 layer (255 any), u8 parameter 1, u8 parameter 2, u16 frame[, u16
//   parameter 3 for codes '4'-'9']} sorted by frame.
//
// Everything the tables name is checked against the item's size: Init refuses a table whose
// sections or group table lie outside it, SetTable refuses an entry outside it, and a run stops
// (reported, the table ended) at a command that does not fit, an unknown code, a jump outside
// the item or after COMMANDS_PER_RUN_MAX commands.
#include <cstdint>

#include "low/LittleEndian.h"
#include "low/Vu0.h"

class CCollisionMgr;
class CModel;
class IDrawOperate;
struct SMotionBank;

constexpr int CHARTBL_TRIGGER_BYTES = 5;
constexpr int CHARTBL_KEY_FLAGS = 6;
constexpr int16_t CHARTBL_FRAME_OWN = 0x7FFF;  // the motion's own start or end
constexpr uint8_t CHARTBL_FROM_TABLE = 255;     // an override that takes the table's value
constexpr uint8_t CHARTBL_ANY_LAYER = 255;
// Commands one run may execute before it is taken for a loop without an end record.
constexpr int COMMANDS_PER_RUN_MAX = 256;

// End flags of an end record.
enum : uint8_t {
  CHARTBL_END_STOP = 1,   // past the end point the table ends
  CHARTBL_END_CHAIN = 2,  // with 0: past the end point the next run starts
};

class CCharTblMgr {
 public:
  CCharTblMgr();

  // Binds the table (of `size` bytes) for the layer and derives its tables; mode 0 or 1. The motion
  // banks, models and collision manager (may be null) belong to the actor and must outlive the table
  // (it keeps the model list and reads it whenever it switches volumes); stepPointer is its step
  // per frame. False (reported) for a table that does not hold its sections. The table counts as
  // ended until SetTable.
  bool Init(const void* table, uint32_t size, int layer, int mode, const SMotionBank* banks, int bankCount,
            IDrawOperate* motion, CModel* const* models, int modelCount, const float* stepPointer,
            CCollisionMgr* collision);

  // Starts entry `number` of group `group`; false (reported, the table ended) when it lies outside
  // the table.
  bool SetTable(int group, int number);
  // With one-time overrides: start frame (-1 the table's, 0x7FFF the motion's), interpolation on,
  // loop and interpolation frames (255 the table's).
  bool SetTableEx(int group, int number, int16_t startFrame, uint8_t interpolation, uint8_t loop, uint8_t frames);
  void Update();

  bool IsEnd() const { return mEnded != 0; }
  // The motion wrapped in this frame.
  bool IsLoop() const { return mLoopedThisFrame != 0; }
  int32_t GetLoopCount() const { return mLoopCount; }
  // The motion's last answer: 2 playing, 4 end or loop wrap, 5 no motion.
  int32_t GetMotionStatus() const { return mMotionStatus; }
  // Trigger byte n (0-4) of set 0 or 1; another byte is reported and reads 0.
  uint8_t GetTrigger(int set, int n) const;
  void ClearTrigger(int set, int n);
  // Key n (0-5) fired this frame.
  bool GetKeyFlag(int n) const;
  float GetFrame() const { return mFrame; }
  int32_t GetGroupCount() const { return mGroupCount; }

  void SetSeEnable(bool on) { mKeysEnabled = on ? 1 : 0; }
  void SetPause(bool on) { mPaused = on ? 1 : 0; }
  // The actor's position and its ground (point and polygon record, whose first byte is the
  // surface attribute; null: no ground known) for the footstep keys.
  void SetGroundInfo(const FVECTOR* position, const FVECTOR* ground, const uint8_t* record);

 private:
  void Start(int group, int number);
  // Executes commands up to and including the next end record; false when the run was stopped.
  bool RunCommands();
  bool StartMotion(uint32_t at);
  void ActivateVolumes(uint32_t at, int code);
  void ReleaseByMask(uint8_t mask);
  void ReleaseByNumber(int16_t number);
  // Stops the table at a command it cannot run.
  bool Refuse(const char* what, int line);
  // The key cursor on the first key whose frame is not below the frame.
  void PlaceKeys(float frame);
  void RunKeys();
  void FireKey(uint32_t at);
  // The translation of model i's root joint; false (reported) for a model outside the list.
  bool ModelPosition(int index, FVECTOR* out) const;
  void Footstep(int type, const FVECTOR& position);
  void ResetRoot();

  LeView mFile;
  uint32_t mSections[3] = {};
  uint32_t mGroupTable = 0;
  uint32_t mCursor = 0;        // the next command
  uint32_t mMotionSetTable = 0;
  uint32_t mKeys = 0;          // the key records of the current motion set, 0 without
  uint32_t mNextKey = 0;       // 0: none left
  int32_t mKeyIndex = 0;
  int32_t mKeyCount = 0;
  float mFrame = 0.0f;
  float mEndFrame = 0.0f;
  int32_t mGroup = 0;
  int32_t mNumber = 0;
  int32_t mLayer = 0;
  int16_t mMode = 0;
  const SMotionBank* mpBanks = nullptr;
  int32_t mBankCount = 0;
  IDrawOperate* mpMotion = nullptr;
  const float* mpStep = nullptr;
  int16_t mStartOverride = -1;
  uint8_t mInterpolationOverride = CHARTBL_FROM_TABLE;
  uint8_t mLoopOverride = CHARTBL_FROM_TABLE;
  uint8_t mFramesOverride = CHARTBL_FROM_TABLE;
  int32_t mGroupCount = 0;
  uint8_t mCode = 0;            // the command being run; 0 between runs
  uint8_t mTriggers[2][CHARTBL_TRIGGER_BYTES] = {};
  int32_t mLoopCount = 0;
  CModel* const* mppModels = nullptr;
  int32_t mModelCount = 0;
  int16_t mEndThreshold = CHARTBL_FRAME_OWN;
  uint8_t mEndFlags = 0;
  uint8_t mKeepRoot = 0;
  uint8_t mLooping = 0;
  uint8_t mLoopedThisFrame = 0;
  uint8_t mPaused = 0;
  uint8_t mEnded = 1;
  uint8_t mMotionJustSet = 0;
  uint8_t mSetGroup = 0;
  uint8_t mSetIndex = 0;
  int32_t mMotionStatus = 0;
  float mFrameCounter = 0.0f;  // frames since the motion started
  uint8_t mKeysEnabled = 1;
  FVECTOR mActorPos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mGroundPoint{0.0f, 0.0f, 0.0f, 1.0f};
  const uint8_t* mpGround = nullptr;
  uint8_t mKeyFired[CHARTBL_KEY_FLAGS] = {};
  CCollisionMgr* mpCollision = nullptr;
};
