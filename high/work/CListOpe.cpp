/*
 * Turns name files into tables in memory that answer which name belongs to a number. Load reads a
 * file into a temporary raw buffer, Build checks it and copies it into the built table, and the
 * raw buffer is given back whether that worked or not. The lookups read only the built table and
 * treat one that is absent as having no entries. Each table has separate heap frames for its raw
 * and built memory, so one can be released without the other.
 */
#include "high/work/CListOpe.h"

#include <cstring>

#include "game/core/GameMemory.h"
#include "low/Kernel.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

CListOpe gListOpe;

// Load picks the row by table number, so the order of the rows matters. Each size is the 2-byte
// count plus whole slots: 4098 is 2 + 128 x 32, and 12290 is 2 + 768 x 16.
const SNameTableFile kNameTableFiles[LIST_LOADED_TABLES] = {
    {"/eff/texture/TextureDataNameTbl.bin", 4098, 32},
    {"/eff/movie/MovieDataNameTbl.bin", 258, 32},
    {"/eff/curve/CurveDataNameTbl.bin", 1026, 32},
    {"/eff/texanime/TexAnimeDataNameTbl.bin", 4098, 32},
    {"/eff/effect/EffectDataNameTbl.bin", 32002, 32},
    {"/eff/particle/PtclParamFiles.bin", 12290, 16},
    {"/eff/generator/GeneratorDataNameTbl.bin", 10242, 32},
    {"/eff/value/ValueDataNameTbl.bin", 32770, 32},
    {"/eff/model/EfcMdlDataNameTbl.bin", 6146, 32},
    {"/demo/DemoDataNameTbl.bin", 16386, 16},
};

namespace {

constexpr const char* kSource = "high/CListOpe";
constexpr int kMemMode = -1;

bool ValidTable(int table) { return table >= 0 && table < LIST_TABLE_COUNT; }

}  // namespace

// The frames are released directly, because Release would allocate the empty table 10 again.
CListOpe::~CListOpe() {
  for (int table = 0; table < LIST_TABLE_COUNT; ++table) {
    rawFrames_[table].Release();
    builtFrames_[table].Release();
  }
}

void CListOpe::ResetForTest() {
  for (int table = 0; table < LIST_TABLE_COUNT; ++table) {
    rawFrames_[table].Release();
    builtFrames_[table].Release();
    raw_[table] = nullptr;
    built_[table] = nullptr;
  }
}

// For 2000 slots this takes 2 + 2000 x (32 + 2) = 68002 bytes. The zero fill makes the count 0, so
// a fresh table answers lookups as empty.
bool CListOpe::AllocateBuilt(int table) {
  const int size = 2 + Capacity(table) * (LIST_NAME_SIZE + 2);
  built_[table] = static_cast<uint8_t*>(MemAlloc(&builtFrames_[table], static_cast<unsigned>(size), kMemMode));
  if (built_[table] == nullptr) {
    return false;
  }
  std::memset(built_[table], 0, static_cast<size_t>(size));
  return true;
}

// Both pointers are cleared with their frames, since GetCount takes a non-null built pointer to
// mean a usable table.
void CListOpe::Release(int table) {
  if (!ValidTable(table)) {
    return;
  }
  rawFrames_[table].Release();
  builtFrames_[table].Release();
  raw_[table] = nullptr;
  built_[table] = nullptr;
  if (table == LIST_LOADED_TABLES) {
    AllocateBuilt(table);
  }
}

// Any earlier content of the table is released before reading, so a failed load leaves it empty
// rather than with its old names.
bool CListOpe::Load(int table) {
  if (table == LIST_LOADED_TABLES) {
    return true;
  }
  if (!KernelAssert(ValidTable(table), "false", kSource, __LINE__)) {
    return false;
  }
  Release(table);
  const SNameTableFile& file = kNameTableFiles[table];
  raw_[table] = static_cast<uint8_t*>(MemAlloc(&rawFrames_[table], static_cast<unsigned>(file.rawSize), kMemMode));
  if (raw_[table] == nullptr || !AllocateBuilt(table)) {
    Release(table);
    return KernelAssert(false, "false", kSource, 275);
  }
  std::memset(raw_[table], 0, static_cast<size_t>(file.rawSize));
  const bool built = HostLoadAfsFile(file.path, raw_[table]) && Build(table, raw_[table], file.rawSize);
  rawFrames_[table].Release();
  raw_[table] = nullptr;
  if (!built) {
    builtFrames_[table].Release();
    built_[table] = nullptr;
    return KernelAssert(false, "false", kSource, 275);
  }
  return true;
}

// All checks come before the table is cleared, so a refused file leaves names built earlier as
// they were.
bool CListOpe::Build(int table, const uint8_t* raw, int rawSize) {
  if (!ValidTable(table) || table == LIST_LOADED_TABLES || raw == nullptr || rawSize < 2) {
    return false;
  }
  if (built_[table] == nullptr && !AllocateBuilt(table)) {
    return false;
  }
  const int slotSize = kNameTableFiles[table].slotSize;
  const int count = ReadU16LE(raw);
  const int fileSlots = (rawSize - 2) / slotSize;
  if (count > fileSlots || count > Capacity(table)) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const uint8_t* name = raw + 2 + i * slotSize;
    if (std::memchr(name, 0, static_cast<size_t>(slotSize)) == nullptr) {
      return false;
    }
  }
  uint8_t* built = built_[table];
  // Clearing first removes names of a longer earlier build and pads 16-byte file names to the full
  // 32 bytes that GetName copies.
  std::memset(built, 0, static_cast<size_t>(2 + Capacity(table) * (LIST_NAME_SIZE + 2)));
  WriteU16LE(built, static_cast<uint16_t>(count));
  uint8_t* numbers = built + 2 + Capacity(table) * LIST_NAME_SIZE;
  for (int i = 0; i < count; ++i) {
    std::memcpy(built + 2 + i * LIST_NAME_SIZE, raw + 2 + i * slotSize, static_cast<size_t>(slotSize));
    // The number written is the slot's own index, so number 5 is found in slot 5.
    WriteU16LE(numbers + 2 * i, static_cast<uint16_t>(i));
  }
  return true;
}

int CListOpe::GetCount(int table) const {
  return ValidTable(table) && built_[table] != nullptr ? ReadU16LE(built_[table]) : 0;
}

int CListOpe::FindIndex(int table, int number) const {
  const int count = GetCount(table);
  if (count == 0) {
    return -1;
  }
  const uint8_t* numbers = built_[table] + 2 + Capacity(table) * LIST_NAME_SIZE;
  for (int i = 0; i < count; ++i) {
    if (ReadU16LE(numbers + 2 * i) == number) {
      return i;
    }
  }
  return -1;
}

bool CListOpe::GetName(int table, int number, char* out) const {
  if (out == nullptr || number < 0 || number >= GetCount(table)) {
    return false;
  }
  const int slot = FindIndex(table, number);
  if (slot < 0) {
    return false;
  }
  std::memcpy(out, built_[table] + 2 + slot * LIST_NAME_SIZE, LIST_NAME_SIZE);
  return true;
}
