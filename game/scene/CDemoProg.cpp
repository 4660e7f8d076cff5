// The cutscene programs and their work.
#include "game/scene/CDemoProg.h"

#include <cstring>

#include "game/effect/CAfterImage.h"
#include "game/core/CAppli.h"
#include "game/effect/CEfcShadow.h"
#include "high/motion/CBone.h"
#include "high/demo/CDemo.h"
#include "high/model/CLightMgr.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"

uint8_t gDemoProgLightLoaded = 0;
uint8_t gDemoProgLightNoted = 0;

namespace {

constexpr const char* kSource = "game/CDemoProg";

bool StartProgram(int kind, const uint8_t* arg, CDemo* demo) { return CDemoProg::Create(kind, arg, demo); }

const FMATRIX* BoneMatrix(CDemo* demo, int model, int bone) {
  // A bone index past the model's bones counts as an absent model (the player reports it).
  CBone* found = demo != nullptr ? demo->GetModelBone(model, bone) : nullptr;
  // Null tells Setup that there is nothing to attach to; it then fails and Move tries again next
  // frame.
  return found != nullptr ? found->mpWorld : nullptr;
}

}  // namespace

// The index is the program number, two above the kind it starts: entry 5 is DemoProgLight1, which
// creates kind 3.
DemoProgFunc DemoProgTbl[DEMO_PROG_NUM] = {
    DemoProgNop, DemoProgNop, DemoProgAfterImage, DemoProgShadowBone, DemoProgShadow, DemoProgLight1, DemoProgLight2,
};

bool DemoProgNop(const uint8_t*, CDemo*) { return true; }
bool DemoProgAfterImage(const uint8_t* arg, CDemo* demo) { return StartProgram(DEMO_PROG_AFTERIMAGE, arg, demo); }
bool DemoProgShadowBone(const uint8_t* arg, CDemo* demo) { return StartProgram(DEMO_PROG_SHADOW_BONE, arg, demo); }
bool DemoProgShadow(const uint8_t* arg, CDemo* demo) { return StartProgram(DEMO_PROG_SHADOW, arg, demo); }
bool DemoProgLight1(const uint8_t* arg, CDemo* demo) { return StartProgram(DEMO_PROG_LIGHT1, arg, demo); }
bool DemoProgLight2(const uint8_t* arg, CDemo* demo) { return StartProgram(DEMO_PROG_LIGHT2, arg, demo); }

CDemoProg::CDemoProg(int kind, const uint8_t* arg, CDemo* demo) : mKind(kind), mpDemo(demo) {
  // Later frames read the parameters again, so the work keeps its own copy; arg must point to 16
  // readable bytes.
  std::memcpy(mArg, arg, sizeof mArg);
}

bool CDemoProg::Create(int kind, const uint8_t* arg, CDemo* demo) {
  // The null test must come first, since the constructor copies from arg. A failed creation leaves
  // the lights-loaded flag alone.
  if (arg == nullptr || CWork::Create<CDemoProg>(DEMO_PROG_LIST, -1, kind, arg, demo) == nullptr) return false;
  gDemoProgLightLoaded = 0;
  return true;
}

int CDemoProg::ValueA() const { return ReadI16LE(mArg + 0); }
int CDemoProg::ValueB() const { return ReadI16LE(mArg + 4); }
int CDemoProg::ValueC() const { return ReadI16LE(mArg + 8); }

