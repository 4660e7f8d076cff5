#pragma once
// Texture packages: a package in memory becomes a table of texture entries, shared by
// reference count among every model that uses the same loaded package.
#include <cstdint>

struct SVramTex;
struct SVramClutBank;

constexpr int PTX_TABLE_ENTRIES = 64;
constexpr int PTX_MANAGER_ENTRIES = 128;

// A package table: picture i, level j at entries[i x levels + j].
struct SPtxTable {
  SVramTex* entries[PTX_TABLE_ENTRIES];
  int32_t pictureCount;
  int32_t levels;                   // levels per picture (the first picture's level count)
  int32_t unused[PTX_TABLE_ENTRIES];  // always zero
};

class IPtxManager {
 public:
  virtual ~IPtxManager() = default;
  virtual void Reset() = 0;
  virtual SPtxTable* EntryEx(const void* package, uint32_t size, SVramClutBank* bank) = 0;
  virtual SPtxTable* Entry(const void* package, uint32_t size) = 0;
  virtual bool Release(const void* package) = 0;
};

class CPtxManager : public IPtxManager {
 public:
  // Forgets every package; their tables are dropped with the texture area, not freed.
  void Reset() override;
  SPtxTable* EntryEx(const void* package, uint32_t size, SVramClutBank* bank) override;
  SPtxTable* Entry(const void* package, uint32_t size) override;
  // True only when the last reference was dropped and the textures were freed.
  bool Release(const void* package) override;

  int ReferenceCount(const void* package) const;

 private:
  struct Slot {
    const void* key;
    int32_t refCount;
    SPtxTable table;
  };
  SPtxTable* Enter(const void* package, uint32_t size, SVramClutBank* bank, bool reportFull);

  Slot mSlots[PTX_MANAGER_ENTRIES] = {};
};

extern CPtxManager gPtxManager;
