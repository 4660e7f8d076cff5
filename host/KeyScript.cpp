/*
 * Feeds key presses from a text stream into a key table, at most one line per call. AddKeyScript
 * keeps the descriptor and the bytes not yet used in one static state, cuts off the first whole
 * line and passes it to AddKeyScriptLine. That only ever sets entries to 1, so keys the caller has
 * already marked stay held. A close request is carried out after the whole line has been parsed.
 */
#include "host/KeyScript.h"

#include "host/WindowSdl.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace host {
namespace {

struct NamedKey {
  std::string_view name;
  uint8_t key;
};

// These names must match in case, while single letters may be given in either.
constexpr NamedKey kNamedKeys[] = {
    {"Return", KEY_RETURN}, {"Escape", KEY_ESCAPE}, {"Space", KEY_SPACE}, {"Up", KEY_UP},
    {"Down", KEY_DOWN},     {"Left", KEY_LEFT},     {"Right", KEY_RIGHT}, {"Tab", KEY_TAB},
    {"Back", KEY_BACK},
};

// A line longer than this is not a key script's: what is waiting is dropped.
constexpr size_t kLongestLine = 256;

struct ScriptState {
  bool opened = false;
  int fd = -1;
  std::string pending;  // read but not yet taken
  bool reportedName = false;
};

ScriptState& State() {
  static ScriptState state;
  return state;
}

// A letter's code is its upper-case character, so "k" and "K" both give 75. The result is -1 for
// an unknown name.
int KeyOfName(std::string_view name) {
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == name) return named.key;
  }
  return -1;
}

// opened is set before anything can fail, so a missing variable or file is not tried again.
// O_NONBLOCK keeps a fifo without a writer from stalling the program.
void Open(ScriptState& state) {
  state.opened = true;
  const char* path = std::getenv("GRM3SE_KEY_SCRIPT");
  if (path == nullptr || path[0] == '\0') return;
  state.fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (state.fd < 0) std::fprintf(stderr, "grm3se: the key script %s cannot be opened\n", path);
}

}  // namespace

bool AddKeyScriptLine(std::string_view line, uint8_t down[KEY_CODE_COUNT], bool* close) {
  bool known = true;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view name = line.substr(start, end - start);
    const int key = KeyOfName(name);
    // KeyOfName gives -1 for "Close", so this test must come before the one for unknown names.
    if (name == "Close") {
      *close = true;
    } else if (key < 0) {
      known = false;
    } else {
      down[key] = 1;
    }
    at = end;
  }
  return known;
}

void AddKeyScript(uint8_t down[KEY_CODE_COUNT]) {
  ScriptState& state = State();
  if (!state.opened) Open(state);
  if (state.fd < 0) return;
  // Reading waits until the lines in hand are used up: "K\nUp\n" arriving at once gives K now and
  // Up on the next call.
  if (state.pending.find('\n') == std::string::npos) {
    char buffer[512];
    const ssize_t got = read(state.fd, buffer, sizeof buffer);
    // End of file and errors both count as nothing new. The descriptor stays open, so text
    // appended later is still found.
    if (got > 0) state.pending.append(buffer, static_cast<size_t>(got));
  }
  const size_t end = state.pending.find('\n');
  if (end == std::string::npos) {
    // A line without its end stays pending until the rest arrives, unless it has already grown
    // past the limit.
    if (state.pending.size() > kLongestLine) state.pending.clear();
    return;
  }
  const std::string line = state.pending.substr(0, end);
  state.pending.erase(0, end + 1);
  bool close = false;
  if (!AddKeyScriptLine(line, down, &close) && !state.reportedName) {
    state.reportedName = true;
    std::fprintf(stderr, "grm3se: the key script names a key it does not know: %s\n", line.c_str());
  }
  if (close) PushMainWindowCloseRequest();
}

}  // namespace host
