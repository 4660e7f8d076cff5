#pragma once
// The jump, run and air block of each character type (the block CPlayer reads as mpCharParam):
// three u8 air-action refills, two movement rows of six 32-bit values (walk, run, turn as an
// integer, run start, acceleration time, run-up time; the second row while a form kind is
// requested), then the jump rows: nine floats each, the values of (air kind, jump type) at float
// air kind x 45 + jump type x 9, air kinds 0..9.
//
// The program carries the movement rows of type 0; the refills, the other types' movement rows
// and every jump row come from the "[player-params]" section of data2/gametables.txt, one line
// per row: type, row, values. Row 0 holds the three refills (0..255), rows 1 and 2 the movement
// rows (the turn a whole number), row 3 + j the jump row at float j x 9 (j 0..49). A row the
// program carries, or one given twice, is refused. Without the section the refills and jump rows
// read 0 (noted once in the log).
#include <cstdint>

class GameTablesLine;
struct SPlayerReactData;

constexpr int PL_PARAM_REFILL_ROW = 0;
constexpr int PL_PARAM_MOVE_ROW = 1;       // rows 1 and 2
constexpr int PL_PARAM_JUMP_ROW = 3;       // rows 3 .. 52
constexpr int PL_PARAM_AIR_KINDS = 10;
constexpr int PL_PARAM_JUMP_ROWS = PL_PARAM_AIR_KINDS * 5;
constexpr int PL_PARAM_ROWS = PL_PARAM_JUMP_ROW + PL_PARAM_JUMP_ROWS;
constexpr uint32_t PL_PARAM_BLOCK_BYTES = 4 + 2 * 24 + 4 * 9 * PL_PARAM_JUMP_ROWS;

// The block of a character type 0..3 and its size; null for another type.
const uint8_t* PlayerParamBlock(int type, uint32_t* size);
bool PlayerParamParseLine(const GameTablesLine& line);
void PlayerParamReset();

// The status blocks of each character type (the 84-byte blocks SetDamageParam copies): block 0
// the normal one, 1 to 5 the forms, 6 to 18 the guard sets, 19 the split hold. The values come
// from the "[player-status]" section of data2/gametables.txt, one line per block: type, block,
// then the two gauge maxima, the eight class rates and the two hit-type rates (per cent) and the
// two ignore flags (0 or 1). A block given twice is refused. A block the file does not give takes
// every hit as the attack deals it (rates 100, gauges 0); without the section that holds for
// every block (noted once in the log).
constexpr int PL_STATUS_BLOCKS = 20;
const uint8_t* PlayerStatusBlocks(int type, int32_t* count);
bool PlayerStatusParseLine(const GameTablesLine& line);
void PlayerStatusReset();

// The lock-on searches, the knock-back launches and the guard's windows, limits and awards of
// each character type (SPlayerReactData), from the "[player-react]" section of
// data2/gametables.txt, one line per row: type, the row's name, its values. Rows:
//   lock-on       range and half-angle (degrees) of the three searches, in search order (6)
//   release       the three release windows of style level 0, then 1, then 2 (9)
//   just, normal  the just-guard and normal-guard windows of style levels 0, 1, 2 (3 each)
//   guard-limit   the guard gauge's stage 1, 2 and 3 maxima (3)
//   guard-rate    the gauge gain per damage of the late-heavy, just and normal guards (3)
//   guard-points, guard-memory, guard-gauge
//                 the style points, their memory time and the transformation-gauge value of the
//                 late, late-heavy, just and normal guards (4 each)
//   hold-divisor, guard-invulnerable, air-guard
//                 the hold guard's damage per vitality point, the just guard's invulnerable
//                 time, the air-guard hold's change of the ground speed per frame (1 each)
//   launch0 .. launch3
//                 the knock-away of reaction kinds 0..2, 3, 4, and 5 and above: vertical
//                 velocity, its acceleration, ground speed, landing friction (4 each)
//   held          the throw by enemy 43: the same four, then the time before it (5)
//   fall          the fall reaction's vertical velocity and acceleration (2)
// A row given twice, an unknown row or a wrong count is refused. A row the file does not give
// reads 0; without the section that holds for every row (noted once in the log).
const SPlayerReactData* PlayerReactData(int type);
bool PlayerReactParseLine(const GameTablesLine& line);
void PlayerReactReset();
