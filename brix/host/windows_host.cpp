// The host services of a Windows machine, over the wide-character (UTF-16) Win32 API; brix's own
// strings are UTF-8 and are converted at this boundary.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>

#include "host.h"

namespace brix::host {
namespace {

// The first call measures the UTF-16 length and the second fills the string. The length is passed
// explicitly, so no terminating zero enters the result. Empty text returns early because a
// zero-length conversion reports failure.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// A length of -1 makes the count include the terminating zero, so 1 means an empty string and 0 a
// failure. Both give "".
std::string Narrow(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), n, nullptr, nullptr);
  narrow.pop_back();  // the terminating zero
  return narrow;
}

// Search handles from FindFirstFileExW are closed with FindClose, not CloseHandle, hence this
// deleter.
struct FindCloser {
  void operator()(HANDLE h) const { FindClose(h); }
};

class WindowsHost : public Host {
 public:
  ListStatus List(const std::string& pattern, std::vector<DirEntry>& entries) override {
    entries.clear();
    const auto [dir, name] = SplitListPattern(pattern);
    // Every entry is listed and matched here, as the other hosts do: the system's own matching also
    // matches short 8.3 names and treats "<", ">" and '"' as wildcards.
    WIN32_FIND_DATAW data;
    // The directory part is joined straight to "*". FindExInfoBasic leaves out the short names,
    // which are never matched here.
    HANDLE h = FindFirstFileExW(Widen(dir + "*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) {
      // No entry at all (a drive's empty root) is an empty listing; anything else is a failure.
      return GetLastError() == ERROR_FILE_NOT_FOUND ? ListStatus::kOk : ListStatus::kFailed;
    }
    // From here the search handle is closed on every return.
    std::unique_ptr<void, FindCloser> find(h);
    do {
      const std::string entry = Narrow(data.cFileName);
      if (WildcardMatch(name, entry)) {
        // A device attribute marks the entry as neither a file nor a folder, as the POSIX listing
        // does for devices and pipes.
        entries.push_back({entry, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0});
      }
    } while (FindNextFileW(h, &data));
    // FindNextFileW returns false both at the end and on an error. Only ERROR_NO_MORE_FILES means
    // the listing is complete.
    return GetLastError() == ERROR_NO_MORE_FILES ? ListStatus::kOk : ListStatus::kFailed;
  }

  bool Identify(const std::string& path, FileId& id) override {
    // A directory opens only with backup semantics; no access right is needed to read the identity.
    const HANDLE h = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!known) return false;
    // The identity is the volume serial number and the 64-bit file index made from its two halves.
    id = FileId{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return true;
  }

  std::string CurrentDirectory() override {
    // Called with no buffer, it returns the size needed including the terminating zero. The second
    // call writes the path, and Narrow stops at the first zero.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::wstring dir(size, L'\0');
    if (GetCurrentDirectoryW(size, dir.data()) == 0) return {};
    return Narrow(dir.c_str());
  }

  bool Run(const std::vector<std::string>& argv, int& exit_status) override {
    if (argv.empty()) return false;
    // Windows passes one command line that the child splits again. CreateProcessW may write into
    // this buffer, so it is a mutable string.
    std::wstring line = Widen(WindowsCommandLine(argv));

    // The child shares this process's standard handles and inherits nothing else.
    STARTUPINFOEXW start{};
    start.StartupInfo.cb = sizeof start;
    start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    start.StartupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.StartupInfo.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.StartupInfo.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::vector<HANDLE> handles;
    // A standard handle is listed once even when two of them are the same, for example when output
    // and error go to one console. Null and invalid handles are skipped. Only the handles that
    // could be made inheritable go into the list.
    for (HANDLE std_handle : {start.StartupInfo.hStdInput, start.StartupInfo.hStdOutput, start.StartupInfo.hStdError}) {
      if (std_handle == nullptr || std_handle == INVALID_HANDLE_VALUE) continue;
      if (std::find(handles.begin(), handles.end(), std_handle) != handles.end()) continue;
      if (SetHandleInformation(std_handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) handles.push_back(std_handle);
    }
    std::unique_ptr<char[]> attribute_memory;
    DWORD flags = 0;
    // PROC_THREAD_ATTRIBUTE_HANDLE_LIST limits inheritance to the listed handles, so other
    // inheritable handles of this process do not reach the child.
    if (!handles.empty()) {
      SIZE_T size = 0;
      // This sizing call fails by design and only reports how much memory the list needs.
      InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
      attribute_memory = std::make_unique<char[]>(size);
      auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_memory.get());
      if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
      if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                     handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
        DeleteProcThreadAttributeList(attributes);
        return false;
      }
      start.lpAttributeList = attributes;
      flags = EXTENDED_STARTUPINFO_PRESENT;
    }

    PROCESS_INFORMATION child{};
    // Inheritance is asked for only when a handle list limits it. With no list, the child inherits
    // nothing.
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, !handles.empty(), flags,
                                        nullptr, nullptr, &start.StartupInfo, &child);
    // The attribute list is released whether or not the process started. Its memory goes with
    // attribute_memory afterwards.
    if (start.lpAttributeList) DeleteProcThreadAttributeList(start.lpAttributeList);
    if (!started) return false;
    // Only the process handle is needed to wait for the child and read its exit code.
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    // The DWORD exit code is taken as int, so exit(-1) in the child reads as -1.
    exit_status = static_cast<int>(code);
    return true;
  }
};

}  // namespace

Host& RealHost() {
  static WindowsHost host;
  return host;
}

// The UTF-8 name becomes a wide path, so names outside the ANSI code page survive.
std::filesystem::path FilePath(const std::string& name) { return std::filesystem::path(Widen(name)); }

std::FILE* OpenFile(const std::string& name, const char* mode) {
  const std::wstring path = Widen(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A directory is refused. A name that does not exist passes on, so that a write mode can create
  // it.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  return _wfopen(path.c_str(), Widen(mode).c_str());
}

std::FILE* OpenFilePath(const std::filesystem::path& path, const char* mode) {
  return _wfopen(path.c_str(), Widen(mode).c_str());
}

char PathSeparator() { return '\\'; }

bool PrepareConsole() {
  // Only a console window has a code page; redirected output carries the UTF-8 bytes unchanged.
  DWORD mode = 0;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // SetConsoleOutputCP failing is reported as false. Output that is not a console returns true
  // untouched.
  if (out != INVALID_HANDLE_VALUE && out != nullptr && GetConsoleMode(out, &mode)) return SetConsoleOutputCP(CP_UTF8) != 0;
  return true;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  // localtime_s takes the result first and the time second, the reverse of the C11 function of
  // that name.
  localtime_s(&local, &when);
  return local;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  // The argv handed to main is in the ANSI code page. Re-splitting the wide command line gives
  // exact UTF-8 arguments, and the narrow argv is used only when that split fails.
  std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), LocalFree);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(Narrow(wide.get()[i]));
  return args;
}

}  // namespace brix::host
