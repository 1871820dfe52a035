// The tools' file system on Windows.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>

#include "file_platform.h"

PathKind InspectPath(const char* path, FileIdentity& identity) {
  // No access asked for: this opens files that others hold open for writing,
  // directories (with backup semantics) and devices such as NUL alike.
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Any other error, such as denied access, means something may be there, so the path is not
    // called missing.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kPathMissing : kPathOther;
  }
  PathKind kind = kPathOther;
  BY_HANDLE_FILE_INFORMATION info;
  // The identity is filled in only for a regular file; otherwise the caller's value stays as it
  // was.
  if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    identity.volume = info.dwVolumeSerialNumber;
    // The cast comes before the shift because the half is 32 bits wide: high 1 and low 2 give
    // 0x100000002.
    identity.file = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    kind = kPathRegularFile;
  }
  CloseHandle(handle);
  return kind;
}

FILE* PlatformCreateNewFile(const char* path, const char* /*like*/) {
  // _O_EXCL makes this fail when the path exists, and _O_BINARY keeps line ends as written.
  const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  FILE* file = _fdopen(fd, "wb");
  // Once _fdopen succeeds the descriptor belongs to the FILE, so it is closed here only on
  // failure.
  if (!file) _close(fd);
  return file;
}

FILE* PlatformOpenForReading(const char* path) { return fopen(path, "rb"); }

// On false, `bytes` is left untouched.
bool PlatformRegularFileSize(FILE* file, uint64_t& bytes) {
  struct _stati64 st;
  if (_fstati64(_fileno(file), &st) != 0 || !(st.st_mode & _S_IFREG) || st.st_size < 0) return false;
  bytes = static_cast<uint64_t>(st.st_size);
  return true;
}

// This flushes what the system holds, not the FILE's own buffer, which the caller must fflush
// first.
bool PlatformSyncFile(FILE* file) {
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != 0;
}

bool PlatformRenameOver(const char* from, const char* to) {
  // rename() fails on Windows when `to` exists.
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

unsigned long PlatformProcessId() { return GetCurrentProcessId(); }
