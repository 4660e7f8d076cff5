// The record pages' tables: counts, files, the entry records and their unlock tests.
#include <cstdio>

#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/status/CUIDStatusFileSec.h"
#include "low/KernelAssert.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr char kSource[] = "game/CUIDStatusFileSec";
// The tables below are indexed group first, then page, while the class's methods take page before
// group.
constexpr int kGroups = 2;
constexpr int kItemIds = 62;
constexpr int kFileFlags = 64;
// mNotice is tested as a 32-bit set, so a bit number must stay below this before it is used as a
// shift.
constexpr int kTutorialBits = 32;
constexpr int kRankMission = 20;

// Categories per page and group, and entries per category.
constexpr int kCategories[kGroups][STATUS_FILE_PAGES] = {{3, 2, 5, 5, 6, 3}, {3, 2, 3, 1, 1, 3}};
// No count may exceed STATUS_FILE_ENTRIES, which sizes gRecord; the largest here is exactly 25.
// Categories a page does not have are left at 0.
constexpr int kEntries[kGroups][STATUS_FILE_PAGES][STATUS_FILE_CATEGORIES] = {
    {{7, 4, 22}, {24, 15}, {10, 8, 11, 14, 10}, {2, 2, 2, 2, 2}, {7, 25, 19, 6, 2, 2}, {21, 3, 8}},
    {{7, 4, 22}, {24, 15}, {8, 7, 8}, {5}, {4}, {21, 1, 8}},
};
// Unused places hold 0 rather than -1, so NameFile checks the category against CategoryCount
// before it reads here.
constexpr int16_t kNameFile[kGroups][STATUS_FILE_PAGES][STATUS_FILE_CATEGORIES] = {
    {{885, 885, 887}, {888, 829}, {828, 890, 848, 850, 851}, {826, 826, 826, 826, 826}, {892, 892, 837, 839, 839, 839},
     {891, 891, 896}},
    {{885, 885, 887}, {888, 829}, {6806, 6806, 6806}, {6809}, {6811}, {6817, 6817, 896}},
};
constexpr int16_t kThumbnailFile[kGroups][STATUS_FILE_PAGES][STATUS_FILE_CATEGORIES] = {
    {{861, 861, 861}, {863, 863}, {865, 865, 846, 846, 846}, {866, 866, 866, 866, 866}, {867, 867, 842, 845, 845, 845},
     {868, 868, 868}},
    {{861, 861, 861}, {863, 863}, {6812, 6813, 6814}, {6815}, {6816}, {6818, 6818, 6818}},
};

// The file flags 0..63 are the enemy ids the mission has met: the (category, entry) each opens,
// -1 for none.
constexpr int8_t kFileFlag[kFileFlags][2] = {
    {0, 0},  {0, 0},  {0, 0},  {0, 0},  {0, 5},  {0, 5},   {0, 5},   {0, 5},   {0, 6},   {0, 6},   {0, 6},
    {0, 6},  {0, 3},  {0, 3},  {0, 3},  {0, 3},  {0, 2},   {0, 2},   {0, 2},   {0, 2},   {0, 4},   {0, 4},
    {0, 4},  {0, 4},  {0, 8},  {0, 1},  {0, 9},  {0, 0},   {0, 13},  {0, 16},  {0, 14},  {0, 10},  {0, 12},
    {0, 12}, {0, 15}, {0, 17}, {0, 18}, {0, 19}, {0, 20},  {0, 21},  {0, 22},  {0, 11},  {0, 0},   {1, 0},
    {1, 2},  {1, 2},  {1, 2},  {1, 2},  {1, 2},  {1, 4},   {1, 6},   {1, 5},   {1, 7},   {1, 11},  {1, 12},
    {1, 13}, {-1, -1}, {-1, -1}, {1, 8}, {-1, -1}, {1, 3},  {-1, -1}, {1, 14},  {-1, -1},
};

