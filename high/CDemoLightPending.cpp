#include "high/CDemo.h"

// not built yet: the cutscene's light block; until then a cutscene carries no lights.
SDemoData CDemo::GetLightData() const { return {}; }  // not built yet
