// The light line reader of MMI sources: strips comments, gathers each enum's text and splits its
// enumerators into screen and event identifier texts, keeping only enums that name screens or events.
// Written by hand, not with flex and bison: it reads any C source without parsing it, a line at a time
// with a little carried state, and a grammar would have to accept the whole of C.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brix::mmi {

// One enum of an MMI source: its enumerators as written, blanks removed (SCR_ID_X=SCR_BASE+1).
struct CandidateEnum {
  enum class Role { kScreen, kEvent, kDropped };
  struct Id {
    std::string text;
    Role role;
    bool operator==(const Id&) const = default;
  };
  std::vector<std::string> screens;  // emptied unless every text names a screen or a group
  std::vector<std::string> events;   // texts containing "EVT_ID_"
  // Every enumerator in declaration order; the screens of an emptied screen list are kDropped. An
  // implicit value follows the enumerator declared before it, whatever its role.
  std::vector<Id> ids;
};

// Splits an enum's joined text into identifier texts and applies the keep rule. Returns false when the
// enum is not kept (no screen list and no events).
bool AnalyseEnum(std::string_view text, CandidateEnum& out);

// Reads a source line by line. Comment state carries over lines; the state of a double-quoted text
// ends with its line, so an unbalanced quotation mark cannot hide the comments of later lines.
class MmiEnumReader {
 public:
  // Feeds one line without its line end ("\r" characters are dropped here). Kept enums completed by
  // this line are appended to `found`.
  void Line(std::string_view line, std::vector<CandidateEnum>& found);
  // Reads a whole text, "\n" ending each line.
  void Text(std::string_view text, std::vector<CandidateEnum>& found);

 private:
  std::string StripComments(std::string_view line);

  bool in_comment_ = false;
  bool in_enum_ = false;
  std::string enum_text_;
  size_t opening_ = 0;
  size_t closing_ = 0;
};

}  // namespace brix::mmi
