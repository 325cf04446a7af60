// Global-variable definitions: source positions, error lines and the resolution of each value.
#include "gv_context.h"

#include <cstdio>
#include <limits>

#include "text_rules.h"

namespace brix {
namespace {

// Offsets and sizes end up in 32-bit record fields. Sums are built in uint64_t and compared
// against this limit.
constexpr uint64_t kMaxU32 = std::numeric_limits<uint32_t>::max();

// Only the first "%s" is replaced, and the inserted text is not searched again. For example,
// Format("%s is redefined.", "V") gives "V is redefined.".
std::string Format(const char* pattern, const std::string& text) {
  std::string out = pattern;
  size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, text);
  return out;
}

// The type a member has after one typedef is followed (a plain typedef name without pointer or
// dimensions of its own stands for its aliased type).
FieldInfo FollowTypedef(const TypeDatabase& types, const FieldInfo& field) {
  // Only one typedef level is followed, and only for a bare typedef member. A member declared
  // `node_ptr alt` thereby becomes the `struct node *` field, so the caller's pointer-depth test
  // sees depth 1.
  if (typecode::Kind(field.type) == typecode::kTypedef && !typecode::IsPointer(field.type) &&
      field.dims.empty()) {
    if (const FieldInfo* alias = types.FindTypedef(field.type_name)) return *alias;
  }
  return field;
}

}  // namespace

void GvContext::Reset(Database* db, std::vector<std::string>* list, ErrorSink sink) {
  db_ = db;
  list_ = list;
  sink_ = std::move(sink);
  // Strings handed out by Keep live in a deque, whose emplace_back leaves earlier elements in
  // place. Their pointers therefore stay valid until this clear.
  kept_.clear();
  position_ = TextPosition{1, 0};
  // A value of 1 means no line marker has been read yet, so Report prints physical line numbers.
  marker_physical_ = 1;
  source_name_.clear();
  // Clears the definition state, so a reused context starts with no module, specifier or prefix.
  EndDefinition();
}

void GvContext::LineMarker(const char* text, size_t length) {
  // Takes the physical line of the marker itself. Report counts later lines from it.
  marker_physical_ = position_.line;
  // A marker that ReadLineMarker refuses still moves the counting base but keeps the previous
  // source name. The name keeps its quotation marks, so Report's own quotes double them.
  if (auto marker = ReadLineMarker(std::string_view(text, length))) source_name_ = marker->name;
}

void GvContext::Report(const std::string& message) {
  int line = marker_physical_ == 1 ? position_.line : position_.line - marker_physical_;
  std::string text = "\"" + source_name_ + "\", line " + std::to_string(line) +
                     ": brix error: column " + std::to_string(position_.column) + ": Incorrect format, " + message;
  sink_(text);
}

void GvContext::SetModule(const std::string& name) {
  // A linear search of the module table by name; the first match wins and a progress line goes to
  // stdout.
  for (const auto& [id, module] : db_->module_table.modules) {
    if (module.name == name) {
      module_id_ = id;
      std::printf("gv Parser: Current Module %s, %d\n", name.c_str(), static_cast<int>(id));
      return;
    }
  }
  // An unknown name leaves `module_id_` as it was. EndDefinition resets it after each definition.
  Report("Invalid Module Name");
}

void GvContext::SetSpecifier(const std::string& name, bool pointer, uint64_t count) {
  pointer_ = pointer;
  array_count_ = count;
  base_name_ = name;
  const TypeDatabase& types = db_->target_types;
  // The lookup order is structure, union, then typedef, so a name that is both a structure tag and
  // a typedef counts as a structure.
  if (types.FindStruct(name)) {
    base_kind_ = BaseKind::kStruct;
  } else if (types.FindUnion(name)) {
    base_kind_ = BaseKind::kUnion;
  } else if (types.FindTypedef(name)) {
    base_kind_ = BaseKind::kTypedef;
  } else {
    base_kind_ = BaseKind::kNone;
    // With kNone, AddMember later stores nothing for a prefixed value and reports "not a real
    // global variable" for an empty prefix.
    Report(Format("%s is not found in base database.", name));
  }
}

