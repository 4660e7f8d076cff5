#include <cstring>

#include "game/stage/CStageSet.h"
#include "low/KernelAssert.h"

// not built yet: the gimmicks of these types read their block to its "#" and make nothing.
CStageSet* CStageSetSetup::ReadLaterBlock(int, const SStageSetPackages&, CStageSetScan* scan) {
  char word[SS_WORD_SIZE];
  while (scan->GetWord(word)) {
    if (std::strcmp(word, "#") == 0) return nullptr;
  }
  KernelAssert(false, "false", "game/CStageSet", __LINE__);
  return nullptr;
}

