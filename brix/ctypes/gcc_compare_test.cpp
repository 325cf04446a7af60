// Compares the reader's layouts with the system C compiler's. Each case generates varied
// declarations (nested and anonymous structures and unions, arrays whose dimensions are constant
// expressions over enumerators, sizeof, _Alignof, __alignof__ and casts, pointers, typedef chains,
// enums, GCC's packed and aligned(N) on records, members and typedefs, _Alignas) for many seeds,
// compiles a probe with gcc (x86-64, or -m32) that prints every sizeof, alignment and offsetof, parses
// the same text with a configuration that describes gcc's types for that target (STRUCT_ALIGN
// standing for #pragma pack), and compares every number. Unions only get members whose alignment
// fits the packing limit, because a union's alignment is deliberately not limited by STRUCT_ALIGN
// while gcc's pack limits it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform_config.h"
#include "reader_test_util.h"

namespace brix {
namespace {

struct CType {
  std::string spelling;  // as written before the declarator
  int align;             // alignment as a member on the target, before any packing limit
  bool no_array = false;  // a typedef aligned beyond its size: gcc refuses arrays of it
};

class DeclarationGenerator {
 public:
  // `wide` is 8 on x86-64 (long, long long, double and pointers) and 4 with -m32.
  DeclarationGenerator(uint32_t seed, int pack, int wide)
      : rng_(seed), pack_(pack), wide_(wide), p_("s" + std::to_string(seed) + "_") {
    Emit("typedef unsigned char " + p_ + "u8;\ntypedef unsigned short " + p_ + "u16;\ntypedef unsigned int " + p_ +
         "u32;\ntypedef " + p_ + "u32 " + p_ + "u32b;\n");
    // Typedefs that aligned(N) gives another alignment, smaller or larger than their type's.
    Emit("typedef int " + p_ + "i_a2 __attribute__((aligned(2)));\ntypedef short " + p_ +
         "s_a8 __attribute__((__aligned__(8)));\ntypedef " + p_ + "u16 " + p_ + "u16_a16 __attribute__((aligned (16)));\n");
    const int ld = wide == 8 ? 16 : 4;
    types_ = {{"char", 1},         {"unsigned char", 1}, {"short", 2},           {"unsigned short", 2},
              {"int", 4},          {"unsigned int", 4},  {"long", wide},         {"unsigned long", wide},
              {"long long", wide}, {"float", 4},         {"double", wide},       {"long double", ld},
              {"signed char", 1},  {p_ + "u8", 1},       {p_ + "u16", 2},        {p_ + "u32b", 4},
              {"unsigned long long", wide}, {"short int", 2}, {"long unsigned int", wide},
              {p_ + "i_a2", 2, true}, {p_ + "s_a8", 8, true}, {p_ + "u16_a16", 16, true}};
    typedefs_ = {p_ + "u8", p_ + "u16", p_ + "u32", p_ + "u32b", p_ + "i_a2", p_ + "s_a8", p_ + "u16_a16"};
    const int enums = 1 + Pick(2);
    for (int i = 0; i < enums; ++i) Enum();
    const int records = 6 + Pick(6);
    for (int i = 0; i < records; ++i) Record(Pick(4) == 0, /*nested=*/0);
  }

  const std::string& text() const { return text_; }
  const std::vector<std::string>& structs() const { return structs_; }
  const std::vector<std::string>& unions() const { return unions_; }
  const std::vector<std::string>& typedefs() const { return typedefs_; }
  const std::map<std::string, std::vector<std::string>>& members() const { return members_; }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  void Emit(const std::string& s) { text_ += s; }
  int Limited(int align) const { return align < pack_ ? align : pack_; }

  void Enum() {
    const std::string tag = p_ + "E" + std::to_string(counter_++);
    std::string body;
    int value = -1;
    const int n = 2 + Pick(4);
    for (int i = 0; i < n; ++i) {
      const std::string name = tag + "_" + std::to_string(i);
      if (Pick(3) == 0) {
        value = 1 + Pick(5);
        body += name + " = " + (Pick(2) ? std::to_string(value) : "(" + std::to_string(value) + " * 2) / 2");
      } else {
        ++value;
        body += name;
      }
      body += ", ";
      if (value >= 1 && value <= 8) constants_.push_back({name, value});
    }
    if (Pick(2)) {
      Emit("enum " + tag + " { " + body + "};\n");
      types_.push_back({"enum " + tag, 4});
    } else {
      Emit("typedef enum { " + body + "} " + tag + "_t;\n");
      types_.push_back({tag + "_t", 4});
      typedefs_.push_back(tag + "_t");
    }
  }

