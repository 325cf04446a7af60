// The layer-1 validation job (-l1v): walks a tree of validation files (names ending in "L1V") and
// appends their validations to the database as L1PointGroup records.
#include <algorithm>
#include <iostream>

#include "database_job.h"
#include "host.h"
#include "jobs.h"
#include "l1v_validation.h"

namespace brix {
namespace {

bool IsValidationFile(const std::string& name) {
  if (name.size() < 3) return false;
  std::string tail = name.substr(name.size() - 3);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == "L1V";
}

// "[" and "]" of a title become "(" and ")" so that only the labels carry brackets.
std::string LabelledTitle(const std::string& label, std::string title) {
  std::replace(title.begin(), title.end(), '[', '(');
  std::replace(title.begin(), title.end(), ']', ')');
  return label + title;
}

class ValidationWalk {
 public:
  explicit ValidationWalk(Database& db) : db_(db) {}

  bool failed() const { return failed_; }

  // Walks `directory`; the validations read in it are labelled with `label`.
  // Returns false when a file could not be opened or parsed.
  bool Walk(const std::string& directory, const std::string& label) {
    std::vector<host::DirEntry> entries;
    if (walk_.List(directory, "*.*", true, IsValidationFile, entries) != host::ListStatus::kOk) {
      // A directory that cannot be listed would lose its validations without a word.
      std::cerr << "Couldn't find next layer 1 validaiton file." << std::endl;
      failed_ = true;
      return true;
    }
    std::sort(entries.begin(), entries.end(),
              [](const host::DirEntry& a, const host::DirEntry& b) { return a.name < b.name; });
    std::vector<std::pair<size_t, size_t>> own;  // ranges of l1_points read from this directory's files
    for (const host::DirEntry& entry : entries) {
      if (entry.is_directory) {
        if (!Walk(host::JoinPath(directory, entry.name), label + "[" + entry.name + "]")) {
          failed_ = true;
          return false;
        }
      } else {
        const size_t before = db_.module_table.l1_points.size();
        if (!ParseFile(host::JoinPath(directory, entry.name))) {
          failed_ = true;
          return false;
        }
        own.emplace_back(before, db_.module_table.l1_points.size());
      }
    }
    std::cout << total_ << " layer 1 validation files parsed" << std::endl;
    if (!label.empty()) {
      for (const auto& [begin, end] : own) {
        for (size_t i = begin; i < end; ++i) {
          L1PointGroup& group = db_.module_table.l1_points[i];
          group.title = LabelledTitle(label, group.title);
        }
      }
    }
    return true;
  }

 private:
  bool ParseFile(const std::string& path) {
    std::string text;
    if (!l1::ReadTextFile(path, text)) {
      std::cerr << "Open file " << path << " failed." << std::endl;
      return false;
    }
    std::cout << "Parsing file \"" << path << "\"." << std::endl;
    int validations = 0;
    const int errors = l1::ParseValidations(text, path, position_, db_,
                                            [](const std::string& line) { std::cerr << line << std::endl; },
                                            validations);
    if (errors != 0) return false;
    total_ += validations;
    return true;
  }

  Database& db_;
  host::DirectoryWalk walk_;
  l1::ValidationPosition position_;
  int total_ = 0;
  bool failed_ = false;
};

bool ValidationSteps(Database& db, const std::string& directory) {
  const TypeDatabase& types = db.target_types;
  if (!l1::FindIdEnum(types, types.ModuleEnumName())) {
    std::cerr << "Incorrect information file. module ID definition is not included." << std::endl;
    return false;
  }
  if (!l1::FindIdEnum(types, types.SapEnumName())) {
    std::cerr << "Incorrect information file. sap ID definition is not included." << std::endl;
    return false;
  }
  if (!l1::FindIdEnum(types, types.MsgEnumName())) {
    std::cerr << "Incorrect information file. msg ID definition is not included." << std::endl;
    return false;
  }
  ValidationWalk walk(db);
  walk.Walk(directory, "");
  return !walk.failed();
}

}  // namespace

int L1ValidationJob(int argc, char** argv) {
  if (argc != 5) return -1;
  DatabaseJobSpec job;
  job.output_file = argv[2];
  job.info_file = argv[3];
  const std::string directory = host::DirectoryArgument(argv[4]);
  job.directories = {directory};
  job.verify_and_seal = true;
  job.quote_output = false;
  return RunDatabaseJob(job, [&directory](Database& db) { return ValidationSteps(db, directory); });
}

}  // namespace brix
