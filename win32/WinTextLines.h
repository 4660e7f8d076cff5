#pragma once
// The lines of a documented text file of the installation (the tables in data2/), read one
// after another: a "\r\n" ending counts as "\n", blank lines and comments are passed over, and
// each line keeps its number in the file (from 1) for the log. What a line holds is its
// reader's business; a missing or unreadable file simply has no lines.
#include <cstddef>
#include <fstream>
#include <string>

class WinTextLines {
 public:
  // Where a "#" starts a comment: only as the first character after leading blanks (a "#"
  // later on is text), or anywhere, ending the line's text there.
  enum class Comments { WholeLine, Trailing };

  explicit WinTextLines(const std::string& path, Comments comments = Comments::WholeLine);

  // Moves to the next line that holds more than blanks and comment; false at the end.
  bool Next();

  // The current line, without its line ending and without a trailing comment. Its reader may
  // change it in place.
  std::string& Text() { return mText; }
  const std::string& Text() const { return mText; }
  // The current line's number in the file, counting every line.
  int LineNo() const { return mLineNo; }

  // False for a line longer than maxLength bytes or holding a NUL byte: no table's line.
  bool Fits(size_t maxLength) const;
  // True for a section header "[name]" with nothing but blanks around it; the name is
  // written to name.
  bool Section(std::string* name) const;

 private:
  std::ifstream mIn;
  Comments mComments;
  std::string mText;
  int mLineNo = 0;
};

// A field that is a decimal whole number in [min, max] and nothing else; out is left alone
// when it is not.
bool WinTextInt(const char* text, long min, long max, long* out);
