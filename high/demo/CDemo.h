#pragma once
// The cutscene player: plays one scripted cutscene at a time. It reads the script of a cutscene
// package that the game loader has loaded, builds up to 200 tracks of timed clips from it, runs
// the cutscene clock once a frame (held until the music stream plays) and lets every track start,
// update and end its clips against that clock. The demo scene owns one player and drives it.
//
// Cutscene package: a resource package (+4 u32 item count, +8 u32 item offsets from the package
// start, 0 = absent). A real-time cutscene has 13 items: 0 the script text; 1 the names of the
// clip-parameter texts and 2 the package of those texts (word n of the names is entry n); then
// the same pairs of names and packages for models (3, 4), motions (5, 6), hides (7, 8) and camera
// motions (9, 10); 11 the effect resource list and 12 the effect resources. A movie cutscene has
// items 0 to 2 only. Texts are used where they lie and must end with a NUL inside their item.
#include <cstdint>

#include "high/screen/CScrEfcGenerator.h"
#include "high/demo/CTrack.h"

struct SLoadOne;
class CBone;
class CClip;

constexpr int DEMO_TRACK_MAXNUM = 200;
// The real-time cutscenes: the stream table's size.
constexpr int REALTIME_DEMO_NUM = 230;
constexpr int DEMO_PACKAGE_ITEMS = 13;
constexpr int DEMO_MOVIE_PACKAGE_ITEMS = 3;
constexpr uint32_t DEMO_RANDOM_SEED = 4357;

enum : uint8_t {
  DEMO_MODE_REALTIME = 0,
  DEMO_MODE_MOVIE = 2,
};

enum : uint8_t {
  DEMO_STATE_IDLE = 0,
  DEMO_STATE_PLAY = 1,
};

// Synchronisation with the music stream.
enum : uint8_t {
  DEMO_SOUND_FIRST = 0,    // the first frame after the start
  DEMO_SOUND_WAIT = 1,     // waiting for the stream to play
  DEMO_SOUND_RUNNING = 2,  // no stream to wait for, or the stream plays
};

// Items of a cutscene package.
enum : int {
  DEMO_ITEM_SCRIPT = 0,
  DEMO_ITEM_PARAM_NAMES = 1,
  DEMO_ITEM_PARAMS = 2,
  DEMO_ITEM_MODEL_NAMES = 3,
  DEMO_ITEM_MOTION_NAMES = 5,
  DEMO_ITEM_HIDE_NAMES = 7,
  DEMO_ITEM_CAMERA_NAMES = 9,
  DEMO_ITEM_EFFECT_LIST = 11,
  DEMO_ITEM_EFFECT_DATA = 12,
};

// A resource package in memory, read with every offset checked against its size.
struct SDemoPackage {
  uint8_t* data = nullptr;
  uint32_t size = 0;

  // The item count field; 0 for a package shorter than its header.
  uint32_t Count() const;
  // Item i and its size (it runs to the next item in the package, the last one to the end);
  // null for an index beyond the count, an absent item or an offset outside the package.
  uint8_t* Item(int index, uint32_t* itemSize = nullptr) const;
  SDemoPackage Nested(int index) const;
  // Item i as a text: null unless a NUL ends it inside the item.
  const char* Text(int index) const;
};

// A resource found by name: the bytes of its entry.
struct SDemoData {
  uint8_t* data = nullptr;
  uint32_t size = 0;
};

// What the Camera, Model, Motion and Hide parsers look names up in: the kind's names and entries
// in the cutscene package, and the stage package (item 0 its names, name n item n + 1).
struct SDemoResource {
  const char* names = nullptr;
  SDemoPackage entries;
  SDemoPackage stage;
  bool hasStage = false;

  // The entry of the name in the cutscene's lists; none when missing.
  SDemoData Find(const char* name) const;
  // The entry of the name in the stage package; none when missing or without a stage package.
  SDemoData FindInStage(const char* name) const;
};

class CDemo {
 public:
  CDemo() = default;
  ~CDemo();
  CDemo(const CDemo&) = delete;
  CDemo& operator=(const CDemo&) = delete;

  // Sets up and starts a real-time cutscene from the loaded package (the stage record may be
  // null). False when the clip heap cannot be had, the script does not parse or it declares no
  // track; after a parse failure what was built stays until Release.
  bool Init(SLoadOne* demoRecord, SLoadOne* stageRecord);
  // The same for the subtitle and vibration tracks of a movie cutscene.
  bool InitMovie(SLoadOne* demoRecord);
  // Starts the clock (once): seeds the random generator and holds the music stream's start.
  void Start();
  // One frame: rates, lights, clock and tracks. True once a real-time cutscene has reached its
  // end (one frame before the clock reaches the length); never for a movie cutscene.
  bool Update();
  // Ends the cutscene: letterbox off, message closed, tracks and clip heap released, screen
  // effects ended. A second call finds nothing to release.
  void Release();

  // The end frame: the latest end of the clips of the first Camera track; 0 without one.
  float GetLength();
  // The first used track, in slot order, of that type and number (-1: any number), or null.
  CTrack* FindTrack(int type, int number);
  CTrack* GetTrack(int slot);
  // Bone n of the model of the first clip with a model work on the Model track in that slot;
  // null when there is none, the slot holds no Model track or n is not below the bone count.
  CBone* GetModelBone(int slot, int n);
  // The VRAM reserve of a real-time cutscene, in units of 32 blocks.
  static int GetVramReserve(int demoNo);
  // The music stream of sound clip number n (40 for most).
  static int GetStreamNo(int n);

  // Script (see CDemoScript.cpp).
  bool ParseScript();
  bool LoadTrack(const char* name, int type, int number);
  bool SetTrack(const char* name, int type, int number);

  // The package of the cutscene and of the stage.
  const SDemoPackage& GetPackage() const { return mPackage; }
  // The current cutscene frame.
  float GetFrame() const { return mOffset + mTime; }

  uint8_t mMode = DEMO_MODE_REALTIME;
  uint8_t mState = DEMO_STATE_IDLE;
  uint8_t mSoundState = DEMO_SOUND_FIRST;
  float mTime = 0.0f;    // the clock in frames, never negative
  float mOffset = 0.0f;  // start offset of a movie cutscene, else 0
  const char* mpScript = nullptr;
  CTrack mTrack[DEMO_TRACK_MAXNUM];
  int16_t mTrackNum = 0;
  CClip* mpSoundClip = nullptr;  // the clip that names the music stream
  SLoadOne* mpDemoLoadOne = nullptr;
  SLoadOne* mpStageLoadOne = nullptr;
  uint8_t mIsStartFrame = 0;  // set by Start; the demo scene clears it after the frame of the first update
  CScrEfcGenerator mScrEfcGenerator;

 private:
  // Steps shared by Init and InitMovie up to the parse.
  bool Setup(SLoadOne* demoRecord, SLoadOne* stageRecord, uint8_t mode);
  void ResetPlayer(uint8_t mode);
  // The earliest clip of the first Sound track, or null.
  CClip* FindSoundClip();
  // The package must have the item count of the mode (reported otherwise).
  void CheckItemCount() const;
  // Releases every used track; the model works forget their clips and the light manager the
  // clips' lights first.
  void ReleaseTracks();

  SDemoPackage mPackage;
  SDemoPackage mStagePackage;
  bool mHasStagePackage = false;
};
