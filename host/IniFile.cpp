/*
 * Reads and edits INI files by scanning the text afresh on every call; nothing is cached between
 * calls. Both readers go through FindValue, which stops at the first matching key and hands back
 * its text. Writes end in RewriteSection, which copies the file line by line, swaps the body of
 * one section and gives the result to WriteFileAtomically. IniWriteString first collects the
 * section's present lines, changes the one key among them and then writes the section as a whole.
 * Lines, names and values are views into the loaded text, so that string must outlive them.
 */
#include "host/IniFile.h"

#include "host/AtomicFile.h"

#include <cctype>
#include <cstdint>

namespace host {
namespace {

// The result is a view into the same characters. A carriage return is dropped only at the end,
// where a CR LF line leaves one.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The casts to unsigned char matter: tolower is undefined for negative values, which a plain char
// above 127 can be.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Splits into lines, remembering whether the file used CR LF.
std::vector<std::string_view> SplitLines(std::string_view text, bool* crlf) {
  // The views point into text, so the caller must keep that string alive and unchanged while it
  // uses them.
  std::vector<std::string_view> lines;
  *crlf = false;
  size_t start = 0;
  while (start < text.size()) {
    // A final line break adds no empty line: "a\nb\n" gives "a" and "b", because start then equals
    // the size. An empty line in the middle is kept, and a last line without a break is still
    // taken.
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // One CR LF is enough to set the flag, and RewriteSection then ends every line that way.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      *crlf = true;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A section header "[name]" gives its name; other lines give nothing.
bool SectionName(std::string_view line, std::string_view* name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  // Text after the bracket is ignored, so "[ Video ] x" names "Video". "[]" is a header too, with
  // an empty name.
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  *name = Trim(line.substr(1, close - 1));
  return true;
}

// A section name as it stands in the file: without blanks around it. Readers and writers both
// go through this, so a name given with trailing blanks writes the section it reads.
std::string_view SectionKey(std::string_view section) { return Trim(section); }

bool KeyValue(std::string_view line, std::string_view* key, std::string_view* value) {
  std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". A line without '=' is no key
  // at all.
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return false;
  *key = Trim(trimmed.substr(0, equals));
  *value = Trim(trimmed.substr(equals + 1));
  return true;
}

// The first match in the file wins. Sections of the same name are searched one after another, so a
// key absent from the first can still come from a later one. On false, value is left as it was.
bool FindValue(const std::string& path, std::string_view section, std::string_view key, std::string* value) {
  section = SectionKey(section);
  std::string text;
  if (!ReadWholeFile(path, &text)) return false;
  bool crlf = false;
  bool inSection = false;
  for (std::string_view line : SplitLines(text, &crlf)) {
    std::string_view name;
    if (SectionName(line, &name)) {
      inSection = SameName(name, section);
      continue;
    }
    std::string_view k;
    std::string_view v;
    if (inSection && KeyValue(line, &k, &v) && SameName(k, key)) {
      // The text is copied here because v points into a local string that ends with this call.
      value->assign(v);
      return true;
    }
  }
  return false;
}

int ParseInt(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Unsigned arithmetic makes a number that is too large wrap modulo 2^32 instead of overflowing a
  // signed int: "4294967295" comes out as -1.
  uint32_t value = 0;
  // At least one character must follow the prefix. A bare "0x" takes the decimal path, which reads
  // the 0 and stops at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    for (char c : text) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) break;
      // The isxdigit test above keeps the letter case within 10 to 15: 'F' becomes 'f' - 'a' + 10
      // = 15.
      const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
      value = value * 16u + static_cast<uint32_t>(digit);
    }
  } else {
    for (char c : text) {
      if (!std::isdigit(static_cast<unsigned char>(c))) break;
      value = value * 10u + static_cast<uint32_t>(c - '0');
    }
  }
  return static_cast<int>(negative ? 0u - value : value);
}

// Rewrites the file with the section's body replaced by what body() appends.
template <typename BodyWriter>
bool RewriteSection(const std::string& path, std::string_view section, BodyWriter body) {
  section = SectionKey(section);
  // A missing file is an empty one; a file that is there but cannot be read is never replaced.
  std::string text;
  bool missing = false;
  if (!ReadWholeFile(path, &text, &missing) && !missing) return false;
  bool crlf = false;
  const std::vector<std::string_view> lines = SplitLines(text, &crlf);
  if (text.empty()) crlf = true;  // new files get the classic line ends
  const char* eol = crlf ? "\r\n" : "\n";

  std::string out;
  // Only the first section of that name is replaced. Later ones are copied like any other section,
  // and body runs exactly once, either here in the loop or after it.
  bool written = false;
  bool inTarget = false;
  // Blank and comment lines at the end of the replaced section stay: they belong to the
  // section that follows (a line naming its device, say).
  std::vector<std::string_view> trailing;
  for (std::string_view line : lines) {
    std::string_view name;
    if (SectionName(line, &name)) {
      // The held lines go out before the next header, so they keep their place directly above it.
      for (std::string_view kept : trailing) out.append(kept).append(eol);
      trailing.clear();
      inTarget = !written && SameName(name, section);
      out.append(line).append(eol);
      if (inTarget) {
        body(&out, eol);
        written = true;
      }
      continue;
    }
    if (!inTarget) {
      out.append(line).append(eol);
    } else if (const std::string_view trimmed = Trim(line);
               trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';') {
      trailing.push_back(line);
    } else {
      // A real entry shows that the lines held so far were inside the old body, so they go with
      // it. With "a=1", "; x", "b=2", "; y" only "; y" survives.
      trailing.clear();
    }
  }
  for (std::string_view kept : trailing) out.append(kept).append(eol);
  // No header matched, so the section is added at the end of the file.
  if (!written) {
    out.append("[").append(section).append("]").append(eol);
    body(&out, eol);
  }
  return WriteFileAtomically(path, out);
}

}  // namespace

// Quotes are not removed here, so a value of "5" in quotes reads as 0.
int IniReadInt(const std::string& path, std::string_view section, std::string_view key, int defaultValue) {
  std::string value;
  if (!FindValue(path, section, key, &value)) return defaultValue;
  return ParseInt(value);
}

std::string IniReadString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
  std::string value;
  if (!FindValue(path, section, key, &value)) return std::string(defaultValue);
  // The size test keeps a lone quote as it is. Only one pair is removed, and blanks inside it
  // stay.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool IniWriteSection(const std::string& path, std::string_view section, const std::vector<std::string>& lines) {
  return RewriteSection(path, section, [&](std::string* out, const char* eol) {
    for (const std::string& line : lines) out->append(line).append(eol);
  });
}

