// The split-system job (-ss).
#include "split_system_job.h"

#include <iostream>
#include <memory>

#include "database_compare.h"
#include "database_job.h"
#include "heap.h"
#include "host.h"
#include "output_file.h"
#include "routing_file.h"

namespace brix {
namespace {

constexpr uint32_t kNoModule = 0xFFFFFFFFu;

// The message enum: by its tag, or behind one or two typedefs as the target job finds it.
const EnumInfo* FindMessageEnum(const TypeDatabase& t) {
  std::string_view name = t.MsgEnumName();
  for (int hops = 0; hops < 3; ++hops) {
    if (const EnumInfo* e = t.FindEnum(name)) return e;
    const FieldInfo* alias = t.FindTypedef(name);
    if (!alias) break;
    name = alias->type_name;
  }
  return nullptr;
}

// The first enumerator, in declaration order, whose value is the id or the id cut to the enum's width.
const Ident* MessageName(const EnumInfo& e, uint32_t id) {
  const uint32_t cut = e.size == 1 ? (id & 0xFFu) : e.size == 2 ? (id & 0xFFFFu) : id;
  for (const auto& [name, value] : e.enumerators) {
    const uint32_t v = static_cast<uint32_t>(value);
    if (v == id || v == cut) return &name;
  }
  return nullptr;
}

// A structure of that name, or the structure behind a typedef of that name that marks a structure.
const StructInfo* CarrierStruct(const TypeDatabase& t, std::string_view name) {
  if (const StructInfo* s = t.FindStruct(name)) return s;
  const FieldInfo* alias = t.FindTypedef(name);
  if (!alias || (alias->type & typecode::kStruct) == 0) return nullptr;
  return t.FindStruct(alias->type_name);
}

// Equal apart from layout: sizes, alignments, offsets, notes and variable-array indices differ freely
// between the two sides.
bool SameShape(const StructInfo& a, const StructInfo& b) {
  if (a.is_union != b.is_union || a.pointer_count != b.pointer_count || a.members.size() != b.members.size()) {
    return false;
  }
  for (size_t i = 0; i < a.members.size(); ++i) {
    const FieldInfo& x = a.members[i];
    const FieldInfo& y = b.members[i];
    if (x.type != y.type || x.type_name != y.type_name || x.name != y.name || x.dims != y.dims) return false;
  }
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadRoutingText(const std::string& name, std::string& text) {
  // A file that opens but cannot be read is reported as one that does not open.
  if (host::ReadWholeFile(name, "r", text)) return true;
  std::cerr << "Error: Open file " << name << " failed." << std::endl;
  return false;
}

bool GenerateRoutingTable(const std::string& name, const Database& db) {
  host::OutputFile out(name, "w");
  bool ok = static_cast<bool>(out);
  if (ok) {
    WriteRoutingTable(out.get(), db);
    ok = out.Commit();
  }
  if (!ok) {
    std::cerr << "Error: Create " << name << " failed" << std::endl;
    std::cerr << "Error: Generate file failed." << std::endl;
  }
  return ok;
}

}  // namespace

bool CheckMessageStructures(const Database& a, const Database& b) {
  const EnumInfo* msg_enum = FindMessageEnum(a.target_types);
  if (!msg_enum) {
    std::cerr << "Error: Can't find the MsgIDEnum" << std::endl;
    return false;
  }
  for (const auto& [id, entry] : a.target_types.messages) {
    const Ident* name = MessageName(*msg_enum, id);
    if (!name) {
      std::cerr << "Error: " << "can't get the MsgId of " << id << std::endl;
      return false;
    }
    const StructInfo* sa = CarrierStruct(a.target_types, entry.type_name);
    const StructInfo* sb = CarrierStruct(b.target_types, entry.type_name);
    if (!sa || !sb) {
      if (sa || sb) {
        std::cout << "Warning: Msgid " << id << " " << name->view() << " didn't have structure defined on MNT or Target."
                  << std::endl;
      }
      continue;
    }
    if (!SameShape(*sa, *sb)) {
      std::cerr << "Error: structure: " << entry.type_name.view() << " of Msgid:" << id << " " << name->view() << " didn't match."
                << std::endl;
      return false;
    }
  }
  return true;
}

void WriteRoutingTable(std::FILE* out, const Database& db) {
  const int64_t last = db.target_types.FindEnumValue("LAST_MOD_ID").value_or(0);
  const int64_t ids = last + 1;
  const int64_t length = ids + 7 >= 0 ? (ids + 7) / 8 : 0;  // no module ids: an empty table
  const auto& modules = db.module_table.modules;
  std::fprintf(out, "#ifdef SPLIT_SYS\n\n");
  std::fprintf(out, "const unsigned char tst_routing_table[%lld] = {\n", static_cast<long long>(length));
  for (int64_t byte = 0; byte < length; ++byte) {
    unsigned value = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const int64_t id = byte * 8 + bit;
      auto found = modules.find(static_cast<uint32_t>(id));
      if (found == modules.end()) {
        std::fprintf(out, "/* %d:%lld */\n", 0, static_cast<long long>(id));
        continue;
      }
      const int flag = static_cast<int8_t>(found->second.flag1);
      std::fprintf(out, "/* %d:%lld %s */\n", flag, static_cast<long long>(id), found->second.name.c_str());
      if (flag > 0) value |= 1u << bit;
    }
    std::fprintf(out, "        0x%x,\n", value);
  }
  std::fprintf(out, "};\n\n");
  std::fprintf(out, "#endif\n");
}

bool CombineGlobalVars(Database& a, const Database& b) {
  const auto& modules = a.module_table.modules;
  auto from = b.global_vars.begin();
  for (auto& [name, record] : a.global_vars) {
    if (from == b.global_vars.end() || from->first != name) return false;  // not the same names
    const GvRecord& mnt = (from++)->second;
    if (record.module_id == kNoModule) continue;
    auto module = modules.find(record.module_id);
    if (module == modules.end()) return false;
    if (module->second.flag1 != 1) continue;
    record.size = mnt.size;
    record.offset = mnt.offset;
    record.path = mnt.path;
    record.field = mnt.field;
    std::cout << "Got a gv: " << name << " on MNT." << std::endl;
  }
  return true;
}

int SplitSystemJob(int argc, char** argv) {
  if (argc != 7) return -1;
  const std::string output = argv[2], info1 = argv[3], info2 = argv[4], routing = argv[5], cfile = argv[6];
  const char* kError = "Error: ";

  std::cout << "\nGenerate the Database for Split System" << std::endl;
  if (!host::Host::Current().Exists(host::ToHostPath(routing))) {
    std::cerr << "Error: File " << routing << " does not exist. No split-system information is built." << std::endl;
    return 0;
  }
  if (!RequireFile(info1, kError) || !RequireFile(info2, kError)) return -2;
  // Both databases are kept until the process ends: freeing their records one by one costs time and
  // gains nothing at the end of a run.
  struct Sides {
    Database a, b;
  };
  auto sides = std::make_unique<Sides>();
  Database& a = sides->a;
  Database& b = sides->b;
  host::KeepUntilExit(std::move(sides));
  if (!ReadDatabaseInput(info1, a, kError) || !ReadDatabaseInput(info2, b, kError)) return -2;

  std::cout << "Check the consistency of two Information files ...\n" << std::endl;
  if (!CompareDatabases(a, b) || !CheckMessageStructures(a, b)) {
    std::cerr << "Error: " << info2 << " is not consistent with" << info1 << std::endl;
    return -2;
  }
  std::cout << "The two Information files match!" << std::endl;

  std::string text;
  if (!ReadRoutingText(routing, text)) return -2;
  if (ParseRoutingFile(text, a.module_table.modules, std::cerr) != 0) {
    std::cerr << "Error: Parsing Routing file: " << routing << std::endl;
    return -2;
  }

  // The C file is written before the combine: a failed combine leaves it on disk, but never the output.
  std::cout << "Generating C file for split system \"" << cfile << "\"." << std::endl;
  if (!GenerateRoutingTable(cfile, a)) return -2;

  std::cout << "Combine the database for gvDB." << std::endl;
  if (!CombineGlobalVars(a, b)) {
    std::cerr << "Error: Combine the database failed." << std::endl;
    return -2;
  }

  std::cout << "Generating \"" << output << "\"." << std::endl;
  if (!WriteDatabaseOutput(output, a, kError)) return -2;
  return 0;
}

}  // namespace brix
