#pragma once
// The result and ending scenes' program-wide flags that the game-main scene sets.
#include <cstdint>

// 1: the result is shown over a black screen without the screen break; the result scene clears it.
extern uint8_t gSpecialResultFlag;
// 1: the mission ended in a game over (the ending scene shows it).
extern int32_t gGameOverFlag;