// Condition classes.
constexpr int32_t kItemClass = 0x8000;
// The low 12 bits are a bit number in the working copy's mFileFlag.
constexpr int32_t kCustomizeClass = 0x4000;
constexpr int32_t kTutorialClass = 0x2000;
// Three four-bit fields follow the class bit: an index into mLevel, the least value wanted there,
// and a key. 0x1234 asks for mLevel[2] of at least 3 and for the item in key slot 4.
constexpr int32_t kLevelClass = 0x1000;

// The fields of a record, as given bits.
enum : uint8_t {
  // The bit order must match the order of the differs array in StatusFileEntryParseLine, which
  // tests builtIn by field number.
  FIELD_NAME_CHUNK = 0x01,
  FIELD_NAME_ROW = 0x02,
  FIELD_THUMB_CHUNK = 0x04,
  FIELD_THUMB_CELL = 0x08,
  FIELD_MESSAGE = 0x10,
  FIELD_CONTENT = 0x20,
  FIELD_CONDITION = 0x40,
  FIELD_ALL = 0x7F,
};

struct SRecordSlot {
  SStatusFileEntry entry;
  uint8_t builtIn;  // the fields the program carries
  uint8_t known;    // the fields known: the built-in ones, or all once a line gave the record
  // Set after the first log message for a missing record, so that the slot is reported only once
  // until the next reset.
  uint8_t reported;
};
SRecordSlot gRecord[kGroups][STATUS_FILE_PAGES][STATUS_FILE_CATEGORIES][STATUS_FILE_ENTRIES];

constexpr int32_t kPage0Content[7] = {500, 510, 513, 509, 507, 508, 505};
// The bit number for each entry of page 5, category 0, in list order: entry 0 tests 18 and entry
// 20 tests 23.
constexpr int kTutorialEntries[21] = {18, 21, 1, 2, 3, 5, 4, 22, 7, 8, 9, 10, 6, 11, 12, 17, 13, 14, 15, 16, 23};

// The replacements: page 0, category 0, entry 6 while the variant flag is 0; page 2, category 0,
// entry 0 of group 0 while the working copy asks for the alternate records.
constexpr SStatusFileEntry kVariantRecord = {0, 6, 0, 6, 20067, 506, 0};
// The condition is 0x8019, so this replacement opens only once item 25 has been obtained.
constexpr SStatusFileEntry kAlternateRecord = {0, 1, 0, 1, 20161, 6038, kItemClass | 25};

void SetBuiltIn(int group, int page, int category, int entry, const SStatusFileEntry& value, uint8_t fields) {
  SRecordSlot& slot = gRecord[group][page][category][entry];
  slot.entry = value;
  slot.builtIn = fields;
  slot.known = fields;
}

// The order of the tests matters: group and page are checked before they index kCategories, and
// category before it indexes kEntries.
bool ValidEntry(int page, int group, int category, int entry) {
  return group >= 0 && group < kGroups && page >= 0 && page < STATUS_FILE_PAGES && category >= 0 &&
         category < kCategories[group][page] && entry >= 0 && entry < kEntries[group][page][category];
}

const CGameW* Mission() { return GameGetMissionData(); }

// An id outside the range, or no mission event, counts as not obtained, so the entry stays locked.
bool ItemObtained(int id) {
  if (!KernelAssert(id >= 0 && id < kItemIds, "0 <= id && id < ITEM_ID_NUM", kSource, __LINE__)) return false;
  const CEventMissionLight* event = MissionEvent();
  return event != nullptr && event->IsItemGot(id);
}

bool TutorialSeen(int bit) {
  const CGameW* mission = Mission();
  return mission != nullptr && bit >= 0 && bit < kTutorialBits && (mission->mNotice >> bit & 1) != 0;
}

bool ItemsEarned() { return gSystemData.GetU8(SYSTEM_DATA_HELP) != 0; }

}  // namespace

