#include "host/Settings.h"

#include "host/AtomicFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace host {

namespace {

// A settings file larger than this is not ours; it reads as missing.
constexpr size_t SETTINGS_FILE_MAX = 1u << 20;

// Other: a value of a type this store does not read; its text (type word, ':', data) is kept
// as it stands and written back unchanged.
enum class ValueType { Int32, String, Other };

struct Value {
  std::string name;
  ValueType type;
  uint32_t number;
  std::string text;
};

// The type word before the ':' of a value's data ("dword", "string", ...); empty when the data
// does not start with one.
std::string TypeWord(const std::string& data) {
  const size_t colon = data.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  for (size_t i = 0; i < colon; ++i) {
    const char c = data[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return {};
  }
  return data.substr(0, colon);
}

struct Section {
  std::string path;
  std::vector<Value> values;
};

bool SameText(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  if (a.size() != length) {
    return false;
  }
  for (size_t i = 0; i < length; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) {
      return false;
    }
  }
  return true;
}

std::string Trim(const std::string& s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
  while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
  return s.substr(begin, end - begin);
}

bool ParseHex32(const std::string& text, uint32_t* out) {
  if (text.empty() || text.size() > 8) {
    return false;
  }
  uint32_t value = 0;
  for (char c : text) {
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else return false;
    value = value << 4 | digit;
  }
  *out = value;
  return true;
}

bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out->push_back(text[i]);
      continue;
    }
    if (++i == text.size()) {
      return false;
    }
    switch (text[i]) {
      case '\\': out->push_back('\\'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      default: return false;
    }
  }
  return true;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c); break;
    }
  }
  return out;
}

enum class HeaderKind { None, Section, Broken };

// A section header "[key path]" gives its key path; a line that starts with '[' but is no
// header closes the section before it.
HeaderKind ParseHeader(const std::string& line, std::string* keyPath) {
  if (line.empty() || line.front() != '[') return HeaderKind::None;
  if (line.size() < 3 || line.back() != ']') return HeaderKind::Broken;
  *keyPath = line.substr(1, line.size() - 2);
  return HeaderKind::Section;
}

// A value line "name=type:data" of a type this store reads or keeps; false for anything else.
bool ParseValue(const std::string& line, Value* value) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  *value = Value{Trim(line.substr(0, equals)), ValueType::Int32, 0, {}};
  const std::string data = line.substr(equals + 1);
  if (data.rfind("dword:", 0) == 0) return ParseHex32(data.substr(6), &value->number);
  if (data.rfind("string:", 0) == 0) {
    value->type = ValueType::String;
    return Unescape(data.substr(7), &value->text);
  }
  if (TypeWord(data).empty()) return false;
  value->type = ValueType::Other;
  value->text = data;
  return true;
}

bool IsSkipped(const std::string& line) {
  return line.empty() || line[0] == ';' || line[0] == '#' || line.find('\0') != std::string::npos;
}

enum class ReadResult { Read, Missing, Unusable };

// The file's text. Unusable: present but unreadable, or too big to be ours.
ReadResult ReadStore(const char* path, std::string* content) {
  struct stat info{};
  content->clear();
  if (stat(path, &info) != 0) {
    return errno == ENOENT ? ReadResult::Missing : ReadResult::Unusable;
  }
  bool missing = false;
  if (!S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > SETTINGS_FILE_MAX ||
      !ReadWholeFile(path, content, &missing) || content->size() > SETTINGS_FILE_MAX) {
    content->clear();
    return missing ? ReadResult::Missing : ReadResult::Unusable;
  }
  return ReadResult::Read;
}

