#pragma once
// INI files with the rules of the classic profile functions: section and key names compare
// without regard to case, a key's value is the text after the first '=' with the blanks
// around it removed, lines starting with ';' are comments, and a missing file, section or key
// gives the caller's default. Section names are taken without the blanks around them, by the
// readers and the writers alike.
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The integer value of the key: optional blanks and sign, then decimal digits (or "0x" and hex
// digits), read up to the first other character; 0 when no digit follows. The default when
// the file, the section or the key is missing.
int IniReadInt(const std::string& path, std::string_view section, std::string_view key, int defaultValue);

// The key's text (surrounding matching quotes removed); the default when it is missing.
std::string IniReadString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// Replaces the whole section by the given lines ("KEY = value"), creating the section (at the
// end) or the file when missing; other sections and lines stay as they were, and so do the
// blank and comment lines that end the replaced section. False when the file cannot be
// written, or exists but cannot be read (it is then left as it is).
bool IniWriteSection(const std::string& path, std::string_view section, const std::vector<std::string>& lines);

// Sets one key ("key=value"), adding the key or the section when missing.
bool IniWriteString(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

}  // namespace host
