#pragma once
// The game's side of the sound engine: the banks' table and header buffers, the
// sound-memory map, bank loading, and the game's sound-effect requests (a kind, a number,
// optionally a world position) turned into play requests of the engine core.
#include <cstddef>
#include <cstdint>

#include "game/core/GameContext.h"
#include "low/Vu0.h"
#include "mw/MSE/MseVoiceRequest.h"

// Bank numbers are sound kinds.
inline constexpr int SND_BANK_SYSTEM = 0;
inline constexpr int SND_BANK_PLAYER = 2;
inline constexpr int SND_BANK_ENEMY = 7;
inline constexpr int SND_BANK_ROOM = 8;

// A loaded bank file: a resource package of three items (sequence table, bank header,
// sample data), or a single block used whole for each of them.
struct MseBankFile {
  const void* data;
  uint32_t size;
  bool single;
};

// The effect settings sent to the I/O side.
struct MseEffectMode {
  int core;
  int mode;
  int depth;
};

class MseGrm {
 public:
  static constexpr int BANK_COUNT = 16;
  static constexpr int MAP_SIZE = 2048;
  static constexpr int SLOT_COUNT = 4;
  static constexpr uint8_t SLOT_FREE = 255;
  static constexpr int CURVE_COUNT = 37;

  MseGrm();
  ~MseGrm() {}

  void Init();
  void Update();
  int SetOutputMode(int mode);
  int GetOutputMode() const { return mOutputMode; }
  void SetMasterVolume(int volume);

  int SetMapData(const void* map, size_t size = MAP_SIZE);
  int MemMapSet(int map);
  int MemMapGetBankSize(int bank);
  void* GetMapData() const { return mMapData; }

  // Registration checks the header or table against `size` bytes; -1 (the default) means
  // the size of the bank's own buffer.
  int SetPhdData(int bank, void* header, long size = -1);
  int SetTsbData(int bank, void* table, long size = -1);
  void* GetTsbData(int bank) const;
  void* GetPhdData(int bank) const;
  int GetTsbDataSize(int bank) const;
  int GetPhdDataSize(int bank) const;
  int GetBdDataSize(const void* header) const;
  int CombinePhdData(void* out, size_t outSize, const void* const* headers, int count);
  void TransBd(int bank, const void* data, int size, int offset);
  int CheckVtransStatus(int mode);
  // False when the file's parts are missing or do not fit the bank's buffers or area.
  bool LoadBank(int bank, const MseBankFile* file);

  void SetListener(const FVECTOR& position, FVECTOR& dirA, FVECTOR& dirB);
  void SetListenerMatrix(const FMATRIX& matrix);

  void SetSlots(int set0, int set1, int set2, int set3);
  int GetSlotKind(int set) const;
  int GetSlotSet(int slot) const { return mSlotSets[slot]; }

  void PlaySe(int kind, int number, int pan, int setIndex);
  void PlaySe3d(int kind, int number, const FVECTOR& position, int setIndex, int param2, int param3);
  int PlaySlotSe3d(int number, const FVECTOR& position, int set);
  void PlayEnemySe3d(int number, const FVECTOR& position, int enemyKind, int param2);
  void PlayEnemySe(int number, int unused, int enemyKind);
  void PlayRoomVariantSe3d(int variant, int setIndex, const FVECTOR& position);
  void PlayRoomSe3d(int variant, int setIndex, const FVECTOR& position);
  void PlayRandomSe3d(int row, const FVECTOR& position);
  void PlayRandomSeIfIdle(int row, const FVECTOR& position);

  void SetEffectMode(const MseEffectMode* mode);
  void StopSeBanks();
  void FadeOutSe();
  void FadeInSe();
  void FadeOutSeBanks();
  void ClearSeBanks();
  void StopAndClearSeBanks();

  void SetQuiet() { mQuiet = 1; }
  void ClearQuiet() { mQuiet = 0; }
  bool IsQuiet() const { return mQuiet != 0; }
  // Raised around the split player's frame.
  void SetSplitFlag() { mSplitFlag = 1; }
  void ClearSplitFlag() { mSplitFlag = 0; }
  bool IsSplitFlag() const { return mSplitFlag != 0; }

  unsigned Random(unsigned n);

  // Distance curve `curve` at distance `d`: volume percent.
  static float CurveVolume(int curve, float d);

  // Test seam: where the game context is read from (null restores the game's).
  using ContextSource = GameSoundContext (*)();
  static void SetContextSource(ContextSource source);

 private:
  int RemapNumber(int* kind, int number, int setIndex) const;
  int PitchFor(int kind, bool positional) const;
  void Play(int bank, int number, const struct MseParamPair* pairs, int count);

  int mOutputMode;
  FVECTOR mListenerPosition;
  FVECTOR mListenerW;
  FVECTOR mListenerDirA;
  FVECTOR mListenerDirB;
  FMATRIX mListenerMatrix;
  void* mMapData;
  void* mTsbData[BANK_COUNT];
  void* mPhdData[BANK_COUNT];
  uint8_t mSlotSets[SLOT_COUNT];
  uint8_t mQuiet;
  uint8_t mSplitFlag = 0;
};

extern MseGrm gMseGrm;

// The voice callback: random fine-pitch and volume jitter from the entry's ranges.
void MseVoiceJitter(MseVoiceRequest* request, const uint8_t* entry);
