// The cutscene program table.
#include "game/CDemoProg.h"

// Maps program numbers to cutscene functions by array position, so entry order matters.
DemoProgFunc DemoProgTbl[DEMO_PROG_NUM] = {
    DemoProgNop, DemoProgNop, DemoProgAfterImage, DemoProgShadowBone, DemoProgShadow, DemoProgLight1, DemoProgLight2,
};

bool DemoProgNop(const uint8_t*, CDemo*) { return true; }
