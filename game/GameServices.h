#pragma once
// Queries of the game core that the platform layer makes.

bool IsGameMainRunning();
