#pragma once
// The drawing object that every actor, shell, gimmick and screen layout owns: one model instance
// with the work memory it asks for and the texture-package reference of its textures, and one
// skeletal motion player. IDraw is a uniform face over the instance (visibility, colour, alpha,
// texture scrolling, lighting, draw order) and the player (motions by layer, frames, loops), with
// the drawing object's own decisions: how the model is bound, how the lights and the fog are
// taken at each draw, and the root motion - how far the root bone moved in the last layer-0 step,
// which actors use to move with their animation. The object is also the IDrawOperate that the
// character tables drive; its motion operations reach the player through the IDraw operations of
// the same names, so the root is tracked whichever face is used.
//
// CDraw serves MOD and EFM models, CDrawSCM scene models (SCM).
#include <cstdint>

#include "high/motion/CBone.h"
#include "high/motion/CDrawOperate.h"
#include "high/model/CModel.h"
#include "high/motion/CMotion.h"
#include "low/KernelAssert.h"
#include "low/KernelCHeapFrame.h"
#include "low/Vu0.h"

struct SVramClutBank;

// Texture modes: the package's textures through the package manager, or the model's own.
enum : int32_t {
  DRAW_TEX_PACKAGE = 0,
  DRAW_TEX_OWN = 1,
};

// A motion bank: a resource package of motion files in memory (+4 u32 item count, +8 u32 item
// offsets from the package start, 0 for an absent item).
struct SMotionBank {
  const void* data = nullptr;
  uint32_t size = 0;

  // Motion index of the bank and its size, null when absent (index + 1 beyond the count, offset
  // 0) or outside the bank.
  const void* GetMotion(int index, uint32_t* motionSize) const;
};

class IDraw {
 public:
  virtual ~IDraw() = default;

