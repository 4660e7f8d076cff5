#include "high/CEffect.h"

// A model effect binds its model and texture package through the drawing object; until that is
// built no model can be set, and the effect asks to be killed at its start.
bool CEffect::SetupModel() { return false; }  // not built yet
