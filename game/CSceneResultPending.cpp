#include "game/CSceneResult.h"

// not built yet: the result and ending scenes read and clear these.
uint8_t gSpecialResultFlag = 0;
int32_t gGameOverFlag = 0;
