// The tools' file system on Windows. Names are UTF-8 inside the tools; here
// alone they become UTF-16 for the wide calls, so that a name outside the
// ANSI code page names its own file and never one whose name the page's
// best fit makes of it.
#include "file_platform_win32.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>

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
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kPathMissing : kPathOther;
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
  const int fd = _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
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
