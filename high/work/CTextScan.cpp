/*
 * Splits parameter text into words with a cursor that GetTokenEx moves on; GetToken, GetInt,
 * GetFloat and FindLine are built on it. Words are cut to fit the caller's buffer, and text is
 * converted to float in the C locale. GetWord, TextToInt32 and TextToFloat keep no scanner state
 * and work on the text they are given.
 */
#include "high/work/CTextScan.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

inline bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Numbers in text files are written the C way ("1.5") whatever the user's locale says.
locale_t NumberLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// Appends c to word while there is room for it and the terminator.
inline void Put(char* word, int size, int& length, char c) {
  if (length < size - 1) word[length++] = c;
}

}  // namespace

const char* CTextScan::SetText(const char* text) {
  mpText = text;
  mpCursor = text;
  mEnd = 0;
  return text;
}

void CTextScan::SetCursor(const char* position) {
  mpCursor = position;
  mEnd = 0;
}

char* CTextScan::GetToken(char* word, int size) { return GetTokenEx(word, false, size); }

char* CTextScan::GetTokenEx(char* word, bool keepComments, int size) {
  if (size <= 0) return nullptr;
  word[0] = '\0';
  if (mpCursor == nullptr) {
    mEnd = 1;
    return nullptr;
  }
  const char* p = mpCursor;
  int length = 0;
  for (;;) {
    while (IsSeparator(*p)) ++p;
    if (*p != ';') break;
    if (keepComments) {
      // The comment up to the line feed (or the end of the text) is the word.
      while (*p != '\n' && *p != '\0') Put(word, size, length, *p++);
      word[length] = '\0';
      mpCursor = p;
      return word;
    }
    while (*p != '\n' && *p != '\0') ++p;
  }
  if (*p == '\0' || *p == '$') {
    // The call that finds no word sets mEnd, so just after the last word IsEnd is still false. The
    // cursor stays on the end mark, so further calls give null again.
    mpCursor = p;
    mEnd = 1;
    return nullptr;
  }
  while (!IsSeparator(*p) && *p != ';' && *p != '$' && *p != '\0') Put(word, size, length, *p++);
  // The stopping character is left unread: "12;x" gives "12", and the next call meets the comment.
  word[length] = '\0';
  mpCursor = p;
  return word;
}

int CTextScan::GetInt() {
  char word[TEXT_SCAN_WORD_MAX];
  GetToken(word, sizeof(word));
  // At the end of the text word is empty and gives 0; IsEnd tells this from a written 0.
  const long value = strtol_l(word, nullptr, 10, NumberLocale());
  // A 64-bit long can hold 3000000000, which becomes INT_MAX here.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float CTextScan::GetFloat() {
  char word[TEXT_SCAN_WORD_MAX];
  GetToken(word, sizeof(word));
  return strtof_l(word, nullptr, NumberLocale());
}

int CTextScan::FindLine(const char* word) const {
  CTextScan scan;
  scan.SetText(mpText);
  char token[TEXT_SCAN_WORD_MAX];
  for (int index = 0;; ++index) {
    // A null text also ends here with -1.
    if (scan.GetToken(token, sizeof(token)) == nullptr) return -1;
    if (std::strcmp(token, word) == 0) return index;
  }
}

// Only blanks split words here: a comma, ";" or "$" stays in the word, so "a,b" is one word.
const char* GetWord(const char* text, char* word, int size) {
  if (size <= 0) return nullptr;
  word[0] = '\0';
  if (text == nullptr) return nullptr;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  if (*p == '\0') return nullptr;
  int length = 0;
  while (*p != '\0' && !IsBlank(*p)) Put(word, size, length, *p++);
  word[length] = '\0';
  return p;
}

int32_t TextToInt32(const char* word) {
  const char* p = word;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
  // Negating as unsigned keeps the wrap-around defined: "-5" gives 0xFFFFFFFB, which is -5.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

float TextToFloat(const char* word) { return strtof_l(word, nullptr, NumberLocale()); }
