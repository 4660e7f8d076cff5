#include "high/CFont.h"

CFont gFont;  // not built yet

void CFont::Flush() {}  // not built yet
