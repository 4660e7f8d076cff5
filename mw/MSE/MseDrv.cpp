/*
 * Turns sound table entries into voice requests and carries them, with the other sound commands,
 * to a sound server through remote calls. MsePlayRequest looks up an entry in its bank's table,
 * adds the caller's parameters, acts on the entry's type and follows the link to the next entry.
 * Commands collect in a ring queue that MseDrvUpdate empties after running the repeat timers,
 * while status requests are sent at once. All state is in gCore, which keeps pointers to the
 * caller's maps, headers and tables, so those buffers must outlive their use. Set the map before
 * the bank headers, because setting a map clears them.
 */
#include "mw/MSE/MseDrv.h"

#include <cstdio>
#include <cstring>

#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "win32/WinIopStub.h"
#include "win32/WinSound.h"

namespace {

constexpr uint32_t kServerIds[3] = {0x01234567u, 0x09876543u, 0x77755500u};
constexpr int kInitCall = 777;
constexpr int kReplyBytes = 64;
constexpr size_t kMapHeader = 16;
constexpr size_t kMapBytes = 64;

// Holds its own copy of the command bytes, so a caller's command buffer may go as soon as it is
// queued.
struct QueueEntry {
  uint32_t channel;   // 1 commands, 3 transfers
  uint8_t data[MSE_COMMAND_BYTES];
  uint32_t length;
};

// A repeat timer. The entry number is kept whole: a byte would repeat the wrong entry
// from entry 256 on.
struct RepeatSlot {
  int16_t active;
  uint8_t bank;
  int entry;
  // Times are counted in calls of MseDrvUpdate; left is the number of plays still to come.
  int16_t interval;
  int16_t left;
  // Subtracted from the volume offset after the first play; laterStep is subtracted after each
  // later one.
  int16_t firstStep;
  int16_t laterStep;
  int16_t countdown;
  int16_t total;
  int params[MSE_PARAM_COUNT];
};

struct Area {
  uint32_t start;
  uint32_t size;
};

struct Table {
  const uint8_t* data;
  uint32_t count;
};

struct Core {
  // Start-up binds all three, but every call goes through the first.
  WinRpcClient servers[3];
  QueueEntry queue[MSE_QUEUE_MAX];
  int read;
  int write;
  int count;
  // Channel 3 entries still in the queue: raised when one is queued, lowered once its call has
  // returned.
  int transfers;
  RepeatSlot repeats[MSE_REPEAT_SLOTS];
  MseVoiceCallback callback;
  Table tsb[MSE_BANK_MAX];
  void* phd[MSE_BANK_MAX];
  const uint8_t* map;
  uint32_t mapCount;
  Area areas[MSE_BANK_MAX];
  uint8_t ready;
  uint32_t frame;
  uint8_t state[64];
  uint8_t reply[kReplyBytes];
};

Core gCore{};

bool ValidBank(int bank) { return bank >= 0 && bank < MSE_BANK_MAX; }

int Call(int channel, const void* data, int length) {
  // Clears out the previous reply. If a call writes nothing back, the status bytes read as set and
  // a queried status reads as -1.
  std::memset(gCore.reply, 0xFF, sizeof gCore.reply);
  return WinRpcCallStub(&gCore.servers[0], channel, data, length, gCore.reply, sizeof gCore.reply, nullptr, nullptr);
}

// Queues a command: its word, a pad word, then the payload.
int Send(int channel, uint32_t command, const void* payload, size_t payloadBytes) {
  uint8_t data[MSE_COMMAND_BYTES] = {};
  WriteU32LE(data, command);
  // A payload too long for the command is cut to the room left after the 8 header bytes, not
  // refused.
  if (payloadBytes > sizeof data - 8) {
    payloadBytes = sizeof data - 8;
  }
  if (payloadBytes > 0) {
    std::memcpy(data + 8, payload, payloadBytes);
  }
  return mlRpcQueueSetData(channel, data, static_cast<int>(8 + payloadBytes));
}

// Queues a command whose payload is the values at their own widths, padded to 4 bytes.
template <typename... Values>
int SendValues(uint32_t command, Values... values) {
  uint8_t payload[MSE_COMMAND_BYTES - 8] = {};
  size_t at = 0;
  ((std::memcpy(payload + at, &values, sizeof values), at += sizeof values), ...);
  // Rounds the length up to a multiple of 4: one byte is sent as 4, two 16-bit values stay 4. The
  // padding is zero because the array starts cleared.
  return Send(1, command, payload, (at + 3) & ~size_t{3});
}

// The rules for key-off, stop and status requests; false refuses the request.
bool Validate(MseVoiceRequest& r) {
  // Bit 0 says that value3 was given; without it the request gets the bit and the value 127.
  if (r.flags & 1) {
    r.value3 &= 0x7F;
  } else {
    r.flags |= 1;
    r.value3 = 127;
  }
  // With 0x20 set, at least one of the bits 0x02, 0x04 and 0x08 must be set too; without it, 0x40
  // must be clear. So 0x20 or 0x40 alone is refused, and 0x28 or 0x08 passes.
  if ((r.flags & 0x20) ? (r.flags & 0x0E) == 0 : (r.flags & 0x40) != 0) {
    return false;
  }
  if (r.flags & 0x10) {
    r.note &= 0x7F;
  }
  return true;
}

// The request is taken by value, so the changes Validate makes never reach the caller. The result
// is -1 for a refused request and also for a full queue.
int SendRequest(uint32_t command, MseVoiceRequest request) {
  if (!Validate(request)) {
    return -1;
  }
  return Send(1, command, &request, sizeof request);
}

// The voice request of one entry; `program` gets the program number to key on.
MseVoiceRequest BuildRequest(int bank, const uint8_t* e, const int* p, bool entryFlagsRule, int* program) {
  MseVoiceRequest r{};
  r.flags = ReadU16LE(e + 4);
  r.flagsByte = static_cast<uint8_t>(e[8] | p[MSE_P_FLAGS]);
  // Only a direct play asks for this rule; a repeat passes false. The mask and the or together
  // clear bit 7 and set bit 0, so 0x84 becomes 0x05.
  if (entryFlagsRule && ReadI16LE(e + 30) != 0) {
    r.flagsByte = static_cast<uint8_t>((r.flagsByte & 0x7E) | 1);
  }
  r.value3 = static_cast<uint8_t>(e[9] + p[MSE_P_BYTE9]);
  r.bank = static_cast<uint8_t>(bank);
  r.note = static_cast<uint8_t>(e[7] + p[MSE_P_NOTE]);
  r.value6 = static_cast<uint8_t>(e[10] + p[MSE_P_BYTE10]);
  r.value7 = static_cast<uint8_t>(e[11] + p[MSE_P_BYTE11]);
  // The offset is added before the percentage is applied: 100 with an offset of -20 at 50 percent
  // gives 80 * 50 / 100 = 40. Parameters left all zero would therefore be silent, which is why
  // MseBuildParams starts the percentage at 100.
  r.volume = static_cast<int16_t>((e[12] + p[MSE_P_VOLUME]) * p[MSE_P_PERCENT] / 100);
  r.pan = static_cast<int16_t>(e[13] + p[MSE_P_PAN]);
  r.pitch = static_cast<int16_t>(ReadI16LE(e + 14) + p[MSE_P_PITCH]);
  r.finePitch = 0;
  r.limit = static_cast<uint8_t>(e[20] + p[MSE_P_LIMIT]);
  r.value20 = ReadI32LE(e + 16) + p[MSE_P_WORD16];
  *program = e[6] + p[MSE_P_PROGRAM];
  return r;
}

// Each split of the program that holds the note sounds once.
void KeyOn(int bank, const uint8_t* entry, MseVoiceRequest& r, int program) {
  // After this exactly one of the bits 0x02 and 0x08 is set.
  if (r.flags & 2) {
    r.flags &= static_cast<uint16_t>(~8u);
  } else {
    r.flags |= 8;
  }
  // Comes before the header test, so the callback hears of a key-on even when the bank has no
  // header.
  if (gCore.callback != nullptr) {
    gCore.callback(&r, entry);
  }
  WinSeSetBank(bank);
  // The index is not tested here: both callers get here only after MseDrvGetEntry has accepted the
  // bank.
  const void* header = gCore.phd[bank];
  if (header == nullptr) {
    return;
  }
  const int splits = MseHdrProgSplits(header, program);
  for (int i = 0; i < splits; ++i) {
    MseSplitResult found;
    if (MseHdrFindSplit(&found, header, program, r.note, i) != 1) {
      continue;
    }
    MseKeyOnParams params;
    MseHdrKeyOnParams(&params, &found, r.note, MseDrvGetBankAddr(bank));
    uint8_t payload[sizeof r + sizeof params];
    std::memcpy(payload, &r, sizeof r);
    std::memcpy(payload + sizeof r, &params, sizeof params);
    Send(1, MSE_CMD_KEY_ON, payload, sizeof payload);
    WinSePlay(&r);
  }
}

void RunRepeats() {
  for (RepeatSlot& slot : gCore.repeats) {
    if (!slot.active) {
      continue;
    }
    // A new slot starts at 1 and so plays on the next update. An interval of 1 or less plays on
    // every update.
    if (--slot.countdown > 0) {
      continue;
    }
    // The entry is looked up again for each play, since the bank's table may have been replaced.
    // If it no longer exists the play is skipped but still counted.
    if (const uint8_t* e = MseDrvGetEntry(slot.bank, slot.entry)) {
      int program = 0;
      MseVoiceRequest r = BuildRequest(slot.bank, e, slot.params, false, &program);
      KeyOn(slot.bank, e, r, program);
    }
    if (--slot.left <= 0) {
      slot.active = 0;
      continue;
    }
    slot.countdown = slot.interval;
    // True only just after the first play. With a first step of 10 and a later step of 5, the
    // offset runs 0, -10, -15, -20.
    const bool first = slot.total - slot.left == 1;
    slot.params[MSE_P_VOLUME] -= first ? slot.firstStep : slot.laterStep;
    // Past +-127 the offset no longer changes the 0..127 volume, only how far it runs off:
    // the repeat has faded out (or risen beyond full) and ends.
    if (slot.params[MSE_P_VOLUME] < -127 || slot.params[MSE_P_VOLUME] > 127) {
      slot.active = 0;
    }
  }
}

void DrainQueue() {
  while (gCore.count > 0) {
    // The entry is used in place, so its slot is released only after the call has returned.
    QueueEntry& e = gCore.queue[gCore.read];
    Call(static_cast<int>(e.channel), e.data, static_cast<int>(e.length));
    if (e.channel == 3) {
      --gCore.transfers;
    }
    gCore.read = (gCore.read + 1) % MSE_QUEUE_MAX;
    --gCore.count;
  }
}

}  // namespace

