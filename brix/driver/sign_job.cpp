// The -sign job.
#include "sign_job.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "check_file.h"
#include "host.h"
#include "jobs.h"

namespace brix {
namespace {

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Searching resumes after each match, so matches never overlap: "%s%s" counts 2.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Exits straight away after flushing standard output. Statuses passed here skip Dispatch's
// protocol, so -1 becomes the exit status rather than triggering the usage text.
[[noreturn]] void EndProcess(int status) {
  std::cout.flush();
  std::exit(status);
}

}  // namespace

// Requires exactly one %s. The line is plain substitution; argv splits the template on spaces and
// tabs outside double quotes and drops the quotes. The file goes inside its word unsplit: with
// template tool -k "a b" %s and file x.bin, argv is {tool, -k, a b, x.bin}.
bool ComposeSignCommand(const std::string& templ, const std::string& file, SignCommand& command,
                        std::string& error) {
  command = SignCommand{};
  if (CountOf(templ, "%s") != 1) {
    error = "The signing command \"" + templ + "\" must contain exactly one %s.";
    return false;
  }
  const size_t at = templ.find("%s");
  command.line = templ.substr(0, at) + file + templ.substr(at + 2);

  std::string word;
  bool in_word = false, quoted = false;
  for (size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    if (c == '"') {
      // Setting in_word on a quote lets "" produce an empty argument.
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) command.argv.push_back(word);
      word.clear();
      in_word = false;
    } else if (i == at) {
      word += file;
      ++i;
      in_word = true;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted) {
    error = "The signing command \"" + templ + "\" has an unclosed quotation mark.";
    return false;
  }
  if (in_word) command.argv.push_back(word);
  // Rejects a template with no words, or one whose first word is empty, such as "" %s.
  if (command.argv.empty() || command.argv[0].empty()) {
    error = "The signing command \"" + templ + "\" names no program.";
    return false;
  }
  return true;
}

int SignJob(int argc, char** argv) {
  // Exits directly when the file is missing or Verify refuses it, but returns -2 when the command
  // cannot be composed.
  if (argc != 3) return -1;
  const std::string name = argv[2];
  if (!host::Host::Current().Exists(name)) {
    std::cerr << "File " << name << " does not exist." << std::endl;
    EndProcess(-1);
  }
  if (Verify(name) != 0) {
    std::printf("This file is not allowed to be signed\n");
    EndProcess(-2);
  }
  // The environment variable, when set, replaces the default command template.
  const char* configured = std::getenv(kSignCommandVariable);
  const std::string templ = configured ? configured : kDefaultSignCommand;
  SignCommand command;
  std::string error;
  if (!ComposeSignCommand(templ, host::ToolPath(name), command, error)) {
    std::cerr << "Error: " << error << std::endl;
    return -2;
  }
  // The line shows the name as the user typed it; the tool gets it with host separators.
  command.line = templ.substr(0, templ.find("%s")) + name + templ.substr(templ.find("%s") + 2);
  std::printf("CMD: %s\n", command.line.c_str());
  std::fflush(stdout);
  int status = 0;
  // Fails only when the tool could not be started; its own exit status is ignored.
  if (!host::Host::Current().Run(command.argv, status)) {
    std::printf("Fail to create process: %s\r\n", command.line.c_str());
    EndProcess(-2);
  }
  // The tool's own exit status is not examined.
  std::printf("Sign completes\n");
  return 0;
}

}  // namespace brix
