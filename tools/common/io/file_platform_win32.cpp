// The tools' file system on Windows. Names are UTF-8 inside the tools; here
// alone they become UTF-16 for the wide calls, so that a name outside the
// ANSI code page names its own file and never one whose name the page's
// best fit makes of it.
#include "file_platform_win32.h"

#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <windows.h>

#include <new>

#include "file_platform.h"

namespace zamo {

bool Utf8ToUtf16(const char* text, std::wstring& wide) {
  wide.clear();
  if (!text[0]) return true;
  // -1: the terminator is converted and counted too.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &wide[0], length) != length) {
    wide.clear();
    return false;
  }
  wide.pop_back();
  return true;
}

std::string Utf16ToUtf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], length, nullptr, nullptr);
  text.pop_back();
  return text;
}

namespace {

// `path` as the wide calls take it; false, with errno set as an open of a
// bad name sets it, when it is not UTF-8.
bool WidePath(const char* path, std::wstring& wide) {
  if (Utf8ToUtf16(path, wide)) return true;
  errno = EINVAL;
  return false;
}

// errno for the system's last error, as the C runtime's own calls set it
// for the errors a file's making meets.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EINVAL;
  }
}

// The temporary files an interruption removes (see
// PlatformMarkTemporaryFile). The console's handler runs on a thread of its
// own while the run goes on, so the marks are shared under a lock.
const int kTemporaryMarks = 4;
std::wstring g_marks[kTemporaryMarks];  // empty: free
bool g_marks_ready = false;
int g_marks_held = 0;
CRITICAL_SECTION g_marks_lock;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  EnterCriticalSection(&g_marks_lock);
  // The run may be writing the file still: it was made with FILE_SHARE_DELETE,
  // so it is deleted now and gone when the exit closes it.
  for (const std::wstring& path : g_marks) {
    if (!path.empty()) DeleteFileW(path.c_str());
  }
  // The status with which the console's default handling ends the process.
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

PathKind InspectPath(const char* path, FileIdentity& identity) {
  // No access asked for: this opens files that others hold open for writing,
  // directories (with backup semantics) and devices such as NUL alike.
  std::wstring wide;
  // No file has a name that is not UTF-8 here, so there is nothing to find.
  if (!WidePath(path, wide)) return kPathMissing;
  HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A name no file can have ("*.vtt", a pattern that matched nothing)
    // names nothing either; its reading then says why.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ? kPathMissing
                                                                                                         : kPathOther;
  }
  PathKind kind = kPathOther;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    identity.volume = info.dwVolumeSerialNumber;
    identity.file = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    kind = kPathRegularFile;
  }
  CloseHandle(handle);
  return kind;
}

FILE* PlatformCreateNewFile(const char* path, const char* /*like*/) {
  std::wstring wide;
  if (!WidePath(path, wide)) return nullptr;
  // Others may delete it while it is open (FILE_SHARE_DELETE): the
  // interruption's handler removes a temporary file the run is writing.
  // A handle made so is not inherited.
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

FILE* PlatformOpenForReading(const char* path) {
  std::wstring wide;
  return WidePath(path, wide) ? _wfopen(wide.c_str(), L"rb") : nullptr;
}

bool PlatformSeekFile(FILE* file, uint64_t offset) {
  return offset <= uint64_t(INT64_MAX) && _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

bool PlatformRemove(const char* path) {
  std::wstring wide;
  return WidePath(path, wide) && _wremove(wide.c_str()) == 0;
}

bool PlatformIsDirectory(const char* path) {
  std::wstring wide;
  if (!WidePath(path, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PlatformDirectoryIdentity(const char* path, FileIdentity& identity) {
  std::wstring wide;
  if (!WidePath(path, wide)) return false;
  HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool directory =
      GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  if (directory) {
    identity.volume = info.dwVolumeSerialNumber;
    identity.file = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  CloseHandle(handle);
  return directory;
}

// _wmkdir, unlike CreateDirectoryW, sets errno as the POSIX call does.
bool PlatformMakeDirectory(const char* path) {
  std::wstring wide;
  return WidePath(path, wide) && _wmkdir(wide.c_str()) == 0;
}

bool PlatformRegularFileSize(FILE* file, uint64_t& bytes) {
  struct _stati64 st;
  if (_fstati64(_fileno(file), &st) != 0 || !(st.st_mode & _S_IFREG) || st.st_size < 0) return false;
  bytes = static_cast<uint64_t>(st.st_size);
  return true;
}

bool PlatformSyncFile(FILE* file) {
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != 0;
}

bool PlatformRenameOver(const char* from, const char* to) {
  // rename() fails on Windows when `to` exists.
  std::wstring wide_from, wide_to;
  if (!WidePath(from, wide_from) || !WidePath(to, wide_to)) return false;
  return MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool PlatformIsUnmatchedPattern(const char* path) { return strpbrk(path, "*?") != nullptr; }

int PlatformMarkTemporaryFile(const char* path) {
  std::wstring wide;
  // Without the memory for the name the file is only left unmarked: the
  // run that made it goes on, and removes it on a failure as ever.
  try {
    if (!Utf8ToUtf16(path, wide) || wide.empty()) return -1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (!g_marks_ready) {
    InitializeCriticalSection(&g_marks_lock);
    g_marks_ready = true;
  }
  EnterCriticalSection(&g_marks_lock);
  int taken = -1;
  for (int i = 0; i < kTemporaryMarks && taken < 0; ++i) {
    if (!g_marks[i].empty()) continue;
    g_marks[i].swap(wide);
    taken = i;
    if (g_marks_held++ == 0) SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  }
  LeaveCriticalSection(&g_marks_lock);
  return taken;
}

void PlatformUnmarkTemporaryFile(int mark) {
  if (mark < 0 || mark >= kTemporaryMarks || !g_marks_ready) return;
  EnterCriticalSection(&g_marks_lock);
  if (!g_marks[mark].empty()) {
    g_marks[mark].clear();
    if (--g_marks_held == 0) SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  }
  LeaveCriticalSection(&g_marks_lock);
}

unsigned long PlatformProcessId() { return GetCurrentProcessId(); }

std::string PlatformNarrowNameToUtf8(const std::string& name) {
  if (name.empty()) return name;
  // Bytes that are no character of the ANSI code page become U+FFFD here,
  // the platform's own default for them.
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  if (length <= 0) return "\xEF\xBF\xBD";
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), &wide[0], length);
  return Utf16ToUtf8(wide.c_str());
}

}  // namespace zamo
