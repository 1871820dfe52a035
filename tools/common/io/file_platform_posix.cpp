// The tools' file system on POSIX.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_platform.h"

namespace zamo {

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

FILE* PlatformOpenForReading(const char* path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none
  // comes; a look at the path before opening can't prevent that, since a
  // FIFO may take the file's place in between. For a regular file the flag
  // changes nothing, and it is cleared so that reading waits as usual.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
  if (!file) close(fd);
  return file;
}

bool PlatformSeekFile(FILE* file, uint64_t offset) {
  const off_t position = static_cast<off_t>(offset);
  return position >= 0 && static_cast<uint64_t>(position) == offset && fseeko(file, position, SEEK_SET) == 0;
}

bool PlatformRemove(const char* path) { return remove(path) == 0; }

bool PlatformRegularFileSize(FILE* file, uint64_t& bytes) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return false;
  bytes = static_cast<uint64_t>(st.st_size);
  return true;
}

bool PlatformSyncFile(FILE* file) { return fsync(fileno(file)) == 0; }

bool PlatformRenameOver(const char* from, const char* to) { return rename(from, to) == 0; }

unsigned long PlatformProcessId() { return static_cast<unsigned long>(getpid()); }

// The host's names are the bytes its calls take, read as UTF-8 already.
std::string PlatformNarrowNameToUtf8(const std::string& name) { return name; }

}  // namespace zamo