// Clears every slot, including records given by lines and the reported marks, then lays down the
// built-in fields. It has to come before the lines are parsed, since it would wipe what they gave
// and they are checked against builtIn.
void StatusFileEntryReset() {
  for (auto& group : gRecord) {
    for (auto& page : group) {
      for (auto& category : page) {
        for (SRecordSlot& slot : category) slot = SRecordSlot{};
      }
    }
  }
  for (int group = 0; group < kGroups; ++group) {
    for (int n = 0; n < 7; ++n) {
      // These records are complete and need no line. Entry 3, for example, gets name row 3,
      // thumbnail cell 3, message 20063 and content 509.
      const SStatusFileEntry record = {0, static_cast<uint8_t>(n), 0, static_cast<uint8_t>(n), 20060 + n, kPage0Content[n], 0};
      SetBuiltIn(group, 0, 0, n, record, FIELD_ALL);
    }
    for (int category = 0; category < kCategories[group][1]; ++category) {
      for (int entry = 0; entry < kEntries[group][1][category]; ++entry) {
        // Only the condition is carried, so the entry counts as missing until a line supplies the
        // rest. That line must repeat condition 1 or it is refused.
        SetBuiltIn(group, 1, category, entry, SStatusFileEntry{0, 0, 0, 0, 0, 0, 1}, FIELD_CONDITION);
      }
    }
    for (int n = 0; n < 21; ++n) {
      SetBuiltIn(group, 5, 0, n, SStatusFileEntry{0, 0, 0, 0, 0, 0, kTutorialClass | kTutorialEntries[n]},
                 FIELD_MESSAGE | FIELD_CONTENT | FIELD_CONDITION);
    }
    for (int n = 0; n < kEntries[group][5][2]; ++n) {
      SetBuiltIn(group, 5, 2, n, SStatusFileEntry{0, 0, 0, 0, 0, 0, 2}, FIELD_CONDITION);
    }
  }
}

// The fields are read in order because each range depends on the ones before it. Nothing is stored
// until the whole line has passed, so a refused line leaves the slot as it was.
bool StatusFileEntryParseLine(const GameTablesLine& line) {
  if (line.Count() != 11) return false;
  int32_t page = 0, group = 0, category = 0, entry = 0;
  if (!line.Int(0, 0, STATUS_FILE_PAGES - 1, &page) || !line.Int(1, 0, kGroups - 1, &group)) return false;
  if (!line.Int(2, 0, kCategories[group][page] - 1, &category)) return false;
  if (!line.Int(3, 0, kEntries[group][page][category] - 1, &entry)) return false;
  int32_t bytes[4] = {};
  for (int i = 0; i < 4; ++i) {
    // The limit is 253 because 254 and 255 in the chunk bytes mark missing and locked entries in
    // an evaluated record.
    if (!line.Int(4 + i, 0, 253, &bytes[i])) return false;
  }
  int32_t message = 0, content = 0, condition = 0;
  if (!line.Int(8, -1, 65535, &message) || !line.Int(9, 0, 65535, &content) || !line.Int(10, 0, 65535, &condition)) {
    return false;
  }
  const SStatusFileEntry given = {static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]),
                                  static_cast<uint8_t>(bytes[2]), static_cast<uint8_t>(bytes[3]), message, content,
                                  condition};
  SRecordSlot& slot = gRecord[group][page][category][entry];
  // What the program carries cannot change.
  const SStatusFileEntry& own = slot.entry;
  const bool differs[7] = {own.nameChunk != given.nameChunk, own.nameRow != given.nameRow,
                           own.thumbChunk != given.thumbChunk, own.thumbCell != given.thumbCell,
                           own.message != given.message,       own.content != given.content,
                           own.condition != given.condition};
  for (int field = 0; field < 7; ++field) {
    // A slot of page 5, category 0 has builtIn 0x70, so fields 4, 5 and 6 (message, content and
    // condition) must agree with the line, while its four picture bytes are free.
    if ((slot.builtIn >> field & 1) != 0 && differs[field]) return false;
  }
  slot.entry = given;
  // builtIn is left alone, so a later line for the same entry may replace the given fields but
  // still not the carried ones.
  slot.known = FIELD_ALL;
  return true;
}

