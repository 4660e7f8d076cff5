#include "high/CView.h"

CView* CView::GetCurrent() { return nullptr; }                  // not built yet
const FMATRIX* CView::GetScreenClip() const { return nullptr; }  // not built yet
const FMATRIX* CView::GetWorldView() const { return nullptr; }   // not built yet