// Pairs with the same id combine: percentages multiply (50 and 50 give 25), the last flags value
// wins, and other values add up. Ids outside the known range are ignored.
void MseBuildParams(int out[MSE_PARAM_COUNT], const MseParamPair* pairs, int count) {
  for (int i = 0; i < MSE_PARAM_COUNT; ++i) {
    out[i] = 0;
  }
  out[MSE_P_PERCENT] = 100;
  for (int i = 0; i < count; ++i) {
    const int id = pairs[i].id;
    if (id == MSE_P_PERCENT) {
      out[id] = pairs[i].value * out[id] / 100;
    } else if (id == MSE_P_FLAGS) {
      out[id] = pairs[i].value;
    } else if (id >= 0 && id < MSE_P_PERCENT) {
      out[id] += pairs[i].value;
    }
  }
}

void MseDrvInit(int mode) {
  for (int i = 0; i < 3; ++i) {
    // Start-up waits here, without a limit, until the bind succeeds and a server is present.
    while (WinRpcBindStub(&gCore.servers[i], kServerIds[i]) < 0 || gCore.servers[i].server == nullptr) {
      std::printf("sndtest(EE_RPC) : Error : sceSifBindRpc \n");
    }
  }
  // The queue, repeats, callback, tables and headers start empty, but a map and bank areas set
  // earlier stay in force.
  gCore.read = gCore.write = gCore.count = gCore.transfers = 0;
  int32_t word = mode;
  Call(kInitCall, &word, sizeof word);
  for (RepeatSlot& slot : gCore.repeats) {
    slot = RepeatSlot{};
  }
  gCore.callback = nullptr;
  for (Table& t : gCore.tsb) {
    t = Table{};
  }
  // Headers set before belong to the buffers of an earlier start.
  for (void*& header : gCore.phd) {
    header = nullptr;
  }
  gCore.ready = 1;
  gCore.frame = 0;
  std::memset(gCore.state, 0xFF, sizeof gCore.state);
}