  // A positive constant expression of the forms firmware and system headers write.
  std::string Dimension() {
    const int small = 1 + Pick(4);
    switch (Pick(13)) {
      case 9: return "(int) sizeof (" + p_ + "u32) - " + std::to_string(small - 1);
      case 10: return "(unsigned char) " + std::to_string(256 + small) + " + (unsigned long) 1";
      case 11: return "_Alignof (" + types_[Pick(static_cast<int>(types_.size()))].spelling + ")";
      case 12:
        if (!records_.empty()) return "__alignof__ (" + records_[Pick(static_cast<int>(records_.size()))] + ")";
        return "(short) " + std::to_string(small);
      case 0: return std::to_string(small);
      case 1: return "0x" + std::to_string(small);
      case 2: return "sizeof(" + p_ + "u16) * " + std::to_string(small);
      case 3: return "(1 << " + std::to_string(small) + ") - 1";
      case 4: return "(" + p_ + "u8)" + std::to_string(256 + small);
      case 5:
      case 6:
      case 7:
        if (!constants_.empty()) {
          const auto& c = constants_[Pick(static_cast<int>(constants_.size()))];
          if (Pick(3) == 0) return "sizeof(int) * " + c.first;  // an enumerator after sizeof
          if (Pick(2)) return c.first + " + " + std::to_string(small);
          return c.first;
        }
        return std::to_string(small);
      default:
        if (!records_.empty()) return "sizeof(" + records_[Pick(static_cast<int>(records_.size()))] + ") % 5 + 1";
        return "3 > 2 ? " + std::to_string(small) + " : 9";
    }
  }

  // The alignment a member of natural alignment `align` gets, as gcc gives it: packing (of the
  // member or its record) makes it 1, aligned(N) raises it to N; not yet limited by the pack.
  static int MemberAlign(int align, bool packed, int aligned) { return std::max(packed ? 1 : align, aligned); }

  // Attributes for one member: packed, aligned(N) after the declarator or _Alignas(N) before the
  // type (never below the natural alignment, which _Alignas may not reduce).
  void MemberAttributes(int natural, std::string& before, std::string& after, bool& packed, int& aligned) {
    const int choice = Pick(12);
    if (choice == 0) {
      packed = true;
      after = Pick(2) ? " __attribute__((packed))" : " __attribute__ ((__packed__))";
    } else if (choice == 1) {
      aligned = 1 << Pick(5);
      after = " __attribute__((aligned(" + std::to_string(aligned) + ")))";
    } else if (choice == 2) {
      aligned = std::max(natural, 1 << Pick(5));
      before = "_Alignas(" + std::to_string(aligned) + ") ";
    }
  }

  // One member declaration; returns the member's name. `packed` is the record's attribute.
  std::string Member(std::string& body, bool in_union, bool record_packed, int nested, int& max_align) {
    const std::string name = "m" + std::to_string(member_counter_++);
    const int form = Pick(10);
    // A union member's alignment must fit the pack (see the top of this file).
    auto type_ok = [&](int align) { return !in_union || align <= pack_; };
    if (form == 0 && nested < 2) {  // a nested structure or union, named or anonymous
      const bool is_union = Pick(3) == 0;
      std::string inner;
      const int a = Record(is_union, nested + 1, &inner);
      const int effective = MemberAlign(a, record_packed, 0);
      if (type_ok(effective)) {
        body += inner + " " + name + (Pick(3) == 0 ? "[2]" : "") + ";\n";
        max_align = std::max(max_align, Limited(effective));
        return name;
      }
      Emit(inner + ";\n");  // keep the definition, use a plain member instead
    }
    std::string before, after;
    bool packed = false;
    int aligned = 0;
    if (form == 1) {
      MemberAttributes(wide_, before, after, packed, aligned);
      const int effective = MemberAlign(wide_, packed || record_packed, aligned);
      if (type_ok(effective)) {
        body += before + "void (*" + name + ")(int, char *)" + after + ";\n";
        max_align = std::max(max_align, Limited(effective));
        return name;
      }
    }
    CType t;
    int effective = 0;
    for (;;) {
      t = types_[Pick(static_cast<int>(types_.size()))];
      before.clear();
      after.clear();
      packed = false;
      aligned = 0;
      MemberAttributes(t.align, before, after, packed, aligned);
      effective = MemberAlign(t.align, packed || record_packed, aligned);
      if (type_ok(effective)) break;
    }
    std::string decl = name;
    // A pointer, unless an _Alignas chosen for the type would reduce its alignment.
    if (form == 2 && (before.empty() || aligned >= wide_) && type_ok(MemberAlign(wide_, packed || record_packed, aligned))) {
      decl = (Pick(2) ? "*" : "**") + decl;
      effective = MemberAlign(wide_, packed || record_packed, aligned);
    }
    if (!t.no_array || decl[0] == '*') {
      if (form >= 6) decl += "[" + Dimension() + "]";
      if (form == 9) decl += "[" + Dimension() + "]";
    }
    body += before + (Pick(4) == 0 ? "const " : "") + t.spelling + " " + decl + after + ";\n";
    max_align = std::max(max_align, Limited(effective));
    return name;
  }

