// The game program's entry.
#include "win32/WinMain.h"

int main() { return WinMain(); }
