// The trace-file counting job (-rle).
#include "trace_count_job.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "flat_table.h"
#include "host.h"
#include "output_file.h"

namespace brix {
namespace {

constexpr size_t kMaxRun = 127;
constexpr unsigned char kCountBase = 0x80;
constexpr size_t kChunk = 1 << 20;

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// The string table: each distinct content once, with its written form ("NULL" for the empty content
// is decided by the caller). The slots keep the hashes, and the texts lie side by side in one arena,
// so that a line's lookup touches a slot and then the text it compares.
class FormTable {
 public:
  FormTable() { slots_.Reserve(512); }

  // The written form of `content`, encoded and stored when it is new.
  std::string_view Find(std::string_view content) {
    const uint64_t hash = std::hash<std::string_view>{}(content) | 1;  // 0 marks an empty slot
    const auto [slot, added] = slots_.FindOrAdd(hash, [&](const Slot& s) {
      const Entry& e = entries_[s.entry];
      return s.key_hash == hash && e.content_size == content.size() &&
             std::memcmp(arena_.data() + e.content, content.data(), content.size()) == 0;
    });
    if (!added) {
      const Entry& e = entries_[slot->entry];
      return std::string_view(arena_).substr(e.form, e.form_size);
    }
    Entry e;
    e.content = arena_.size();
    e.content_size = content.size();
    arena_.append(content);
    e.form = arena_.size();
    AppendRunLength(content, arena_);
    e.form_size = arena_.size() - e.form;
    *slot = Slot{hash, entries_.size()};
    entries_.push_back(e);
    return std::string_view(arena_).substr(e.form, e.form_size);
  }

  size_t size() const { return entries_.size(); }

 private:
  struct Slot {
    uint64_t key_hash;
    size_t entry;
    bool empty() const { return key_hash == 0; }
    uint64_t hash() const { return key_hash; }
  };
  struct Entry {
    size_t content, content_size, form, form_size;
  };

  FlatTable<Slot> slots_;
  std::vector<Entry> entries_;
  std::string arena_;
};

// Rewrites the lines of one file into a buffered output.
class TraceCounter {
 public:
  explicit TraceCounter(std::FILE* out) : out_(out) { buffer_.reserve(2 * kChunk); }

  // One line without its line end; it is written with one.
  void Line(std::string_view line) {
    const size_t p = line.find('"');
    if (p == std::string_view::npos) {
      buffer_.append(line);
      buffer_ += '\n';
    } else {
      ++traces_;
      std::string_view content = line.substr(p + 1);
      content = content.substr(0, content.find('"'));  // to the end of the line without a closing mark
      buffer_.append(line.substr(0, p));
      const std::string_view form = forms_.Find(content);
      if (content.empty()) {
        buffer_ += "NULL\n";
      } else {
        buffer_ += '"';
        buffer_ += form;
        buffer_ += "\"\n";
      }
    }
    if (buffer_.size() >= kChunk) Flush();
  }

  // False when a write failed.
  bool Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
    buffer_.clear();
    return !failed_;
  }

  long long traces() const { return traces_; }
  size_t kinds() const { return forms_.size(); }

 private:
  std::FILE* out_;
  std::string buffer_;
  FormTable forms_;
  long long traces_ = 0;
  bool failed_ = false;
};

// Feeds every line of `in` to `counter`, a last line without its line end included; lines of any length
// are taken whole. False on a read error.
bool ReadLines(std::FILE* in, TraceCounter& counter) {
  std::unique_ptr<char[]> chunk(new char[kChunk]);
  std::string partial;  // the start of a line that continues in the next chunk
  size_t got;
  while ((got = std::fread(chunk.get(), 1, kChunk, in)) > 0) {
    const char* p = chunk.get();
    const char* end = p + got;
    while (const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
      if (partial.empty()) {
        counter.Line(std::string_view(p, static_cast<size_t>(nl - p)));
      } else {
        partial.append(p, nl);
        counter.Line(partial);
        partial.clear();
      }
      p = nl + 1;
    }
    partial.append(p, end);
  }
  if (std::ferror(in)) return false;
  if (!partial.empty()) counter.Line(partial);
  return true;
}

}  // namespace

void AppendRunLength(std::string_view content, std::string& out) {
  size_t i = 0;
  while (i < content.size()) {
    const char c = content[i];
    size_t run = 1;
    while (i + run < content.size() && content[i + run] == c && run < kMaxRun) ++run;
    if (run >= 2 || static_cast<unsigned char>(c) > kCountBase) {
      out += static_cast<char>(kCountBase + run);
    }
    out += c;
    i += run;
  }
}

int TraceCountJob(int argc, char** argv) {
  if (argc != 4) return -1;
  const std::string output = argv[2], input = argv[3];
  if (!host::Host::Current().Exists(host::ToHostPath(input))) {
    std::cerr << input << " doesn't exist\n";
    return -2;
  }
  // The output replaces its file only when complete; one that is the input would end in nothing but
  // what the input held, so it is refused before anything is written.
  if (host::SameFile(output, input)) {
    std::cerr << "Output_File and Trace_File are the same file." << std::endl;
    return -2;
  }
  File in(host::OpenFile(input, "r"));
  host::OutputFile out(output, "w");
  std::printf("Starting reading from %s \n", input.c_str());
  if (!in || !out) {
    std::cerr << "Cannot open file \"" << (in ? output : input) << "\n";
    return -2;
  }

  TraceCounter counter(out.get());
  if (!ReadLines(in.get(), counter)) {
    std::cerr << "Error: Read file " << input << " failed." << std::endl;
    return -2;
  }
  const bool written = counter.Flush() && out.Commit();
  if (!written) {
    std::cerr << "Error: Write file " << output << " failed." << std::endl;
    return -2;
  }
  std::printf("There are %lld traces.\n", counter.traces());
  std::printf("There are %zu different kinds of traces.\n", counter.kinds());
  std::printf("%s is created.\n", output.c_str());
  return 0;
}

}  // namespace brix