void MseDrvUpdate() {
  KernelStep("MseDrvUpdate");
  // Repeats run before the queue is emptied, so their key-ons go out in the same update.
  RunRepeats();
  DrainQueue();
  ++gCore.frame;
}

int mseCheckVtransStatus(int mode) {
  uint8_t command[8] = {};
  WriteU32LE(command, MSE_CMD_STATUS);
  // Sent directly, not queued, so the answer is ready in the reply buffer when the call returns.
  Call(2, command, sizeof command);
  int status = 0;
  if (gCore.reply[10]) status |= 0x10;
  if (gCore.transfers > 0) status |= 0x1;
  if (gCore.reply[9]) status |= 0x100;
  if (gCore.reply[8]) status |= 0x1000;
  // The top bit marks a busy answer in modes 0 and 1: a lone waiting transfer gives 0x80000001.
  // Other modes return the plain bits.
  const unsigned flagged = static_cast<unsigned>(status) | 0x80000000u;
  switch (mode) {
    case 0:
      return status != 0 ? static_cast<int>(flagged) : 0;
    case 1:
      return gCore.transfers > 0 ? static_cast<int>(flagged) : 0;
    default:
      // "[M.S.E] Unknown parameter in mseCheckVtransStatus()." goes to a debug output
      // that prints nothing.
      return status;
  }
}

