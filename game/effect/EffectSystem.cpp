#include "game/effect/EffectSystem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/core/CLoadCtrl.h"
#include "high/motion/CCurve.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/effect/CPtclMgr.h"
#include "high/effect/CTexAnime.h"
#include "high/effect/CTextureMgr.h"
#include "high/effect/CValueMgr.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/EffectSystem";
constexpr int kWordMax = 64;

// The words of a list text of `size` bytes (or up to its NUL): blanks, tabs, line ends and commas
// separate them, ";" starts a comment that runs to the end of the line, NUL or "$" ends the text.
class ListReader {
 public:
  ListReader(const char* text, size_t size) : p_(text), end_(text + size) {}

  // False at the end of the text.
  bool Next(char word[kWordMax]) {
    for (;;) {
      if (AtEnd()) return false;
      const char c = *p_;
      if (c == ';') {
        while (!AtEnd() && *p_ != '\n') ++p_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
        ++p_;
      } else {
        break;
      }
    }
    int n = 0;
    while (!AtEnd() && !IsSeparator(*p_)) {
      if (n < kWordMax - 1) word[n++] = *p_;
      ++p_;
    }
    word[n] = '\0';
    return true;
  }

 private:
  bool AtEnd() const { return p_ >= end_ || *p_ == '\0' || *p_ == '$'; }
  static bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '\0' || c == '$';
  }
  const char* p_;
  const char* end_;
};

// A registration number: a whole decimal number within 16 bits.
bool ParseNumber(const char* word, int16_t* out) {
  char* end = nullptr;
  const long value = std::strtol(word, &end, 10);
  if (end == word || *end != '\0' || value < INT16_MIN || value > INT16_MAX) return false;
  *out = static_cast<int16_t>(value);
  return true;
}

struct Item {
  uint8_t* data = nullptr;
  uint32_t size = 0;
};

Item DataItem(void* data, uint32_t dataSize, uint32_t index) {
  Item item;
  item.data = PackageItem(data, dataSize, index, &item.size);
  if (item.data == nullptr) item.size = 0;
  return item;
}

// Registers one line's items; returns how many data items the tag takes (0 for an unknown tag,
// whose item is skipped nonetheless).
uint32_t Register(char tag, int16_t no, void* data, uint32_t dataSize, uint32_t index, int mode) {
  const Item item = DataItem(data, dataSize, index);
  switch (tag) {
    case 'A':
      gTexAnimeMgr.Register(item.data, item.size, no);
      return 1;
    case 'C':
      gCurveMgr.Entry(item.data, item.size, no);
      return 1;
    case 'E':
      gEffectMgr.Register(item.data, item.size, no);
      return 1;
    case 'G':
      gGeneratorMgr.Register(item.data, item.size, no);
      return 1;
    case 'M': {
      const Item textures = DataItem(data, dataSize, index + 1);
      gEffectModelMgr.Register(no, item.data, textures.data, textures.size);
      return 2;
    }
    case 'P':
      gPtclMgr.Entry(item.data, item.size, no);
      return 1;
    case 'T': {
      const uint8_t ownClut = mode == EFFECT_LOAD_MODE_COMMON ? 1 : 0;
      KernelAssert(gEffectTextureMgr.Register(item.data, item.size, no, 0, ownClut), "false", kSource, __LINE__);
      return 1;
    }
    case 'V':
      gValueMgr.Register(item.data, item.size, no);
      return 1;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return 1;
  }
}

bool LoadList(const char* list, size_t listSize, void* data, uint32_t dataSize, int mode) {
  const bool badMode = mode < 0 || mode > EFFECT_LOAD_MODE_OTHER;
  if (badMode) KernelAssert(false, "false", kSource, __LINE__);
  // The data package's header must be there before the first line.
  if (!KernelAssert(data != nullptr && dataSize >= PACKAGE_HEADER_BYTES, "pData", kSource, __LINE__)) return false;
  if (mode == EFFECT_LOAD_MODE_COMMON) gEffectTexBuf.Create(EFFECT_TEXBUF_FIRST, EFFECT_TEXBUF_SECOND);

  ListReader reader(list, listSize);
  char tag[kWordMax];
  char number[kWordMax];
  uint32_t index = 0;
  while (reader.Next(tag) && tag[0] != '#') {
    const bool hasNumber = reader.Next(number);
    int16_t no = 0;
    if (!KernelAssert(hasNumber && ParseNumber(number, &no), "false", kSource, __LINE__)) {
      // A line without a usable number registers nothing but keeps its place in the items.
      index += tag[0] == 'M' ? 2 : 1;
      if (!hasNumber) break;
      continue;
    }
    index += Register(tag[0], no, data, dataSize, index, mode);
  }

  if (mode == EFFECT_LOAD_MODE_COMMON) {
    gEffectTexBuf.Upload();
    return true;
  }
  if (badMode) return KernelAssert(false, "false", kSource, __LINE__);
  return true;
}

}  // namespace

bool EffectSystemInit() {
  CEffectBase::InitHeap(EFFECT_HEAP_BLOCK);
  gValueMgr.Reset();
  CEffectBase::sPurge[EFFECT_KIND_VALUE] = 0;
  gGeneratorMgr.Reset();
  CEffectBase::sPurge[EFFECT_KIND_GENERATOR] = 0;
  gEffectMgr.Reset();
  CEffectBase::sPurge[EFFECT_KIND_EFFECT] = 0;
  gPtclMgr.Reset();
  CEffectBase::sPurge[EFFECT_KIND_PARTICLE] = 0;
  gCurveMgr.Reset();
  gTexAnimeMgr.Reset();
  gEffectModelMgr.Reset();
  return true;
}

void EffectSystemTerm() {
  gEffectTexBuf.Release();
  gValueMgr.Reset();
  gGeneratorMgr.Reset();
  gEffectMgr.Reset();
  gPtclMgr.Reset();
  gCurveMgr.Reset();
  gTexAnimeMgr.Reset();
  gEffectModelMgr.Reset();
  CEffectBase::TermHeap();
}

void EffectSystemUpdate() {
  for (uint8_t& counter : CEffectBase::sPurge) {
    if (counter > 0) --counter;
  }
}

void EffectSystemPurge(int kind) {
  // Two frames: the works moved before the purge in this frame see it in the next one.
  if (KernelAssert(kind >= 0 && kind <= EFFECT_KIND_VALUE, "false", kSource, __LINE__)) CEffectBase::sPurge[kind] = 2;
}

bool EffectSystemLoadPack(void* package, uint32_t size, int mode) {
  const bool twoItems = package != nullptr && size >= PACKAGE_HEADER_BYTES &&
                        ReadU32LE(static_cast<uint8_t*>(package) + 4) >= 2;
  if (!KernelAssert(twoItems, "pPack", kSource, __LINE__)) return false;
  uint32_t listSize = 0;
  uint32_t dataSize = 0;
  const uint8_t* list = PackageItem(package, size, 0, &listSize);
  uint8_t* data = PackageItem(package, size, 1, &dataSize);
  if (!KernelAssert(list != nullptr && data != nullptr, "pPack", kSource, __LINE__)) return false;
  return LoadList(reinterpret_cast<const char*>(list), listSize, data, dataSize, mode);
}

bool EffectSystemLoadItems(const char* list, void* data, uint32_t dataSize, int mode) {
  if (!KernelAssert(list != nullptr, "pList", kSource, __LINE__)) return false;
  return LoadList(list, std::strlen(list), data, dataSize, mode);
}
