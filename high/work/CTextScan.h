#pragma once
// The scanner of text parameter files, and the word splitter of cutscene scripts.
//
// Words are separated by blank, tab, carriage return, line feed or comma; ";" starts a
// comment that runs to the end of the line; "$" or NUL ends the text.

#include <cstdint>

// Callers give word buffers of this size or more.
constexpr int TEXT_SCAN_WORD_MAX = 256;

class CTextScan {
 public:
  CTextScan() = default;

  const char* SetText(const char* text);
  void SetCursor(const char* position);
  bool IsEnd() const { return mEnd != 0; }

  // The next word into word (at most size - 1 characters; the rest of a longer word is
  // skipped). Returns word, or null at the end of the text with an empty word.
  char* GetToken(char* word, int size = TEXT_SCAN_WORD_MAX);
  // As GetToken; with keepComments a comment comes back as a word (";" to the line end).
  char* GetTokenEx(char* word, bool keepComments, int size = TEXT_SCAN_WORD_MAX);
  // The next word converted as a decimal number; an empty word gives 0.
  int GetInt();
  float GetFloat();
  // The 0-based index of the first word equal to word, scanning from the start of the text
  // without moving this scanner; -1 when the text ends first.
  int FindLine(const char* word) const;

  const char* GetCursor() const { return mpCursor; }

 private:
  const char* mpText = nullptr;
  const char* mpCursor = nullptr;
  unsigned char mEnd = 1;
};

// Skips blanks, tabs, carriage returns and line feeds, copies the next word (at most
// size - 1 characters) and returns the position just after the word; at the end of the
// text writes an empty word and returns null.
const char* GetWord(const char* text, char* word, int size = TEXT_SCAN_WORD_MAX);

// A word read as the C library reads an int: blanks, an optional sign, decimal digits up to the
// first other character, accumulated in 32 bits with wrap-around ("2155905152" and
// "-2139062144" both give 0x80808080); no digits give 0.
int32_t TextToInt32(const char* word);
// A word read as a C-locale float whatever the user's locale says ("1.5"); no number gives 0.
float TextToFloat(const char* word);
