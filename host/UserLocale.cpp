/*
 * Compares the start of the first non-empty locale variable with a language code; a variable set
 * to an empty string is passed over.
 */
#include "host/UserLocale.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace host {

bool IsUserLanguage(const char* code) {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') {
      locale = value;
      break;
    }
  }
  if (locale == nullptr || code == nullptr) {
    return false;
  }
  const size_t length = std::strlen(code);
  if (length == 0 || std::strncmp(locale, code, length) != 0) {
    return false;
  }
  // The code must end where the language ends: "en" matches "en_GB" but not "eng".
  const char next = locale[length];
  return next == '\0' || next == '_' || next == '.' || next == '@';
}

}  // namespace host
