/*
 * Loads sound files through general records of the load control and installs their tables, headers
 * and samples into the sound banks. A request method sets mStep to 0, and the matching load method
 * is then called repeatedly until it returns true. The character, weapon and room loads share
 * mStep and mpLoadOne, so one object can run only one of them at a time. Samples are transferred
 * from the record's memory, so the load methods keep the record until CheckVtransStatus(0) returns
 * 0.
 */
#include "game/core/CLoadSE.h"

#include <cstring>

#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/core/GameMemory.h"
#include "high/work/CLoad.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"
#include "mw/MSE/MseHdr.h"
#include "win32/WinDebugLog.h"
#include "win32/WinSound.h"

namespace {

constexpr const char* kSource = "game/CLoadSE";
constexpr int kCharacterFile = 173;
constexpr int kCharacterCostumeFile = 178;
constexpr int kStyleFile = 209;
constexpr int kStyleFileType3 = 216;
constexpr int kWeaponFile = 179;
constexpr int kWeaponVariantStep = 15;

// Item `index` of a loaded bank file; the whole file where a single file stands for a table.
uint8_t* BankItem(const SLoadOne* record, uint32_t index, uint32_t* size) {
  if (record == nullptr || record->state != LD_STATE_LOADED || record->data == nullptr) return nullptr;
  if (record->desc != nullptr && record->desc->flag != 0) {
    // A single file has no items, so only index 0 finds anything: asking it for a header (1) or
    // samples (2) gives null and leaves *size as the caller set it.
    if (index != 0) return nullptr;
    *size = record->GetDataSize();
    return static_cast<uint8_t*>(record->data);
  }
  return PackageItem(record->data, record->GetDataSize(), index, size);
}

}  // namespace

int CharacterSoundFile(int playerType, int costume) {
  if (playerType == 3 && (costume == 3 || costume == 4)) return kCharacterCostumeFile;
  return kCharacterFile + playerType;  // type 0's costumes 1 and 4 name the same file
}

// Style 4 gives 209 + 4 = 213. Style 7 (PLSTYLE_KIND_NONE) would give 216, which is type 3's file,
// so a real style is needed here; WeaponReq asserts that.
int StyleSoundFile(int playerType, int styleKind) {
  if (playerType == 3) return styleKind == 6 ? kStyleFileType3 + 1 : kStyleFileType3;
  return kStyleFile + styleKind;
}

// Type 3 picks the variant by costume alone, the other types by slot and style: slots 0 and 1 with
// style 0, slots 2 and up with style 1. Weapon 4 in slot 0 with style 0 gives 179 + 4 + 15 = 198;
// in slot 2 with the same style it gives 183.
int WeaponSoundFile(int playerType, int weapon, int position, int styleKind, int costume) {
  int variant = 0;
  if (playerType == 3) {
    variant = costume == 3 || costume == 4 ? 1 : 0;
  } else if ((position <= 1 && styleKind == 0) || (position >= 2 && styleKind == 1)) {
    variant = 1;
  }
  return kWeaponFile + weapon + kWeaponVariantStep * variant;
}

CLoadSE::~CLoadSE() {
  Release();
  MemFree(&mWork);
}

// The bank files are named by their file numbers, not through the logical map (whose numbers from
// 200 on are language rows of other files). The record keeps pointing at the descriptor.
bool CLoadSE::Request(int fileNo) {
  mFileDesc = SFileDesc{0, static_cast<int16_t>(fileNo)};
  mpLoadOne = gLoadCtrl.LoadGeneral(&mFileDesc, 0, nullptr);
  return mpLoadOne != nullptr;
}

// Loaded, or nothing to wait for (the request failed).
bool CLoadSE::Loaded() const { return mpLoadOne == nullptr || mpLoadOne->state == LD_STATE_LOADED; }

void CLoadSE::Release() {
  if (mpLoadOne != nullptr) gLoadCtrl.ReleaseLoadOne(mpLoadOne);
  mpLoadOne = nullptr;
}

