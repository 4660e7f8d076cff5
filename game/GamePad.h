#pragma once
// The game's menu button queries (port 0, newly pressed).

bool IsMenuDecide();
bool IsMenuCancel();
