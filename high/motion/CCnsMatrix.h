#pragma once
// A constraint that puts a bone on a matrix of its owner's (an external one or its own), with an
// offset; in mode 0 the bone moves with its motion as usual.
#include <cstdint>

#include "high/motion/CConstraint.h"

enum : int32_t {
  CNS_MATRIX_NORMAL = 0,
  CNS_MATRIX_EXTERNAL = 1,
  CNS_MATRIX_OWN = 2,
};

class CCnsMatrix final : public CConstraint {
 public:
  void Init();
  void Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) override;

  int32_t mMode = CNS_MATRIX_NORMAL;
  const FMATRIX* mpMatrix = nullptr;  // the external matrix
  FMATRIX mMatrix{};                  // the own matrix
  FMATRIX mOffset{};                  // applied before the matrix; the owner sets it
};
