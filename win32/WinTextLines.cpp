/*
 * Reads a text table line by line: Next strips each line and skips the empty ones, then Fits,
 * Section and WinTextInt help the reader check it and take it apart.
 */
#include "win32/WinTextLines.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

WinTextLines::WinTextLines(const std::string& path, Comments comments)
    : mIn(path, std::ios::binary), mComments(comments) {}

bool WinTextLines::Next() {
  while (std::getline(mIn, mText)) {
    ++mLineNo;
    if (!mText.empty() && mText.back() == '\r') mText.pop_back();
    if (mComments == Comments::Trailing) {
      // Cut before the blank test below, so a line left with only blanks is skipped too.
      const size_t hash = mText.find('#');
      if (hash != std::string::npos) mText.erase(hash);
    }
    const size_t first = mText.find_first_not_of(" \t");
    if (first == std::string::npos || mText[first] == '#') continue;
    return true;
  }
  mText.clear();
  return false;
}

bool WinTextLines::Fits(size_t maxLength) const {
  // A NUL would end the C-string scans in Section and WinTextInt early and hide the rest.
  return mText.size() <= maxLength && mText.find('\0') == std::string::npos;
}

bool WinTextLines::Section(std::string* name) const {
  const char* text = mText.c_str();
  while (IsBlank(*text)) ++text;
  if (*text != '[') return false;
  const char* end = std::strchr(text, ']');
  if (end == nullptr) return false;
  for (const char* p = end + 1; *p != '\0'; ++p) {
    if (!IsBlank(*p)) return false;
  }
  name->assign(text + 1, end);
  return true;
}

bool WinTextInt(const char* text, long min, long max, long* out) {
  char* end = nullptr;
  // strtol reports overflow through errno but never resets it, so an old error would reject a good
  // number.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < min || value > max) return false;
  *out = value;
  return true;
}
