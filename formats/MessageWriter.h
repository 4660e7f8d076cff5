#pragma once
// Writes message file texts: "#NotRegistered" (or "#Registered"), one "#Msg <number>" item a
// message with its text as quoted segments on their own lines and "# End", then "#AllEnd".
#include <string>
#include <vector>

namespace formats {

struct MessageItem {
  int number;
  std::vector<std::string> segments;  // each written in double quotes
};

std::string WriteMessageFile(const std::vector<MessageItem>& items, bool registered = false);

}  // namespace formats
