// The drawing objects: binding, the instance's operations, motions with root tracking, the draw.
#include "game/world/CDraw.h"

#include <cstring>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "high/screen/CFog.h"
#include "high/model/CLightMgr.h"
#include "high/work/CWorkRate.h"
#include "low/CPtxManager.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"

namespace {

// Binds a model with its textures, plays motions on it and draws it, with mScm choosing between
// the scene and the ordinary form of the model calls. A model has to be bound before Draw shows
// anything, and AttachMotion must come before motions can be set or advanced. Each layer 0 step
// also leaves the root bone's movement in mRootDelta. Once a motion is attached, the draw no
// longer passes the world matrix to the model, so the placement goes in through CalcMatrix. Work
// memory lives in mHeapFrame and texture packages are entered in gPtxManager; Release lets go of
// both.
constexpr char SOURCE[] = "game/CDraw";
const FVECTOR FLAT_AMBIENT{128.0f, 128.0f, 128.0f, 0.0f};

}  // namespace

// A negative index must be caught before the cast, which would turn -1 into 4294967295. In that
// case motionSize is not written, so callers set it to 0 beforehand.
const void* SMotionBank::GetMotion(int index, uint32_t* motionSize) const {
  if (index < 0) return nullptr;
  // Packages are read, never written, through this getter.
  return PackageItem(const_cast<void*>(data), size, static_cast<uint32_t>(index), motionSize);
}

// The block is cleared before use, and a failed allocation is handed back as null for the caller
// to check.
void* DrawWorkAlloc(CHeapFrame* frame, int32_t size) {
  void* work = MemAlloc(frame, static_cast<unsigned>(size), -1);
  if (work != nullptr) std::memset(work, 0, static_cast<size_t>(size));
  return work;
}

// ---- binding ----

CDrawBase::CDrawBase(bool scm) : mScm(scm), mLightSearchType(scm ? CLightMgr::LS_TYPE_SCR : CLightMgr::LS_TYPE_OBJ) {
  mModel.InitRate();
}

// The heap frame's own destructor reports a frame that still holds memory.
CDrawBase::~CDrawBase() = default;

bool CDrawBase::SetModelEx(void* model, const void* textures, uint32_t texturesSize, SVramClutBank* upload) {
  return Bind(model, textures, texturesSize, true, upload);
}

bool CDrawBase::SetModel(void* model, const void* textures, uint32_t texturesSize) {
  return Bind(model, textures, texturesSize, false, nullptr);
}

// Enters the texture package, gives the model its data and builds its work memory. SetData has to
// come before CalcWorkSize, which measures the model just set. Whether a table was obtained then
// selects the build call: with a table the Tex forms, without one the plain forms.
bool CDrawBase::Bind(void* model, const void* textures, uint32_t texturesSize, bool upload, SVramClutBank* bank) {
  // A scene model keeps a preset own-texture mode; the others start from the package.
  if (!mScm) mTexMode = DRAW_TEX_PACKAGE;
  const SPtxTable* table = nullptr;
  if (mTexMode == DRAW_TEX_PACKAGE) {
    table = upload ? gPtxManager.EntryEx(textures, texturesSize, bank) : gPtxManager.Entry(textures, texturesSize);
    if (table != nullptr) {
      // The package is remembered only when it was entered, so a later release matches a real
      // entry.
      mpTexturePackage = textures;
    } else {
      mTexMode = DRAW_TEX_OWN;  // a package that cannot be entered: the model's own textures
    }
  }
  // The flags are worked out after the fallback above, so a package that could not be entered also
  // gives MDL_TEX_OWN.
  int16_t flags = mTexMode == DRAW_TEX_OWN ? MDL_TEX_OWN : 0;
  if (!mScm && mTexFlag == 1) flags |= MDL_TEX_CUSTOM_CLUT;
  mModel.SetData(model, textures, texturesSize, flags);
  const int32_t size = mModel.CalcWorkSize();
  const bool built = DrawBuildWork(&mHeapFrame, size, SOURCE, [&](void* work) -> int32_t {
    bool ok;
    if (mScm) {
      ok = table != nullptr ? mModel.BuildWorkScmTex(work, table, 0) : mModel.BuildWorkScm(work, 0);
    } else {
      ok = table != nullptr ? mModel.BuildWorkTex(work, table, 0) : mModel.BuildWork(work, 0);
    }
    // The result tells the builder how much of the block was left over, or -1 when the model
    // refused to build.
    return ok ? mModel.GetUnusedWorkSize(size) : -1;
  });
  if (!built) {
    // Nothing may keep the refused binding: the instance forgets it and the package is let go.
    mModel.Clear();
    if (mpTexturePackage != nullptr) gPtxManager.Release(mpTexturePackage);
    mpTexturePackage = nullptr;
    return false;
  }
  mModelSet = 1;
  return true;
}

