#include "low/KernelCHeapFrame.h"

CHeapFrame::~CHeapFrame() {}  // not built yet
bool CHeapFrame::Release() { return false; }  // not built yet
