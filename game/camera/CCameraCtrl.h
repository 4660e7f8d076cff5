#pragma once
// The camera the view shows during a mission. Every frame it decides which of the room's camera
// areas holds the player, keeps that area's camera running (the player camera, the boss camera or
// a rail camera built from the area's data), copies its view into itself, blends for a few frames
// when the area changes, and binds itself to the view. It also sets the player's shadow mode per
// area, serves the boss-camera request and, in a few rooms, switches the screen-effect set.
//
// Camera-area data (item 3 of the room's data package, little-endian, read in place):
//   4   u8   version major (1)   5 u8 version minor (0)   6 u16 area count (at most 32)
//   16  the areas, each a 64-byte header, its camera's parameter block and its volumes:
//   area header: 1 u8 camera type (0 pan, 1 rail, 2 double rail, 3 relative, 4 player camera
//     turned to the current view, 5 player camera); 2 u8 shadow mode + 1 (0 the room's);
//     6 u8 1 = counts only while the transformed player hovers; 20 u8 volume count; 21 16 x
//     {u8 area came from (255 none), u8 blend frames}; 53 u8 priority (smaller wins);
//     60 u8 screen-effect set
//   volume, 80 bytes: 4 corners (4 x f32 each) at 0, 16, 32, 48; 64 f32 height
#include <cstdint>
#include <new>

#include "game/camera/CCameraRail.h"
#include "high/work/CView.h"

class CCameraBoss;
class CCameraPlayer;

constexpr int CAM_AREA_DATA_MAX = 32;
constexpr uint32_t CAM_AREA_HEADER_BYTES = 16;
constexpr uint32_t CAM_AREA_BYTES = 64;
constexpr uint32_t CAM_AREA_VOLUME_BYTES = 80;
constexpr int CAM_AREA_BLEND_PAIRS = 16;
constexpr uint8_t CAM_AREA_NONE = 255;
// The boss camera asks to be released with this request mode.
constexpr int8_t CAM_BOSS_RELEASE = -128;

struct SCameraAreaEntry {
  const uint8_t* header = nullptr;
  const uint8_t* param = nullptr;
  const uint8_t* volumes = nullptr;
  uint8_t disabled = 0;
};

class CCameraCtrl : public CCamera {
 public:
  CCameraCtrl();
  ~CCameraCtrl() override;

  // Walks the areas of data of `size` bytes into the table. A version other than 1.0 is reported
  // and read; more than 32 areas are reported and the first 32 kept; data whose areas run past
  // its end is refused (reported, no areas).
  void SetAreaData(const void* data, uint32_t size);
  // A room starts: no area chosen, the player camera current, the room's shadow mode.
  void Start(uint8_t defaultShadowMode);
  void Update() override;
  // The chosen area's shadow mode, or the room's.
  int GetAreaShadowMode() const;
  CCamera* GetCurrentCamera() const { return mpCurrent; }
  CCameraRailBase* GetAreaCamera() const { return mpAreaCamera; }
  int GetAreaCount() const { return mAreaCount; }
  uint8_t GetChosenArea() const { return mChosen; }
  // The event script switches areas off (1) and on again.
  void SetAreaDisabled(int area, uint8_t disabled);
  // Builds the chosen area's camera (force: the player camera is turned even when it was already
  // the area's).
  void SetupAreaCamera(bool force);

  const uint8_t* mpHeader = nullptr;
  SCameraAreaEntry mArea[CAM_AREA_DATA_MAX];
  CCameraPlayer* mpPlayerCamera = nullptr;
  CCameraBoss* mpBossCamera = nullptr;

 private:
  void SelectArea();
  void ChangeArea();
  // The area's volume (from `first`) that holds the point; -1 for none.
  int FindVolume(int area, const FVECTOR& point) const;
  bool InsideInner(int area, int volume, const FVECTOR& point) const;
  bool ConditionMet() const;
  int Type(int area) const { return mArea[area].header[1]; }
  int Priority(int area) const { return mArea[area].header[53]; }
  bool Conditional(int area) const { return mArea[area].header[6] == 1; }
  void DestroyAreaCamera();
  template <class T>
  CCameraRailBase* Build();

  int32_t mAreaCount = 0;
  CCamera* mpCurrent = nullptr;
  CCameraRailBase* mpAreaCamera = nullptr;
  alignas(CAMERA_AREA_ALIGN) unsigned char mStorage[CAMERA_AREA_STORAGE];
  uint8_t mDefaultShadow = 0;
  uint8_t mChosen = CAM_AREA_NONE;
  uint8_t mPrevious = CAM_AREA_NONE;
  uint8_t mSetup = CAM_AREA_NONE;
  float mSavedFov = 0.0f;
  float mSavedRoll = 0.0f;
  FVECTOR mSavedEye{};
  FVECTOR mSavedTarget{};
  int32_t mBlendLength = 0;
  int32_t mBlendCount = 0;
};