  // Writes a structure or union; a nested one is returned in `inline_text` instead of emitted.
  // Returns its alignment.
  int Record(bool is_union, int nested, std::string* inline_text = nullptr) {
    const bool anonymous = nested > 0 && Pick(2) == 0;
    const std::string tag = p_ + (is_union ? "U" : "S") + std::to_string(counter_++);
    // packed before the tag or after the body; aligned(N) after the body.
    const int packing = Pick(8);
    const bool packed = packing < 2;
    const int aligned = Pick(6) == 0 ? 1 << Pick(6) : 0;
    std::string body;
    std::vector<std::string> names;
    int max_align = 1;
    const int n = 1 + Pick(5);
    for (int i = 0; i < n; ++i) names.push_back(Member(body, is_union, packed, nested, max_align));
    const std::string keyword = is_union ? "union" : "struct";
    const std::string head = keyword + (packing == 0 ? " __attribute__((packed))" : "") + (anonymous ? std::string() : " " + tag);
    std::string tail = packing == 1 ? " __attribute__((__packed__))" : "";
    if (aligned) tail += " __attribute__((aligned(" + std::to_string(aligned) + ")))";
    const std::string definition = head + " {\n" + body + "}" + tail;
    // max_align already holds the members' limited alignments; aligned(N) is not limited.
    const int align = std::max(max_align, aligned);
    if (!anonymous) {
      (is_union ? unions_ : structs_).push_back(tag);
      members_[keyword + " " + tag] = names;
      records_.push_back(keyword + " " + tag);
    }
    if (inline_text) {
      *inline_text = definition;
    } else if (Pick(3) == 0) {
      // A typedef chain: T0 names the record, T1 names T0.
      const std::string t0 = tag + "_t", t1 = tag + "_tt";
      Emit("typedef " + definition + " " + t0 + ";\ntypedef " + t0 + " " + t1 + ";\n");
      typedefs_.push_back(t0);
      typedefs_.push_back(t1);
      types_.push_back({t1, align});
    } else {
      Emit(definition + ";\n");
    }
    if (!anonymous) types_.push_back({keyword + " " + tag, align});
    if (!anonymous && !inline_text && Pick(3) == 0) {
      const std::string arr = tag + "_arr";
      Emit("typedef " + keyword + " " + tag + " *" + arr + "[" + Dimension() + "];\n");
      typedefs_.push_back(arr);
    }
    return align;
  }