// ---- The character bank ----
void CLoadSE::SystemReq(int playerType, int costume) {
  Release();
  Request(CharacterSoundFile(playerType, costume));
  mStep = 0;
}

bool CLoadSE::SystemLoad() {
  if (mStep == 0) {
    if (!Loaded()) return false;
    if (mpLoadOne != nullptr && mpLoadOne->data != nullptr) {
      const MseBankFile file{mpLoadOne->data, mpLoadOne->GetDataSize(), mpLoadOne->desc != nullptr && mpLoadOne->desc->flag != 0};
      KernelAssert(gMseGrm.LoadBank(SND_BANK_CHARACTER, &file), "MseGrm.LoadBank(1)", kSource, __LINE__);
    }
    mStep = 1;
  }
  if (gMseGrm.CheckVtransStatus(0) != 0) return false;
  Release();
  return true;
}

// ---- The style and weapon bank ----
void CLoadSE::WeaponReq(const uint8_t* equip) {
  mPlayerType = gSystemData.GetU8(SYSTEM_DATA_CHARACTER);
  // The signed cast turns a stored 255 into -1, the mark of an empty slot.
  for (int i = 0; i < CLOADSE_WEAPON_SLOTS; ++i) mWeapon[i] = static_cast<int8_t>(equip[EQUIP_WEAPON + i]);
  mCostume = equip[EQUIP_COSTUME];
  std::memcpy(&mStyKind, equip + EQUIP_STYLE, sizeof mStyKind);
  if (mPlayerType == 0) {
    if (mWeapon[1] == -1) mWeapon[1] = 1;
    if (mWeapon[3] == -1) mWeapon[3] = 6;
  }
  KernelAssert(mStyKind != PLSTYLE_KIND_NONE, "mStyKind != PLSTYLE_KIND_NONE", kSource, __LINE__);
  gMseGrm.SetSlots(mWeapon[0], mWeapon[1], mWeapon[2], mWeapon[3]);
  MemFree(&mWork);
  // The buffer is as large as bank 2's whole header area because InstallBank copies that area
  // before a merge. If the allocation fails, the load goes on and WeaponLoad stops after the style
  // file.
  if (MemAlloc(&mWork, static_cast<unsigned>(gMseGrm.GetPhdDataSize(SND_BANK_PLAYER)), -1) == nullptr) {
    KernelAssertMsg(false, "false", "[CLoadSE::WeaponReq] Cannot MemAlloc...", kSource, __LINE__);
  }
  mMerged = 0;
  mBdOffset = 0;
  mStep = 0;
  mPosition = 0;
}