// The model is cleared before the heap frame is released, because its work memory lies in that
// frame. Nulling the package pointer keeps a second call from releasing the same package twice.
void CDrawBase::Release() {
  if (mpTexturePackage != nullptr) gPtxManager.Release(mpTexturePackage);
  mpTexturePackage = nullptr;
  mModel.Clear();
  mHeapFrame.Release();
  mModelSet = 0;
}

// ---- lighting and order ----

void CDrawBase::SetFlatLight() {
  // The lock keeps Draw from searching lights, which would otherwise replace the flat lighting on
  // the next frame.
  mLightLock = 1;
  if (mScm) {
    mModel.SetAmbientScm(&FLAT_AMBIENT);
  } else {
    mModel.SetAmbientLight(&FLAT_AMBIENT);
  }
  mModel.SetOtMode64();
}

// SetFlatLight selects an ordering mode of its own, so the fixed front level has to be set after
// it.
void CDrawBase::SetFlatLightFrontFixed(int level) {
  SetFlatLight();
  mModel.SetOtFrontFixed(level);
}

void CDrawBase::SetFlatLightFront() {
  SetFlatLight();
  mModel.SetOtFront();
}

void CDrawBase::SetLightSearchType(int type) {
  KernelAssert(type == CLightMgr::LS_TYPE_OBJ || type == CLightMgr::LS_TYPE_SCR,
               "type == CLightMgr::LS_TYPE_OBJ || type == CLightMgr::LS_TYPE_SCR", SOURCE, __LINE__);
  mLightSearchType = type;
}

void CDrawBase::SetLightData(const FVECTOR directions[3], const FMATRIX* colors) {
  // Scene models are lit per part by point lights: a direction block has no place there.
  if (!mScm) mModel.SetLightData(directions, colors);
}

void CDrawBase::SetAmbient(const FVECTOR* color) {
  if (mScm) {
    mModel.SetAmbientScm(color);
  } else {
    mModel.SetLightAmbient(color);
  }
}

CLightMgr* CDrawBase::LightManager() const { return gAppli.mpLightMgr; }

// ---- texture offsets, colours, alpha, parts ----

void CDrawBase::SetUvOffset(int part, int key, int u, int v) {
  mScm ? mModel.SetUvOffsetScm(part, key, u, v) : mModel.SetUvOffset(part, key, u, v);
}
void CDrawBase::SetPartUvOffset(int part, int u, int v) {
  mScm ? mModel.SetPartUvOffsetScm(part, u, v) : mModel.SetPartUvOffset(part, u, v);
}
void CDrawBase::ScrollUv(int part, int key, int du, int dv) {
  mScm ? mModel.ScrollUvScm(part, key, du, dv) : mModel.ScrollUv(part, key, du, dv);
}
void CDrawBase::ScrollPartUv(int part, int du, int dv) {
  mScm ? mModel.ScrollPartUvScm(part, du, dv) : mModel.ScrollPartUv(part, du, dv);
}
// The pair is written straight into the model instance, in the same way for scene and ordinary
// models.
void CDrawBase::SetUvPair(float a, float b) {
  mModel.mStxParam[0] = a;
  mModel.mStxParam[1] = b;
}
// The sums are not wrapped here: four calls with 0.25 starting from 0 leave 1.0.
void CDrawBase::AddUvPair(float a, float b) {
  mModel.mStxParam[0] += a;
  mModel.mStxParam[1] += b;
}
void CDrawBase::SetPartColor(int part, uint32_t color) {
  mScm ? mModel.SetPartColorScm(part, color) : mModel.SetPartColor(part, color);
}
void CDrawBase::SetPartsColor(uint32_t color) {
  mScm ? mModel.SetPartsColorScm(color) : mModel.SetPartsColor(color);
}
void CDrawBase::SetPartLightColor(int part, uint32_t color) {
  mScm ? mModel.SetPartLightColorScm(part, color) : mModel.SetPartLightColor(part, color);
}
void CDrawBase::SetPartsLightColor(uint32_t color) {
  mScm ? mModel.SetPartsLightColorScm(color) : mModel.SetPartsLightColor(color);
}
void CDrawBase::SetPartAlpha(int part, int alpha, int mode) {
  mScm ? mModel.SetPartAlphaScm(part, alpha, mode) : mModel.SetPartAlpha(part, alpha, mode);
}
void CDrawBase::SetAlpha(int alpha, int mode) { mScm ? mModel.SetAlphaScm(alpha, mode) : mModel.SetAlpha(alpha, mode); }
void CDrawBase::ResetPartAlpha(int part) { mScm ? mModel.ResetPartAlphaScm(part) : mModel.ResetPartAlpha(part); }
void CDrawBase::ResetAlpha() { mScm ? mModel.ResetAlphaScm() : mModel.ResetAlpha(); }
void CDrawBase::ShowPart(int part) { mScm ? mModel.ShowPartScm(part) : mModel.ShowPart(part); }
void CDrawBase::HidePart(int part) { mScm ? mModel.HidePartScm(part) : mModel.HidePart(part); }
// What this changes is the culling: the model stops culling its parts.
void CDrawBase::RefreshParts() { mScm ? mModel.DisableCullingScm() : mModel.DisableCulling(); }

