// The trace-file counting job (-rle): a copy of a trace definition file in which every quoted string is
// replaced by its run-length form, and the count of traces and of distinct strings.
#pragma once

#include <string>
#include <string_view>

namespace brix {

// The job entry (option -rle): argv[2] the output file, argv[3] the trace definition file. Returns 0,
// -1 for a wrong argument count, -2 after a reported error.
int TraceCountJob(int argc, char** argv);

// Appends the run-length form of `content`: a run of k (2 to 127) equal bytes c becomes the count byte
// 0x80 + k and c, longer runs are cut into runs of at most 127; a single byte below 0x81 stays as it is,
// and a single byte of 0x81 or above is written as the run of one, 0x81 and the byte, so that every
// byte from 0x81 up is a count and the form decodes unambiguously.
void AppendRunLength(std::string_view content, std::string& out);

}  // namespace brix