  virtual CModel* GetModel() = 0;
  // The embedded motion player.
  virtual CMotion* GetMotionPlayer() = 0;
  virtual int32_t GetTexMode() = 0;
  virtual int32_t GetTexFlag() = 0;
  virtual uint8_t IsModelSet() = 0;
  virtual uint8_t IsMotionSet() = 0;
  virtual void SetTexMode(int32_t mode) = 0;
  // 1: the textures get custom palettes.
  virtual void SetTexFlag(int32_t flag) = 0;
  // Binds a bound model file with a texture package (entered with the upload bank); false when
  // its work cannot be had or built exactly.
  virtual bool SetModelEx(void* model, const void* textures, uint32_t texturesSize, SVramClutBank* upload) = 0;
  virtual bool SetModel(void* model, const void* textures, uint32_t texturesSize) = 0;
  // Flat ambient light (128, 128, 128), lights and fog tint locked; draw order mode 64, or the
  // front (at a fixed level).
  virtual void SetFlatLight() = 0;
  virtual void SetFlatLightFrontFixed(int level) = 0;
  virtual void SetFlatLightFront() = 0;
  // Set: the draw does not look up lights.
  virtual void SetLightLock(uint8_t on) = 0;
  // CLightMgr::LS_TYPE_OBJ or LS_TYPE_SCR; another value is reported and stored.
  virtual void SetLightSearchType(int type) = 0;
  // The current light block: three light directions and the three light colours with the ambient.
  virtual void SetLightData(const FVECTOR directions[3], const FMATRIX* colors) = 0;
  virtual void SetAmbient(const FVECTOR* color) = 0;
  // Scene models: looks the lights up now and keeps the manager's own ones for later draws.
  virtual void LookUpLights() = 0;
  virtual void SetUvOffset(int part, int key, int u, int v) = 0;
  virtual void SetPartUvOffset(int part, int u, int v) = 0;
  virtual void ScrollUv(int part, int key, int du, int dv) = 0;
  virtual void ScrollPartUv(int part, int du, int dv) = 0;
  // Drawing through the screen texture, with its pair of texture offsets.
  virtual void BeginStx(uint32_t flags) = 0;
  virtual void SetUvPair(float a, float b) = 0;
  virtual void AddUvPair(float a, float b) = 0;
  virtual void EndStx() = 0;
  // Colours are 0xBBGGRR.
  virtual void SetPartColor(int part, uint32_t color) = 0;
  virtual void SetPartsColor(uint32_t color) = 0;
  virtual void SetPartLightColor(int part, uint32_t color) = 0;
  virtual void SetPartsLightColor(uint32_t color) = 0;
  virtual void SetPartAlpha(int part, int alpha, int mode) = 0;
  virtual void SetAlpha(int alpha, int mode) = 0;
  virtual void ResetPartAlpha(int part) = 0;
  virtual void ResetAlpha() = 0;
  // A material's (texture's) two palette colours: the colour keeps its alpha, the alpha its colour.
  virtual void SetMaterialColorA(int material, uint32_t color) = 0;
  virtual void SetMaterialColorB(int material, uint32_t color) = 0;
  virtual void SetMaterialAlphaA(int material, int alpha) = 0;
  virtual void SetMaterialAlphaB(int material, int alpha) = 0;
  virtual void ShowPart(int part) = 0;
  virtual void HidePart(int part) = 0;
  // Every part drawn whatever the culling says.
  virtual void RefreshParts() = 0;
  // Binds the motion player to the model and the bones (base pose) and keeps the bank.
  virtual void AttachMotion(const SMotionBank* bank, CBone** bones) = 0;
  // Without an attached motion player the motion operations are ignored.
  virtual void SetMotion(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) = 0;
  virtual void SetMotion(const void* motion, uint32_t size, int blendFrames, int smooth) = 0;
  // Motion index of the bank (null: the attached one); an absent motion sets null.
  virtual void SetMotionIndex(int layer, int index, int blendFrames, int smooth, const SMotionBank* bank) = 0;
  virtual void SetMotionIndex(int index, int blendFrames, int smooth, const SMotionBank* bank) = 0;
  // The layer's play state; 0 without a motion player.
  virtual int AdvanceMotion(int layer, float step) = 0;
  virtual int AdvanceMotion(float step) = 0;
  // How far the root bone moved in the last layer-0 step (x, y, z; w 0).
  virtual FVECTOR GetRootDelta() = 0;
  virtual void CalcMatrix(const FMATRIX* root) = 0;
  // Draws the model (through the bone matrices when a motion player is attached); 0 without a
  // bound CDraw model.
  virtual int Draw(const FMATRIX* world) = 0;
  // Unbinds: the texture-package reference, the textures the model placed itself, the work.
  virtual void Release() = 0;
  // Draw through the bone matrices even without a motion player.
  virtual void SetDrawBones(uint8_t on) = 0;
  virtual void SetFrame(int layer, float frame) = 0;
  virtual void SetFrame(float frame) = 0;
  virtual float GetEndFrame(int layer) = 0;
  virtual float GetEndFrame() = 0;
};

// What CDraw and CDrawSCM share: the model and motion operations on the instance of their kind.
class CDrawBase : public IDraw, public CDrawOperate {
 public:
  explicit CDrawBase(bool scm);
  // The heap frame must have been released through Release.
  ~CDrawBase() override;
  CDrawBase(const CDrawBase&) = delete;
  CDrawBase& operator=(const CDrawBase&) = delete;

