#include "game/enemy/CEm035.h"

// The decisions, the thinks and the action layer.
void CEm035::Think() {}                                   // not built yet
void CEm035::SetAction(int32_t think) { mThinkNo = think; }  // not built yet
void CEm035::SelectThinkTables() {}                       // not built yet
void CEm035::UpdateAction() {}                            // not built yet
void CEm035::ChangeAction(int32_t action) {               // not built yet
  mPrevAction = mActionNo;
  mActionNo = action;
}
// The end step after the death.
void CEm035::MoveEnd() { RequestKill(); }  // not built yet
