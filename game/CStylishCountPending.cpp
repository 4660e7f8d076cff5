#include "game/CStylishCount.h"

// not built yet
int CStylishCount::GetGrade() const { return 0; }
