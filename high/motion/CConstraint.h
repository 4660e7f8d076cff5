#pragma once
// Bone constraints: objects that compute the world matrices of the bones they own in place of
// the motion player (swinging chains, aim, two-bone IK, external matrices, jitter). An owner marks
// a bone's constraint pointer; CMotion::CalcMatrix then calls Apply for it in parent-first order.
#include <cstdint>

#include "low/Vu0.h"

class CBone;
class CMotion;
class IDraw;

class CConstraint {
 public:
  // Computes the bone's world matrix from its parent's matrix and accumulated scale.
  virtual void Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) = 0;

  // Sets the enable byte.
  void Init() { mEnable = 1; }
  // Moves the simulated state of this constraint's bones with their whole object: from the frame
  // oldFrame to newFrame (both taken with their rows 0-2 normalised).
  void RebaseBones(CMotion* motion, const FMATRIX* newFrame, const FMATRIX* oldFrame);
  // Puts this constraint's bones at rest on the animated pose under the root matrix, then lets
  // the constraint settle for n more matrix updates; copies the root into out when given.
  void ResetPose(CMotion* motion, const FMATRIX* root, FMATRIX* out, int n);
  // The same on a drawing object's motion player; ResetPose updates the bones through the drawing
  // object (nothing moves while it has no motion attached).
  void RebaseBones(IDraw* draw, const FMATRIX* newFrame, const FMATRIX* oldFrame);
  void ResetPose(IDraw* draw, const FMATRIX* root, FMATRIX* out, int n);

  uint8_t mEnable = 0;  // 0: the motion player computes the bones itself

 protected:
  ~CConstraint() = default;

 private:
  template <class Update>
  void Settle(CMotion* motion, const FMATRIX* root, FMATRIX* out, int n, Update update);
};
