// Pieces shared by the two layer-1 input languages: the text of an input file and the position
// counters that error lines show.
#pragma once

#include <cstddef>
#include <string>

namespace brix::l1 {

// Reads a whole file as text: a carriage return right before a line feed is dropped, any other one
// kept. False when the file cannot be opened or read (a directory cannot).
bool ReadTextFile(const std::string& path, std::string& text);

// Line and column of the text read so far. The line starts at 1 with each file; the column starts at
// 1 when the job starts and runs on from file to file.
struct TextPosition {
  int line = 1;
  int column = 1;

  // Advances over `length` bytes of read text: one column per byte, a tab to the next multiple of 4,
  // a line feed to the next line at column 0.
  void Advance(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 0;
      } else if (text[i] == '\t') {
        column += 4 - column % 4;
      } else {
        ++column;
      }
    }
  }
};

// The parser generator's word for a full stack becomes the system's own.
inline const char* ParserMessage(const char* message) {
  return std::string(message) == "memory exhausted" ? "yacc stack overflow" : message;
}

}  // namespace brix::l1
