#include "high/text/CMessageMgr.h"

#include <cstdlib>
#include <cstring>

#include "game/core/GameMemory.h"
#include "low/GraphCVram.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

constinit CMessageMgr gMessageMgr;

namespace {

constexpr const char* kSource = "high/CMessageMgr";
constexpr char kRegistered[] = " Registered\r\n ";  // 14 bytes over the 13 of "NotRegistered"
constexpr uint32_t kKeywordLength = 13;

// Reads the words of a file text of known size; the separators are those of CTextScan (blank,
// tab, carriage return, line feed, comma; ";" comments to the line end; "$" or NUL end the text).
// The item mark "#" is a word even when its keyword follows without a blank.
class WordReader {
 public:
  WordReader(char* text, uint32_t size) : text_(text), size_(size) {}

  bool AtEnd(uint32_t p) const { return p >= size_ || text_[p] == '\0' || text_[p] == '$'; }

  // The next word at or after the cursor; false at the end of the text.
  bool Next(uint32_t* start, uint32_t* length) {
    for (;;) {
      while (!AtEnd(cursor_) && IsSeparator(text_[cursor_])) ++cursor_;
      if (AtEnd(cursor_) || text_[cursor_] != ';') break;
      while (!AtEnd(cursor_) && text_[cursor_] != '\n') ++cursor_;
    }
    if (AtEnd(cursor_)) return false;
    *start = cursor_;
    // "#" is a word of its own, also where it is written against its keyword.
    if (text_[cursor_] == '#') {
      ++cursor_;
    } else {
      while (!AtEnd(cursor_) && !IsSeparator(text_[cursor_]) && text_[cursor_] != ';' && text_[cursor_] != '#') {
        ++cursor_;
      }
    }
    *length = cursor_ - *start;
    return true;
  }

  // True when the next word is exactly `word`.
  bool NextIs(const char* word) {
    uint32_t start;
    uint32_t length;
    return Next(&start, &length) && length == std::strlen(word) && std::memcmp(text_ + start, word, length) == 0;
  }

  char* text() const { return text_; }
  uint32_t size() const { return size_; }
  uint32_t cursor() const { return cursor_; }
  void SetCursor(uint32_t p) { cursor_ = p; }

 private:
  static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

  char* text_;
  uint32_t size_;
  uint32_t cursor_ = 0;
};

bool Refuse(int line) {
  KernelAssert(false, "false", kSource, line);
  return false;
}

bool Equals(const char* text, uint32_t start, uint32_t length, const char* word) {
  return length == std::strlen(word) && std::memcmp(text + start, word, length) == 0;
}

// The first "#" at or after p outside the text's end, or the size when there is none.
uint32_t FindHash(const WordReader& r, uint32_t p) {
  while (p < r.size() && r.text()[p] != '#' && r.text()[p] != '\0') ++p;
  return p < r.size() && r.text()[p] == '#' ? p : r.size();
}

// Joins the quoted segments from `start` in place, ends them with a NUL and blanks the bytes
// up to the item's "#", whose place it returns; the size when the text ends first.
uint32_t Convert(const WordReader& r, uint32_t start) {
  char* text = r.text();
  uint32_t out = start;
  uint32_t p = start;
  bool quoted = false;
  for (;; ++p) {
    if (p >= r.size() || text[p] == '\0') {
      KernelAssert(!quoted, "closing quote", kSource, __LINE__);
      KernelAssert(quoted, "'#' after the message", kSource, __LINE__);
      return r.size();
    }
    const char c = text[p];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      KernelAssert(c != '#', "'#' in a message", kSource, __LINE__);
      text[out++] = c;
    } else if (c == '#') {
      break;
    }
  }
  text[out] = '\0';
  for (uint32_t i = out + 1; i < p; ++i) text[i] = ' ';
  return p;
}

}  // namespace

bool CMessageMgr::Init(void* iconTexture, uint32_t iconTextureSize) {
  KernelStep("CMessageMgr::Init");
  return Create(MESSAGE_ENTRY_COUNT, iconTexture, iconTextureSize);
}

