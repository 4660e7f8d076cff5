#include "high/CView.h"

void CView::InitCurrent() {}  // not built yet
