// Protocol-stack trace declarations: identifier assignment, replacement of a module's earlier traces
// and the piece traces of multi-line traces.
#include "ps_context.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "text_rules.h"
#include "ps_format.h"

namespace brix {
namespace {

// This is checked only after the format parses. For example, 65 "%d" with 4-byte ints gives 260
// bytes and is rejected.
constexpr uint32_t kMaxArgumentBytes = 256;

// The pieces of a display text with `line_breaks` line feeds: cut at each line feed, or at a carriage
// return when no line feed remains; the last piece runs to the end.
std::vector<std::string> CutPieces(const std::string& text, int line_breaks) {
  // For example, "one\ntwo\nthree" with 2 gives "one", "two", "three". At most line_breaks + 1
  // pieces come out. A carriage return counts only when no line feed follows `pos`.
  std::vector<std::string> pieces;
  size_t pos = 0;
  for (int i = 0; i < line_breaks; ++i) {
    size_t cut = text.find('\n', pos);
    if (cut == std::string::npos) cut = text.find('\r', pos);
    // Fewer separators than `line_breaks` stop the loop early, and the rest of the text becomes
    // the last piece.
    if (cut == std::string::npos) break;
    pieces.push_back(text.substr(pos, cut - pos));
    pos = cut + 1;
  }
  pieces.push_back(text.substr(pos));
  return pieces;
}

}  // namespace

// The marker line, marker physical line and source name are not reset here. Reports in a file
// without a marker therefore use the previous file's values. Clearing `kept_` frees every string
// returned by Keep.
void PsContext::Reset(Database* db, ErrorSink sink) {
  db_ = db;
  sink_ = std::move(sink);
  kept_.clear();
  physical_line_ = 1;
  module_id_ = 0;
  next_id_ = 0;
}

// This is for tokens that span lines, so later reports still count every line feed.
void PsContext::CountLines(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) physical_line_ += text[i] == '\n';
}

// The marker's own physical line is recorded even when the marker cannot be read. In that case
// Report counts from here with the old marker line.
void PsContext::LineMarker(const char* text, size_t length) {
  marker_physical_ = physical_line_;
  if (auto marker = ReadLineMarker(std::string_view(text, length))) {
    source_name_ = marker->name;
    marker_line_ = marker->line;
  }
}

