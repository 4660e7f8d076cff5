#pragma once
// The program folder: the program's full path cut after its last separator (which stays).

const char* WinGetProgramFolder();