void GvContext::AddPrefixComponent(const std::string& component, bool first) {
  // SetSeparator must come first: `separator_` is the text after this component. For example,
  // "g_top.head->" gives first "g_top", first separator "." and rest "head->".
  if (first) {
    first_component_ = component;
    first_separator_ = separator_;
    // The real variable enters the list as soon as it is read. Its index becomes the table index
    // of every value of this definition.
    list_->push_back(component);
    first_index_ = static_cast<uint32_t>(list_->size() - 1);
  } else {
    prefix_rest_ += component;
    prefix_rest_ += separator_;
  }
}

void GvContext::EndDefinition() {
  // Runs after each definition, so a module named by one definition does not carry over to the
  // next.
  module_id_ = 0xFFFFFFFFu;
  base_kind_ = BaseKind::kNone;
  base_name_.clear();
  pointer_ = false;
  // A count of 1 means the specifier named no array.
  array_count_ = 1;
  empty_prefix_ = false;
  separator_.clear();
  first_component_.clear();
  first_separator_.clear();
  prefix_rest_.clear();
  first_index_ = 0;
}

// On the 32-bit test target this is 4.
uint32_t GvContext::PointerSize() const { return db_->target_types.description.pointer_size; }

// Example: "g_tab[3/8]" gives name "g_tab" and items {(3, 8)}, and "b[1][2]" gives {(1, none), (2,
// none)}. A "[" without a later "]" gives nullopt. Text after the last "]" is not read.
std::optional<GvContext::Subscripts> GvContext::SplitComponent(const std::string& component) {
  Subscripts out;
  size_t open = component.find('[');
  out.name = component.substr(0, open);
  while (open != std::string::npos) {
    size_t close = component.find(']', open);
    if (close == std::string::npos) return std::nullopt;
    std::string inside = component.substr(open + 1, close - open - 1);
    size_t slash = inside.find('/');
    auto number = [](const std::string& digits) { return std::stoull(digits); };
    if (slash == std::string::npos) {
      out.items.emplace_back(number(inside), std::nullopt);
    } else {
      out.items.emplace_back(number(inside.substr(0, slash)), number(inside.substr(slash + 1)));
    }
    open = component.find('[', close);
  }
  return out;
}

// The structure or union a type names: by tag, or through typedefs when `follow_typedef` is set.
const StructInfo* GvContext::Record(uint32_t type, std::string_view type_name, bool follow_typedef) const {
  const TypeDatabase& types = db_->target_types;
  switch (typecode::Kind(type)) {
    case typecode::kStruct:
      return types.FindStruct(type_name);
    case typecode::kUnion:
      return types.FindUnion(type_name);
    case typecode::kTypedef:
      if (!follow_typedef) return nullptr;
      if (const FieldInfo* alias = types.FindTypedef(type_name)) {
        if (typecode::IsPointer(alias->type) || typecode::IsArray(alias->type)) return nullptr;
        return Record(alias->type, alias->type_name, false);
      }
      return nullptr;
    default:
      return nullptr;
  }
}

const StructInfo* GvContext::BaseRecord() const {
  switch (base_kind_) {
    case BaseKind::kStruct:
      return db_->target_types.FindStruct(base_name_);
    case BaseKind::kUnion:
      return db_->target_types.FindUnion(base_name_);
    case BaseKind::kTypedef:
      // A typedef base is resolved through Record, which follows the typedef to its structure or
      // union.
      return Record(typecode::kTypedef, base_name_, true);
    case BaseKind::kNone:
      break;
  }
  return nullptr;
}

// Row-major index. Example: [1/2][2/3] gives 1 * 3 + 2 = 5, so the value starts at 5 * 136 in the
// test.
std::optional<uint64_t> GvContext::ElementIndex(const Subscripts& subs, const std::string& text) {
  uint64_t index = 0;
  for (const auto& [i, n] : subs.items) {
    if (!n) {
      Report(Format("%s Syntax Error, please provide array dimensions.", text));
      return std::nullopt;
    }
    // This refuses a zero dimension, an index at or past its dimension, and a running index whose
    // product with `n` would pass the 32-bit limit.
    if (*n == 0 || i >= *n || index > kMaxU32 / *n) {
      Report(Format("%s Syntax Error", text));
      return std::nullopt;
    }
    index = index * *n + i;
  }
  return index;
}

