#include "start/win32_start.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "common/terminal_sink.h"
#include "verify/resolve.h"

namespace webtrawl::start {
namespace {

// The environment block, held only while the DOS services copy it.
struct EnvironmentBlock {
  EnvironmentBlock() : block(::GetEnvironmentStringsW()) {}
  ~EnvironmentBlock() {
    if (block != nullptr) ::FreeEnvironmentStringsW(block);
  }
  wchar_t* block;
};

std::wstring WideOf(const std::string& utf8) {
  if (utf8.empty()) return L"";
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

}  // namespace

void PrepareStandardHandles() {
  static constexpr DWORD kStd[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd <= 2; ++fd) {
    const intptr_t os_handle = ::_get_osfhandle(fd);
    // A handle that the system does not know is as closed as one that is not there; so is an
    // output handle that takes no write at all (what wine hands on for a closed descriptor).
    const HANDLE handle = reinterpret_cast<HANDLE>(os_handle);
    ::SetLastError(NO_ERROR);
    DWORD written = 0;
    const bool closed =
        os_handle == -1 || os_handle == -2 ||
        (::GetFileType(handle) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) ||
        (fd != 0 && !::WriteFile(handle, "", 0, &written, nullptr) &&
         ::GetLastError() == ERROR_INVALID_HANDLE);
    if (closed) {
      const int opened = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
      if (opened >= 0 && opened != fd) {
        ::_dup2(opened, fd);
        ::_close(opened);
      }
      ::SetStdHandle(kStd[fd], reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
    }
    ::_setmode(fd, _O_BINARY);
  }
  // Names and texts are UTF-8: a console shows them as such.
  ::SetConsoleOutputCP(CP_UTF8);
}

std::wstring ProgramPath(const wchar_t* fallback) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return fallback;
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string Utf8Of(const std::wstring& wide) {
  if (wide.empty()) return "";
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                        nullptr, nullptr);
  return utf8;
}

std::wstring CommandLineOf(const std::wstring& program, const std::vector<std::string>& args) {
  std::wstring line = program;
  for (const std::string& arg : args) {
    const std::wstring wide = WideOf(arg);
    line += L' ';
    if (wide.find(L' ') != std::wstring::npos) {
      line += L'"' + wide + L'"';
    } else {
      line += wide;
    }
  }
  return line;
}

Win32Start::OutOfMemoryEnd::OutOfMemoryEnd(Console& console, int status) {
  EndOnOutOfMemory(console, status);
}

Win32Start::Win32Start(ConsoleSink& sink, int out_of_memory_status,
                       const std::wstring& command_line)
    : console(sink),
      out_of_memory_end_(console, out_of_memory_status),
      dos(console, command_line, EnvironmentBlock().block, ProgramPath(L"webtrawl.exe")),
      files(dos, console),
      run(console) {
  // The list file never empties a page, whatever name or link it is given.
  dos.set_page_test(verify::IsHtmlName);
}

}  // namespace webtrawl::start