bool CDemoProg::Setup() {
  const float duration = ReadF32LE(mArg + 12);
  switch (mKind) {
    case DEMO_PROG_AFTERIMAGE: {
      mTimeLeft = duration;
      const FMATRIX* matrix = BoneMatrix(mpDemo, ValueB(), ValueC());
      mWork = matrix != nullptr ? CAfterImage::Create(ValueA() & 0xFF, matrix) : nullptr;
      return !mWork.IsEmpty();
    }
    case DEMO_PROG_SHADOW_BONE:
    case DEMO_PROG_SHADOW: {
      mTimeLeft = duration;
      const bool packed = mKind == DEMO_PROG_SHADOW;
      // In the packed form 0x0502 means model 2, bone 5. The mask after the shift also removes the
      // sign: 0x8502 is read as a negative number, and the mask brings its high byte back to 0x85.
      const int model = packed ? ValueA() & 0xFF : ValueA();
      const int bone = packed ? (ValueA() >> 8) & 0xFF : DEMO_PROG_SHADOW_BONE_NO;
      const FMATRIX* matrix = BoneMatrix(mpDemo, model, bone);
      if (matrix != nullptr) {
        mWork = EfcShadowCreateAt(DEMO_PROG_SHADOW_TYPE, matrix, static_cast<float>(ValueB()), 1,
                                  static_cast<float>(ValueC()));
      }
      return !mWork.IsEmpty();
    }
    case DEMO_PROG_LIGHT1:
    case DEMO_PROG_LIGHT2:
      if (gDemoProgLightLoaded == 0) LoadLights();
      SetColour();
      // The duration is not used for lights: the countdown in Move is skipped, so the program
      // holds its colour until something else ends it.
      mNoTimeout = 1;
      return true;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return false;
  }
}

// Cutscene packages carry no light block (none of their items holds one, and the cutscene scene
// loads no room configuration), so a light program starts from an empty light chain and sets only
// its colour; the first time in a run this is noted in the log.
void CDemoProg::LoadLights() {
  if (gDemoProgLightNoted == 0) {
    WinDebugLog("cutscene lights: cutscenes carry no light block; the light programs set only the light colours");
    gDemoProgLightNoted = 1;
  }
  CLightMgr* lights = gAppli.mpLightMgr;
  if (lights == nullptr) return;
  lights->mLights.RemoveAll();
  lights->mDefaultCount = 0;
  // Set only after the chain was emptied; without a light manager it stays 0.
  gDemoProgLightLoaded = 1;
}

void CDemoProg::SetColour() {
  CLightMgr* lights = gAppli.mpLightMgr;
  if (lights == nullptr) return;
  // Each light kind writes its own entry, so one program of each can run at once. The values are
  // converted unscaled: 128 becomes 128.0.
  lights->mAmbient[mKind == DEMO_PROG_LIGHT1 ? 0 : 1] =
      FVECTOR{static_cast<float>(ValueA()), static_cast<float>(ValueB()), static_cast<float>(ValueC()), 0.0f};
}

void CDemoProg::Move() {
  if (mStep[0] == 0) {
    // Tried again every frame until it succeeds; the time runs only afterwards.
    if (Setup()) mStep[0] = 1;
    return;
  }
  UpdateSpeed();
  // This relies on the order of the kinds: 0 to 2 own an effect in mWork, while the light kinds
  // leave it empty and would otherwise be killed here at once.
  const bool follows = mKind <= DEMO_PROG_SHADOW;
  if (follows && mWork.Get() == nullptr) {
    mWork.Clear();
    RequestKill();
    return;
  }
  if (mNoTimeout == 0) {
    mTimeLeft -= mSpeed;
    // Reaching exactly 0 still counts as running. With a duration of 2 and an mSpeed of 1 the time
    // goes 1, 0, -1, and the third counted frame ends the program.
    if (mTimeLeft < 0.0f) {
      RequestKill();
      return;
    }
  }
  // The cast holds because Setup stores nothing but a CAfterImage for this kind, and the test
  // above has ruled out null.
  if (mKind == DEMO_PROG_AFTERIMAGE) static_cast<CAfterImage*>(mWork.Get())->Restart();
  // Written again every frame, so a change made elsewhere to this colour does not last while the
  // program runs.
  if (mKind == DEMO_PROG_LIGHT1 || mKind == DEMO_PROG_LIGHT2) SetColour();
}

void CDemoProg::OnKillRequest() {
  if (mKind <= DEMO_PROG_SHADOW) mWork.Kill();
  mWork.Clear();
}