// The first header is copied into bank 2 and later ones are merged with it, while samples are
// appended at mBdOffset. With sample sizes 1000 and 400 the files land at 0 and 1000 and leave
// mBdOffset at 1400. A file that fails a check leaves mBdOffset unchanged.
void CLoadSE::InstallBank() {
  uint32_t headerSize = 0;
  uint32_t dataSize = 0;
  uint8_t* header = BankItem(mpLoadOne, 1, &headerSize);
  uint8_t* data = BankItem(mpLoadOne, 2, &dataSize);
  auto* bankHeader = static_cast<uint8_t*>(gMseGrm.GetPhdData(SND_BANK_PLAYER));
  const uint32_t room = static_cast<uint32_t>(gMseGrm.GetPhdDataSize(SND_BANK_PLAYER));
  if (header == nullptr || bankHeader == nullptr || !MseHdrValidate(header, headerSize)) {
    KernelAssert(false, "pPhd", kSource, __LINE__);
    return;
  }
  if (mMerged != 0) {
    void* work = static_cast<uint32_t>(mWork.GetSize()) >= room ? mWork.GetAddress() : nullptr;
    if (work == nullptr) return;
    // CombinePhdData writes into the bank's header area, so the old header is read from a copy;
    // the same copy restores the area if the merge fails.
    std::memcpy(work, bankHeader, room);
    const void* headers[2] = {work, header};
    const int merged = gMseGrm.CombinePhdData(bankHeader, room, headers, 2);
    if (!KernelAssert(merged >= 0, "size <= MseGrm.GetPhdDataSize(SND_BANK_PLAYER)", kSource, __LINE__)) {
      std::memcpy(bankHeader, work, room);  // the bank keeps what it had
      return;
    }
  } else {
    if (!KernelAssert(headerSize <= room, "size <= MseGrm.GetPhdDataSize(SND_BANK_PLAYER)", kSource, __LINE__)) return;
    std::memcpy(bankHeader, header, headerSize);
    // The flag, not the step, tells which file is first: if the style file's header was rejected,
    // the first weapon with a valid one is copied instead of merged.
    mMerged = 1;
  }
  const int size = gMseGrm.GetBdDataSize(header);
  const bool fits = data != nullptr && size >= 0 && static_cast<uint32_t>(size) <= dataSize &&
                    mBdOffset + size <= gMseGrm.MemMapGetBankSize(SND_BANK_PLAYER);
  if (!KernelAssert(fits, "size <= MseGrm.MemMapGetBankSize(SND_BANK_PLAYER)", kSource, __LINE__)) return;
  gMseGrm.TransBd(SND_BANK_PLAYER, data, size, mBdOffset);
  // The last argument tells an appended upload from a first one, so mBdOffset may only be advanced
  // afterwards.
  WinUploadSeBank(SND_BANK_PLAYER, data, header, mBdOffset != 0);
  mBdOffset += size;
}

// Steps 0 to 2 request, install and transfer the style file; steps 3 to 5 do the same for the
// weapon in slot mPosition, and step 6 moves to the next slot or finishes. WeaponReq has to come
// first.
bool CLoadSE::WeaponLoad() {
  switch (mStep) {
    case 0:
      Request(StyleSoundFile(mPlayerType, mStyKind));
      mStep = 1;
      return false;
    case 1: {
      if (!Loaded()) return false;
      uint32_t size = 0;
      uint8_t* table = BankItem(mpLoadOne, 0, &size);
      void* tableBuffer = gMseGrm.GetTsbData(SND_BANK_PLAYER);
      if (table != nullptr && tableBuffer != nullptr &&
          KernelAssert(size <= static_cast<uint32_t>(gMseGrm.GetTsbDataSize(SND_BANK_PLAYER)),
                       "size <= MseGrm.GetTsbDataSize(SND_BANK_PLAYER)", kSource, __LINE__)) {
        // The table is copied into the bank's own buffer because the file's memory is released in
        // step 2. The weapon files add only headers and samples.
        std::memcpy(tableBuffer, table, size);
        gMseGrm.SetTsbData(SND_BANK_PLAYER, tableBuffer, size);
      }
      InstallBank();
      mStep = 2;
      return false;
    }
    case 2:
      if (gMseGrm.CheckVtransStatus(0) != 0) return false;
      Release();
      // Without the work buffer the weapon headers cannot be merged: the style file alone.
      if (mWork.GetSize() == 0) {
        KernelAssertMsg(false, "false", "[CLoadSE::WeaponLoad] no work buffer: the weapon sounds are left out.",
                        kSource, __LINE__);
        // Standing on the last slot makes step 6 finish at once, so the header is still registered
        // and true is returned.
        mPosition = CLOADSE_WEAPON_SLOTS - 1;
        mStep = 6;
        return WeaponLoad();
      }
      mStep = 3;
      [[fallthrough]];
    case 3:
      if (mWeapon[mPosition] == -1) {
        mStep = 6;
        return WeaponLoad();
      }
      Request(WeaponSoundFile(mPlayerType, mWeapon[mPosition], mPosition, mStyKind, mCostume));
      mStep = 4;
      return false;
    case 4:
      if (!Loaded()) return false;
      InstallBank();
      mStep = 5;
      return false;
    case 5:
      if (gMseGrm.CheckVtransStatus(0) != 0) return false;
      Release();
      mStep = 6;
      [[fallthrough]];
    default:
      if (mPosition < CLOADSE_WEAPON_SLOTS - 1) {
        ++mPosition;
        mStep = 3;
        return false;
      }
      gMseGrm.SetPhdData(SND_BANK_PLAYER, gMseGrm.GetPhdData(SND_BANK_PLAYER));
      MemFree(&mWork);
      return true;
  }
}