  CModel* GetModel() override { return &mModel; }
  CMotion* GetMotionPlayer() override { return &mMotion; }
  int32_t GetTexMode() override { return mTexMode; }
  int32_t GetTexFlag() override { return mTexFlag; }
  uint8_t IsModelSet() override { return mModelSet; }
  uint8_t IsMotionSet() override { return mMotionSet; }
  void SetTexMode(int32_t mode) override { mTexMode = mode; }
  void SetTexFlag(int32_t flag) override { mTexFlag = flag; }
  bool SetModelEx(void* model, const void* textures, uint32_t texturesSize, SVramClutBank* upload) override;
  bool SetModel(void* model, const void* textures, uint32_t texturesSize) override;
  void SetFlatLight() override;
  void SetFlatLightFrontFixed(int level) override;
  void SetFlatLightFront() override;
  void SetLightLock(uint8_t on) override { mLightLock = on; }
  void SetLightSearchType(int type) override;
  void SetLightData(const FVECTOR directions[3], const FMATRIX* colors) override;
  void SetAmbient(const FVECTOR* color) override;
  void LookUpLights() override {}
  void SetUvOffset(int part, int key, int u, int v) override;
  void SetPartUvOffset(int part, int u, int v) override;
  void ScrollUv(int part, int key, int du, int dv) override;
  void ScrollPartUv(int part, int du, int dv) override;
  void BeginStx(uint32_t flags) override { mModel.BeginStx(flags); }
  void SetUvPair(float a, float b) override;
  void AddUvPair(float a, float b) override;
  void EndStx() override { mModel.EndStx(); }
  void SetPartColor(int part, uint32_t color) override;
  void SetPartsColor(uint32_t color) override;
  void SetPartLightColor(int part, uint32_t color) override;
  void SetPartsLightColor(uint32_t color) override;
  void SetPartAlpha(int part, int alpha, int mode) override;
  void SetAlpha(int alpha, int mode) override;
  void ResetPartAlpha(int part) override;
  void ResetAlpha() override;
  void SetMaterialColorA(int material, uint32_t color) override { mModel.SetClutFromColor(material, color); }
  void SetMaterialColorB(int material, uint32_t color) override { mModel.SetClutToColor(material, color); }
  void SetMaterialAlphaA(int material, int alpha) override { mModel.SetClutFromAlpha(material, alpha); }
  void SetMaterialAlphaB(int material, int alpha) override { mModel.SetClutToAlpha(material, alpha); }
  void ShowPart(int part) override;
  void HidePart(int part) override;
  void RefreshParts() override;
  void AttachMotion(const SMotionBank* bank, CBone** bones) override;
  void SetMotion(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) override;
  void SetMotion(const void* motion, uint32_t size, int blendFrames, int smooth) override;
  void SetMotionIndex(int layer, int index, int blendFrames, int smooth, const SMotionBank* bank) override;
  void SetMotionIndex(int index, int blendFrames, int smooth, const SMotionBank* bank) override;
  int AdvanceMotion(int layer, float step) override;
  int AdvanceMotion(float step) override;
  FVECTOR GetRootDelta() override { return mRootDelta; }
  void CalcMatrix(const FMATRIX* root) override;
  void Release() override;
  void SetDrawBones(uint8_t on) override { mDrawBones = on; }
  // On: the model is drawn with the joint matrices as its owner wrote them (no motion, no update
  // from the draw matrix); the owner moves the joints itself.
  void SetKeepMatrix(uint8_t on) { mDrawBones = on; }
  void SetFrame(int layer, float frame) override;
  void SetFrame(float frame) override;
  float GetEndFrame(int layer) override;
  float GetEndFrame() override;

  int32_t GetLightSearchType() const { return mLightSearchType; }
  const SMotionBank& GetMotionBank() const { return mMotionBank; }

 protected:
  // The implementation forms of the motion operations reach the player.
  void SetMotionImpl(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) override;
  void SetMotionImpl(const void* motion, uint32_t size, int blendFrames, int smooth) override;
  int AdvanceMotionImpl(int layer, float step) override;
  int AdvanceMotionImpl(float step) override;
  void SetFrameImpl(int layer, float frame) override;
  void SetFrameImpl(float frame) override;
  float GetFrameImpl(int layer) override;
  float GetFrameImpl() override;
  float GetStartFrameImpl(int layer) override;
  float GetStartFrameImpl() override;
  float GetEndFrameImpl(int layer) override;
  float GetEndFrameImpl() override;
  float GetLoopStartImpl(int layer) override;
  float GetLoopStartImpl() override;
  float GetLoopEndImpl(int layer) override;
  float GetLoopEndImpl() override;
  void SetLoopImpl(int layer, int on) override;
  void SetLoopImpl(int on) override;
  int GetMotionImpl(int layer) override;
  int GetMotionImpl() override;
  int GetBoneNumImpl() override;
  uint8_t IsLoopImpl(int layer) override;

