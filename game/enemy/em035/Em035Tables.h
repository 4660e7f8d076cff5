#pragma once
// The swordsman boss's sections of the game tables: [em035-attack] (the attack-status records of
// the boss and its swords) and [em035-params] (the deflection credit's decay, the flash light).
class GameTablesLine;

bool Em035AttackParseLine(const GameTablesLine& line);
void Em035AttackReset();
bool Em035ParamParseLine(const GameTablesLine& line);
void Em035ParamReset();