int CUIDStatusFileSec::Group() { return gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3 ? 1 : 0; }

int CUIDStatusFileSec::CategoryCount(int page, int group) {
  if (group < 0 || group >= kGroups || page < 0 || page >= STATUS_FILE_PAGES) return 0;
  return kCategories[group][page];
}

// CategoryCount returns 0 for a bad page or group, so this one test also keeps those from indexing
// the table.
int CUIDStatusFileSec::EntryCount(int page, int group, int category) {
  if (category < 0 || category >= CategoryCount(page, group)) return 0;
  return kEntries[group][page][category];
}

int CUIDStatusFileSec::NameFile(int page, int group, int category) {
  return category >= 0 && category < CategoryCount(page, group) ? kNameFile[group][page][category] : -1;
}

int CUIDStatusFileSec::ThumbnailFile(int page, int group, int category) {
  return category >= 0 && category < CategoryCount(page, group) ? kThumbnailFile[group][page][category] : -1;
}

bool CUIDStatusFileSec::GetTableEntry(int page, int group, int category, int entry, SStatusFileEntry* out) {
  // Comes before the slot is examined, because a partly built-in record is completed only by the
  // tables' lines.
  GameTablesRead();
  if (!ValidEntry(page, group, category, entry)) return false;
  SRecordSlot& slot = gRecord[group][page][category][entry];
  // A partly known record is treated as missing too, so callers never see its unfilled zero
  // fields.
  if (slot.known != FIELD_ALL) {
    if (slot.reported == 0) {
      char text[128];
      std::snprintf(text, sizeof text, "data2/gametables.txt: no file entry for page %d group %d category %d entry %d",
                    page, group, category, entry);
      WinDebugLog(text);
      slot.reported = 1;
    }
    return false;
  }
  *out = slot.entry;
  return true;
}

bool CUIDStatusFileSec::FileFlagTest(int category, int entry) {
  // No flag in the table names entry 1 of category 1, so it opens with entry 2, on any of flags 44
  // to 48.
  if (category == 1 && entry == 1) entry = 2;
  if (category == 1 && entry == 12) entry = 11;
  const CGameW* mission = Mission();
  if (mission == nullptr) return false;
  for (int flag = 0; flag < kFileFlags; ++flag) {
    // Flag 37, for example, is bit 5 of word 1 and opens entry 19 of category 0.
    const bool met = (mission->mEnemyMet[flag / 32] >> (flag % 32) & 1u) != 0;
    if (kFileFlag[flag][0] == category && kFileFlag[flag][1] == entry && met) return true;
  }
  return false;
}