// One member of `record` with optional subscripts "[n]"; fewer subscripts than dimensions name a
// sub-array, as a C compiler reads the same expression.
std::optional<GvContext::Located> GvContext::LookupMember(const StructInfo& record,
                                                          const std::string& component) const {
  // Example: `b[1][2]` with dims {3, 4} and size 48 gives 12 elements and a stride of 4. The first
  // subscript adds 1 * 16 and the second 2 * 4, so b's offset 4 plus 24 gives 28 inside inner_t.
  auto subs = SplitComponent(component);
  if (!subs) return std::nullopt;
  const FieldInfo* member = nullptr;
  for (const FieldInfo& m : record.members) {
    if (m.name == subs->name) {
      member = &m;
      break;
    }
  }
  if (!member) return std::nullopt;
  Located out{member->offset, *member};
  if (subs->items.empty()) return out;
  // More subscripts than declared dimensions are refused, as in `inner.b[0][0][0]`.
  if (subs->items.size() > member->dims.size()) return std::nullopt;

  uint64_t elements = 1;
  for (uint32_t d : member->dims) elements *= d;
  // The member's size must split evenly into its elements to give an element stride.
  if (elements == 0 || member->size % elements != 0) return std::nullopt;
  uint64_t stride = member->size / elements;
  if (stride == 0) return std::nullopt;
  uint64_t offset = member->offset;
  for (size_t j = 0; j < subs->items.size(); ++j) {
    auto [index, dim] = subs->items[j];
    // An optional "/N" in a subscript must equal the declared dimension.
    if (index >= member->dims[j] || (dim && *dim != member->dims[j])) return std::nullopt;
    uint64_t inner = stride;
    for (size_t k = j + 1; k < member->dims.size(); ++k) inner *= member->dims[k];
    offset += index * inner;
  }
  if (offset > kMaxU32) return std::nullopt;
  // One dimension is removed per subscript, so `inner.b[1]` describes a row of four ints rather
  // than the whole array.
  for (size_t j = 0; j < subs->items.size(); ++j) out.field.RemoveFirstDim();
  out.offset = static_cast<uint32_t>(offset);
  // The offset is relative to the start of `record`, not to the enclosing variable.
  out.field.offset = out.offset;
  return out;
}