// The file's lines, each with its line end.
std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < content.size();) {
    size_t end = content.find('\n', pos);
    end = end == std::string::npos ? content.size() : end + 1;
    lines.push_back(content.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

// Reads and parses the whole file. False when it cannot be read (missing, unreadable, too big).
bool LoadFile(const char* path, std::vector<Section>* sections) {
  sections->clear();
  std::string content;
  if (ReadStore(path, &content) != ReadResult::Read) {
    return false;
  }
  Section* current = nullptr;
  for (const std::string& raw : SplitLines(content)) {
    const std::string line = Trim(raw.back() == '\n' ? raw.substr(0, raw.size() - 1) : raw);
    if (IsSkipped(line)) {
      continue;
    }
    std::string keyPath;
    const HeaderKind header = ParseHeader(line, &keyPath);
    if (header != HeaderKind::None) {
      current = nullptr;
      if (header == HeaderKind::Broken) {
        continue;
      }
      for (Section& s : *sections) {
        if (SameText(s.path, keyPath.c_str())) current = &s;
      }
      if (current == nullptr) {
        sections->push_back(Section{keyPath, {}});
        current = &sections->back();
      }
      continue;
    }
    Value value;
    if (current == nullptr || !ParseValue(line, &value)) {
      continue;
    }
    bool replaced = false;
    for (Value& v : current->values) {
      if (SameText(v.name, value.name.c_str())) {
        v = value;  // a later line of the same name wins
        replaced = true;
      }
    }
    if (!replaced) current->values.push_back(value);
  }
  return true;
}

bool MakeFolders(const std::string& path) {
  // Creates every missing folder above the file.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
  }
  return true;
}

std::string FormatValue(const Value& v) {
  if (v.type == ValueType::Int32) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", v.number);
    return v.name + "=dword:" + hex;
  }
  if (v.type == ValueType::String) {
    return v.name + "=string:" + Escape(v.text);
  }
  return v.name + "=" + v.text;
}

// The text with one value set in the key's section. Only that value's line changes (the line
// that counts when the name appears more than once), or a line is added after the section's
// last value, or the section is added at the end: comments, blank lines and lines the store
// cannot read all stay as they stand.
std::string SetValueInText(const std::string& content, const std::string& keyPath, const Value& value) {
  std::vector<std::string> lines = SplitLines(content);
  size_t valueLine = std::string::npos;
  size_t sectionEnd = std::string::npos;  // the line after which a new value goes
  bool inSection = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& raw = lines[i];
    const std::string line = Trim(raw.back() == '\n' ? raw.substr(0, raw.size() - 1) : raw);
    if (IsSkipped(line)) {
      continue;
    }
    std::string path;
    const HeaderKind header = ParseHeader(line, &path);
    if (header != HeaderKind::None) {
      inSection = header == HeaderKind::Section && SameText(path, keyPath.c_str());
      if (inSection) sectionEnd = i;
      continue;
    }
    Value existing;
    if (!inSection || !ParseValue(line, &existing)) {
      continue;
    }
    sectionEnd = i;
    if (SameText(existing.name, value.name.c_str())) valueLine = i;
  }
  const auto lineEnd = [&](size_t i) {
    const std::string& raw = lines[i];
    return raw.size() >= 2 && raw.compare(raw.size() - 2, 2, "\r\n") == 0 ? std::string("\r\n") : std::string("\n");
  };
  if (valueLine != std::string::npos) {
    lines[valueLine] = FormatValue(value) + lineEnd(valueLine);
  } else if (sectionEnd != std::string::npos) {
    if (lines[sectionEnd].back() != '\n') lines[sectionEnd] += '\n';
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd) + 1, FormatValue(value) + lineEnd(sectionEnd));
  } else {
    if (!lines.empty() && lines.back().back() != '\n') lines.back() += '\n';
    if (!lines.empty()) lines.push_back("\n");
    lines.push_back("[" + keyPath + "]\n");
    lines.push_back(FormatValue(value) + "\n");
  }
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

const Section* FindSection(const std::vector<Section>& sections, const char* keyPath) {
  for (const Section& s : sections) {
    if (SameText(s.path, keyPath)) return &s;
  }
  return nullptr;
}

// A key exists when it has a section, or when a key below it has one.
bool KeyExists(const std::vector<Section>& sections, const char* keyPath) {
  const size_t length = std::strlen(keyPath);
  for (const Section& s : sections) {
    if (SameText(s.path, keyPath) ||
        (s.path.size() > length && s.path[length] == '\\' && SameText(s.path.substr(0, length), keyPath))) {
      return true;
    }
  }
  return false;
}

bool UsableKeyPath(const char* keyPath) {
  // A key path holding a line break or a closing bracket could not be written back as a section.
  return keyPath != nullptr && keyPath[0] != '\0' && std::strpbrk(keyPath, "\n\r]") == nullptr;
}

}  // namespace

struct SettingsKey {
  std::string filePath;
  std::string keyPath;
  bool writable;
  Section snapshot;  // the values as of the open, or of the last write
};