// Answers the number of entries now waiting, or -1 when the queue is full. Lengths are held
// between 0 and the command size, and unused bytes are zero.
int mlRpcQueueSetData(int channel, const void* data, int length) {
  if (gCore.count >= MSE_QUEUE_MAX) {
    // "mlRpcQueueSetData : Queue is full!" goes to a debug output that prints nothing.
    return -1;
  }
  QueueEntry& e = gCore.queue[gCore.write];
  std::memset(e.data, 0, sizeof e.data);
  const int bytes = length < 0 ? 0 : (length > MSE_COMMAND_BYTES ? MSE_COMMAND_BYTES : length);
  if (data != nullptr && bytes > 0) {
    std::memcpy(e.data, data, static_cast<size_t>(bytes));
  }
  e.channel = static_cast<uint32_t>(channel);
  e.length = static_cast<uint32_t>(bytes);
  gCore.write = (gCore.write + 1) % MSE_QUEUE_MAX;
  ++gCore.count;
  if (channel == 3) {
    ++gCore.transfers;
  }
  return gCore.count;
}

int MseDrvQueueCount() { return gCore.count; }

uint32_t MseDrvFrameCount() { return gCore.frame; }

int MseDrvSetMap(const void* map, size_t size) {
  const auto* m = static_cast<const uint8_t*>(map);
  if (m == nullptr || size < kMapHeader || std::memcmp(m, "SPUMAPDT", 8) != 0) {
    return -1;
  }
  const uint32_t count = ReadU32LE(m + 8);
  // Dividing the size keeps a huge count from overflowing a product: 144 bytes have room for (144
  // - 16) / 64 = 2 maps.
  if (count > (size - kMapHeader) / kMapBytes) {
    return -1;
  }
  gCore.map = m;
  gCore.mapCount = count;
  // Every bank starts as an empty area, so one that the selection below does not reach has size 0.
  for (Area& a : gCore.areas) {
    a = Area{MSE_AREA_START, 0};
  }
  MseDrvSelectMap(0);
  for (void*& p : gCore.phd) {
    p = nullptr;
  }
  return 0;
}

