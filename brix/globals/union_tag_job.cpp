// The union-tag job (-un): one union-tag file into the database's two union-tag tables.
#include <cstdio>
#include <iostream>
#include <memory>

#include "database_job.h"
#include "host.h"
#include "jobs.h"
#include "union_tag_context.h"

namespace brix {

// argv[2], argv[3] and argv[4] are the output, info and tag files; any other count gives -1. A
// missing tag file only prints a message and returns 0, building nothing.
int UnionTagJob(int argc, char** argv) {
  if (argc != 5) return -1;
  DatabaseJobSpec job;
  job.output_file = argv[2];
  job.info_file = argv[3];
  const std::string tag_file = argv[4];
  job.error_prefix = "Error: ";
  std::cout << "Generate the Database for Union Tag Information" << std::endl;
  if (!host::Host::Current().Exists(host::ToHostPath(tag_file))) {
    std::cerr << "Error: File " << tag_file << " does not exist.No Union-Tag Information is built." << std::endl;
    return 0;
  }
  // The lambda returns true only when the grammar succeeded and no semantic message was reported.
  return RunDatabaseJob(job, [&](Database& db) {
    // The unique_ptr closes the file on every return. When the open fails it holds null, and
    // fclose is not called.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(host::OpenFile(tag_file, "r"),
                                                          &std::fclose);
    if (!file) {
      std::cerr << "Error: Open file " << tag_file << " failed." << std::endl;
      return false;
    }
    UnionTagContext context;
    // Each message goes to stderr on its own line.
    context.Reset(&db, [](const std::string& line) { std::cerr << line << std::endl; });
    int result = ParseUnionTagFile(context, file.get());
    return result == 0 && context.error_count() == 0;
  });
}

}  // namespace brix
