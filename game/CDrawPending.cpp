// not built yet: the drawing objects as the screens use them, forwarding to the model instance
// and the motion player; the world-object core replaces this file (light look-up, the fog tint,
// scene models and root tracking are left out).
#include <algorithm>
#include <cstring>

#include "game/CDraw.h"
#include "game/GameMemory.h"
#include "high/CLightMgr.h"
#include "low/CPtxManager.h"
#include "low/LittleEndian.h"

namespace {

// Binds a model to its textures and work memory, then poses and draws it through two members,
// mModel and mMotion. Bind comes first and sets mModelSet, without which CDraw::Draw refuses to
// draw. AttachMotion then sets mMotionSet, which lets the motion setters through and makes drawing
// use bone matrices instead of the caller's world matrix. Release undoes Bind, and texture
// packages are held through gPtxManager in matching Entry and Release calls.
constexpr char SOURCE[] = "game/CDraw";
const FVECTOR FLAT_AMBIENT{128.0f, 128.0f, 128.0f, 0.0f};

}  // namespace

// Finds a motion by its offset from the start of the bank; the motion count is at +4 and the
// offsets begin at +8. No length is stored, so the motion ends at the next larger offset or at the
// end of the bank. With size 100 and offsets 16 and 60, motion 0 has 44 bytes and motion 1 has 40.
// On failure motionSize is left untouched, so callers set it to 0 first.
const void* SMotionBank::GetMotion(int index, uint32_t* motionSize) const {
  const auto* bank = static_cast<const uint8_t*>(data);
  if (bank == nullptr || index < 0 || size < 8) return nullptr;
  const uint32_t count = ReadU32LE(bank + 4);
  // The sum is done in 64 bits so that a large index cannot wrap round and pass the size test.
  if (static_cast<uint32_t>(index) >= count || 8ull + 4ull * (static_cast<uint64_t>(index) + 1) > size) return nullptr;
  const uint32_t offset = ReadU32LE(bank + 8 + 4 * index);
  // An offset below 8 would point into the header.
  if (offset < 8 || offset >= size) return nullptr;
  uint32_t end = size;
  // The count comes from the data and may exceed what the bank holds, so the scan stops at the
  // last whole offset: a size of 30 leaves room for 5.
  const uint64_t readable = std::min<uint64_t>(count, (size - 8) / 4);
  for (uint64_t i = 0; i < readable; ++i) {
    const uint32_t other = ReadU32LE(bank + 8 + 4 * i);
    // Offsets need not be in ascending order, hence the full scan. Entries sharing this offset are
    // not larger, so they do not cut the motion to zero bytes.
    if (other > offset && other < end) end = other;
  }
  *motionSize = end - offset;
  return bank + offset;
}

// Gives zeroed work memory from the frame, or null when the allocation fails.
void* DrawWorkAlloc(CHeapFrame* frame, int32_t size) {
  void* work = MemAlloc(frame, static_cast<unsigned>(size), -1);
  if (work != nullptr) std::memset(work, 0, static_cast<size_t>(size));
  return work;
}

CDrawBase::CDrawBase(bool scm) : mScm(scm), mLightSearchType(scm ? CLightMgr::LS_TYPE_OBJ : CLightMgr::LS_TYPE_SCR) {
  mModel.InitRate();
}
CDrawBase::~CDrawBase() = default;

bool CDrawBase::SetModelEx(void* model, const void* textures, uint32_t texturesSize, SVramClutBank*) {
  return Bind(model, textures, texturesSize, false, nullptr);
}
bool CDrawBase::SetModel(void* model, const void* textures, uint32_t texturesSize) {
  return Bind(model, textures, texturesSize, false, nullptr);
}