// ---- motions ----

void CDrawBase::AttachMotion(const SMotionBank* bank, CBone** bones) {
  // The bank record is copied, so the caller's own record may go away, but the motion data it
  // points to has to stay. A null bank leaves an empty one, and indexed motions then need a bank
  // passed with the call.
  mMotionBank = bank != nullptr ? *bank : SMotionBank{};
  if (mScm) {
    mMotion.SetModelScm(&mModel, bones);
  } else {
    mMotion.SetModel(&mModel, bones);
  }
  mMotion.SetBasePose();
  // This flag opens the motion methods and also switches DrawModel to the forms that take the
  // bones as they stand.
  mMotionSet = 1;
}

// The translation sits in the fourth row of the bone's local matrix. Without a root bone the
// origin is returned, so the callers need no check of their own.
FVECTOR CDrawBase::RootTranslation() {
  const CBone* root = mMotion.GetBone(0);
  if (root == nullptr) return FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  return FVECTOR{root->mLocal.m[3][0], root->mLocal.m[3][1], root->mLocal.m[3][2], 1.0f};
}

// Setting a motion on layer 0 takes a new starting point, so the next delta is measured from here
// and not from where the previous motion had left the root. The other layers do not move the root
// record.
void CDrawBase::TrackRoot(int layer) {
  if (layer == 0) mPrevRoot = RootTranslation();
}

// The root is read after the motion is set, so that the starting point belongs to the state the
// motion call leaves behind.
void CDrawBase::SetMotion(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) {
  if (!mMotionSet) return;
  mMotion.SetMotion(layer, motion, size, blendFrames, smooth);
  TrackRoot(layer);
}

void CDrawBase::SetMotion(const void* motion, uint32_t size, int blendFrames, int smooth) {
  if (!mMotionSet) return;
  mMotion.SetMotion(motion, size, blendFrames, smooth);
  TrackRoot(0);
}

// A bank given here serves this call alone; the attached bank is used otherwise. The size starts
// at 0 because GetMotion leaves it alone for a negative index, and the null motion then goes on to
// SetMotion.
void CDrawBase::SetMotionIndex(int layer, int index, int blendFrames, int smooth, const SMotionBank* bank) {
  if (!mMotionSet) return;
  uint32_t size = 0;
  const void* motion = (bank != nullptr ? bank : &mMotionBank)->GetMotion(index, &size);
  SetMotion(layer, motion, size, blendFrames, smooth);
}

void CDrawBase::SetMotionIndex(int index, int blendFrames, int smooth, const SMotionBank* bank) {
  if (!mMotionSet) return;
  uint32_t size = 0;
  const void* motion = (bank != nullptr ? bank : &mMotionBank)->GetMotion(index, &size);
  SetMotion(motion, size, blendFrames, smooth);
}

// Stores how far the root moved since the last reading and passes the status through. A root going
// from z 90 to 100 gives 10. If a looping motion has just wrapped and the root now stands at 5,
// the previous value is zeroed first, so the delta is 5 and not -85.
int CDrawBase::TakeRootDelta(int status) {
  // A looping motion that wrapped starts its root again from nothing.
  if (status == MOTION_STATE_END && mMotion.IsLoop(0)) mPrevRoot = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  const FVECTOR root = RootTranslation();
  // The w of 0 marks the delta as a direction, which a matrix rotates but does not translate.
  mRootDelta = FVECTOR{root.x - mPrevRoot.x, root.y - mPrevRoot.y, root.z - mPrevRoot.z, 0.0f};
  mPrevRoot = root;
  return status;
}

