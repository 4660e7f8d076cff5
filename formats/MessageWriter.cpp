/*
 * Joins the items in the order given, with CR LF line ends; an item without segments still gets
 * its start and end lines.
 */
#include "formats/MessageWriter.h"

namespace formats {

std::string WriteMessageFile(const std::vector<MessageItem>& items, bool registered) {
  std::string text = registered ? "#Registered\r\n" : "#NotRegistered\r\n";
  for (const MessageItem& item : items) {
    text += "#Msg " + std::to_string(item.number) + "\r\n";
    for (const std::string& segment : item.segments) text += "\"" + segment + "\"\r\n";
    text += "# End\r\n";
  }
  text += "#AllEnd\r\n";
  return text;
}

}  // namespace formats
