#pragma once
// The room's lights: the light manager with its two chains of light nodes (its own lights and the
// dynamic light sources that characters, the light stage set and cutscene clips register), the
// search that ranks the lights seen from a position, and the timed light sources.
#include <cstdint>

#include "high/work/CChain.h"
#include "low/Vu0.h"

// A light as the search reads it (the data of a light node).
struct SLightBlock {
  uint8_t type;         // 0: bits 0-1 with bit 2 pick the searches that see it; bit 3 the special light
  uint8_t negative;     // 1: not 0 subtracts the light's colour
  uint8_t directional;  // 2: not 0: full strength everywhere
  uint8_t unused0;      // 3
  uint8_t unused1[12];  // 4
  float position[3];    // 16
  float attenuation;    // 28: the colour is scaled by max(0, 1 - d^2 x this)
  float selection;      // 32: the ranking strength is max(0, 1 - d^2 x this)
  uint16_t color[3];    // 36: red, green, blue, 0..255 as a rule
  uint16_t unused2[3];  // 42
};
static_assert(sizeof(SLightBlock) == 48);

// One result of a search.
struct SLightEntry {
  float vector[4];  // object to light; w the attenuation coefficient (0 for a directional light)
  float color[4];   // red, green, blue (negated for a negative light); w the selection coefficient
  float strength;
};
static_assert(sizeof(SLightEntry) == 36);

constexpr int LIGHT_ENTRY_COUNT = 4;

class CLight : public CChainNode {
 public:
  SLightBlock* mpData = nullptr;
};

// Search flags.
enum : uint32_t {
  LIGHT_SEARCH_TYPE1 = 1,      // search type 1 (its ambient colour is mAmbient[0])
  LIGHT_SEARCH_TYPE2 = 2,      // search type 2; also puts the special light first
  LIGHT_SEARCH_OWN = 4,        // walk the manager's own chain
  LIGHT_SEARCH_DYNAMIC = 8,    // walk the dynamic chain
  LIGHT_SEARCH_TYPE_BIT2 = 16, // also every light whose type has bit 2
};

class CLightMgr {
 public:
  // The two search types of the drawing objects: the objects' (the game's models unless told
  // otherwise) and the scene models'.
  static constexpr int LS_TYPE_OBJ = 2;
  static constexpr int LS_TYPE_SCR = 1;

  // The four strongest accepted lights at a position, strongest first, starting from the
  // defaults (four entries) or from zeroes.
  const SLightEntry* Search(const FVECTOR* position, uint32_t flags, const SLightEntry* defaults);
  static void MakeEntry(SLightEntry* entry, const SLightBlock* light, const FVECTOR* position);
  // Ranks an entry into the result; one not above the threshold is dropped.
  void InsertEntry(const SLightEntry* entry);
  // The ambient colour of search type 1 or 2.
  const FVECTOR* GetAmbient(int searchType) const { return &mAmbient[searchType == 1 ? 0 : 1]; }

  CChain mLights;
  CChain mDynamicLights;
  FVECTOR mAmbient[2]{};  // search types 1 and 2
  CLight* mpSpecial = nullptr;
  SLightEntry mEntries[LIGHT_ENTRY_COUNT]{};
  int32_t mDefaultCount = 0;  // how many entries stage parts copy as their defaults
  float mThreshold = 0.0f;

 private:
  void Walk(const CChain& chain, const FVECTOR* position, uint32_t flags, uint8_t typeMask);
};

// Parameters of a timed light source.
struct SLightParam {
  uint8_t type;            // 0
  uint8_t negative;        // 1
  uint8_t unused0[2];      // 2
  float duration;          // 4: frames
  uint8_t mode;            // 8: 1 interpolates from the start to the end values
  uint8_t unused1[3];      // 9
  float startPosition[3];  // 12
  float startAttenuation;  // 24
  float startSelection;    // 28
  uint16_t startColor[3];  // 32
  uint8_t unused2[6];      // 38
  float endPosition[3];    // 44
  float endAttenuation;    // 56
  float endSelection;      // 60
  uint16_t endColor[3];    // 64
  uint8_t unused3[6];      // 70
};
static_assert(sizeof(SLightParam) == 76);

class CLightSource {
 public:
  CLightSource() { Init(); }

  void Init();
  // Copies the parameters; the matrix places the light: used by address when borrowed, else
  // copied. Comes before the first update.
  void SetParam(const SLightParam* param, const FMATRIX* matrix, bool borrow);
  // Remaining time := duration; the runtime light takes the start values.
  void ApplyParam();
  void Reset();
  // One step of the light's life: false once its time has run out.
  bool UpdateStep(float step);
  bool Update() { return UpdateStep(1.0f); }
  // Registers the light with a manager by its type: bit 3 the special light, any other bit the
  // dynamic chain. Removal is the owner's.
  void AddToMgr(CLightMgr* manager);

  float mRemain = 0.0f;
  SLightParam mParam{};
  FMATRIX mMatrix{};
  const FMATRIX* mpMatrix = nullptr;
  SLightBlock mBlock{};
  CLight mNode;
};
