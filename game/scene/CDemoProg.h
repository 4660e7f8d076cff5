#pragma once
// The cutscene programs that program clips call: a numbered table of operations, each taking the
// clip's 16-byte parameter block and the running cutscene and giving whether it started.
// Programs 2 to 6 start a CDemoProg work that keeps an after-image or a blob shadow on a bone of
// a cutscene model for a while, or loads the cutscene's lights and holds one of the light
// manager's two colours.
//
// Parameter block (little-endian; the low 16 bits of each of the first three words are read):
//   +0  i16 value A   kind 0: after-image record in its low byte; kind 1: model (Model track
//                     slot); kind 2: model in the low byte, bone in the high byte; 3 and 4: red
//   +4  i16 value B   kind 0: model; kinds 1 and 2: shadow scale; 3 and 4: green
//   +8  i16 value C   kind 0: bone; kinds 1 and 2: shadow height; 3 and 4: blue
//   +12 f32 duration in frames
#include <cstdint>

#include "high/work/CWork.h"
#include "high/work/CWorkRef.h"

class CDemo;

constexpr int DEMO_PROG_NUM = 7;
constexpr uint32_t DEMO_PROG_ARG_BYTES = 16;
constexpr int DEMO_PROG_LIST = 15;

using DemoProgFunc = bool (*)(const uint8_t* arg, CDemo* demo);

// 0 and 1 succeed doing nothing; 2 to 6 attach an after-image or a shadow to a model bone, or set
// the cutscene's lights. The table is writable so that a test can put its own entries in.
extern DemoProgFunc DemoProgTbl[DEMO_PROG_NUM];

bool DemoProgNop(const uint8_t* arg, CDemo* demo);
bool DemoProgAfterImage(const uint8_t* arg, CDemo* demo);
bool DemoProgShadowBone(const uint8_t* arg, CDemo* demo);
bool DemoProgShadow(const uint8_t* arg, CDemo* demo);
bool DemoProgLight1(const uint8_t* arg, CDemo* demo);
bool DemoProgLight2(const uint8_t* arg, CDemo* demo);

enum : int32_t {
  DEMO_PROG_AFTERIMAGE = 0,   // an after-image on model B, bone C
  DEMO_PROG_SHADOW_BONE = 1,  // a shadow on bone 1 of model A
  DEMO_PROG_SHADOW = 2,       // a shadow on the bone and model packed in A
  DEMO_PROG_LIGHT1 = 3,       // the light manager's first colour
  DEMO_PROG_LIGHT2 = 4,       // its second colour
  DEMO_PROG_KIND_NUM = 5,
};

// The blob-shadow type of the shadow programs.
constexpr int DEMO_PROG_SHADOW_TYPE = 4;
// The bone the shadow of kind 1 follows.
constexpr int DEMO_PROG_SHADOW_BONE_NO = 1;

class CDemoProg : public CWork {
 public:
  CDemoProg(int kind, const uint8_t* arg, CDemo* demo);

  // A program work of list 15 in the game pool; false when there is no room. Every creation
  // clears the lights-loaded flag, so a light program after it loads the lights again.
  static bool Create(int kind, const uint8_t* arg, CDemo* demo);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  // The after-image or shadow goes with the program.
  void OnKillRequest() override;

  int ValueA() const;
  int ValueB() const;
  int ValueC() const;

  uint8_t mArg[DEMO_PROG_ARG_BYTES];
  int32_t mKind;
  CDemo* mpDemo;
  float mTimeLeft = 0.0f;
  TWorkRef<CWork> mWork;  // the after-image or shadow; checked: it may end on its own
  uint8_t mNoTimeout = 0;

 private:
  // Step 0; false while it must be tried again next frame.
  bool Setup();
  // Empties the current light manager's light chain and its light count (once until the next
  // creation of a program): the cutscene brings no lights of its own.
  void LoadLights();
  void SetColour();
};

// 1 once the cutscene's lights are in the light manager's chain; creating a program clears it.
extern uint8_t gDemoProgLightLoaded;
// 1 once the log has told that cutscenes carry no light block (once a run).
extern uint8_t gDemoProgLightNoted;
