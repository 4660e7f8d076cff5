#pragma once
// The user's interface language.

namespace host {

// True when the language of the user's messages locale (LC_ALL, else LC_MESSAGES, else LANG,
// the first one set) is the given ISO 639 code: "ja" matches "ja", "ja_JP" and "ja_JP.UTF-8".
bool IsUserLanguage(const char* code);

}  // namespace host
