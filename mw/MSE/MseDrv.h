#pragma once
// The sound engine core: the sound-memory map, the per-bank sequence tables and bank
// headers, the sequence interpreter, the repeat timers and the command queue to the I/O
// side. The I/O side does not exist here: the queue is drained every frame with no effect,
// and what is heard comes from the direct calls into the sound-effect store (WinSound).
#include <cstddef>
#include <cstdint>

#include "mw/MSE/MseHdr.h"
#include "mw/MSE/MseRand.h"
#include "mw/MSE/MseVoiceRequest.h"

inline constexpr int MSE_BANK_MAX = 16;
inline constexpr int MSE_BANK_ALL = 255;
inline constexpr int MSE_PARAM_COUNT = 12;
inline constexpr int MSE_REPEAT_SLOTS = 16;
inline constexpr int MSE_QUEUE_MAX = 32;
inline constexpr int MSE_COMMAND_BYTES = 64;
inline constexpr uint32_t MSE_AREA_START = 0x5020;
inline constexpr uint32_t MSE_MEMORY_END = 0x200000;   // 2 MiB of sound memory

// Play parameters: 0 program offset, 1 note offset, 2 and 3 added to entry bytes 10 and 11,
// 4 added to entry byte 9, 5 volume offset, 6 pan offset, 7 pitch offset (cents), 8 added
// to entry word 16, 9 instance-limit offset, 10 volume percent, 11 flags.
enum MseParam {
  MSE_P_PROGRAM = 0,
  MSE_P_NOTE = 1,
  MSE_P_BYTE10 = 2,
  MSE_P_BYTE11 = 3,
  MSE_P_BYTE9 = 4,
  MSE_P_VOLUME = 5,
  MSE_P_PAN = 6,
  MSE_P_PITCH = 7,
  MSE_P_WORD16 = 8,
  MSE_P_LIMIT = 9,
  MSE_P_PERCENT = 10,
  MSE_P_FLAGS = 11,
};

struct MseParamPair {
  int id;
  int value;
};

// Builds the 12 parameters from (id, value) pairs: id 10 starts at 100 and multiplies
// (value x current / 100), id 11 is set, ids 0 to 9 add; other ids are ignored.
void MseBuildParams(int out[MSE_PARAM_COUNT], const MseParamPair* pairs, int count);

// Sequence-table entry (32 bytes from byte 16 of the table; the count is the u32 at 12):
//  0 u8 kind (1 key-on, 2 key-off, 3 stop, 5 extended, 6 start repeat, 7 stop repeat)
//  4 u16 voice flags, 6 u8 program, 7 u8 note, 8 u8 flags byte, 9 u8, 10 u8 (repeat slot in
//  its low 4 bits for kinds 6 and 7), 11 u8, 12 u8 volume, 13 u8 pan, 14 i16 pitch (cents),
//  16 i32, 20 u8 instance limit, 22 i16 next entry (-1 or itself ends the chain),
//  24 i16 pitch jitter / repeat interval / extra 1, 26 i16 volume jitter / first step /
//  extra 2, 28 i16 distance curve / later step / extra 3, 30 i16 repeats / extra 4.
inline constexpr size_t MSE_TSB_HEADER = 16;
inline constexpr size_t MSE_ENTRY_SIZE = 32;

// The voice callback, called at each key-on with the request and its sequence entry.
using MseVoiceCallback = void (*)(MseVoiceRequest* request, const uint8_t* entry);

// Commands (first word of a queued command).
inline constexpr uint32_t MSE_CMD_KEY_ON = 0x10000000;
inline constexpr uint32_t MSE_CMD_KEY_OFF = 0x10000001;
inline constexpr uint32_t MSE_CMD_STOP = 0x10000002;
inline constexpr uint32_t MSE_CMD_EXTENDED = 0x10000004;
inline constexpr uint32_t MSE_CMD_EFFECT = 0x10000007;
inline constexpr uint32_t MSE_CMD_CORE_VALUE = 0x10000008;
inline constexpr uint32_t MSE_CMD_MONO = 0x10000009;
inline constexpr uint32_t MSE_CMD_VOLUME = 0x1000000A;
inline constexpr uint32_t MSE_CMD_FADE = 0x1000000B;
inline constexpr uint32_t MSE_CMD_CLEAR = 0x1000000C;
inline constexpr uint32_t MSE_CMD_TRANSFER = 0x30000000;
inline constexpr uint32_t MSE_CMD_STATUS = 0x20000000;
inline constexpr uint32_t MSE_CMD_QUERY = 0x20000002;

void MseDrvInit(int mode);
void MseDrvUpdate();
int mseCheckVtransStatus(int mode);
int mlRpcQueueSetData(int channel, const void* data, int length);
int MseDrvQueueCount();
uint32_t MseDrvFrameCount();

// Sound-memory map "SPUMAPDT": {char[8] tag, u32 map count at 8, u32 at 12, maps of 16 u32
// bank sizes from byte 16}. The map must stay valid while it is in use.
int MseDrvSetMap(const void* map, size_t size);
int MseDrvSelectMap(int map);
int MseDrvGetBankAddr(int bank);
int MseDrvGetBankSize(int bank);

// Registration: a header or table that does not fit its `size` bytes is refused (-1) and
// the bank is left with none.
int MseDrvSetPhd(int bank, void* header, size_t size);
void* MseDrvGetPhd(int bank);
int MseDrvSetTsb(int bank, void* table, size_t size);
void MseDrvSetVoiceCallback(MseVoiceCallback callback);
const uint8_t* MseDrvGetEntry(int bank, int entry);

// Plays sequence entry `entry` of `bank` and the entries chained after it; 0 at the end of
// the chain, -1 when an entry is missing.
int MsePlayRequest(int bank, int entry, const int params[MSE_PARAM_COUNT]);

void MseDrvSetVolume(int bank, int volume);
void MseDrvFade(int bank, int target, int speed);
void MseDrvClearBank(int bank);
void MseDrvStopBank(int bank);
void MseDrvSetMono(bool mono);
void MseDrvSetEffect(int core, int mode, int depth, int a, int b);
void MseDrvSetCoreValue(int a, int value);
void MseDrvTransfer(const void* data, int address, int size);
int MseDrvQueryStatus(const MseVoiceRequest* request);