  std::mt19937 rng_;
  int pack_;
  int wide_;
  std::string p_;
  std::string text_;
  int counter_ = 0;
  int member_counter_ = 0;
  std::vector<CType> types_;
  std::vector<std::pair<std::string, int>> constants_;
  std::vector<std::string> structs_, unions_, typedefs_, records_;
  std::map<std::string, std::vector<std::string>> members_;
};

// Every number the probe printed, keyed like "size struct s1_S0" or "offset struct s1_S0.m3".
using Numbers = std::map<std::string, uint64_t>;

std::string ProbeSource(const std::vector<DeclarationGenerator>& gens, int pack) {
  std::string src = "#include <stdio.h>\n#include <stddef.h>\n#pragma pack(" + std::to_string(pack) + ")\n";
  for (const auto& g : gens) src += g.text();
  src += "#pragma pack()\nint main(void) {\n";
  for (const auto& g : gens) {
    for (const auto& [record, names] : g.members()) {
      src += "printf(\"size " + record + " %zu\\n\", sizeof(" + record + "));\n";
      src += "printf(\"align " + record + " %zu\\n\", _Alignof(" + record + "));\n";
      for (const std::string& m : names) {
        src += "printf(\"offset " + record + "." + m + " %zu\\n\", offsetof(" + record + ", " + m + "));\n";
        src += "printf(\"msize " + record + "." + m + " %zu\\n\", sizeof(((" + record + " *)0)->" + m + "));\n";
      }
    }
    for (const std::string& t : g.typedefs()) {
      src += "printf(\"size typedef " + t + " %zu\\n\", sizeof(" + t + "));\n";
      src += "printf(\"align typedef " + t + " %zu\\n\", _Alignof(" + t + "));\n";
    }
  }
  return src + "return 0;\n}\n";
}

// Compiles and runs the probe; with -m32 on a kernel without 32-bit support it runs under user-mode
// emulation (qemu-user).
bool RunProbe(const std::string& source, bool m32, Numbers& out, std::string& log) {
  char dir_template[] = "/tmp/brix_probe_XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (!dir) return false;
  const std::string c = std::string(dir) + "/probe.c", exe = std::string(dir) + "/probe", txt = std::string(dir) + "/out";
  std::ofstream(c) << source;
  const std::string cmd = std::string("gcc -std=gnu11 -w ") + (m32 ? "-m32 " : "") + "-o " + exe + " " + c + " > " + txt +
                          " 2>&1 && { " + exe + " > " + txt + " 2>/dev/null || qemu-i386 " + exe + " > " + txt + "; }";
  const int status = std::system(cmd.c_str());
  std::ifstream in(txt);
  std::string line;
  while (std::getline(in, line)) {
    const size_t sp = line.rfind(' ');
    if (status == 0 && sp != std::string::npos) out[line.substr(0, sp)] = std::stoull(line.substr(sp + 1));
    log += line + "\n";
  }
  std::system(("rm -rf " + std::string(dir)).c_str());
  return status == 0;
}

Numbers ReaderNumbers(const TypeDatabase& db) {
  Numbers out;
  auto record = [&](const std::string& keyword, const StructInfo& s) {
    const std::string key = keyword + " " + s.name;
    out["size " + key] = s.size;
    out["align " + key] = s.align;
    for (const FieldInfo& m : s.members) {
      out["offset " + key + "." + m.name] = m.offset;
      out["msize " + key + "." + m.name] = m.size;
    }
  };
  for (const auto& [name, s] : db.structs) record("struct", s);
  for (const auto& [name, u] : db.unions) record("union", u);
  for (const auto& [name, t] : db.typedefs) {
    out["size typedef " + name] = t.size;
    out["align typedef " + name] = t.align;
  }
  return out;
}

// gcc's types on x86-64 and with -m32 (i386), as a platform configuration.
std::string TargetConfig(bool m32, int pack) {
  const std::string types =
      m32 ? "CHAR_SIZE 1; SHORT_SIZE 2; INT_SIZE 4; LONG_SIZE 4; LLONG_SIZE 8; FLOAT_SIZE 4; DOUBLE_SIZE 8;\n"
            "LDOUBLE_SIZE 12; POINTER_SIZE 4; CHAR_ALIGN 1; SHORT_ALIGN 2; INT_ALIGN 4; LONG_ALIGN 4;\n"
            "LLONG_ALIGN 4; FLOAT_ALIGN 4; DOUBLE_ALIGN 4; LDOUBLE_ALIGN 4; POINTER_ALIGN 4;\n"
          : "CHAR_SIZE 1; SHORT_SIZE 2; INT_SIZE 4; LONG_SIZE 8; LLONG_SIZE 8; FLOAT_SIZE 4; DOUBLE_SIZE 8;\n"
            "LDOUBLE_SIZE 16; POINTER_SIZE 8; CHAR_ALIGN 1; SHORT_ALIGN 2; INT_ALIGN 4; LONG_ALIGN 8;\n"
            "LLONG_ALIGN 8; FLOAT_ALIGN 4; DOUBLE_ALIGN 8; LDOUBLE_ALIGN 16; POINTER_ALIGN 8;\n";
  return types + "STRUCT_ALIGN " + std::to_string(pack) + "; ENUM_DEFAULT_USE TRUE; ENUM_DEFAULT_TYPE INT; ENDIAN LITTLE;\n";
}

// The packing limit, and whether the target is gcc -m32 rather than x86-64.
class GccLayout : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(GccLayout, EveryNumberMatchesOverManySeeds) {
  const auto [pack, m32] = GetParam();
  constexpr uint32_t kSeeds = 24;
  std::vector<DeclarationGenerator> gens;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed)
    gens.emplace_back(seed * 7919u + static_cast<uint32_t>(pack) + (m32 ? 1000u : 0u), pack, m32 ? 4 : 8);