// Both SetModel forms end here. The texture package is used when gPtxManager gives a table for it;
// with no textures or no table the model falls back to its own. On success the object keeps its
// hold on the package until Release.
bool CDrawBase::Bind(void* model, const void* textures, uint32_t texturesSize, bool, SVramClutBank*) {
  mTexMode = DRAW_TEX_PACKAGE;
  const SPtxTable* table = textures != nullptr ? gPtxManager.Entry(textures, texturesSize) : nullptr;
  if (table != nullptr) {
    mpTexturePackage = textures;
  } else {
    mTexMode = DRAW_TEX_OWN;
  }
  // The data must be set before CalcWorkSize, which works out the size from the model.
  mModel.SetData(model, textures, texturesSize, mTexMode == DRAW_TEX_OWN ? MDL_TEX_OWN : 0);
  const int32_t size = mModel.CalcWorkSize();
  // The callback builds the model in the memory it is handed and reports how many bytes were left
  // over, or -1 when the build failed.
  const bool built = DrawBuildWork(&mHeapFrame, size, SOURCE, [&](void* work) -> int32_t {
    const bool ok = table != nullptr ? mModel.BuildWorkTex(work, table, 0) : mModel.BuildWork(work, 0);
    return ok ? mModel.GetUnusedWorkSize(size) : -1;
  });
  // A failed build gives back the package entry taken above, so the caller has nothing to release
  // for it.
  if (!built) {
    mModel.Clear();
    if (mpTexturePackage != nullptr) gPtxManager.Release(mpTexturePackage);
    mpTexturePackage = nullptr;
    return false;
  }
  mModelSet = 1;
  return true;
}

// Clears the model before the heap frame goes, since the model's work memory comes from that
// frame. Nulling the package pointer keeps a second call from releasing the same entry twice.
void CDrawBase::Release() {
  if (mpTexturePackage != nullptr) gPtxManager.Release(mpTexturePackage);
  mpTexturePackage = nullptr;
  mModel.Clear();
  mHeapFrame.Release();
  mModelSet = 0;
}

void CDrawBase::SetFlatLight() {
  mLightLock = 1;
  mModel.SetAmbientLight(&FLAT_AMBIENT);
  mModel.SetOtMode64();
}
void CDrawBase::SetFlatLightFrontFixed(int level) {
  SetFlatLight();
  // Comes after SetFlatLight, whose own SetOtMode64 call would otherwise be the last ordering
  // choice made.
  mModel.SetOtFrontFixed(level);
}
void CDrawBase::SetFlatLightFront() {
  SetFlatLight();
  mModel.SetOtFront();
}
void CDrawBase::SetLightSearchType(int type) { mLightSearchType = type; }
void CDrawBase::SetLightData(const FVECTOR*, const FMATRIX*) {}  // not built yet
void CDrawBase::SetAmbient(const FVECTOR* color) { mModel.SetLightAmbient(color); }
CLightMgr* CDrawBase::LightManager() const { return nullptr; }  // not built yet

void CDrawBase::SetUvOffset(int part, int key, int u, int v) { mModel.SetUvOffset(part, key, u, v); }
void CDrawBase::SetPartUvOffset(int part, int u, int v) { mModel.SetPartUvOffset(part, u, v); }
void CDrawBase::ScrollUv(int part, int key, int du, int dv) { mModel.ScrollUv(part, key, du, dv); }
void CDrawBase::ScrollPartUv(int part, int du, int dv) { mModel.ScrollPartUv(part, du, dv); }
void CDrawBase::SetUvPair(float a, float b) {
  mModel.mStxParam[0] = a;
  mModel.mStxParam[1] = b;
}
void CDrawBase::AddUvPair(float a, float b) {
  mModel.mStxParam[0] += a;
  mModel.mStxParam[1] += b;
}
void CDrawBase::SetPartColor(int part, uint32_t color) { mModel.SetPartColor(part, color); }
void CDrawBase::SetPartsColor(uint32_t color) { mModel.SetPartsColor(color); }
void CDrawBase::SetPartLightColor(int part, uint32_t color) { mModel.SetPartLightColor(part, color); }
void CDrawBase::SetPartsLightColor(uint32_t color) { mModel.SetPartsLightColor(color); }
void CDrawBase::SetPartAlpha(int part, int alpha, int mode) { mModel.SetPartAlpha(part, alpha, mode); }
void CDrawBase::SetAlpha(int alpha, int mode) { mModel.SetAlpha(alpha, mode); }
void CDrawBase::ResetPartAlpha(int part) { mModel.ResetPartAlpha(part); }
void CDrawBase::ResetAlpha() { mModel.ResetAlpha(); }
void CDrawBase::ShowPart(int part) { mModel.ShowPart(part); }
void CDrawBase::HidePart(int part) { mModel.HidePart(part); }
// All this does is turn the model's culling off.
void CDrawBase::RefreshParts() { mModel.DisableCulling(); }

