// Actions of the NVRAM data language: positions, error lines, expressions and the checks of each LID
// declaration against the target TypeDatabase.
#include "nvram_context.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <limits>

#include "text_rules.h"

namespace brix {
namespace {

// A version is stored in 16 bits, but any header version above 999 is reported and stored as 0
// instead.
constexpr uint32_t kMaxVersion = 999;
// Keeps `1 << width` inside 64 bits and each accepted named value inside the 32 bits of
// NvramNamedValue::number. For example, width 32 gives the limit 0xFFFFFFFF.
constexpr uint64_t kMaxBitWidth = 32;
// NvramBitDef::position is one byte, so no bit definition may start past bit 255.
constexpr uint64_t kMaxBitPosition = 255;

// Replaces each "%s" with `a` and copies every other character, including a '%' not followed by
// 's'. For example, Format("ID: %s, bad", "Q") gives "ID: Q, bad".
std::string Format(const char* format, const std::string& a) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += a;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// The first "%s" takes `a` and every later one takes `b`. For example, "%s in %s" with "x" and
// "item_t" gives "x in item_t".
std::string Format(const char* format, const std::string& a, const std::string& b) {
  std::string out;
  bool first = true;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += first ? a : b;
      first = false;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// One step of a field path: a member name, or an index into the member named before it.
struct PathStep {
  bool is_index = false;
  std::string_view name;  // a part of the path text
  uint64_t index = 0;
};

// The grammar writes paths as name, then ".name" or "[decimal]" parts.
std::vector<PathStep> SplitPath(std::string_view path) {
  std::vector<PathStep> steps;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '.') {
      ++i;
    } else if (path[i] == '[') {
      size_t close = path.find(']', i);
      PathStep step;
      step.is_index = true;
      step.index = NvramContext::ParseNumber(path.data() + i + 1, close - i - 1, 10);
      steps.push_back(step);
      i = close + 1;
    } else {
      size_t end = path.find_first_of(".[", i);
      if (end == std::string_view::npos) end = path.size();
      PathStep step;
      step.name = path.substr(i, end - i);
      steps.push_back(step);
      i = end;
    }
  }
  return steps;
}

}  // namespace

// Clearing kept_ ends the life of every pointer that Keep handed out, so token texts must not be
// used across a Reset.
void NvramContext::Reset(Database* db, ErrorSink report) {
  db_ = db;
  report_ = std::move(report);
  kept_.clear();
  physical_line_ = 1;
  directive_line_ = 1;
  directive_physical_ = 1;
  source_file_.clear();
  version_ = 0;
  multiple_ = 0;
  resolved_ = false;
  ClearDeclaration();
}

// Clears only what one declaration collects. version_ and multiple_ belong to the header actions
// and are left as they are.
void NvramContext::ClearDeclaration() {
  fields_.clear();
  notes_.clear();
  bits_.clear();
  bits_width_ = 0;
  values_.clear();
}

// Counts the line ends inside one token, such as a string that spans lines, so later errors carry
// the right physical line.
void NvramContext::CountLines(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') ++physical_line_;
  }
}

// A marker that ReadLineMarker does not accept changes nothing. Report measures the source line
// from the physical line noted here.
void NvramContext::LineDirective(const char* text, size_t length) {
  if (auto marker = ReadLineMarker(std::string_view(text, length))) {
    directive_line_ = marker->line;
    directive_physical_ = physical_line_;
    source_file_ = marker->name;
  }
}

// Replays each marker at its own physical line, so the directive pair ends up as it would after
// reading the whole text, then moves to the block's first line.
void NvramContext::EnterBlock(const NvramBlock& block) {
  for (const NvramBlock::Marker& marker : block.markers) {
    physical_line_ = marker.line;
    LineDirective(marker.text.data(), marker.text.size());
  }
  physical_line_ = block.line;
}

// Letters count from 10 ('a' or 'A' is 10), which serves hex digits. The caller must pass only
// digits valid in `base`. The test `value > (kMax - d) / base` is the same as `value * base + d >
// kMax` without overflowing. For example, "100000000" in base 16 gives 4294967296.
uint64_t NvramContext::ParseNumber(const char* digits, size_t length, int base) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = digits[i];
    uint64_t d = std::isdigit(static_cast<unsigned char>(c))
                     ? static_cast<uint64_t>(c - '0')
                     : static_cast<uint64_t>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    if (value > (kMax - d) / static_cast<uint64_t>(base)) return kMax;
    value = value * static_cast<uint64_t>(base) + d;
  }
  return value;
}