  Numbers expected;
  std::string log;
  ASSERT_TRUE(RunProbe(ProbeSource(gens, pack), m32, expected, log)) << log;
  ASSERT_GT(expected.size(), kSeeds * 10);

  const std::string config = TargetConfig(m32, pack);
  PlatformDescription d;
  ResetPlatformConfig(d);
  std::FILE* cf = testing::OpenText(config);
  ASSERT_EQ(ReadPlatformConfig(cf, d), 0);
  std::fclose(cf);

  std::string header;
  for (const auto& g : gens) header += g.text();
  auto parsed = testing::ParseText("# 1 \"probe.h\"\n" + header, d);
  ASSERT_EQ(parsed.count, 0) << parsed.db.errors[0];
  const Numbers actual = ReaderNumbers(parsed.db);

  int mismatches = 0;
  for (const auto& [key, value] : expected) {
    auto it = actual.find(key);
    if (it == actual.end()) {
      ADD_FAILURE() << "the reader has no " << key;
    } else if (it->second != value) {
      ADD_FAILURE() << key << ": gcc " << value << ", reader " << it->second;
    } else {
      continue;
    }
    if (++mismatches == 10) break;
  }
  if (mismatches) ADD_FAILURE() << "declarations:\n" << header.substr(0, 4000);
}

// The constructs of C that system headers write beyond the generated ones: qualifiers after the
// base type, aligned without a value, _Complex, _Atomic (whose alignment gcc raises to the size),
// vector_size, qualifiers and `static` in array parameters, an attribute between a tag and a typedef
// name. Each record and typedef is compared by size, alignment and the offset and size of every member.
struct Construct {
  const char* declaration;
  std::string name;                  // "struct x", a typedef's name, or empty (a prototype)
  std::vector<std::string> members;  // of a record
  bool m32 = true;                   // also compared under -m32
};

const std::vector<Construct>& Constructs() {
  static const std::vector<Construct> kTable = {
      {"typedef char const *c_cstr;", "c_cstr", {}},
      {"typedef void const *c_voidpc;", "c_voidpc", {}},
      {"typedef int const c_ci;", "c_ci", {}},
      {"typedef unsigned long const volatile c_ulcv;", "c_ulcv", {}},
      {"struct c_t { int a; char b; };", "struct c_t", {"a", "b"}},
      {"typedef struct c_t __attribute__((aligned(16))) c_t_t;", "c_t_t", {}},
      {"struct c_qual { char const c; short const volatile s; struct c_t const t; c_ci i; };", "struct c_qual", {"c", "s", "t", "i"}},
      // gcc -m32 aligns aligned alone and 16-byte vectors to 16, beyond every alignment of its types,
      // which is all a description holds: the model takes the largest of those, so these rows are
      // compared on x86-64 only.
      {"struct c_al { char c; int x __attribute__((aligned)); };", "struct c_al", {"c", "x"}, false},
      {"typedef _Complex double c_cd;", "c_cd", {}},
      {"typedef double _Complex c_cd2;", "c_cd2", {}},
      {"typedef _Complex float c_cf;", "c_cf", {}},
      {"typedef __complex__ long double c_cld;", "c_cld", {}},
      {"struct c_cs { char c; _Complex double z; float _Complex f[3]; _Complex long double l; c_cf g[2]; };", "struct c_cs",
       {"c", "z", "f", "l", "g"}},
      {"typedef _Atomic long long c_all;", "c_all", {}},
      {"typedef _Atomic _Bool c_ab;", "c_ab", {}},
      {"typedef _Atomic double c_ad;", "c_ad", {}},
      {"typedef _Atomic unsigned short c_aus;", "c_aus", {}},
      {"struct c_pair { int a, b; };", "struct c_pair", {"a", "b"}},
      {"struct c_three { char a, b, c; };", "struct c_three", {"a", "b", "c"}},
      {"typedef _Atomic struct c_pair c_apair;", "c_apair", {}},
      {"typedef _Atomic struct c_three c_athree;", "c_athree", {}},
      {"struct c_as { char c; _Atomic long long x; _Atomic int *p; _Atomic short s; _Atomic long double ld; "
       "_Atomic struct c_pair pr; _Atomic double d[2]; int * _Atomic q; };",
       "struct c_as", {"c", "x", "p", "s", "ld", "pr", "d", "q"}},
      {"typedef float c_v4sf __attribute__((vector_size(16)));", "c_v4sf", {}, false},
      {"typedef int c_v2si __attribute__((vector_size(8)));", "c_v2si", {}},
      {"typedef __attribute__((__vector_size__(32))) double c_v4df;", "c_v4df", {}, false},
      {"struct c_vs { char c; c_v4sf v; int w __attribute__((vector_size(8))); c_v2si arr[2]; short t; };", "struct c_vs",
       {"c", "v", "w", "arr", "t"}, false},
      {"void c_f(int a[static 4], int b[const 2], int c[static const 3], char [__restrict], unsigned long n, int pm[__restrict n]);",
       "", {}},
      {"struct c_use { char c; c_t_t t; c_cd z; c_all a; c_apair p; c_cf f; };", "struct c_use", {"c", "t", "z", "a", "p", "f"}},
  };
  return kTable;
}

class GccConstructs : public ::testing::TestWithParam<bool> {};

TEST_P(GccConstructs, LayoutsMatchGcc) {
  const bool m32 = GetParam();
  std::string header, probe = "#include <stdio.h>\n#include <stddef.h>\n";
  std::string body = "int main(void) {\n";
  auto print = [&](const std::string& key, const std::string& expr) {
    body += "printf(\"" + key + " %zu\\n\", " + expr + ");\n";
  };
  for (const Construct& c : Constructs()) {
    if (m32 && !c.m32) continue;
    header += std::string(c.declaration) + "\n";
    if (c.name.starts_with("struct ")) {
      print("size " + c.name, "sizeof(" + c.name + ")");
      print("align " + c.name, "_Alignof(" + c.name + ")");
      for (const std::string& m : c.members) {
        print("offset " + c.name + "." + m, "offsetof(" + c.name + ", " + m + ")");
        print("msize " + c.name + "." + m, "sizeof(((" + c.name + " *)0)->" + m + ")");
      }
    } else if (!c.name.empty()) {
      print("size typedef " + c.name, "sizeof(" + c.name + ")");
      print("align typedef " + c.name, "_Alignof(" + c.name + ")");
    }
  }
  Numbers expected;
  std::string log;
  ASSERT_TRUE(RunProbe(probe + header + body + "return 0;\n}\n", m32, expected, log)) << log;

  PlatformDescription d;
  ResetPlatformConfig(d);
  std::FILE* cf = testing::OpenText(TargetConfig(m32, 16));
  ASSERT_EQ(ReadPlatformConfig(cf, d), 0);
  std::fclose(cf);
  auto parsed = testing::ParseText("# 1 \"constructs.h\"\n" + header, d);
  ASSERT_EQ(parsed.count, 0) << parsed.db.errors[0];
  const Numbers actual = ReaderNumbers(parsed.db);
  ASSERT_GT(expected.size(), 80u);
  for (const auto& [key, value] : expected) {
    auto it = actual.find(key);
    if (it == actual.end())
      ADD_FAILURE() << "the reader has no " << key;
    else
      EXPECT_EQ(it->second, value) << key << " (gcc " << value << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, GccConstructs, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "m32" : "host"; });

INSTANTIATE_TEST_SUITE_P(PackingLimits, GccLayout,
                         ::testing::Combine(::testing::Values(1, 2, 4, 8, 16), ::testing::Values(false, true)),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return std::string(std::get<1>(info.param) ? "m32_pack" : "host_pack") +
                                  std::to_string(std::get<0>(info.param));
                         });

}  // namespace
}  // namespace brix
