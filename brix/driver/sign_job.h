// The -sign job: runs the external signing tool on a database whose check file still matches.
#pragma once

#include <string>
#include <vector>

namespace brix {

inline constexpr const char* kSignCommandVariable = "BRIX_SIGN_COMMAND";
inline constexpr const char* kDefaultSignCommand = "Keystave %s";

struct SignCommand {
  std::vector<std::string> argv;  // the words, "%s" replaced by the file name inside its word
  std::string line;               // the template with "%s" replaced, as shown to the user
};

// Splits the template into words (blanks separate, double quotes group and are removed) and puts the
// file name in place of "%s" as part of one argument. False with `error` set when the template does
// not hold exactly one "%s", has an unclosed quotation mark or names no program.
bool ComposeSignCommand(const std::string& templ, const std::string& file, SignCommand& command,
                        std::string& error);

}  // namespace brix
