#pragma once
// The screen-effect clip: keeps one screen post-effect of its kind alive in the cutscene's
// screen-effect generator for its life, with the parameter record its text gave. Two clips of one
// kind share the effect: the second only sends its parameters, the first to end ends it.
#include <cstdint>

#include "high/demo/CClip.h"
#include "low/KernelCHeapFrame.h"

class CDemoText;

class CScrEfcClip : public CClip {
 public:
  // Refused without a parameter record (no valid "Id" before "Param") or when the generator
  // has no room for the effect.
  bool Start() override;
  void Update() override;
  void End() override;
  float GetLength() override { return mLife; }
  // Frees the parameter record.
  void Release() override;

  // The kind of a tag ("ATF" 1 ... "EAA" 15); an unknown tag is reported and changes nothing.
  void SetKind(const char* tag);
  // A new record of the clip's kind with its defaults, then its keys up to the next word that
  // begins with "#". False when a value is missing.
  bool ParseParam(CDemoText& in);
  // The record of the kind with its defaults into the clip's heap frame; null (reported) for a
  // kind outside 1..15 or without memory.
  uint8_t* AllocParam();
  void SetDefaultParam();
  void ApplyParam();

  float mRemain = 0.0f;
  float mLife = 0.0f;
  CHeapFrame mParamFrame;
  uint8_t* mpParam = nullptr;
  int8_t mKind = -1;
};
