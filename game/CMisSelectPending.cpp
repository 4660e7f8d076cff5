#include "game/CMisSelect.h"

void CMisSelect::Start(int, int, int, int) {}  // not built yet
void CMisSelect::Update() {}  // not built yet
int32_t CMisSelect::GetResult() const { return 2; }  // not built yet: cancelled
