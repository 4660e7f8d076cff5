#include "high/CMessage.h"

void CMessage::SetSpeedUp(int) {}  // not built yet