  // Draws through the bone matrices or with the matrix.
  void DrawModel(const FMATRIX* world);
  CLightMgr* LightManager() const;

  const bool mScm;
  int32_t mTexMode = DRAW_TEX_PACKAGE;
  int32_t mTexFlag = 0;
  uint8_t mModelSet = 0;
  uint8_t mMotionSet = 0;
  const void* mpTexturePackage = nullptr;  // entered in the package manager, null when none
  SMotionBank mMotionBank;
  CHeapFrame mHeapFrame;
  CModel mModel;
  CMotion mMotion;
  FVECTOR mPrevRoot{};
  FVECTOR mRootDelta{};
  uint8_t mLightLock = 0;
  uint8_t mDrawBones = 0;
  int32_t mLightSearchType;

 private:
  bool Bind(void* model, const void* textures, uint32_t texturesSize, bool upload, SVramClutBank* bank);
  // The root bone's translation (w 1), zero without bones.
  FVECTOR RootTranslation();
  // After a motion was set on layer 0 the root starts from where it stands.
  void TrackRoot(int layer);
  // The root's move over a layer-0 step that ended in the status; the status.
  int TakeRootDelta(int status);
};

class CDraw : public CDrawBase {
 public:
  CDraw() : CDrawBase(false) {}

  // Lights by the search type unless locked; the fog colour and the fog level at the draw
  // position unless the tint is locked; then the draw. 0 without a bound model, else 1.
  int Draw(const FMATRIX* world) override;
  // Set: the draw leaves the fog tint alone.
  void SetTintLock(uint8_t on) { mTintLock = on; }
  int32_t GetEnvLevel() const { return mEnvLevel; }

  // The flat light also locks the tint.
  void SetFlatLight() override;

 private:
  uint8_t mTintLock = 0;
  int32_t mEnvLevel = 255;
};

class CDrawSCM : public CDrawBase {
 public:
  CDrawSCM() : CDrawBase(true) {}

  // 1 without a bound model. Lights unless locked (only the moving ones when LookUpLights kept the
  // manager's own), the fog colour and coefficients every time, then the draw.
  int Draw(const FMATRIX* world) override;
  void LookUpLights() override;

 private:
  uint8_t mLightsLookedUp = 0;
};

// The screen-break effect's drawing object: a model whose textures are the displayed frame, so
// that it shows the frozen last picture wherever its texture coordinates point.
class CDrawBreak : public CDraw {
 public:
  ~CDrawBreak() override;

  // Binds a bound model; the texture package only tells how many textures the model has, every
  // one of them is the displayed frame. The work memory comes from heap 1 and must be filled
  // exactly. False, with nothing kept, when it cannot be had or built.
  bool SetModelScreen(void* model, const void* textures, uint32_t texturesSize);
};

// Work memory of a model or a model effect: `size` bytes into the frame (block heap chosen
// automatically), cleared, and built by build(work), which returns the bytes it left unused (or
// a negative value when it failed). False, with the frame released, when the size is not
// positive (reported), memory is short, the build fails, or it does not fill the block exactly
// (reported). Reports name the source path given.
void* DrawWorkAlloc(CHeapFrame* frame, int32_t size);

template <class Build>
bool DrawBuildWork(CHeapFrame* frame, int32_t size, const char* source, Build&& build) {
  if (!KernelAssert(size > 0, "size > 0", source, __LINE__)) return false;
  void* work = DrawWorkAlloc(frame, size);
  if (work == nullptr) return false;
  const int32_t unused = build(work);
  if (unused < 0 || !KernelAssert(unused == 0, "unused == 0", source, __LINE__)) {
    frame->Release();
    return false;
  }
  return true;
}