// The bank record is copied, so the caller's record may go away, but the motion data it points to
// must outlive its use here. Null leaves an empty bank. The model must be given to the player
// before the base pose is set.
void CDrawBase::AttachMotion(const SMotionBank* bank, CBone** bones) {
  mMotionBank = bank != nullptr ? *bank : SMotionBank{};
  mMotion.SetModel(&mModel, bones);
  mMotion.SetBasePose();
  mMotionSet = 1;
}
FVECTOR CDrawBase::RootTranslation() { return FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}; }  // not built yet
void CDrawBase::TrackRoot(int) {}  // not built yet

void CDrawBase::SetMotion(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) {
  if (mMotionSet) mMotion.SetMotion(layer, motion, size, blendFrames, smooth);
}
void CDrawBase::SetMotion(const void* motion, uint32_t size, int blendFrames, int smooth) {
  if (mMotionSet) mMotion.SetMotion(motion, size, blendFrames, smooth);
}
void CDrawBase::SetMotionIndex(int layer, int index, int blendFrames, int smooth, const SMotionBank* bank) {
  if (!mMotionSet) return;
  uint32_t size = 0;
  // A null bank means the one given to AttachMotion. A rejected index is not filtered out: null
  // and size 0 go on to the motion player.
  const void* motion = (bank != nullptr ? bank : &mMotionBank)->GetMotion(index, &size);
  SetMotion(layer, motion, size, blendFrames, smooth);
}
void CDrawBase::SetMotionIndex(int index, int blendFrames, int smooth, const SMotionBank* bank) {
  if (!mMotionSet) return;
  uint32_t size = 0;
  const void* motion = (bank != nullptr ? bank : &mMotionBank)->GetMotion(index, &size);
  SetMotion(motion, size, blendFrames, smooth);
}
// Without an attached motion the result is 0 and nothing advances.
int CDrawBase::AdvanceMotion(int layer, float step) { return mMotionSet ? mMotion.AdvanceMotion(layer, step) : 0; }
int CDrawBase::AdvanceMotion(float step) { return AdvanceMotion(0, step); }
void CDrawBase::CalcMatrix(const FMATRIX* root) {
  if (mMotionSet) mMotion.CalcMatrix(root);
}
void CDrawBase::SetFrame(int layer, float frame) {
  if (mMotionSet) mMotion.SetFrame(layer, frame);
}
void CDrawBase::SetFrame(float frame) {
  if (mMotionSet) mMotion.SetFrame(frame);
}
float CDrawBase::GetEndFrame(int layer) { return mMotionSet ? mMotion.GetEndFrame(layer) : 0.0f; }
float CDrawBase::GetEndFrame() { return mMotionSet ? mMotion.GetEndFrame() : 0.0f; }

// This group of Impl methods forwards to the public methods above, so the mMotionSet test still
// applies.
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
// From here the plain getters and loop setters ask mMotion directly, without testing mMotionSet;
// the end-frame pair still goes through the tested methods.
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

// With a motion or mDrawBones set, the world matrix is ignored and the matrices already in place
// are drawn, so CalcMatrix has to run beforehand for a new pose or root to show.
void CDrawBase::DrawModel(const FMATRIX* world) {
  if (mMotionSet || mDrawBones) {
    mModel.DrawNoUpdate();
  } else {
    mModel.Draw(world);
  }
}

// Screens draw with flat light: the light and fog look-ups are not built yet.
int CDraw::Draw(const FMATRIX* world) {
  // Returns 0 when no model is bound and 1 once it has been drawn.
  if (!mModelSet) return 0;
  DrawModel(world);
  return 1;
}
void CDraw::SetFlatLight() {
  // The class name is needed here: an unqualified call would call this same method without end.
  CDrawBase::SetFlatLight();
  mTintLock = 1;
}

int CDrawSCM::Draw(const FMATRIX*) { return 1; }  // not built yet
void CDrawSCM::LookUpLights() {}  // not built yet
CDrawBreak::~CDrawBreak() = default;