// "a.b[2].c" inside `record`: the offset from the start of `record` and the last member.
std::optional<GvContext::Located> GvContext::DotChain(const StructInfo& record, const std::string& chain,
                                                      const std::string& text) {
  const StructInfo* current = &record;
  uint64_t offset = 0;
  std::optional<Located> found;
  size_t start = 0;
  while (true) {
    size_t dot = chain.find('.', start);
    std::string component = chain.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // `current` is null for every component after the first. `found` then holds the previous
    // member, whose type must lead to the next record.
    if (!current) {
      // The previous member must be a structure or union without pointer or dimensions.
      const FieldInfo& f = found->field;
      uint32_t kind = typecode::Kind(f.type);
      if (typecode::IsPointer(f.type) || typecode::IsArray(f.type) ||
          (kind != typecode::kStruct && kind != typecode::kUnion && kind != typecode::kTypedef)) {
        Report(Format("%s is not a correct variable specifier", text));
        return std::nullopt;
      }
      // A typedef member is followed one level, so `in` of type inner_t leads to struct inner_s.
      current = Record(f.type, f.type_name, true);
      if (!current) {
        Report(Format("The base structure of %s is not defined", text));
        return std::nullopt;
      }
    }
    found = LookupMember(*current, component);
    if (!found) {
      Report(Format("%s is not a correct variable specifier", text));
      return std::nullopt;
    }
    // Each member offset is below 2^32 and the sum is held in uint64_t, so one check after the
    // loop is enough. Example: `val.in.b[0][1]` gives 64 + 0 + 4 + 4 = 72.
    offset += found->offset;
    current = nullptr;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (offset > kMaxU32) {
    Report(Format("%s is not a correct variable specifier", text));
    return std::nullopt;
  }
  // The returned offset covers the whole chain; the field is the last member's.
  found->offset = static_cast<uint32_t>(offset);
  return found;
}

void GvContext::AddMember(const std::string& path, const std::string& value_name) {
  // The database is shared across files, so a value name may be defined only once per job.
  if (db_->global_vars.count(value_name)) {
    Report(Format("%s is redefined.", value_name));
    return;
  }
  // An empty prefix means the path names the real variable. Otherwise a value is stored only when
  // SetSpecifier found the base name, since a missing base was already reported there.
  if (empty_prefix_) {
    AddRealVariable(path, value_name);
  } else if (base_kind_ != BaseKind::kNone) {
    AddPrefixedValue(path, value_name);
  }
}

void GvContext::Store(const std::string& value_name, GvRecord record) {
  record.module_id = module_id_;
  // emplace never replaces an existing name; AddMember has already refused duplicates.
  db_->global_vars.emplace(value_name, std::move(record));
}

// The member path names the real global variable itself, or one element of it.
void GvContext::AddRealVariable(const std::string& path, const std::string& value_name) {
  // The path of a real variable may carry subscripts only, no member access.
  if (path.find('.') != std::string::npos || path.find("->") != std::string::npos) {
    Report(Format("%s: Syntax Error. Use in . -> in real global variable", path));
    return;
  }
  const TypeDatabase& types = db_->target_types;
  FieldInfo field;
  if (base_kind_ == BaseKind::kTypedef && !pointer_) {
    // kTypedef is set only after FindTypedef succeeded in SetSpecifier, so this lookup finds the
    // entry. The stored field is taken whole, so its name is "my_int" in the test.
    field = *types.FindTypedef(base_name_);
  } else if (base_kind_ != BaseKind::kNone) {
    field.type = base_kind_ == BaseKind::kStruct  ? typecode::kStruct
                 : base_kind_ == BaseKind::kUnion ? typecode::kUnion
                                                  : typecode::kTypedef;
    field.type_name = base_name_;
    if (pointer_) {
      // The low bit adds one pointer level. The value then has pointer size and alignment: 4 bytes
      // for "*top" on the test target.
      field.type |= 1;
      field.size = PointerSize();
      field.align = static_cast<uint8_t>(types.description.pointer_align);
    } else {
      // A stored structure or union (a typedef without a pointer took the branch above): its layout
      // is the stored one, with no chain to follow.
      const SizeAlign layout = types.LayoutOf(field.type, field.type_name, field.dims).value_or(SizeAlign{});
      field.size = layout.size;
      field.align = static_cast<uint8_t>(layout.align);
    }
  } else {
    Report(Format("%s is not a real global variable", path));
    return;
  }
  auto subs = SplitComponent(path);
  if (!subs) {
    Report(Format("%s Syntax Error", path));
    return;
  }
  // With subscripts the value is one element of the variable; without, the whole variable, an array
  // when the specifier gives a count.
  uint64_t offset = 0;
  // With subscripts the value is one element at index times element size. For example,
  // `g_tops[2/4]` gives offset 272 and size 136.
  if (!subs->items.empty()) {
    auto index = ElementIndex(*subs, path);
    if (!index) return;
    offset = *index * field.size;
    if (offset > kMaxU32) {
      Report(Format("%s Syntax Error", path));
      return;
    }
  } else if (array_count_ != 1) {
    uint64_t total = static_cast<uint64_t>(field.size) * array_count_;
    if (array_count_ > 0xFFFF || total > kMaxU32) {
      Report(Format("%s Syntax Error", path));
      return;
    }
    DimList dims{static_cast<uint32_t>(array_count_)};
    for (uint32_t d : field.dims) dims.push_back(d);
    field.type = typecode::WithDimCount(field.type, static_cast<uint32_t>(dims.size()));
    field.dims = std::move(dims);
    field.size = static_cast<uint32_t>(total);
  }
  // A typedef's own field name is kept; otherwise the variable's name is used.
  if (field.name.empty()) field.name = subs->name;

  // Every real-variable value gets its own list entry, subscripts included. WriteGvSource cuts the
  // entry at "[".
  list_->push_back(path);
  GvRecord record;
  record.table_index = static_cast<uint32_t>(list_->size() - 1);
  record.offset = static_cast<uint32_t>(offset);
  record.size = field.size;
  record.field = std::move(field);
  Store(value_name, std::move(record));
}

// The prefix and the member path name a value inside the real global variable, possibly through
// pointers.
void GvContext::AddPrefixedValue(const std::string& path, const std::string& value_name) {
  // The whole expression is rebuilt only for messages, such as "g.inner.b[3][0] is not a correct
  // variable specifier".
  const std::string text = first_component_ + first_separator_ + prefix_rest_ + path;
  const StructInfo* base = BaseRecord();
  if (!base) {
    Report(Format("The base structure of %s is not defined", text));
    return;
  }
  // A pointer specifier declares the variable (or its elements) a pointer to the base type, which
  // only "->" reaches.
  if (pointer_ && first_separator_ != "->") {
    Report(Format("%s is not a correct variable specifier", text));
    return;
  }
  auto first = SplitComponent(first_component_);
  if (!first) {
    Report(Format("%s Syntax Error", text));
    return;
  }
  uint64_t element = 0;
  if (!first->items.empty()) {
    auto index = ElementIndex(*first, text);
    if (!index) return;
    element = *index;
  }

  GvRecord record;
  const StructInfo* current = base;
  std::string rest = prefix_rest_ + path;
  size_t start = 0;
  // Each "->" segment is resolved with DotChain to a single-pointer member. Its offset is appended
  // to `path`, and the walk continues in the record it points to. For example, "head->next->v"
  // from top gives path {56, 4} and a final offset 0.
  for (size_t arrow; (arrow = rest.find("->", start)) != std::string::npos; start = arrow + 2) {
    auto step = DotChain(*current, rest.substr(start, arrow - start), text);
    if (!step) return;
    FieldInfo pointer = FollowTypedef(db_->target_types, step->field);
    if (typecode::PointerDepth(pointer.type) != 1 || typecode::IsArray(pointer.type)) {
      Report(Format("%s is not a correct variable specifier", text));
      return;
    }
    // Clearing the pointer bits gives the pointed-to type for Record.
    uint32_t target_type = pointer.type & ~typecode::kPointerMask;
    current = Record(target_type, pointer.type_name, true);
    if (!current) {
      Report(Format("%s is not a correct variable specifier", text));
      return;
    }
    record.path.push_back(step->offset);
  }
  // The segment after the last "->" (or the whole rest when there is none) gives the offset inside
  // the last record.
  auto value = DotChain(*current, rest.substr(start), text);
  if (!value) return;

  record.offset = value->offset;
  record.size = value->field.size;
  record.field = std::move(value->field);
  if (first->items.empty()) {
    // Flag 1 marks a variable reached through "->" without a subscript, as in `g_ptop->tag`.
    record.flag = first_separator_ == "->" ? 1 : 0;
  } else if (first_separator_ == ".") {
    uint64_t add = element * base->size;
    uint64_t sum = (record.path.empty() ? record.offset : record.path[0]) + add;
    if (sum > kMaxU32) {
      Report(Format("%s Syntax Error", text));
      return;
    }
    (record.path.empty() ? record.offset : record.path[0]) = static_cast<uint32_t>(sum);
  } else {
    // An element of a pointer array: its slot offset becomes the first path entry.
    // `g_ptrs[2/4]->tag` gives path {8}.
    uint64_t entry = element * PointerSize();
    if (entry > kMaxU32) {
      Report(Format("%s Syntax Error", text));
      return;
    }
    record.path.insert(record.path.begin(), static_cast<uint32_t>(entry));
    record.flag = 0;
  }
  // All values of a definition share the list entry of its first component.
  record.table_index = first_index_;
  Store(value_name, std::move(record));
}

}  // namespace brix
