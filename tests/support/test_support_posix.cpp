// The tests' helpers that differ by platform, on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

bool OpenAndCloseFifoWriter(const std::string& path) {
  // Without a reader this fails at once (ENXIO).
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd < 0) return false;
  close(fd);
  return true;
}

std::string EndlessDevice() { return access("/dev/zero", R_OK) == 0 ? "/dev/zero" : ""; }
