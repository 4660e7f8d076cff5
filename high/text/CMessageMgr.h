#pragma once
// The message registry: message files register their messages by number; the texts stay where
// the file lies and are converted there once.
//
// Message file (text): the registry reads from the first "#". Every item is a "#" (a word of its
// own; words are separated as in CTextScan) and a keyword:
//   NotRegistered       the texts are not converted yet; registration converts them and writes
//                       " Registered\r\n " over the keyword (as much of it as the text holds)
//   Registered          the texts are converted
//   Msg <number>        one message (number 0..0x7FFF): one or more double-quoted segments,
//                       ended by "#" "End"; converting joins the segments in place, ends them
//                       with a NUL and blanks the bytes up to the "#"
//   AllEnd              the end of the file
#include <cstdint>

#include "low/KernelCHeapFrame.h"

struct SVramTex;

constexpr int MESSAGE_ENTRY_COUNT = 676;
constexpr int MESSAGE_NUMBER_MAX = 0x7FFF;

class CMessageMgr {
 public:
  struct SEntry {
    int16_t number;  // -1: free
    const char* text;
  };

  // Create (676, the icon texture).
  bool Init(void* iconTexture = nullptr, uint32_t iconTextureSize = 0);
  // Takes the entry table from the registry's heap frame (all free), uploads the icon texture (a
  // TIM2 picture of `iconTextureSize` bytes) when given, and clears the no-skip flag. A registry
  // that exists is given back first.
  bool Create(int count, void* iconTexture, uint32_t iconTextureSize);
  // Frees the icon texture and the entry table.
  void Exit();
  // Registers the messages of a file text of `size` bytes (which must stay in memory while they
  // are registered). Stops at the first format error with a report and false; the messages
  // registered before it stay. A number registered already keeps its first text.
  bool Entry(char* text, uint32_t size);
  // The text of the number, or null.
  const char* Find(int number) const;
  // Frees every entry whose number lies in [from, to]; returns the entry count.
  int ReleaseRange(int from, int to);

  // Set by the cutscene scene: buttons never hurry its subtitles.
  void SetNoSkip(bool on) { mNoSkip = on ? 1 : 0; }
  bool IsNoSkip() const { return mNoSkip != 0; }
  const SVramTex* GetIconTexture() const { return mpIconTexture; }
  int GetEntryCount() const { return mCount; }
  // True when at least one message is registered.
  bool HasMessages() const;

 private:
  SEntry* mpEntries = nullptr;
  CHeapFrame mFrame;
  int mCount = 0;
  SVramTex* mpIconTexture = nullptr;
  uint8_t mNoSkip = 0;
};

extern CMessageMgr gMessageMgr;
