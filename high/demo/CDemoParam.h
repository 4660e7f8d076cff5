#pragma once
// The clip-parameter texts of a cutscene: the reader of their words and the clip parsers of the
// track types. Each text fills the clips of one track: "#" "Clip" makes a new clip on the track,
// the keys that follow set its values.
//
// Two ways of cutting a text into words: the token scanner (CTextScan: blank, tab, CR, LF and
// comma separate; ";" comments to the line end; "$" or NUL ends) for most texts, and the word
// reader (blank, tab, CR and LF separate; a word beginning with ";" is a comment up to the next
// line feed) for the WorkRate, Light and ScrEfc texts. A word reader text that ends where a word
// is expected fails.
#include <cstdint>

#include "high/work/CTextScan.h"

class CTrack;
struct SDemoResource;

class CDemoText {
 public:
  enum Mode : uint8_t { SCANNER, WORDS };

  void Begin(const char* text, Mode mode);
  // The next word into a buffer of TEXT_SCAN_WORD_MAX characters; false at the end of the text
  // (the word is then empty). In word mode a comment that no line feed ends, or ends only with the
  // text's last character, is a failure too.
  bool Next(char* word);
  // The next word without taking it.
  bool Peek(char* word);
  // Values: integers wrap in 32 bits, numbers are read in the C locale. A missing value fails
  // in word mode and reads 0 with the scanner.
  bool Int(int32_t* value);
  bool Float(float* value);
  bool Word(char* word);

 private:
  Mode mMode = SCANNER;
  CTextScan mScan;
  const char* mpCursor = nullptr;
};

// Fills the track's clips from its parameter text by the parser of its type (types without clips
// succeed at once). False when the text does not parse.
bool DemoParseClips(CTrack* track, const char* text, const SDemoResource* resource);
