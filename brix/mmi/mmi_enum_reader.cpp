// The MMI line reader and enum analysis.
#include "mmi_enum_reader.h"

namespace brix::mmi {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// An enum starts on a line containing "typedef enum", starting with "enum ", or starting with
// "typedef " with " enum " later, as in "typedef const enum {"; "typedef" alone on its line starts
// none.
bool StartsEnum(std::string_view line) {
  if (line.find("typedef enum") != std::string_view::npos) return true;
  if (line.starts_with("enum ")) return true;
  return line.starts_with("typedef ") && line.find(" enum ", 7) != std::string_view::npos;
}

// The piece's last line that holds anything, without blanks.
std::string IdentifierText(std::string_view piece) {
  std::string text;
  size_t end = piece.size();
  // Walks lines backwards from the piece's end, so "\n  SCR_A = 1\n  \n" gives "SCR_A=1" after
  // passing the blank last line; a piece of only blanks returns empty.
  while (end > 0) {
    size_t start = piece.rfind('\n', end - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    for (char c : piece.substr(start, end - start)) {
      if (!IsBlank(c)) text += c;
    }
    if (!text.empty() || start == 0) break;
    end = start - 1;
  }
  return text;
}

// GRP_ID always counts; otherwise "SCR" must appear with no "SCROLL" anywhere, so SCROLL_E and
// SCR_SCROLL both fail.
bool NamesScreen(const std::string& text) {
  if (text.find("GRP_ID") != std::string::npos) return true;
  return text.find("SCR") != std::string::npos && text.find("SCROLL") == std::string::npos;
}

}  // namespace

bool AnalyseEnum(std::string_view text, CandidateEnum& out) {
  out = CandidateEnum{};
  // Text inside nested braces (an initialiser, a nested declaration) is no enumerator.
  std::string shallow;
  shallow.reserve(text.size());
  int depth = 0;
  for (char c : text) {
    if (c == '{') {
      ++depth;
      if (depth <= 1) shallow += c;
    } else if (c == '}') {
      if (depth <= 1) shallow += c;
      if (depth > 0) --depth;
    } else if (depth <= 1) {
      shallow += c;
    }
  }
  const size_t open = shallow.find('{');
  if (open == std::string::npos) return false;
  size_t close = shallow.find('}', open + 1);
  // With no closing brace the body runs to the end of the text.
  if (close == std::string::npos) close = shallow.size();
  std::string_view body = std::string_view(shallow).substr(open + 1, close - open - 1);
  while (true) {
    // Each comma piece yields one identifier; a trailing comma leaves an empty piece, which is
    // skipped.
    const size_t comma = body.find(',');
    std::string id = IdentifierText(body.substr(0, comma));
    if (!id.empty()) {
      // An event is any text holding "EVT_ID_", whatever else it names.
      const bool event = id.find("EVT_ID_") != std::string::npos;
      (event ? out.events : out.screens).push_back(id);
      out.ids.push_back({std::move(id), event ? CandidateEnum::Role::kEvent : CandidateEnum::Role::kScreen});
    }
    if (comma == std::string_view::npos) break;
    body.remove_prefix(comma + 1);
  }
  // One non-screen text empties the whole screen list, but its entries stay in ids as kDropped so
  // the running value still counts them.
  for (const std::string& id : out.screens) {
    if (!NamesScreen(id)) {
      out.screens.clear();
      for (CandidateEnum::Id& declared : out.ids) {
        if (declared.role == CandidateEnum::Role::kScreen) declared.role = CandidateEnum::Role::kDropped;
      }
      break;
    }
  }
  return !out.screens.empty() || !out.events.empty();
}

std::string MmiEnumReader::StripComments(std::string_view line) {
  std::string kept;
  kept.reserve(line.size());
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_comment_) {
      if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') {
        in_comment_ = false;
        ++i;
      }
      continue;
    }
    // Quote state lives only for this line; a quote preceded by a backslash does not toggle it.
    if (c == '"' && (i == 0 || line[i - 1] != '\\')) {
      quoted = !quoted;
    } else if (!quoted && c == '/' && i + 1 < line.size()) {
      if (line[i + 1] == '/') break;
      if (line[i + 1] == '*') {
        in_comment_ = true;
        ++i;
        continue;
      }
    }
    kept += c;
  }
  return kept;
}

void MmiEnumReader::Line(std::string_view raw, std::vector<CandidateEnum>& found) {
  std::string without_cr;
  // Carriage returns are removed anywhere in the line, not only at its end.
  if (raw.find('\r') != std::string_view::npos) {
    for (char c : raw) {
      if (c != '\r') without_cr += c;
    }
    raw = without_cr;
  }
  const std::string stripped = StripComments(raw);
  const std::string_view line = Trim(stripped);
  // Preprocessor lines and lines left empty after stripping are skipped, also inside an enum.
  if (line.empty() || line.front() == '#') return;
  if (!in_enum_) {
    if (!StartsEnum(line)) return;
    in_enum_ = true;
    enum_text_.clear();
    opening_ = closing_ = 0;
  } else {
    enum_text_ += '\n';
  }
  enum_text_ += line;
  for (char c : line) {
    if (c == '{') ++opening_;
    if (c == '}') ++closing_;
  }
  // Braces are totalled over the enum's lines and the text is analysed once closings catch up:
  // "typedef enum", then "{", then "} t;" ends at 1 and 1.
  if (closing_ > 0 && closing_ >= opening_) {
    in_enum_ = false;
    CandidateEnum candidate;
    if (AnalyseEnum(enum_text_, candidate)) found.push_back(std::move(candidate));
    enum_text_.clear();
  }
}

// A final line without "\n" is still fed; a trailing "\n" adds no empty line.
void MmiEnumReader::Text(std::string_view text, std::vector<CandidateEnum>& found) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    Line(text.substr(0, end), found);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace brix::mmi
