// Pieces shared by the two layer-1 input languages: the text of an input file and the position
// counters that error lines show.
#pragma once

#include <cstddef>
#include <string>

#include "scanner_text.h"

namespace brix::l1 {

// Reads a whole file as text: a carriage return right before a line feed is dropped, any other one
// kept. False when the file cannot be opened or read (a directory cannot).
bool ReadTextFile(const std::string& path, std::string& text);

// Line and column of the text read so far: TextPosition (scanner_text.h); the column runs on from file
// to file in these languages.
using brix::TextPosition;

}  // namespace brix::l1
