#include "game/CDemoProg.h"

bool DemoProgAfterImage(const uint8_t*, CDemo*) { return false; }  // not built yet
bool DemoProgShadowBone(const uint8_t*, CDemo*) { return false; }  // not built yet
bool DemoProgShadow(const uint8_t*, CDemo*) { return false; }      // not built yet
bool DemoProgLight1(const uint8_t*, CDemo*) { return false; }      // not built yet
bool DemoProgLight2(const uint8_t*, CDemo*) { return false; }      // not built yet