size_t SettingsStorePath(char* out, size_t capacity) {
  std::string path;
  const char* overridden = std::getenv("GRM3SE_REGISTRY");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (overridden != nullptr && overridden[0] != '\0') {
    path = overridden;
  } else if (config != nullptr && config[0] == '/') {
    path = std::string(config) + "/grm3se/registry.ini";
  } else if (home != nullptr && home[0] == '/') {
    path = std::string(home) + "/.config/grm3se/registry.ini";
  }
  if (path.empty() || out == nullptr || path.size() >= capacity) {
    return 0;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return path.size();
}

SettingsKey* OpenSettingsKey(const char* keyPath, bool writable) {
  char path[4096];
  if (!UsableKeyPath(keyPath) || SettingsStorePath(path, sizeof path) == 0) {
    return nullptr;
  }
  std::vector<Section> sections;
  const bool loaded = LoadFile(path, &sections);
  const Section* section = loaded ? FindSection(sections, keyPath) : nullptr;
  if (!writable && !(loaded && KeyExists(sections, keyPath))) {
    return nullptr;
  }
  return new SettingsKey{path, keyPath, writable, section ? *section : Section{keyPath, {}}};
}

void CloseSettingsKey(SettingsKey* key) { delete key; }

bool SettingsKeyExists(const char* keyPath) {
  char path[4096];
  std::vector<Section> sections;
  return UsableKeyPath(keyPath) && SettingsStorePath(path, sizeof path) != 0 && LoadFile(path, &sections) &&
         KeyExists(sections, keyPath);
}

namespace {

const Value* FindValue(const SettingsKey* key, const char* name) {
  if (key == nullptr || name == nullptr) return nullptr;
  for (const Value& v : key->snapshot.values) {
    if (SameText(v.name, name)) return &v;
  }
  return nullptr;
}

bool WriteValue(SettingsKey* key, const Value& value) {
  if (key == nullptr || !key->writable || value.name.empty() ||
      value.name.find_first_of("=\n\r[") != std::string::npos) {
    return false;
  }
  // Read the file again so that values written meanwhile through other keys are kept. A file
  // that is there but cannot be read is never replaced.
  std::string content;
  if (ReadStore(key->filePath.c_str(), &content) == ReadResult::Unusable || !MakeFolders(key->filePath)) {
    return false;
  }
  const std::string text = SetValueInText(content, key->keyPath, value);
  if (!WriteFileAtomically(key->filePath, text)) {
    return false;
  }
  std::vector<Section> sections;
  LoadFile(key->filePath.c_str(), &sections);
  const Section* section = FindSection(sections, key->keyPath.c_str());
  key->snapshot = section ? *section : Section{key->keyPath, {}};
  return true;
}

}  // namespace

bool ReadSettingsInt32(SettingsKey* key, const char* name, uint32_t* value) {
  const Value* v = FindValue(key, name);
  if (v == nullptr || v->type != ValueType::Int32 || value == nullptr) {
    return false;
  }
  *value = v->number;
  return true;
}

bool ReadSettingsString(SettingsKey* key, const char* name, char* out, size_t capacity) {
  const Value* v = FindValue(key, name);
  if (v == nullptr || v->type != ValueType::String || out == nullptr || v->text.size() >= capacity) {
    return false;
  }
  std::memcpy(out, v->text.c_str(), v->text.size() + 1);
  return true;
}

bool ReadSettingsValueType(SettingsKey* key, const char* name, char* type, size_t capacity) {
  const Value* v = FindValue(key, name);
  if (v == nullptr || type == nullptr) {
    return false;
  }
  const std::string word = v->type == ValueType::Int32 ? "dword" : v->type == ValueType::String ? "string" : TypeWord(v->text);
  if (word.size() >= capacity) {
    return false;
  }
  std::memcpy(type, word.c_str(), word.size() + 1);
  return true;
}

bool WriteSettingsInt32(SettingsKey* key, const char* name, uint32_t value) {
  return WriteValue(key, Value{name ? name : "", ValueType::Int32, value, {}});
}

bool WriteSettingsString(SettingsKey* key, const char* name, const char* value) {
  return WriteValue(key, Value{name ? name : "", ValueType::String, 0, value ? value : ""});
}

}  // namespace host