bool CMessageMgr::Create(int count, void* iconTexture, uint32_t iconTextureSize) {
  if (mpEntries != nullptr || mpIconTexture != nullptr) Exit();
  mNoSkip = 0;
  if (count <= 0) return Refuse(__LINE__);
  mpEntries = static_cast<SEntry*>(MemAlloc(&mFrame, static_cast<unsigned>(count) * sizeof(SEntry), -1));
  if (!KernelAssert(mpEntries != nullptr, "mpOnMemory", kSource, __LINE__)) return false;
  mCount = count;
  for (int i = 0; i < count; ++i) mpEntries[i] = SEntry{-1, nullptr};
  if (iconTexture != nullptr) mpIconTexture = Tim2LoadTexture(iconTexture, iconTextureSize);
  return true;
}

void CMessageMgr::Exit() {
  if (mpIconTexture != nullptr) {
    gVram.Free(mpIconTexture);
    mpIconTexture = nullptr;
  }
  MemFree(&mFrame);
  mpEntries = nullptr;
  mCount = 0;
}

const char* CMessageMgr::Find(int number) const {
  for (int i = 0; i < mCount; ++i) {
    if (mpEntries[i].number == number && number >= 0) return mpEntries[i].text;
  }
  return nullptr;
}

bool CMessageMgr::HasMessages() const {
  for (int i = 0; i < mCount; ++i) {
    if (mpEntries[i].number >= 0) return true;
  }
  return false;
}

int CMessageMgr::ReleaseRange(int from, int to) {
  for (int i = 0; i < mCount; ++i) {
    if (mpEntries[i].number >= 0 && mpEntries[i].number >= from && mpEntries[i].number <= to) {
      mpEntries[i] = SEntry{-1, nullptr};
    }
  }
  return mCount;
}

bool CMessageMgr::Entry(char* text, uint32_t size) {
  if (text == nullptr || mpEntries == nullptr) return Refuse(__LINE__);
  WordReader r(text, size);
  const uint32_t first = FindHash(r, 0);
  if (first >= size) return false;
  r.SetCursor(first);
  bool active = false;
  bool converted = false;
  for (;;) {
    if (!r.NextIs("#")) return Refuse(__LINE__);
    uint32_t at;
    uint32_t length;
    if (!r.Next(&at, &length)) return Refuse(__LINE__);
    if (Equals(text, at, length, "NotRegistered")) {
      active = true;
      // The 14th byte is written only where the text still has it.
      const uint32_t n = at + sizeof kRegistered - 1 <= size ? sizeof kRegistered - 1 : kKeywordLength;
      std::memcpy(text + at, kRegistered, n);
      r.SetCursor(at + n);
    } else if (Equals(text, at, length, "Registered")) {
      active = true;
      converted = true;
    } else if (Equals(text, at, length, "Msg")) {
      if (!active) return Refuse(__LINE__);
      SEntry* free = nullptr;
      for (int i = 0; i < mCount && free == nullptr; ++i) {
        if (mpEntries[i].number == -1) free = &mpEntries[i];
      }
      if (free == nullptr) return Refuse(__LINE__);
      uint32_t numberAt;
      uint32_t numberLength;
      if (!r.Next(&numberAt, &numberLength)) return Refuse(__LINE__);
      char digits[16] = {};
      if (numberLength >= sizeof digits) return Refuse(__LINE__);
      std::memcpy(digits, text + numberAt, numberLength);
      const long number = std::strtol(digits, nullptr, 10);
      if (number < 0 || number > MESSAGE_NUMBER_MAX) return Refuse(__LINE__);
      // The text starts one character after the number.
      const uint32_t start = numberAt + numberLength + 1;
      if (start >= size) return Refuse(__LINE__);
      uint32_t hash;
      const char* message;
      if (text[start] == '#') {
        hash = start;
        message = "";  // an empty message
      } else if (!converted) {
        hash = Convert(r, start);
        message = text + start;
      } else {
        // A converted text ends with its NUL inside the file.
        uint32_t end = start;
        while (end < size && text[end] != '\0') ++end;
        if (end >= size) return Refuse(__LINE__);
        hash = FindHash(r, end + 1);
        message = text + start;
      }
      if (hash >= size) return false;
      if (Find(static_cast<int>(number)) == nullptr) *free = SEntry{static_cast<int16_t>(number), message};
      r.SetCursor(hash);
      if (!r.NextIs("#") || !r.NextIs("End")) return Refuse(__LINE__);
    } else if (Equals(text, at, length, "AllEnd")) {
      return active ? true : Refuse(__LINE__);
    } else {
      return Refuse(__LINE__);
    }
  }
}
