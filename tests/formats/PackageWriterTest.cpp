#include "formats/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "game/core/CLoadCtrl.h"

namespace {

using formats::PackageBytes;

// What the load control finds at an item: its bytes (running to the next item or the package's
// end), or nothing for an absent or refused item.
std::optional<PackageBytes> ReadItem(PackageBytes package, uint32_t index) {
  uint32_t size = 0;
  const uint8_t* item = PackageItem(package.data(), static_cast<uint32_t>(package.size()), index, &size);
  if (item == nullptr) return std::nullopt;
  return PackageBytes(item, item + size);
}

// An item as read: its bytes, then the zeros up to the next 16-byte boundary where another item
// follows.
PackageBytes Padded(PackageBytes bytes) {
  bytes.resize((bytes.size() + 15) & ~size_t{15}, 0);
  return bytes;
}

TEST(PackageWriter, TheLoadControlReadsEachItemBackAtItsNumber) {
  const PackageBytes a{1, 2, 3};
  const PackageBytes b(17, 0xAB);
  const PackageBytes c{9};
  struct Case {
    const char* name;
    PackageBytes package;
    std::vector<std::optional<PackageBytes>> items;  // as read; nullopt: absent
  } cases[] = {
      {"every item present", formats::WritePackage({a, b, c}), {Padded(a), Padded(b), c}},
      {"an empty item absent", formats::PackageOfItems({a, {}, c}), {Padded(a), std::nullopt, c}},
      {"the first item absent", formats::WriteDataPackage({std::nullopt, b}), {std::nullopt, b}},
      {"one item", formats::WritePackage({b}), {b}},
  };
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(ReadItem(c.package, i), c.items[i]) << c.name << ", item " << i;
    }
    EXPECT_EQ(ReadItem(c.package, static_cast<uint32_t>(c.items.size())), std::nullopt) << c.name << ", past the count";
  }
}

TEST(PackageWriter, ADamagedPackageIsRefused) {
  const PackageBytes whole = formats::WritePackage({PackageBytes(20, 1), PackageBytes(20, 2)});
  PackageBytes cutInTable(whole.begin(), whole.begin() + PACKAGE_HEADER_BYTES + 4);
  PackageBytes cutBeforeLast(whole.begin(), whole.begin() + 32);  // the second item starts at 48
  struct Case {
    const char* name;
    PackageBytes package;
    uint32_t index;
  } cases[] = {
      {"the offset table cut", cutInTable, 1},
      {"an item past the package's end", cutBeforeLast, 1},
      {"a count larger than the table the file holds", formats::WriteDataPackage({PackageBytes(4, 1)}, 100), 50},
      {"shorter than its header", PackageBytes(whole.begin(), whole.begin() + 6), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadItem(c.package, c.index), std::nullopt) << c.name;
  }
}

}  // namespace