// Returns 0 when no motion is attached. Steps of the other layers leave mRootDelta as the last
// layer 0 step set it, so whoever moves the actor by it should read it after that step.
int CDrawBase::AdvanceMotion(int layer, float step) {
  if (!mMotionSet) return 0;
  const int status = mMotion.AdvanceMotion(layer, step);
  return layer == 0 ? TakeRootDelta(status) : status;
}

// The player's own layer-0 form: every bone follows layer 0's frame, as after the layer-0 form of
// SetMotion, not only the bones of layer 0.
int CDrawBase::AdvanceMotion(float step) {
  if (!mMotionSet) return 0;
  return TakeRootDelta(mMotion.AdvanceMotion(step));
}

void CDrawBase::CalcMatrix(const FMATRIX* root) {
  if (mMotionSet) mMotion.CalcMatrix(root);
}

void CDrawBase::SetFrame(int layer, float frame) {
  if (mMotionSet) mMotion.SetFrame(layer, frame);
}
void CDrawBase::SetFrame(float frame) {
  if (mMotionSet) mMotion.SetFrame(frame);
}
// Without an attached motion the end frame is 0.0.
float CDrawBase::GetEndFrame(int layer) { return mMotionSet ? mMotion.GetEndFrame(layer) : 0.0f; }
float CDrawBase::GetEndFrame() { return mMotionSet ? mMotion.GetEndFrame() : 0.0f; }

// The Impl forms for setting and advancing go through the public methods, so they share the
// mMotionSet test and the root tracking.
void CDrawBase::SetMotionImpl(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) {
  SetMotion(layer, motion, size, blendFrames, smooth);
}
void CDrawBase::SetMotionImpl(const void* motion, uint32_t size, int blendFrames, int smooth) {
  SetMotion(motion, size, blendFrames, smooth);
}
int CDrawBase::AdvanceMotionImpl(int layer, float step) { return AdvanceMotion(layer, step); }
int CDrawBase::AdvanceMotionImpl(float step) { return AdvanceMotion(step); }
void CDrawBase::SetFrameImpl(int layer, float frame) { SetFrame(layer, frame); }
void CDrawBase::SetFrameImpl(float frame) { SetFrame(frame); }
// This call and those below, apart from the end-frame pair, ask mMotion directly without testing
// mMotionSet, so what they answer before AttachMotion is up to mMotion.
float CDrawBase::GetFrameImpl(int layer) { return mMotion.GetFrame(layer); }
float CDrawBase::GetFrameImpl() { return mMotion.GetFrame(); }
float CDrawBase::GetStartFrameImpl(int layer) { return mMotion.GetStartFrame(layer); }
float CDrawBase::GetStartFrameImpl() { return mMotion.GetStartFrame(); }
float CDrawBase::GetEndFrameImpl(int layer) { return GetEndFrame(layer); }
float CDrawBase::GetEndFrameImpl() { return GetEndFrame(); }
float CDrawBase::GetLoopStartImpl(int layer) { return mMotion.GetLoopStart(layer); }
float CDrawBase::GetLoopStartImpl() { return mMotion.GetLoopStart(); }
float CDrawBase::GetLoopEndImpl(int layer) { return mMotion.GetLoopEnd(layer); }
float CDrawBase::GetLoopEndImpl() { return mMotion.GetLoopEnd(); }
void CDrawBase::SetLoopImpl(int layer, int on) { mMotion.SetLoop(layer, on); }
void CDrawBase::SetLoopImpl(int on) { mMotion.SetLoop(on); }
int CDrawBase::GetMotionImpl(int layer) { return mMotion.GetMotion(layer); }
int CDrawBase::GetMotionImpl() { return mMotion.GetMotion(); }
int CDrawBase::GetBoneNumImpl() { return mMotion.GetBoneNum(); }
uint8_t CDrawBase::IsLoopImpl(int layer) { return mMotion.IsLoop(layer); }

// ---- drawing ----

void CDrawBase::DrawModel(const FMATRIX* world) {
  // With bones the pose is already worked out, so the NoUpdate forms are used and the world matrix
  // is ignored. mDrawBones selects the same path for an object that has no motion attached.
  const bool bones = mMotionSet || mDrawBones;
  if (mScm) {
    bones ? mModel.DrawScmNoUpdate() : mModel.DrawScm(world);
  } else {
    bones ? mModel.DrawNoUpdate() : mModel.Draw(world);
  }
}

