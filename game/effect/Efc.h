#pragma once
// The entries of the game's effect works that the player and the characters use: the numbered
// player effects, the blob shadows and the footstep effects.
#include "low/Vu0.h"

class CCharTblMgr;
class CEfcShadow;
class CPlayer;
class CWork;
class IActor;

// Numbered player effect n (0..179) on a parent matrix (may be null), for the player; the effect
// work, or null when the number makes none.
CWork* EfcCreate(int number, const FMATRIX* parent, CPlayer* player);
// A blob shadow of a type (0..6) under the owner, scaled; null when it cannot be made.
CEfcShadow* EfcShadowCreate(int type, IActor* owner, float scale);
// The footstep effects of an actor whose character table may have fired its footstep key, on the
// ground attribute it stands on (0..31): a player's water and dust on some grounds, the splash in
// the flooded rooms, and the rival boss's splash.
void EfcFootStep(IActor* actor, CCharTblMgr* table, int groundAttribute);
