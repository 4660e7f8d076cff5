#pragma once
// The sound-bank loaders of a mission: the character's own sounds (bank 1), the sounds of the
// equipped style and weapons merged into bank 2, and the room's sounds (bank 8). Each installs
// its files one step per frame, since the transfer of sample data takes time.
//
// A bank file is a resource package of three items: the sound table, the bank header and the
// sample data (a single file is used whole where a table is expected).
#include <cstdint>

#include "game/core/SFileDesc.h"
#include "low/KernelCHeapFrame.h"

struct SLoadOne;

constexpr int PLSTYLE_KIND_NONE = 7;
constexpr int SND_BANK_CHARACTER = 1;
// The stored equipment record: weapon ids at 0..4, costume at 76, style at 88.
constexpr int EQUIP_WEAPON = 0;
constexpr int EQUIP_COSTUME = 76;
constexpr int EQUIP_STYLE = 88;
constexpr int CLOADSE_WEAPON_SLOTS = 4;

// The sound files' numbers.
int CharacterSoundFile(int playerType, int costume);
int StyleSoundFile(int playerType, int styleKind);
int WeaponSoundFile(int playerType, int weapon, int position, int styleKind, int costume);

class CLoadSE {
 public:
  CLoadSE() = default;
  ~CLoadSE();
  CLoadSE(const CLoadSE&) = delete;
  CLoadSE& operator=(const CLoadSE&) = delete;

  void SystemReq(int playerType, int costume);
  bool SystemLoad();
  // The equipment record (172 bytes) of the character type in the system data.
  void WeaponReq(const uint8_t* equip);
  bool WeaponLoad();
  void RoomInit(int room);
  bool RoomLoad();

  const int8_t* GetWeapons() const { return mWeapon; }
  int32_t GetStyKind() const { return mStyKind; }
  int32_t GetBdOffset() const { return mBdOffset; }

 private:
  bool Request(int fileNo);
  bool Loaded() const;
  void Release();
  // Installs the current file's header and samples into bank 2.
  void InstallBank();

  int8_t mWeapon[CLOADSE_WEAPON_SLOTS] = {-1, -1, -1, -1};
  int32_t mStyKind = PLSTYLE_KIND_NONE;
  int32_t mRoomNo = -1;
  SLoadOne* mpLoadOne = nullptr;
  SFileDesc mFileDesc{0, -1};  // the file of mpLoadOne
  CHeapFrame mWork;          // a copy of bank 2's header while it is merged
  uint8_t mMerged = 0;       // bank 2 already holds a header of this load
  int32_t mBdOffset = 0;
  int32_t mStep = 0;
  int32_t mPosition = 0;
  int32_t mPlayerType = 0;
  int32_t mCostume = 0;
};