// Values above the 32-bit maximum clamp to it instead of wrapping.
uint32_t PsContext::ParseNumber(const char* digits, size_t length) {
  uint64_t value = ParseDigits(digits, length, 10);
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

void PsContext::Report(const std::string& message) {
  // A line beyond the range of int saturates there, as in every language.
  const int64_t line = std::clamp<int64_t>(marker_line_ + physical_line_ - marker_physical_ - 1,
                                           std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  sink_(source_name_ + ", line " + std::to_string(static_cast<int>(line)) + ": brix ps trace error: " + message);
}

// The module is found by a linear search of the module table by name.
void PsContext::StartModule(const std::string& name, uint32_t shift) {
  const ModuleInfo* module = nullptr;
  for (const auto& [id, info] : db_->module_table.modules) {
    if (info.name == name) {
      module = &info;
      break;
    }
  }
  // The module and next identifier keep their earlier values, which are 0 and 0 right after Reset.
  if (!module || shift >= 31) {
    // An unknown module replaces nothing: its block must not remove another module's traces.
    Report("Invalid Module id: " + name);
    return;
  }
  module_id_ = module->id;
  // For example, module 5 with shift 12 gives 20481, and with shift 0 it gives 6.
  next_id_ = static_cast<uint32_t>((static_cast<uint64_t>(module_id_) << shift) + 1);

  auto& traces = db_->ps_traces;
  // Removal happens only when the module's first identifier is already taken.
  if (!traces.count(next_id_)) return;
  std::printf("%s trace is replaced with the new file.\r\n", name.c_str());
  // Removal walks consecutive identifiers from the first one and stops at the first gap. It never
  // passes the next module's base or the 32-bit maximum.
  const uint64_t last = (static_cast<uint64_t>(module_id_) + 1) << shift;
  for (uint64_t id = next_id_; id <= last && id <= 0xFFFFFFFFu; ++id) {
    auto it = traces.find(static_cast<uint32_t>(id));
    if (it == traces.end()) break;
    traces.erase(it);
  }
}

bool PsContext::BuildTrace(const std::string& name, const std::string& format, PsTrace& trace,
                           int& line_breaks) {
  // The identifier is used up even if the checks below fail, so later traces keep the identifiers
  // they would have had.
  trace.id = next_id_++;
  trace.module_id = module_id_;
  trace.name = name;
  const PlatformDescription& d = db_->target_types.description;
  PsTypeSizes sizes;
  // The platform sizes are used only when the description gives a char size; otherwise PsTypeSizes
  // keeps its defaults.
  if (d.char_size) sizes = {d.char_size, d.short_size, d.int_size};
  if (!ParsePsFormat(format, trace, sizes, db_->target_types, line_breaks)) {
    Report("Incorrect format: " + name + " " + format);
    return false;
  }
  if (trace.argument_bytes > kMaxArgumentBytes) {
    Report("The total size of arguments is larger than 256");
    return false;
  }
  return true;
}

void PsContext::AddTrace(const std::string& name, const std::string& format) {
  PsTrace trace;
  int line_breaks = 0;
  if (!BuildTrace(name, format, trace, line_breaks)) return;
  // A trace without reserved pieces keeps one line: "x\ny\nz" becomes "x y z".
  if (line_breaks) {
    for (char& c : trace.display_text) {
      if (c == '\n') c = ' ';
    }
  }
  db_->ps_traces.emplace(trace.id, std::move(trace));
}

void PsContext::AddReservedTrace(const std::string& name, const std::string& format, uint32_t reserved) {
  // The resume point is fixed before the trace is built. The next declaration's identifier is
  // therefore next + 1 + reserved, whether the trace fails, fits or writes fewer pieces. For
  // example, 20481 with 3 reserved resumes at 20485.
  const uint64_t after = static_cast<uint64_t>(next_id_) + 1 + reserved;
  const uint32_t resume = after > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(after);
  PsTrace trace;
  int line_breaks = 0;
  if (BuildTrace(name, format, trace, line_breaks)) {
    auto reserve_error = [&](int declared) {
      Report("The reserved new line space is too small. Reserve " + std::to_string(static_cast<int>(reserved)) +
             " lines. Declare " + std::to_string(declared) + " lines");
    };
    std::vector<std::string> pieces;
    if (line_breaks) {
      for (std::string& piece : CutPieces(trace.display_text, line_breaks)) {
        // Pieces shorter than two characters take no identifier. For example, "one\nx\nthree"
        // writes only two pieces.
        if (piece.size() >= 2) pieces.push_back(std::move(piece));
      }
    }
    // For example, "one\ntwo\nthree" has 2 breaks. With 1 reserved this branch reports "Declare
    // 2". With 2 reserved the next branch reports 3 pieces.
    if (static_cast<uint64_t>(line_breaks) > reserved) {
      reserve_error(line_breaks);
    } else if (pieces.size() > reserved) {
      // Each piece takes one of the reserved identifiers; one more would take the identifier of the
      // next declaration.
      reserve_error(static_cast<int>(pieces.size()));
    } else {
      int counter = 0;
      for (std::string& piece : pieces) {
        // Each piece copies the main trace, so its arguments and byte count are the same. Only the
        // identifier, name and display text differ.
        PsTrace part = trace;
        part.id = next_id_++;
        part.name = name + "_NEWLINE_" + std::to_string(++counter);
        part.display_text = std::move(piece);
        db_->ps_traces.emplace(part.id, std::move(part));
      }
      // The main trace is stored with its line feeds, unlike in AddTrace.
      db_->ps_traces.emplace(trace.id, std::move(trace));
    }
  }
  // The resume point is applied on every path, including failed builds and reserve errors.
  next_id_ = resume;
}

}  // namespace brix
