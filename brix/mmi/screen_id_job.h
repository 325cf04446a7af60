// The screen-id candidate header job (-src): every screen and event identifier of the MMI sources as
// a member of one enum, with its definition as written, for the compiler to give the values.
#pragma once

namespace brix {

// argv[2] the header to write, argv[3..] one to ten MMI source directories. Returns 0, -1 for a wrong
// argument count, -2 when the header cannot be created, -3 when the listing cannot be appended, -4
// when the header cannot be reopened for its closing line.
int ScreenIdJob(int argc, char** argv);

}  // namespace brix
