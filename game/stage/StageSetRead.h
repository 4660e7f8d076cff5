#pragma once
// What every gimmick's parser and creation share: reading a block's keys up to its "#", and the
// draw object of a model item set with the room's textures.
#include <cstdint>
#include <cstring>

#include "game/stage/CStageSet.h"
#include "game/world/CDraw.h"
#include "low/KernelAssert.h"

// Reads a block's keys up to its "#": each key goes to `key`, which reads its values and answers
// false for a word that is no key of the block (reported "syntax error." and skipped). False,
// reported, when the text ends before the "#".
template <class KeyFn>
bool StageSetReadBlock(CStageSetScan* scan, const char* source, KeyFn key) {
  char word[SS_WORD_SIZE];
  while (scan->GetWord(word)) {
    if (std::strcmp(word, "#") == 0) return true;
    if (!key(static_cast<const char*>(word))) KernelAssertMsg(false, "false", "syntax error.", source, __LINE__);
  }
  KernelAssert(false, "false", source, __LINE__);
  return false;
}

// The draw object of the model file in memory of the frame, its model set with the textures;
// null (nothing kept) when the file's kind has no draw object or the model cannot be set.
inline CDrawBase* StageSetPullModel(CHeapFrame* frame, uint8_t* file, uint32_t size, const SStageSetPackages& packages) {
  CDrawBase* draw = CStageSetSetup::PullCDraw(frame, file, size);
  if (draw != nullptr && !draw->SetModel(file, packages.textures, packages.texturesSize)) {
    CStageSetSetup::FreeCDraw(frame, draw);
    draw = nullptr;
  }
  return draw;
}
