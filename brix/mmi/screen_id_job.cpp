// The -src job: prologue, the collection's listing, closing line.
#include "screen_id_job.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "host.h"
#include "mmi_collection.h"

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

// Writes `text` to a new file (mode "wb") or appends it ("ab"); false when the file cannot be opened.
bool WriteText(const std::string& name, const char* mode, const char* text, bool& written) {
  std::FILE* file = host::OpenFile(name, mode);
  if (!file) return false;
  const std::string_view view(text);
  written = std::fwrite(view.data(), 1, view.size(), file) == view.size();
  if (std::fclose(file) != 0) written = false;
  return true;
}

}  // namespace

int ScreenIdJob(int argc, char** argv) {
  if (argc < kMinArgs || argc > kMaxArgs) return -1;
  const std::string output = argv[2];
  std::vector<std::string> sources;
  for (int i = 3; i < argc; ++i) sources.push_back(host::DirectoryArgument(argv[i]));

  bool written = false;
  if (!WriteText(output, "wb", kPrologue, written) || !written) {
    std::cout << std::flush;
    std::fprintf(stderr, "Fail to open %s\n", output.c_str());
    return -2;
  }
  if (!mmi::Collect(sources, nullptr, output, mmi::SourceKind::kCandidateHeader)) {
    std::cerr << "Error: Fail to parse screen IDs" << std::endl;
    return -3;
  }
  if (!WriteText(output, "ab", kClosing, written) || !written) {
    std::cout << std::flush;
    std::fprintf(stderr, "Fail to reopen %s\n", output.c_str());
    return -4;
  }
  return 0;
}

}  // namespace brix
