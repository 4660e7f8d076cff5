#pragma once
// The effect textures: TIM2 pictures of the effect packages registered by number and turned into
// texture entries, either when they are registered (resident) or on their first use in each scene
// (on demand: placed in the shared transfer area at the top of video memory, in one of eight
// temporary entries). The pictures stay in the package memory.
#include <cstdint>

#include "low/GraphCVram.h"

struct STim2Info;

constexpr int TEXTURE_MGR_SIZE = 32;
constexpr int TEXTURE_MGR_TEMPORARY = 8;

// GetTexture's results.
enum : int {
  EFFECT_TEXTURE_RESIDENT = 0,
  EFFECT_TEXTURE_IN_SCENE = 1,     // on demand, transferred earlier in this scene
  EFFECT_TEXTURE_TRANSFERRED = 2,  // on demand, placed now: the caller queues the upload
  EFFECT_TEXTURE_FAILED = 3,       // the caller's texture stays as it was
};

class CTextureMgr {
 public:
  // The CLUT bank the pictures registered with their own CLUT bank take their slots from.
  constexpr explicit CTextureMgr(SVramClutBank* clutBank = nullptr) : mpClutBank(clutBank) {}

  // Forgets every entry.
  void Clear();
  // Frees the video memory of every resident texture; their entries keep the pictures.
  void FreeResident();
  // At every scene start: no temporary entry used, the transfer position at the start of the
  // shared area, every on-demand entry not transferred.
  void Reset();
  // The picture is `size` bytes. A number present already: true. A full table: reported, false.
  // A resident picture that cannot be made into a texture: false, nothing entered.
  bool Register(uint8_t* picture, uint32_t size, int16_t no, uint8_t onDemand, uint8_t useOwnClut);
  const uint8_t* GetData(int16_t no) const;
  bool GetPictureInfo(int16_t no, STim2Info* out) const;
  // 0..3 as above; out is written for 0, 1 and 2.
  int GetTexture(SVramTex** out, int16_t no);

  int GetCount() const { return mCount; }
  int GetTemporaryUsed() const { return mTemporaryUsed; }
  int32_t GetTransferPosition() const { return mTransferPosition; }

 private:
  struct Entry {
    int16_t no;
    uint8_t onDemand;
    uint8_t transferred;  // in this scene
    uint8_t* picture;
    uint32_t size;
    SVramTex* texture;
  };
  const Entry* FindEntry(int16_t no) const;
  Entry* FindEntry(int16_t no);

  int16_t mCount = 0;
  Entry mEntries[TEXTURE_MGR_SIZE] = {};
  SVramClutBank* mpClutBank = nullptr;
  int32_t mTransferPosition = 0;  // blocks
  int16_t mTemporaryUsed = 0;
  SVramTex mTemporary[TEXTURE_MGR_TEMPORARY] = {};
};

// The effect system's texture buffer: built empty at program start, created around the loading of
// the common effect package's textures (their CLUTs go into it) and released by the effect system.
extern CVramTexBuf gEffectTexBuf;
// The effect system's textures (with the texture buffer as their CLUT bank) and the stage effects'.
extern CTextureMgr gEffectTextureMgr;
extern CTextureMgr gStageTextureMgr;
