#pragma once
// The effect data registry (data number -> 532-byte effect record) and the effect model registry
// (model number -> model data and its texture package, for effects drawn as models).
#include <cstdint>

#include "high/effect/CEffectRegistry.h"

constexpr uint32_t EFFECT_DATA_BYTES = 532;
constexpr int EFFECT_MGR_SIZE = 304;
constexpr int EFFECT_MODEL_MGR_SIZE = 72;

class CEffectMgr {
 public:
  constexpr CEffectMgr() = default;
  void Reset() { mTable.Reset(); }
  uint8_t* Find(int16_t no) const { return mTable.Find(no); }
  // A record under 532 bytes is refused (reported). A full table: reported, false.
  bool Register(uint8_t* record, uint32_t size, int16_t no);
  // -1 when not registered, 1,000,000 for a looping record, else the life in frames.
  float GetLength(int16_t no) const;

 private:
  CEffectRegistry<EFFECT_MGR_SIZE> mTable;
};

class CEffectModelMgr {
 public:
  constexpr CEffectModelMgr() = default;
  void Reset();
  void* FindModel(int16_t no) const;
  // The texture package and (when asked) its size.
  const void* FindTexture(int16_t no, uint32_t* size = nullptr) const;
  // A number present already: true, unchanged. A full table: false, not reported.
  bool Register(int16_t no, void* model, const void* texturePackage, uint32_t textureSize);

 private:
  struct Entry {
    int16_t no;
    void* model;
    const void* texturePackage;
    uint32_t textureSize;
  };
  const Entry* FindEntry(int16_t no) const;

  int16_t mCount = 0;
  Entry mEntries[EFFECT_MODEL_MGR_SIZE] = {};
};

extern CEffectMgr gEffectMgr;
extern CEffectModelMgr gEffectModelMgr;
