#pragma once
// Name tables: numbered data items to file names, for the effect and cutscene data.
//
// Table file: u16 entry count at 0, then one NUL-terminated name per slot, slot i at
// 2 + i x slot size. Built table (in memory): u16 count, then the name slots of 32 bytes,
// then one u16 number per slot (the number that names the slot).
#include <cstdint>

#include "low/KernelCHeapFrame.h"

constexpr int LIST_TABLE_COUNT = 11;
constexpr int LIST_LOADED_TABLES = 10;  // table 10 is built empty and never loaded
constexpr int LIST_NAME_SIZE = 32;
constexpr int LIST_BUILT_SLOTS = 2000;
constexpr int LIST_EXTRA_SLOTS = 2048;

struct SNameTableFile {
  const char* path;
  int rawSize;   // bytes of the raw buffer: room for the largest file
  int slotSize;  // bytes per name in the file
};
extern const SNameTableFile kNameTableFiles[LIST_LOADED_TABLES];

class CListOpe {
 public:
  CListOpe() = default;
  // Gives back whatever the tables still hold (table 10 keeps an empty table once released).
  ~CListOpe();
  CListOpe(const CListOpe&) = delete;
  CListOpe& operator=(const CListOpe&) = delete;

  [[nodiscard]] bool Load(int table);
  void Release(int table);
  // Copies the number's name (32 bytes); false when the number is beyond the count or not
  // found, leaving out untouched.
  bool GetName(int table, int number, char* out) const;
  int FindIndex(int table, int number) const;
  int GetCount(int table) const;

  // Builds a table from a file's bytes (what Load does after reading). A count beyond the
  // file's slots or the table, or a name without its terminator inside its slot, refuses
  // the whole file.
  bool Build(int table, const uint8_t* raw, int rawSize);

  // Gives back every table, table 10's empty one included, leaving nothing in the heaps
  // (between tests, before the heaps are laid out again).
  void ResetForTest();

 private:
  int Capacity(int table) const { return table == LIST_LOADED_TABLES ? LIST_EXTRA_SLOTS : LIST_BUILT_SLOTS; }
  bool AllocateBuilt(int table);
  uint8_t* Built(int table) const { return built_[table]; }

  CHeapFrame rawFrames_[LIST_TABLE_COUNT];
  CHeapFrame builtFrames_[LIST_TABLE_COUNT];
  uint8_t* raw_[LIST_TABLE_COUNT] = {};
  uint8_t* built_[LIST_TABLE_COUNT] = {};
};

extern CListOpe gListOpe;