// The class bits are tested from the highest down and the first one set decides. A condition with
// none of them is a plain number handled by the switch.
bool CUIDStatusFileSec::IsUnlocked(const CCustomizeData* custom, int32_t condition, int category, int entry) {
  if ((condition & kItemClass) != 0) return ItemObtained(condition & 0xFF);
  if ((condition & kCustomizeClass) != 0) {
    // The bit number splits into byte and bit: k = 13 is bit 5 of mFileFlag[1].
    const int k = condition & 0xFFF;
    return custom != nullptr && (custom->mFileFlag[k >> 3] >> (k & 7) & 1) != 0;
  }
  if ((condition & kTutorialClass) != 0) {
    const int k = condition & 0xFFF;
    // Number 21 looks at a system flag instead of the mission's notice bits. Like the general case
    // below, it is also open while the help setting is 0.
    if (k == 21) return (gSystemData.GetU8(SYSTEM_DATA_FLAGS) & 1) != 0 || !ItemsEarned();
    // Number 23 ignores the help setting: its notice bit must be set.
    if (k == 23) return TutorialSeen(23);
    return !ItemsEarned() || TutorialSeen(condition & 0xFF);
  }
  if ((condition & kLevelClass) != 0) {
    if (custom == nullptr) return false;
    const int level = condition >> 8 & 0xF;
    if (custom->mLevel[level] < (condition >> 4 & 0xF)) return false;
    const int key = condition & 0xF;
    // Key 15 means that the level alone is enough and no item is needed.
    if (key == 15) return true;
    // A key beyond the slots becomes 255, which fails the range test below and so never reaches
    // the assertion in ItemObtained.
    const uint8_t item = key < CUSTOMIZE_KEYS ? custom->mKeyItem[key] : 255;
    return item < kItemIds && ItemObtained(item);
  }
  switch (condition) {
    case 0: return true;
    case 1: return FileFlagTest(category, entry);
    case 2:
      for (int row = 0; row < SYSTEM_DATA_RESULT_ROWS; ++row) {
        // The byte is read as signed so that a stored 0xFF compares equal to -1. One row with any
        // other value opens the entry.
        if (static_cast<int8_t>(gSystemData.GetU8(SYSTEM_DATA_RESULTS + row * SYSTEM_DATA_RESULT_COLUMNS + kRankMission)) != -1) {
          return true;
        }
      }
      return false;
    case 3:
      // Entries 0 to 6 of category 0 must all pass, whatever entry is being tested.
      for (int n = 0; n <= 6; ++n) {
        if (!FileFlagTest(0, n)) return false;
      }
      return true;
    case 4:
      for (int n = 17; n <= 22; ++n) {
        if (!FileFlagTest(0, n)) return false;
      }
      return true;
    case 5:
    case 6:
    case 7: {
      const CGameW* mission = Mission();
      // Conditions 5, 6 and 7 test bits 0, 1 and 2 of mExtraFlag.
      return mission != nullptr && (mission->mExtraFlag >> (condition - 5) & 1) != 0;
    }
    default:
      KernelAssert(false, "false", kSource, 2550);
      return false;
  }
}

void CUIDStatusFileSec::Evaluate(const CCustomizeData* custom, int page, int group, int category, int entry,
                                 int32_t out[4]) {
  SStatusFileEntry record{};
  if (!GetTableEntry(page, group, category, entry, &record)) {
    out[0] = STATUS_FILE_MISSING | STATUS_FILE_MISSING << 16;
    out[1] = out[2] = out[3] = 0;
    return;
  }
  // The replacements come before the unlock test, so the replacement's own condition is the one
  // tested. They follow the table lookup, so a missing record stays missing.
  if (page == 0 && category == 0 && entry == 6 && gSystemData.GetU8(SYSTEM_DATA_ORB_MODE) == 0) record = kVariantRecord;
  if (page == 2 && category == 0 && entry == 0 && group == 0 && custom != nullptr && custom->mAlternateRecord == 1) {
    record = kAlternateRecord;
  }
  const bool unlocked = IsUnlocked(custom, record.condition, category, entry);
  // Locking overwrites only the two chunk bytes; the name row, thumbnail cell, message, content
  // and condition still reach the caller.
  const uint8_t name = unlocked ? record.nameChunk : STATUS_FILE_LOCKED;
  const uint8_t thumb = unlocked ? record.thumbChunk : STATUS_FILE_LOCKED;
  // The cell is widened to unsigned before the shift, since a value of 128 or more would reach the
  // sign bit. An unlocked {0, 6, 0, 6} packs to 0x06000600.
  out[0] = static_cast<int32_t>(name | record.nameRow << 8 | thumb << 16 | static_cast<uint32_t>(record.thumbCell) << 24);
  out[1] = record.message;
  out[2] = record.content;
  out[3] = record.condition;
}

int CUIDStatusFileSec::VisibleCategories(const CCustomizeData* custom, int page, int group) {
  if (!KernelAssert(page >= 0 && page < STATUS_FILE_PAGES, "false", kSource, 3572)) return 1;
  int visible = 1;
  for (int category = 0; category < CategoryCount(page, group); ++category) {
    int32_t record[4];
    Evaluate(custom, page, group, category, 0, record);
    // The last open category sets the count, so closed ones before it are included: with 0 and 2
    // open and 1 locked the result is 3.
    if (IsOpen(record)) visible = category + 1;
  }
  return visible;
}
