// The MMI identifier collection: directory scan, file parse, debug listing, resolution and storing.
#include "mmi_collection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "host.h"
#include "output_file.h"

namespace brix::mmi {
namespace {

// Lowercase file names accepted besides the suffixes in IsMmiSourceName; the comparison is on the
// lowercased name, so every entry here must be lowercase.
constexpr const char* kFixedNames[] = {
    "mmidatatype.h",       "dataaccount.h",        "calculator.h",          "unitconvertor.h",
    "currencyconvertor.h", "currencyconvertore.h", "worldclock.h",          "calorie.h",
    "bmi.h",               "messagesresourcedata.h", "cmcommonscreenid.h",  "sscstringhandle.h",
    "gui_themes.h",        "scheduledpoweronoff.h", "emailappgprot.h",      "bootup.h",
    "networksetupgprot.h", "wap.h",                "profilemgrgprot.h",     "mmiapi_res.h",
    "dictionarymain.h",    "pocgprot.h",           "centralconfigagentui.h",
};

// Closes ParseFile's handle on every return path.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The cast to unsigned char keeps bytes above 127 in the range that std::tolower accepts.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Writes `text` as the whole of the binary file `name`, through a temporary file renamed into place.
bool WriteOutput(const std::string& name, const std::string& text) {
  host::OutputFile out(name, "wb");
  // The handle is tested before fwrite, and a short write counts as failure.
  const bool written = out && std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
  // Commit runs even after a failed write; the result is true only when all bytes were written and
  // Commit succeeded.
  return out.Commit() && written;
}

// Reads the file in 64 KiB chunks, splits it at each '\n' and hands every line, in file order, to
// one MmiEnumReader, which appends to `found`. A file that cannot be opened gives an empty result
// after a printed note.
std::vector<CandidateEnum> ParseFile(const std::string& path) {
  std::vector<CandidateEnum> found;
  std::cout << path << "\n";
  File file(host::OpenFile(path, "rb"));
  if (!file) {
    std::cout << "Fail to open:" << path << "\n";
    return found;
  }
  MmiEnumReader reader;
  std::string line;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    std::string_view chunk(buffer, n);
    while (true) {
      const size_t end = chunk.find('\n');
      if (end == std::string_view::npos) {
        // A line cut by the chunk boundary is carried over and completed by the next read.
        line.append(chunk);
        break;
      }
      line.append(chunk.substr(0, end));
      reader.Line(line, found);
      line.clear();
      chunk.remove_prefix(end + 1);
    }
  }
  // A last line without a trailing newline is still read.
  if (!line.empty()) reader.Line(line, found);
  return found;
}

void AddFile(const std::string& path, std::vector<SourceFile>& files) {
  std::vector<CandidateEnum> enums = ParseFile(path);
  // Files without candidate enums are not recorded, so the listing and the resolution see only
  // contributing files.
  if (!enums.empty()) files.push_back({path, std::move(enums)});
}

void ScanDirectory(host::DirectoryWalk& walk, const std::string& dir, std::vector<SourceFile>& files) {
  std::vector<host::DirEntry> entries;
  // The filter keeps only files that IsMmiSourceName accepts; entries marked as directories are
  // recursed into below.
  if (walk.List(dir, "*.*", true, IsMmiSourceName, entries) != host::ListStatus::kOk) {
    std::cout << "Can't open the directory:" << dir << "\n";
    return;
  }
  // The order of a listing is the file system's; files are taken in name order, as the firmware's
  // own file system lists them, so that every host gives the same listing.
  std::sort(entries.begin(), entries.end(), [](const host::DirEntry& a, const host::DirEntry& b) {
    const std::string la = Lower(a.name), lb = Lower(b.name);
    // Names are compared case-insensitively, with a byte comparison breaking ties: "B.h" and "b.h"
    // are equal in lowercase, and "B.h" sorts first.
    return la != lb ? la < lb : a.name < b.name;
  });
  for (const host::DirEntry& entry : entries) {
    const std::string path = host::JoinPath(dir, entry.name);
    if (entry.is_directory) {
      // Depth first: a subdirectory's files take the place of its name in the order.
      ScanDirectory(walk, path, files);
    } else {
      AddFile(path, files);
    }
  }
}

// Writes the listing of the kept enums, to the open candidate header for kind 2, else to the debug file
// of its own; kind 3 leaves the comma out after the screen identifiers.
bool WriteListing(const std::vector<SourceFile>& files, const std::string& debug_file, SourceKind kind,
                  std::FILE* candidate_header) {
  std::cout << "Output debug for " << debug_file << "\n";
  std::string text;
  // A single-file source ends screen identifiers without a comma; every other kind, and every
  // event identifier, ends with one.
  const char* screen_end = kind == SourceKind::kFile ? "\r\n" : ",\r\n";
  for (const SourceFile& file : files) {
    // Each file starts with a blank line and "//path", each enum with two blank lines, and each
    // identifier is indented by two blanks, as in "\r\n//path\r\n\r\n\r\n  SCR_APP=APP_BASE,\r\n".
    text += "\r\n//" + file.path + "\r\n";
    for (const CandidateEnum& e : file.enums) {
      text += "\r\n\r\n";
      // Declaration order, so that a compiler gives each identifier the value it has in its source.
      for (const CandidateEnum::Id& id : e.ids) {
        // Dropped identifiers do not appear in the listing.
        if (id.role == CandidateEnum::Role::kScreen) text += "  " + id.text + screen_end;
        if (id.role == CandidateEnum::Role::kEvent) text += "  " + id.text + ",\r\n";
      }
    }
  }
  // The text is built whole and then written once, either into the caller's open header at its
  // current position or as a file of its own.
  const bool ok = candidate_header ? std::fwrite(text.data(), 1, text.size(), candidate_header) == text.size()
                                   : WriteOutput(debug_file, text);
  if (!ok) std::cout << "Can't create debug for " << debug_file << "\n";
  return ok;
}

// An enum under construction, with its names indexed.
struct EnumBuilder {
  // Enumerators in first-seen order; `index` maps each name to its position in this vector.
  std::vector<std::pair<Ident, int32_t>> enumerators;
  std::map<std::string, size_t, std::less<>> index;

