#pragma once
// The screen break: the frozen last picture of a room shattered like glass (a work of list 63).
// Cracks appear one by one with a sound, then the pieces fall away and the result music starts.
// Three drawing objects textured with the displayed frame show the frozen picture: the crack
// layer, the falling pieces and the picture itself. The game world owns the control record that
// starts the break and reports it done (CGameW::PrepareBreak and the calls after it).
#include <cstdint>

#include "game/world/CDraw.h"
#include "game/core/CGameW.h"
#include "high/work/CView.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"
#include "low/Vu0.h"

struct SLoadOne;

class CScrnBreak : public CWork {
 public:
  static constexpr int LIST = 63;
  static constexpr int CRACK_BONES = 40;
  static constexpr int PIECE_BONES = 41;
  enum : int { LAYER_CRACK = 0, LAYER_PIECES = 1, LAYER_PICTURE = 2, LAYER_NUM = 3 };

  // The work from the loaded screen-break package, driven by the control record; null when the
  // memory or the package's layers cannot be had (everything taken is given back).
  static CScrnBreak* Create(SLoadOne* package, SScrnBreakCtrl* control);

  explicit CScrnBreak(SLoadOne* package, SScrnBreakCtrl* control) : mpPackage(package), mpControl(control) {}
  ~CScrnBreak() override;

  // Start and done flags cleared, both layers' motions back at frame 0 and their matrices
  // applied again, the picture layer refreshed (before each use).
  void Reset();
  // The owner forgets the work: it no longer touches the control record and only waits to end.
  void DetachControl() { mpControl = nullptr; }

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  CDrawBreak& GetLayer(int layer) { return mLayer[layer]; }
  const FMATRIX& GetCrackMatrix() const { return mMatrix[LAYER_CRACK]; }
  CView& GetView() { return mView; }

 private:
  bool Setup();
  // Binds the layer to the package's texture and model items, with the motion item when given
  // (-1: none); fewer than maxParts parts.
  bool BindLayer(int layer, int textureItem, int modelItem, int motionItem, int maxParts, CBone** bones);
  void ShowCrack();
  void StartFall();

  CWorkPullBones<CRACK_BONES + PIECE_BONES> mBoneFrames;
  CBone* mpCrackBones[CRACK_BONES] = {};
  CBone* mpPieceBones[PIECE_BONES] = {};
  SLoadOne* mpPackage;
  CDrawBreak mLayer[LAYER_NUM];
  SMotionBank mMotionBank[2];
  FMATRIX mMatrix[2]{};  // the crack layer's and the pieces layer's
  CView mView;
  CCamera mCamera;
  SScrnBreakCtrl* mpControl;
};