// Bank areas follow one another from the start of the free sound memory; an area that
// would end past the memory fails the selection there.
int MseDrvSelectMap(int map) {
  if (gCore.map == nullptr || map < 0 || static_cast<uint32_t>(map) >= gCore.mapCount) {
    return -1;
  }
  const uint8_t* sizes = gCore.map + kMapHeader + static_cast<size_t>(map) * kMapBytes;
  uint64_t address = MSE_AREA_START;
  for (int bank = 0; bank < MSE_BANK_MAX; ++bank) {
    const uint32_t size = ReadU32LE(sizes + bank * 4);
    // The sum is 64 bits wide, so a huge size cannot wrap past the test. On failure, earlier banks
    // already have their new areas, while this one and those after it keep their old ones.
    if (address + size > MSE_MEMORY_END) {
      return -1;
    }
    gCore.areas[bank] = Area{static_cast<uint32_t>(address), size};
    address += size;
  }
  return 0;
}

int MseDrvGetBankAddr(int bank) { return ValidBank(bank) ? static_cast<int>(gCore.areas[bank].start) : 0; }

int MseDrvGetBankSize(int bank) { return ValidBank(bank) ? static_cast<int>(gCore.areas[bank].size) : 0; }

int MseDrvSetPhd(int bank, void* header, size_t size) {
  if (!ValidBank(bank)) {
    return -1;
  }
  // A header that fails the check also removes the bank's previous one; a null header just clears
  // the bank and succeeds.
  if (header != nullptr && !MseHdrValidate(header, size)) {
    gCore.phd[bank] = nullptr;
    return -1;
  }
  gCore.phd[bank] = header;
  return 0;
}

void* MseDrvGetPhd(int bank) { return ValidBank(bank) ? gCore.phd[bank] : nullptr; }

int MseDrvSetTsb(int bank, void* table, size_t size) {
  if (!ValidBank(bank)) {
    return -1;
  }
  const auto* t = static_cast<const uint8_t*>(table);
  if (t == nullptr) {
    gCore.tsb[bank] = Table{};
    return 0;
  }
  const uint64_t count = size >= MSE_TSB_HEADER ? ReadU32LE(t + 12) : 0;
  // The count comes from the table itself, so it is checked against the real size in 64 bits. A
  // refused table leaves the bank with none.
  if (size < MSE_TSB_HEADER || MSE_TSB_HEADER + count * MSE_ENTRY_SIZE > size) {
    gCore.tsb[bank] = Table{};
    return -1;
  }
  gCore.tsb[bank] = Table{t, static_cast<uint32_t>(count)};
  return 0;
}

void MseDrvSetVoiceCallback(MseVoiceCallback callback) { gCore.callback = callback; }

const uint8_t* MseDrvGetEntry(int bank, int entry) {
  if (!ValidBank(bank) || gCore.tsb[bank].data == nullptr || entry < 0 ||
      static_cast<uint32_t>(entry) >= gCore.tsb[bank].count) {
    return nullptr;
  }
  return gCore.tsb[bank].data + MSE_TSB_HEADER + static_cast<size_t>(entry) * MSE_ENTRY_SIZE;
}

