// The tools' file system on POSIX.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_platform.h"

namespace {

// rw for all, less the umask: what fopen would give a new file.
const mode_t kNewFileMode = 0666;

}  // namespace

PathKind InspectPath(const char* path, FileIdentity& identity) {
  struct stat st;
  if (stat(path, &st) != 0) return kPathMissing;
  if (!S_ISREG(st.st_mode)) return kPathOther;
  identity.volume = static_cast<uint64_t>(st.st_dev);
  identity.file = static_cast<uint64_t>(st.st_ino);
  return kPathRegularFile;
}

FILE* PlatformCreateNewFile(const char* path, const char* like) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return nullptr;
  struct stat st;
  // The replaced file's readers keep their access; failing that changes only
  // the permissions, never the bytes, so it is not an error.
  if (like && stat(like, &st) == 0 && S_ISREG(st.st_mode)) (void)fchmod(fd, st.st_mode & 07777);
  FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

FILE* PlatformOpenForReading(const char* path) { return fopen(path, "rb"); }

bool PlatformRemove(const char* path) { return remove(path) == 0; }

uint64_t PlatformRegularFileSize(FILE* file) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool PlatformSyncFile(FILE* file) { return fsync(fileno(file)) == 0; }

bool PlatformRenameOver(const char* from, const char* to) { return rename(from, to) == 0; }

unsigned long PlatformProcessId() { return static_cast<unsigned long>(getpid()); }

// The host's names are the bytes its calls take, read as UTF-8 already.
std::string PlatformNarrowNameToUtf8(const std::string& name) { return name; }