// ---- The room bank ----
void CLoadSE::RoomInit(int room) {
  Release();
  mRoomNo = room;
  mStep = 0;
}

bool CLoadSE::RoomLoad() {
  switch (mStep) {
    case 0: {
      const SFileDesc* desc = GetRoomFileDesc(mRoomNo, ROOM_FILE_SOUND);
      mpLoadOne = desc != nullptr ? gLoadCtrl.LoadGeneral(desc, 0, nullptr) : nullptr;
      mStep = 1;
      return false;
    }
    case 1: {
      // gLoad is waited for too because the sound table comes from the stay file, which this
      // object does not request.
      if (gLoad.IsBusy() || !Loaded()) return false;
      uint32_t size = 0;
      SLoadOne* stay = gLoadCtrl.GetLoadedOne(LD_KIND_STAY, LD_STAY_SOUND);
      uint8_t* table = stay != nullptr && stay->data != nullptr ? PackageItem(stay->data, stay->GetDataSize(), 0, &size) : nullptr;
      void* tableBuffer = gMseGrm.GetTsbData(SND_BANK_ROOM);
      if (table != nullptr && tableBuffer != nullptr &&
          KernelAssert(size <= static_cast<uint32_t>(gMseGrm.GetTsbDataSize(SND_BANK_ROOM)),
                       "Size <= MseGrm.GetTsbDataSize(SND_BANK_ROOM)", kSource, __LINE__)) {
        std::memcpy(tableBuffer, table, size);
        gMseGrm.SetTsbData(SND_BANK_ROOM, tableBuffer, size);
      }
      uint8_t* header = BankItem(mpLoadOne, 1, &size);
      void* headerBuffer = gMseGrm.GetPhdData(SND_BANK_ROOM);
      if (header == nullptr || headerBuffer == nullptr || !MseHdrValidate(header, size) ||
          !KernelAssert(size <= static_cast<uint32_t>(gMseGrm.GetPhdDataSize(SND_BANK_ROOM)),
                        "Size <= MseGrm.GetPhdDataSize(SND_BANK_ROOM)", kSource, __LINE__)) {
        // A rejected header skips the samples but still goes to step 2, so the record is released
        // and the load ends.
        mStep = 2;
        return false;
      }
      std::memcpy(headerBuffer, header, size);
      gMseGrm.SetPhdData(SND_BANK_ROOM, headerBuffer, size);
      uint32_t dataSize = 0;
      uint8_t* data = BankItem(mpLoadOne, 2, &dataSize);
      const int bd = gMseGrm.GetBdDataSize(header);
      if (data != nullptr && bd >= 0 && static_cast<uint32_t>(bd) <= dataSize &&
          KernelAssert(bd <= gMseGrm.MemMapGetBankSize(SND_BANK_ROOM),
                       "MseGrm.GetBdDataSize(pPhd) <= MseGrm.MemMapGetBankSize(SND_BANK_ROOM)", kSource, __LINE__)) {
        gMseGrm.TransBd(SND_BANK_ROOM, data, bd, 0);
        WinUploadSeBank(SND_BANK_ROOM, data, header, false);
      }
      mStep = 2;
      return false;
    }
    default:
      if (gMseGrm.CheckVtransStatus(0) != 0) return false;
      Release();
      return true;
  }
}