  std::optional<int32_t> Find(std::string_view name) const {
    auto it = index.find(name);
    if (it == index.end()) return std::nullopt;
    return enumerators[it->second].second;
  }
  // A name already built takes the new value.
  void Set(const std::string& name, int32_t value) {
    // A new name is appended, while a repeated one keeps its first position and only takes the new
    // value, with a warning.
    auto [it, added] = index.try_emplace(name, enumerators.size());
    if (added) {
      enumerators.emplace_back(Ident(name), value);
    } else {
      std::cout << "Warning: " << name << " has existed. Replace with new value: " << value << " \n";
      enumerators[it->second].second = value;
    }
  }
};

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Drops the casts U8 ... S32 that stand as words, then every blank, tab and parenthesis.
std::string CleanIdentifier(const std::string& text) {
  std::string no_casts;
  for (size_t i = 0; i < text.size();) {
    bool cast = false;
    // Only a word start counts, so the "S32" inside "XS32" stays.
    if ((text[i] == 'U' || text[i] == 'S') && (i == 0 || !IsIdentChar(text[i - 1]))) {
      for (std::string_view width : {"8", "16", "32"}) {
        const size_t end = i + 1 + width.size();
        // The width must be followed by a blank, tab or parenthesis inside the text; "U8" at the
        // very end, or "U8x", is kept.
        if (text.compare(i + 1, width.size(), width) == 0 && end < text.size() &&
            (text[end] == ' ' || text[end] == '\t' || text[end] == '(' || text[end] == ')')) {
          i = end;
          cast = true;
          break;
        }
      }
    }
    if (!cast) no_casts += text[i++];
  }
  std::string clean;
  for (char c : no_casts) {
    if (c != ' ' && c != '\t' && c != '(' && c != ')') clean += c;
  }
  return clean;
}

// RESOURCE_BASE_X for X_BASE (and CALL_BASE_NEW, written the other way round), from the database.
std::optional<int32_t> ResolveResourceBase(std::string base, const TypeDatabase& target) {
  // "APP_BASE" loses its first "_BASE" and becomes "RESOURCE_BASE_APP". "CALL_BASE_NEW" is first
  // turned into "CALL_NEW_BASE", so it ends as "RESOURCE_BASE_CALL_NEW". A name already holding
  // RESOURCE_BASE_ is looked up as it is.
  if (base == "CALL_BASE_NEW") base = "CALL_NEW_BASE";
  if (base.find("RESOURCE_BASE_") == std::string::npos) {
    const size_t at = base.find("_BASE");
    if (at != std::string::npos) base.erase(at, 5);
    base = "RESOURCE_BASE_" + base;
  }
  return target.FindEnumValue(base);
}

std::optional<int32_t> ParseDecimal(std::string_view text) {
  // More than 10 digits cannot fit, and 10 digits fit in int64_t without overflow before the
  // INT32_MAX check. An empty text, a sign or any non-digit gives nullopt.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Resolves one enum's identifiers in declaration order with one running value, as the compiler numbers
// them: each goes into the enum of its role, a dropped screen only moves the running value on. The
// running value is absent after an error, until an explicit assignment resolves again.
void ResolveEnum(const CandidateEnum& e, const TypeDatabase& target, EnumBuilder& screens, EnumBuilder& events) {
  std::optional<int64_t> running = 0;
  for (const CandidateEnum::Id& id : e.ids) {
    const bool stored = id.role != CandidateEnum::Role::kDropped;
    EnumBuilder& built = id.role == CandidateEnum::Role::kEvent ? events : screens;
    // Event identifiers build into `events`; screen and dropped ones use `screens`, and `other` is
    // the builder not chosen.
    const EnumBuilder& other = &built == &screens ? events : screens;
    // A base named by another identifier: one of this enum's kind first, then of the other.
    auto find_built = [&](const std::string& base) {
      std::optional<int32_t> found = built.Find(base);
      return found ? found : other.Find(base);
    };
    std::ostringstream warning;
    const std::string text = CleanIdentifier(id.text);
    const size_t eq = text.find('=');
    const size_t plus = text.find('+');
    std::optional<int64_t> value;
    // The name is the whole text when there is no '='.
    std::string name = text.substr(0, eq);
    if (eq == std::string::npos && plus == std::string::npos) {
      // After an earlier failure a bare name has no value; dropped identifiers are skipped without
      // a warning.
      if (!running) {
        if (stored) std::cout << "Warning: Skip " << text << " due to the previous errors\n";
        continue;
      }
      value = running;
    } else if (eq != std::string::npos && plus == std::string::npos) {
      const std::string base = text.substr(eq + 1);
      // A plain numeric assignment such as "X=5" is rejected; only a named base is accepted here.
      if (!base.empty() && std::isdigit(static_cast<unsigned char>(base[0]))) {
        warning << "Warning: Illegal operation: " << text << "\n";
      } else if (auto found = ResolveResourceBase(base, target)) {
        value = *found;
      } else if (auto built_value = find_built(base)) {
        value = *built_value;
      } else {
        warning << "Warning: Fail to add screen enum ID, " << base << ": Resource base is unknown\n";
      }
    } else if (eq != std::string::npos && plus > eq) {
      const std::string base = text.substr(eq + 1, plus - eq - 1);
      // The offset must be plain decimal, so "+0x10" fails. "SCR_APP_MAIN=APP_BASE+1" gives 1000 +
      // 1 = 1001.
      const std::optional<int32_t> offset = ParseDecimal(std::string_view(text).substr(plus + 1));
      if (!offset) {
        warning << "Warning: Fail to add screen enum ID, " << text << ": Incompatible syntax\n";
      } else if (auto found = ResolveResourceBase(base, target)) {
        value = int64_t{*found} + *offset;
      } else if (auto built_value = find_built(base)) {
        value = int64_t{*built_value} + *offset;
      } else {
        warning << "Warning: Fail to add screen enum ID, " << base << ": Resource base is not found\n";
      }
    } else {
      warning << "Warning: Fail to add screen enum ID, " << text << ": Unknown syntax\n";
    }
    // The sum is computed in 64 bits, so a result outside int32_t is caught here instead of
    // wrapping.
    if (value && (*value < INT32_MIN || *value > INT32_MAX)) {
      warning << "Warning: Fail to add screen enum ID, " << text << ": Incompatible syntax\n";
      value.reset();
    }
    // Warnings about dropped identifiers are built but not printed.
    if (stored) std::cout << warning.str();
    // A failure leaves `running` empty, so the following bare names are skipped until an explicit
    // assignment resolves.
    running = value;
    if (!value) continue;
    if (stored) built.Set(name, static_cast<int32_t>(*value));
    // The next bare name takes value + 1: SCR_APP_MAIN at 1001 gives SCR_APP_SUB 1002. A dropped
    // identifier moves the count on as well.
    running = *value + 1;
  }
}

void WriteNewEnumDebug(const EnumInfo& e, const std::string& name) {
  std::cout << "Output debug for " << name << "\n";
  std::string text;
  // One line per enumerator, such as "SCR_APP\t=\t1000\r\n".
  for (const auto& [en, value] : e.enumerators) text += en.str() + "\t=\t" + std::to_string(value) + "\r\n";
  if (!WriteOutput(name, text)) std::cout << "Can't create debug for " << name << "\n";
}

void StoreEnum(const char* name, EnumBuilder& built, Database& db, const std::string& debug_file) {
  TypeDatabase& target = db.target_types;
  // `built` is moved from when the enum is new, so callers must read its count before this call.
  auto [it, inserted] = target.enums.try_emplace(Ident(name));
  EnumInfo& stored = it->second;
  bool added = false;
  if (inserted) {
    stored.name = name;
    stored.enumerators = std::move(built.enumerators);
    added = !stored.enumerators.empty();
  } else {
    // An existing enum keeps its values and only gains names it does not hold; a repeated name
    // keeps the stored value.
    std::map<std::string_view, bool> held;
    for (const auto& en : stored.enumerators) held[en.first.view()] = true;
    for (auto& en : built.enumerators) {
      if (held.count(en.first.view())) continue;
      stored.enumerators.push_back(en);
      added = true;
    }
  }
  stored.size = 4;
  stored.align = 0;
  // These values overwrite any value of the same name already in enum_values.
  for (const auto& [en, value] : stored.enumerators) target.enum_values.insert_or_assign(en, value);
  // The debug file is written only when this call added enumerators.
  if (added) WriteNewEnumDebug(stored, debug_file + "_new.DBG");
  // The PC model receives a full copy of the target enum, so both models agree.
  db.pc_types.enums.insert_or_assign(it->first, stored);
}

}  // namespace

// Case-insensitive: "AppDefs.h" matches through the "defs.h" suffix.
bool IsMmiSourceName(const std::string& name) {
  const std::string lower = Lower(name);
  for (const char* end : {"defs.h", "def.h", "enum.h"}) {
    if (lower.ends_with(end)) return true;
  }
  return std::find(std::begin(kFixedNames), std::end(kFixedNames), lower) != std::end(kFixedNames);
}

std::vector<SourceFile> ScanSources(const std::vector<std::string>& sources, SourceKind kind) {
  std::vector<SourceFile> files;
  // A single-file source reads only sources[0]; an empty first entry gives no files.
  if (kind == SourceKind::kFile) {
    if (!sources.empty() && !sources[0].empty()) AddFile(sources[0], files);
    return files;
  }
  // One walk for all the trees: a directory named twice, or inside another tree, is read once.
  host::DirectoryWalk walk;
  // At most kMaxSources entries are read, and empty ones are skipped.
  for (size_t i = 0; i < sources.size() && i < kMaxSources; ++i) {
    if (sources[i].empty()) continue;
    std::cout << "Search MMI def files from " << sources[i] << "\n";
    ScanDirectory(walk, sources[i], files);
  }
  return files;
}

void AddToDatabase(const std::vector<SourceFile>& files, Database& db, const std::string& debug_file) {
  EnumBuilder screens, events;
  for (const SourceFile& file : files) {
    // All files resolve into the same two builders before anything is stored, so an identifier
    // from an earlier file can serve as the base of a later one.
    for (const CandidateEnum& e : file.enums) ResolveEnum(e, db.target_types, screens, events);
  }
  const size_t screen_count = screens.enumerators.size();
  const size_t event_count = events.enumerators.size();
  StoreEnum("mmi_screen_id_brix_enum", screens, db, debug_file);
  std::cout << "Screen id has been added into the database: " << screen_count << " enums\n";
  StoreEnum("mmi_event_id_brix_enum", events, db, debug_file);
  std::cout << "Event id has been added into the database: " << event_count << " enums\n";
  // The PC enum_values becomes a whole copy of the target's after both stores.
  db.pc_types.enum_values = db.target_types.enum_values;
}

bool Collect(const std::vector<std::string>& sources, Database* db, const std::string& debug_file,
             SourceKind kind, std::FILE* candidate_header) {
  const std::vector<SourceFile> files = ScanSources(sources, kind);
  // The candidate header is passed on only for that kind; for other kinds it is ignored and the
  // listing goes to `debug_file`.
  const bool listed = WriteListing(files, debug_file, kind, kind == SourceKind::kCandidateHeader ? candidate_header : nullptr);
  // A failed listing fails the call only for a candidate header; otherwise the database is still
  // updated and the call returns true.
  if (!listed && kind == SourceKind::kCandidateHeader) return false;
  // A candidate header or a null `db` ends the call after the listing.
  if (kind == SourceKind::kCandidateHeader || !db) return true;
  AddToDatabase(files, *db, debug_file);
  return true;
}

}  // namespace brix::mmi
