// State shared by the routing-file scanner and grammar for one parse.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database.h"
#include "language.h"

namespace brix {

struct RoutingContext {
  std::map<uint32_t, ModuleInfo>* modules = nullptr;
  ErrorSink errors;  // "LINE: MESSAGE" lines
  int line = 1;       // every line end the scanner consumes adds 1
  std::vector<std::string> texts;    // the text of every name token, indexed by its semantic value
  std::vector<std::string> pending;  // the names of the section being read
  // The first module of each name in ascending id order, built on the first lookup.
  std::unordered_map<std::string_view, ModuleInfo*> by_name;
  bool indexed = false;

  // Starts a parse that marks the modules of `modules`.
  void Reset(std::map<uint32_t, ModuleInfo>& modules, ErrorSink sink);
  void Report(std::string_view message);
  // Marks the pending names as MNT modules, reporting the unknown ones; empties the list.
  void MarkPending();
  void CountLines(const char* text, int length) {
    for (int i = 0; i < length; ++i) line += text[i] == '\n';
  }
};

}  // namespace brix