// Answers 0 at the end of the chain and -1 when an entry does not exist. A bad link further on
// also gives -1, after the entries before it have taken effect.
int MsePlayRequest(int bank, int entry, const int params[MSE_PARAM_COUNT]) {
  // A chain longer than the table has entries must come back on itself: it is cut there.
  const uint32_t maxSteps = ValidBank(bank) ? gCore.tsb[bank].count : 0;
  for (uint32_t step = 0;; ++step) {
    const uint8_t* e = MseDrvGetEntry(bank, entry);
    if (e == nullptr) {
      return -1;
    }
    int program = 0;
    MseVoiceRequest r = BuildRequest(bank, e, params, true, &program);
    switch (e[0]) {
      case 1:
        KeyOn(bank, e, r, program);
        break;
      case 2:
        SendRequest(MSE_CMD_KEY_OFF, r);
        break;
      case 3:
        SendRequest(MSE_CMD_STOP, r);
        break;
      case 5: {
        uint8_t payload[sizeof r + 8];
        std::memcpy(payload, &r, sizeof r);
        // The extended command carries the entry's bytes 24 to 31 unchanged after the request.
        std::memcpy(payload + sizeof r, e + 24, 8);
        Send(1, MSE_CMD_EXTENDED, payload, sizeof payload);
        break;
      }
      case 6: {
        // The low four bits of byte 10 pick the slot, and a repeat already running there is
        // replaced. Nothing sounds yet: the first play comes from RunRepeats.
        RepeatSlot& slot = gCore.repeats[e[10] & 15];
        slot = RepeatSlot{};
        slot.active = 1;
        slot.bank = static_cast<uint8_t>(bank);
        slot.entry = entry;
        slot.interval = ReadI16LE(e + 24);
        slot.firstStep = ReadI16LE(e + 26);
        slot.laterStep = ReadI16LE(e + 28);
        slot.total = slot.left = ReadI16LE(e + 30);
        slot.countdown = 1;
        std::memcpy(slot.params, params, sizeof slot.params);
        break;
      }
      case 7:
        gCore.repeats[e[10] & 15].active = 0;
        break;
      default:
        break;
    }
    const int next = ReadI16LE(e + 22);
    // A chain ends at -1, at an entry that links to itself, or after as many steps as the table
    // has entries: 0, 1, 2, 0 in a table of three stops after entry 2.
    if (next == -1 || next == entry || step + 1 >= maxSteps) {
      return 0;
    }
    entry = next;
  }
}

void MseDrvSetVolume(int bank, int volume) {
  SendValues(MSE_CMD_VOLUME, static_cast<int16_t>(bank), static_cast<int16_t>(volume));
  WinSeSetMasterVolume(volume & 0x7F);
}

void MseDrvFade(int bank, int target, int speed) {
  SendValues(MSE_CMD_FADE, int32_t{bank}, int32_t{target}, int32_t{speed});
}

void MseDrvClearBank(int bank) { SendValues(MSE_CMD_CLEAR, int32_t{bank}); }

void MseDrvStopBank(int bank) {
  MseVoiceRequest r{};
  // Bit 0x08 alone passes Validate, which adds bit 0 and the value 127.
  r.flags = 8;
  r.bank = static_cast<uint8_t>(bank);
  SendRequest(MSE_CMD_STOP, r);
}

void MseDrvSetMono(bool mono) { SendValues(MSE_CMD_MONO, static_cast<uint8_t>(mono ? 1 : 0)); }

void MseDrvSetEffect(int core, int mode, int depth, int a, int b) {
  SendValues(MSE_CMD_EFFECT, static_cast<int16_t>(core), static_cast<int16_t>(mode), static_cast<int16_t>(depth),
             static_cast<int16_t>(a), int32_t{b});
}

void MseDrvSetCoreValue(int a, int value) {
  SendValues(MSE_CMD_CORE_VALUE, static_cast<int16_t>(a), static_cast<int16_t>(value));
}

// The data pointer takes 8 bytes here, so the command is 4 bytes longer than on the console.
void MseDrvTransfer(const void* data, int address, int size) {
  uint8_t payload[16];
  // Only the address is queued, so the data must stay in place at least until the queue has been
  // emptied.
  const uint64_t pointer = reinterpret_cast<uintptr_t>(data);
  std::memcpy(payload, &pointer, 8);
  WriteU32LE(payload + 8, static_cast<uint32_t>(address));
  WriteU32LE(payload + 12, static_cast<uint32_t>(size));
  Send(3, MSE_CMD_TRANSFER, payload, sizeof payload);
}

int MseDrvQueryStatus(const MseVoiceRequest* request) {
  if (request == nullptr) {
    return -1;
  }
  // Checked and completed on a copy, leaving the caller's request as it was. The query skips the
  // queue, so commands still waiting there have not reached the server yet.
  MseVoiceRequest r = *request;
  if (!Validate(r)) {
    return -1;
  }
  uint8_t command[8 + sizeof r] = {};
  WriteU32LE(command, MSE_CMD_QUERY);
  std::memcpy(command + 8, &r, sizeof r);
  Call(2, command, sizeof command);
  return ReadI32LE(gCore.reply + 28);
}