bool IniWriteString(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
  // Keep the section's other lines: read them first, then write them back with the key set.
  section = SectionKey(section);
  std::string text;
  bool missing = false;
  if (!ReadWholeFile(path, &text, &missing) && !missing) return false;
  bool crlf = false;
  std::vector<std::string> body;
  bool inSection = false;
  bool seenSection = false;
  bool replaced = false;
  for (std::string_view line : SplitLines(text, &crlf)) {
    std::string_view name;
    if (SectionName(line, &name)) {
      // Only the first section of that name is collected, which is also the one RewriteSection
      // replaces.
      inSection = !seenSection && SameName(name, section);
      seenSection = seenSection || inSection;
      continue;
    }
    if (!inSection) continue;
    std::string_view k;
    std::string_view v;
    if (KeyValue(line, &k, &v) && SameName(k, key)) {
      // The first line with the key takes the new value in place, spelled with the caller's key;
      // repeats are dropped. Setting "volume" to 5 turns "Volume = 3" into "volume=5".
      if (!replaced) body.push_back(std::string(key) + "=" + std::string(value));
      replaced = true;
      continue;
    }
    body.emplace_back(line);
  }
  // This also covers a missing section or file, where the new line is the whole body.
  if (!replaced) body.push_back(std::string(key) + "=" + std::string(value));
  return IniWriteSection(path, section, body);
}

}  // namespace host