// Returns 0 when there is no model and 1 after a draw. The two locks work separately: one holds
// the lighting, the other the fog colour and level.
int CDraw::Draw(const FMATRIX* world) {
  if (!mModelSet) return 0;
  if (!mLightLock) mModel.SearchLights(LightManager(), mLightSearchType);
  if (!mTintLock) {
    mModel.SetColor(static_cast<uint32_t>(gFog.mColor));
    // Without a world matrix the fog is measured from the one the model holds.
    const int32_t level = gFog.CalcMatrixFog(world != nullptr ? world : &mModel.mWorldMatrix);
    mEnvLevel = level;
    // The fog level is the model's current alpha, and every part's fog value (x 16).
    mModel.mColor[3] = level;
    const int parts = mModel.GetPartNum();
    // A level of 128 becomes a fog value of 2048 in each part, while the model's alpha keeps the
    // plain 128.
    for (int i = 0; i < parts; ++i) mModel.GetPart(i)->fog = level << 4;
  }
  DrawModel(world);
  return 1;
}

void CDraw::SetFlatLight() {
  CDrawBase::SetFlatLight();
  // Besides the lights, the tint is locked as well, so that Draw does not put the fog colour and
  // level over the flat look.
  mTintLock = 1;
}

// Returns 1 even when no model is set, so the result does not tell whether something was drawn.
int CDrawSCM::Draw(const FMATRIX* world) {
  if (!mModelSet) return 1;
  // Once the manager's own lights were kept, only the moving ones are searched.
  if (!mLightLock) mModel.SearchLightsScm(LightManager(), mLightSearchType, mLightsLookedUp == 0);
  mModel.SetColor(static_cast<uint32_t>(gFog.mColor));
  // Scene models get the fog's offset and scale for their shading, where CDraw works out one level
  // for the whole model.
  mModel.SetShadingConstants(gFog.GetOffset(), gFog.GetScale());
  DrawModel(world);
  return 1;
}

// Later draws see the flag and leave the lights kept here out of their search. The search type is
// read at this moment, so it has to be chosen before the call.
void CDrawSCM::LookUpLights() {
  mLightsLookedUp = 1;
  mModel.SnapshotLightsScm(LightManager(), mLightSearchType);
}

CDrawBreak::~CDrawBreak() = default;

namespace {

// The displayed frame as a texture: a 32-bit picture without a colour table, already in video
// memory. Every entry of the set is that one picture.
const SPtxTable* DisplayedFrameTextures() {
  // Both objects are static because the returned table and its entries are used after the function
  // has ended. Each call rewrites them, so holders of an earlier result see the new values too.
  static SVramTex frame;
  static SPtxTable set;
  frame = SVramTex{};
  frame.inUse = -1;
  frame.index = -1;
  frame.pixelFormat = static_cast<int16_t>(gGraphEnv.framePsm);
  frame.base = static_cast<int16_t>(GraphGetDisplayBase(1));
  // The buffer width is counted in units of 64 pixels: a width of 640 gives 10.
  frame.bufferWidth = static_cast<int16_t>(gGraphEnv.width / 64);
  frame.width = gGraphEnv.width;
  frame.height = gGraphEnv.height;
  frame.clutSlot = -1;
  frame.clutFormat = -1;
  frame.state = 4;  // transferred: nothing to upload
  // With each entry pointing to the same picture, a model's texture number selects the screen
  // whichever entry it names.
  for (SVramTex*& entry : set.entries) entry = &frame;
  set.pictureCount = PTX_TABLE_ENTRIES;
  set.levels = 1;
  return &set;
}

}  // namespace

// Builds the model on the displayed frame in place of a texture package. Nothing is entered in
// gPtxManager and mpTexturePackage is not set here, so this binding adds no package to release.
bool CDrawBreak::SetModelScreen(void* model, const void* textures, uint32_t texturesSize) {
  mTexMode = DRAW_TEX_PACKAGE;
  mModel.SetData(model, textures, texturesSize, 0);
  const int32_t size = mModel.CalcWorkSize();
  // A failed size check skips the allocation and leaves work null, so both kinds of failure meet
  // in the same clean-up below.
  bool built = KernelAssert(size > 0, "size > 0", SOURCE, __LINE__);
  void* work = built ? MemAlloc(&mHeapFrame, static_cast<unsigned>(size), -2) : nullptr;
  built = work != nullptr;
  if (built) {
    std::memset(work, 0, static_cast<size_t>(size));
    // The build has to use the block to the last byte; a remainder other than 0 counts as a
    // failure even if the model was built.
    built = mModel.BuildWorkTex(work, DisplayedFrameTextures(), 0) &&
            KernelAssert(mModel.GetUnusedWorkSize(size) == 0, "unused == 0", SOURCE, __LINE__);
  }
  if (!built) {
    // The model forgets the work memory before the frame that holds it is released.
    mModel.Clear();
    mHeapFrame.Release();
    return false;
  }
  mModelSet = 1;
  return true;
}
