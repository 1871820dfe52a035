// The tools' file system on POSIX.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "file_platform.h"

namespace zamo {

namespace {

// rw for all, less the umask: what fopen would give a new file.
const mode_t kNewFileMode = 0666;
// rwx for all, less the umask: what mkdir(1) gives a new directory.
const mode_t kNewDirectoryMode = 0777;

// The temporary files an interruption removes: a few at a time at most (a
// run writes its outputs one after another), each a path of its own bytes,
// so that the handler reads nothing that the run's heap could be changing.
const int kTemporaryMarks = 4;
const size_t kMarkedPathBytes = PATH_MAX;
struct TemporaryMark {
  volatile sig_atomic_t held;
  char path[kMarkedPathBytes];
};
TemporaryMark g_marks[kTemporaryMarks];
int g_marks_held = 0;  // changed only outside the handler

const int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};
const int kInterruptionCount = sizeof kInterruptions / sizeof kInterruptions[0];
struct sigaction g_before[kInterruptionCount];  // each signal's handling before the first mark
bool g_caught[kInterruptionCount];              // whether the handler took the signal over

// Async-signal-safe: unlink and raise only. SA_RESETHAND has put the
// signal's default back, and the signal is blocked while this runs, so the
// raise ends the process by it as soon as the handler returns.
void OnInterruption(int signal_number) {
  for (TemporaryMark& mark : g_marks) {
    if (mark.held) unlink(mark.path);
  }
  raise(signal_number);
}

void CatchInterruptions() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnInterruption;
  action.sa_flags = SA_RESETHAND;
  // One interruption at a time: a second one waits until the first has
  // removed the files and ended the process.
  sigemptyset(&action.sa_mask);
  for (int signal_number : kInterruptions) sigaddset(&action.sa_mask, signal_number);
  for (int i = 0; i < kInterruptionCount; ++i) {
    g_caught[i] = sigaction(kInterruptions[i], &action, &g_before[i]) == 0;
    // A signal the process ignores (nohup's SIGHUP) goes on being ignored.
    if (g_caught[i] && g_before[i].sa_handler == SIG_IGN) {
      sigaction(kInterruptions[i], &g_before[i], nullptr);
      g_caught[i] = false;
    }
  }
}

void ReleaseInterruptions() {
  for (int i = 0; i < kInterruptionCount; ++i) {
    if (g_caught[i]) sigaction(kInterruptions[i], &g_before[i], nullptr);
    g_caught[i] = false;
  }
}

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

bool PlatformIsDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool PlatformDirectoryIdentity(const char* path, FileIdentity& identity) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  identity.volume = static_cast<uint64_t>(st.st_dev);
  identity.file = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool PlatformMakeDirectory(const char* path) { return mkdir(path, kNewDirectoryMode) == 0; }

bool PlatformRegularFileSize(FILE* file, uint64_t& bytes) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return false;
  bytes = static_cast<uint64_t>(st.st_size);
  return true;
}

bool PlatformSyncFile(FILE* file) { return fsync(fileno(file)) == 0; }

bool PlatformRenameOver(const char* from, const char* to) { return rename(from, to) == 0; }

bool PlatformIsUnmatchedPattern(const char* /*path*/) { return false; }

int PlatformMarkTemporaryFile(const char* path) {
  if (strlen(path) >= kMarkedPathBytes) return -1;
  for (int i = 0; i < kTemporaryMarks; ++i) {
    TemporaryMark& mark = g_marks[i];
    if (mark.held) continue;
    strcpy(mark.path, path);
    // The path is whole before the handler can see the mark.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    mark.held = 1;
    if (g_marks_held++ == 0) CatchInterruptions();
    return i;
  }
  return -1;
}

void PlatformUnmarkTemporaryFile(int mark) {
  if (mark < 0 || mark >= kTemporaryMarks || !g_marks[mark].held) return;
  g_marks[mark].held = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (--g_marks_held == 0) ReleaseInterruptions();
}

unsigned long PlatformProcessId() { return static_cast<unsigned long>(getpid()); }

// The host's names are the bytes its calls take, read as UTF-8 already.
std::string PlatformNarrowNameToUtf8(const std::string& name) { return name; }

}  // namespace zamo