void NvramContext::Report(const std::string& message) {
  // A line beyond the range of int saturates there, as in every language.
  const int64_t source_line =
      std::clamp<int64_t>(int64_t{directive_line_} + (physical_line_ - directive_physical_) - 1,
                          std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  report_(std::to_string(physical_line_) + ": " + message);
  report_(source_file_ + ": line " + std::to_string(source_line) + ": " + message);
}

// Literals above INT64_MAX become INT64_MAX. A huge count therefore stays positive, and
// CheckLidAndCount later refuses it as wider than 32 bits.
int64_t NvramContext::NumberValue(uint64_t number) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(number > kMax ? kMax : number);
}

// The sum is taken in uint64_t, so overflow wraps modulo 2^64 instead of being signed overflow.
// Subtract and Multiply work the same way.
int64_t NvramContext::Add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t NvramContext::Subtract(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

int64_t NvramContext::Multiply(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// A zero divisor gives 0 without a report, so "5/0+1" evaluates to 1.
int64_t NvramContext::Divide(int64_t a, int64_t b) {
  if (b == 0) return 0;
  if (b == -1) return Subtract(0, a);  // INT64_MIN / -1 wraps instead of trapping
  return a / b;
}

// A divisor of -1 always leaves remainder 0, and returning 0 directly avoids computing INT64_MIN %
// -1.
int64_t NvramContext::Remainder(int64_t a, int64_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

// For example, with the enumerators A = 3 and B = 4, "(A+B)*2" evaluates to 14. An unknown name
// adds one report and evaluates to 0.
int64_t NvramContext::IdentifierValue(const std::string& name) {
  std::optional<int32_t> value = db_->target_types.FindEnumValue(name);
  if (!value) {
    Report(Format("[NVram] ID: %s, is invalid or undefined\n", name));
    return 0;
  }
  return *value;
}

void NvramContext::SetHeaderVersion(uint64_t version) {
  if (version > kMaxVersion) {
    Report("Error: Version Number > 999\n");
    version_ = 0;
    return;
  }
  version_ = static_cast<uint16_t>(version);
}

// Only the leading digits count: "12abc" gives 12, and "v3" has no leading digits, so it gives 0
// without a report. "1000" still fails the range check in SetHeaderVersion.
void NvramContext::SetHeaderVersionText(const std::string& text) {
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  SetHeaderVersion(ParseNumber(text.data(), digits, 10));
}

// The text gets the decimal number as a prefix, so 0xFFFFFFFF with "every" becomes
// "4294967295:every". The stored number is narrowed to 32 bits, and wide_values_ keeps the full
// value for the width check in AddBitDef.
void NvramContext::AddNamedValue(uint64_t number, const std::string& text) {
  NvramNamedValue value;
  value.number = static_cast<uint32_t>(number);
  value.text = std::to_string(number) + ":" + text;
  values_.push_back(std::move(value));
  wide_values_.push_back(number);
}

// A definition is accepted only when 1 <= width <= 32 and every collected value is at most 2^width
// - 1. For example, width 2 allows values up to 3, so the value 4 makes it fail. A rejected
// definition takes no bits: "p:1, m:33, n:7" gives positions 0 and 1. The values are cleared in
// either case, so the next definition starts empty.
void NvramContext::AddBitDef(const std::string& name, uint64_t width, const std::string* description) {
  bool valid = width >= 1 && width <= kMaxBitWidth;
  if (valid) {
    uint64_t limit = (uint64_t{1} << width) - 1;
    for (uint64_t number : wide_values_) {
      if (number > limit) valid = false;
    }
  }
  if (valid) {
    NvramBitDef bit;
    bit.name = name;
    if (description) bit.description = *description;
    bit.width = static_cast<uint8_t>(width);
    // The running width can exceed 255 here. The one-byte position is narrowed as it stands, and
    // FinishLidWithFields refuses the record through its last-start check.
    bit.position = static_cast<uint8_t>(bits_width_);
    bit.values = std::move(values_);
    bits_.push_back(std::move(bit));
    bits_width_ += width;
  } else {
    Report(Format("bit value is over flow at %s:", name) + std::to_string(width) + "\n");
  }
  values_.clear();
  wide_values_.clear();
}

void NvramContext::DiscardBitDefs() {
  bits_.clear();
  bits_width_ = 0;
}

// Moves this field's definitions and their total width into the entry, then restarts the bit
// counting for the next field path.
void NvramContext::AddFieldEntry(const std::string& path) {
  fields_.push_back(FieldEntry{path, std::move(bits_), bits_width_});
  DiscardBitDefs();
}

void NvramContext::AddFieldNote(const std::string& path, const std::string& text) {
  notes_.push_back(FieldNote{path, text});
}

StructInfo* NvramContext::MutableRecord(const StructInfo* record) {
  // The lookups hand out records of db_'s target types, which this context fills in.
  return const_cast<StructInfo*>(record);
}

// A null answer is cached too, so the same unknown name is not looked up again.
const StructInfo* NvramContext::ResolveType(const std::string& type_name) {
  if (!resolved_ || type_name != resolved_name_) {
    resolved_name_ = type_name;
    resolved_record_ = db_->target_types.ResolveStruct(type_name);
    resolved_ = true;
  }
  return resolved_record_;
}

// Sums member offsets along the path and narrows into array elements by stride. For "arr[2].mode":
// arr is at offset 2 with size 12, index 2 with stride 4 gives 10, and mode adds 2 inside
// inner_struct, giving 12.
std::optional<NvramContext::Member> NvramContext::ResolvePath(const StructInfo& outer,
                                                              const std::string& path) {
  const TypeDatabase& types = db_->target_types;
  StructInfo* current = MutableRecord(&outer);
  Member member;
  uint64_t offset = 0;
  std::vector<PathStep> steps = SplitPath(path);
  size_t i = 0;
  while (i < steps.size()) {
    // A path cannot start with an index. A null `current` means the previous member had no members
    // to name.
    if (steps[i].is_index || !current) return std::nullopt;
    FieldInfo* field = nullptr;
    for (FieldInfo& candidate : current->members) {
      if (candidate.name == steps[i].name) {
        field = &candidate;
        break;
      }
    }
    if (!field) return std::nullopt;
    offset += field->offset;
    uint64_t size = field->size;
    // Indexes step into the member's own dimensions, outermost first; an index past a bound
    // names no member.
    size_t used = 0;
    for (++i; i < steps.size() && steps[i].is_index; ++i, ++used) {
      if (used >= field->dims.size() || field->dims[used] == 0) return std::nullopt;
      if (steps[i].index >= field->dims[used]) return std::nullopt;
      // For example, raw[2][4] of 8 bytes: [1] has stride 4, giving offset 28, and [2] has stride
      // 1, giving 30.
      uint64_t stride = size / field->dims[used];
      offset += steps[i].index * stride;
      size = stride;
    }
    // Member offsets are kept in 32 bits, so a sum beyond that names no member.
    if (offset > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    member = Member{field, static_cast<uint32_t>(offset), size};
    if (i < steps.size()) {
      // A further ".name": this member must be a whole structure or union, not a pointer or array.
      if (typecode::IsPointer(field->type) || used != field->dims.size()) return std::nullopt;
      uint32_t kind = typecode::Kind(field->type);
      if (kind == typecode::kStruct) {
        current = MutableRecord(types.FindStruct(field->type_name));
      } else if (kind == typecode::kUnion) {
        current = MutableRecord(types.FindUnion(field->type_name));
      } else if (kind == typecode::kTypedef) {
        const StructInfo* record = types.ResolveStruct(field->type_name);
        if (!record) record = types.ResolveUnion(field->type_name);
        current = MutableRecord(record);
      } else {
        current = nullptr;
      }
    }
  }
  // An empty path names nothing.
  if (!member.field) return std::nullopt;
  return member;
}

// An unknown LID is reported and stored as value 0, and the caller still builds its record. For
// example, 4294967295 is kept as the count, while 0x100000000, 0 and negative results are reported
// and stored as 0.
void NvramContext::CheckLidAndCount(const std::string& lid, int64_t count, const char* count_message,
                                    uint32_t* lid_value, uint32_t* record_count) {
  std::optional<int32_t> value = db_->target_types.FindEnumValue(lid);
  if (!value) Report(Format("NVramID: %s, is invalid or undefined\n", lid));
  *lid_value = static_cast<uint32_t>(value.value_or(0));
  if (count < 0) count = 0;
  // A count beyond the 32 bits of the record would be stored truncated; it is refused like 0.
  if (count <= 0 || count > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) {
    Report(count_message);
    count = 0;
  }
  *record_count = static_cast<uint32_t>(count);
}

// The test suite shows that an earlier record under the same LID name stays in place.
void NvramContext::StoreRecord(NvramRecord record) {
  std::string name = record.lid_name;
  db_->module_table.nvram_items.emplace(std::move(name), std::move(record));
}

// Writes each description into the member record inside db_'s target types. The first path that
// names no member is reported and ends the loop, so the notes after it are not applied.
void NvramContext::ApplyNotes(const StructInfo& outer, const std::string& type_name) {
  for (const FieldNote& note : notes_) {
    std::optional<Member> member = ResolvePath(outer, note.path);
    if (!member) {
      Report(Format("%s is an invalid field name in %s\n", note.path, type_name));
      return;
    }
    member->field->note = note.text;
  }
}

// Order of work: the LID and count are checked, where a bad count is reported but the record can
// still be stored. Then the type must resolve to a structure, and each field path must name a
// member able to hold its bits. The first field failure drops the record.
void NvramContext::FinishLidWithFields(const std::string& lid, const std::string& type_name,
                                       int64_t count) {
  NvramRecord record;
  record.lid_name = lid;
  record.type_name = type_name;
  record.version = version_;
  record.multiple = multiple_;
  record.has_structure = 1;
  CheckLidAndCount(lid, count, "Error Nvram record/byte number\n", &record.lid_value,
                   &record.record_count);
  const StructInfo* outer = ResolveType(type_name);
  if (!outer) {
    Report(Format("NVramID: %s, type \"%s\" is invalid or undefined\n", lid, type_name));
    ClearDeclaration();
    return;
  }
  bool fields_ok = true;
  for (FieldEntry& entry : fields_) {
    std::optional<Member> member = ResolvePath(*outer, entry.path);
    if (!member) {
      Report(Format("%s is an invalid field name in %s\n", entry.path, type_name));
      fields_ok = false;
      break;
    }
    // A bit position is stored in one byte: a field whose last definition starts beyond bit 255
    // cannot be recorded either.
    uint64_t last_start = entry.bits.empty() ? 0 : entry.total_width - entry.bits.back().width;
    // For example, x is one byte: 5 + 4 = 9 bits exceeds 8. Eight 32-bit definitions in blob start
    // the last one at bit 224; a ninth would start at 256.
    if (entry.total_width > member->size * 8 || last_start > kMaxBitPosition) {
      Report(Format("%s 's total bit number is over flow in %s\n", entry.path, type_name));
      fields_ok = false;
      break;
    }
    record.fields.emplace(member->offset, std::move(entry.bits));
  }
  if (fields_ok) StoreRecord(std::move(record));
  // Notes are applied even when a field check dropped the record.
  ApplyNotes(*outer, type_name);
  ClearDeclaration();
}

// With no fields, the type may also be kal_uint8, which is stored with has_structure 0. Any other
// name that resolves to no structure is reported, and nothing is stored.
void NvramContext::FinishLidWithoutFields(const std::string& lid, const std::string& type_name,
                                          int64_t count) {
  NvramRecord record;
  record.lid_name = lid;
  record.type_name = type_name;
  record.version = version_;
  record.multiple = multiple_;
  CheckLidAndCount(lid, count, "Wrong record/byte number.\n", &record.lid_value, &record.record_count);
  // The structure lookup comes first, so only a name that resolves to no structure falls through
  // to the kal_uint8 case.
  if (ResolveType(type_name)) {
    record.has_structure = 1;
  } else if (type_name == "kal_uint8") {
    record.has_structure = 0;
  } else {
    Report(Format("NVramID: %s, type \"%s\" is invalid or undefined..\n", lid, type_name));
    ClearDeclaration();
    return;
  }
  StoreRecord(std::move(record));
  ClearDeclaration();
}

}  // namespace brix
