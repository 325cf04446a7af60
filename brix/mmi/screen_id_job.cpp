// The -src job: prologue, the collection's listing, closing line.
#include "screen_id_job.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "host.h"
#include "mmi_collection.h"
#include "output_file.h"

namespace brix {
namespace {

constexpr int kMinArgs = 4;
constexpr int kMaxArgs = 13;

constexpr const char kPrologue[] =
    "#include \"MMI_features.h\"\n"
    "#ifdef CORVINE_MMI\n"
    "#include \"TarvelDataTypes.h\"\n"
    "#else\n"
    "#include \"MMIDataType.h\"\n"
    "#endif\n\n"
    "typedef enum {\n";
constexpr const char kClosing[] = "} ENUM_SCREEN_ID_CANDIDATES_SET;\n\r\n";

bool Put(std::FILE* file, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

int ScreenIdJob(int argc, char** argv) {
  if (argc < kMinArgs || argc > kMaxArgs) return -1;
  const std::string output = argv[2];
  std::vector<std::string> sources;
  for (int i = 3; i < argc; ++i) sources.push_back(host::DirectoryArgument(argv[i]));

  // The header is written whole to a temporary file and replaces the previous one only at the end.
  host::OutputFile out(output, "wb");
  if (!out || !Put(out.get(), kPrologue)) {
    std::cout << std::flush;
    std::fprintf(stderr, "Fail to open %s\n", output.c_str());
    return -2;
  }
  if (!mmi::Collect(sources, nullptr, output, mmi::SourceKind::kCandidateHeader, out.get())) {
    std::cerr << "Error: Fail to parse screen IDs" << std::endl;
    return -3;
  }
  if (!Put(out.get(), kClosing) || !out.Commit()) {
    std::cout << std::flush;
    std::fprintf(stderr, "Fail to reopen %s\n", output.c_str());
    return -4;
  }
  return 0;
}

}  // namespace brix
