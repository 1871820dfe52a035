// Writing through a temporary file and renaming it over the output.
#include "output_file.h"

#include <errno.h>
#include <string.h>

#include <new>

#include "file_io.h"
#include "file_platform.h"
#include "string_format.h"

namespace zamo {

namespace {

// Names tried for the temporary file before giving up: a name is taken only
// when another run, or a crash of one, left it behind.
const unsigned kTemporaryNameAttempts = 100;

// ": <reason>" from errno when the failing call set it, else nothing: a
// replaced operation in a test may fail without one.
// A full disk is named in words a user reads as the cause, the same on
// every platform's C library.
std::string Reason() {
  if (errno == ENOSPC) return ": no space left on the device";
  return errno ? std::string(": ") + strerror(errno) : std::string();
}

// The temporary file takes a short name of its own in the output's
// directory, never the output's name with more after it: an output name
// near the file system's limit leaves no room for more.
FILE* CreateTemporaryBeside(const std::string& path, bool replacing, std::string& temporary) {
  const FileIo& io = CurrentFileIo();
  const size_t name_start = path.find_last_of(kPathSeparators);
  const std::string directory = name_start == std::string::npos ? std::string() : path.substr(0, name_start + 1);
  for (unsigned attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = directory + StringFormat(".zamo-%lu-%u.tmp", PlatformProcessId(), attempt);
    FileIdentity ignored;
    // Only a name that is free is tried; a name of something else is left alone.
    if (InspectPath(temporary.c_str(), ignored) != kPathMissing) continue;
    errno = 0;
    FILE* file = io.create_new(temporary.c_str(), replacing ? path.c_str() : nullptr);
    if (file) return file;
    // Only a name taken in the meantime is worth another try; a missing
    // directory or a full disk is the same for every name.
    if (errno != EEXIST) break;
  }
  return nullptr;
}

}  // namespace

bool CheckOutputTarget(const std::string& path, const std::vector<std::string>& inputs, std::string& error) {
  FileIdentity target{0, 0};
  const PathKind kind = InspectPath(path.c_str(), target);
  if (kind == kPathOther) {
    error = path + " is not a regular file; nothing written";
    return false;
  }
  if (kind == kPathMissing) return true;
  for (const std::string& input : inputs) {
    FileIdentity source{0, 0};
    if (InspectPath(input.c_str(), source) == kPathRegularFile && source.volume == target.volume &&
        source.file == target.file) {
      error = input == path ? path + " is both the input and the output; nothing written"
                            : path + " is the same file as the input " + input + "; nothing written";
      return false;
    }
  }
  return true;
}

bool MakeOutputDirectory(const std::string& path, std::string& error) {
  if (PlatformIsDirectory(path.c_str())) return true;
  FileIdentity ignored;
  if (InspectPath(path.c_str(), ignored) != kPathMissing) {
    error = path + " is not a directory; nothing written";
    return false;
  }
  errno = 0;
  if (PlatformMakeDirectory(path.c_str())) return true;
  // Made in the meantime, by another run: as good.
  if (errno == EEXIST && PlatformIsDirectory(path.c_str())) return true;
  error = path + " cannot be made" +
          (errno == ENOENT ? std::string(": the directory it would be in does not exist") : Reason()) +
          "; nothing written";
  return false;
}

bool WriteOutputFile(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputs,
                     std::string& error) {
  if (!CheckOutputTarget(path, inputs, error)) return false;
  const FileIo& io = CurrentFileIo();
  FileIdentity ignored;
  const bool replacing = InspectPath(path.c_str(), ignored) == kPathRegularFile;
  std::string temporary;
  FILE* file = CreateTemporaryBeside(path, replacing, temporary);
  if (!file) {
    error = path + " cannot be written" + Reason();
    return false;
  }
  errno = 0;
  bool ok = io.write(file, bytes.data(), bytes.size()) && io.flush(file) && io.sync(file);
  std::string reason = Reason();
  errno = 0;
  // The file is closed whatever happened before, and its result counts too.
  if (!io.close(file) && ok) {
    ok = false;
    reason = Reason();
  }
  errno = 0;
  if (ok && !io.rename_over(temporary.c_str(), path.c_str())) {
    ok = false;
    reason = Reason();
  }
  if (!ok) {
    io.remove(temporary.c_str());
    error = path + " cannot be written" + reason;
  }
  return ok;
}

struct OutputStream {
  std::string path, temporary;
  FILE* file;
  bool ok;
  std::string reason;  // of the first failure
};

OutputStream* BeginOutputFile(const std::string& path, const std::vector<std::string>& inputs, std::string& error) {
  if (!CheckOutputTarget(path, inputs, error)) return nullptr;
  FileIdentity ignored;
  const bool replacing = InspectPath(path.c_str(), ignored) == kPathRegularFile;
  OutputStream* stream = new (std::nothrow) OutputStream{path, std::string(), nullptr, true, std::string()};
  if (stream) stream->file = CreateTemporaryBeside(path, replacing, stream->temporary);
  if (!stream || !stream->file) {
    error = path + " cannot be written" + Reason();
    delete stream;
    return nullptr;
  }
  return stream;
}

bool WriteOutputStream(OutputStream* stream, const char* bytes, size_t count) {
  if (!stream->ok) return false;
  errno = 0;
  if (count && !CurrentFileIo().write(stream->file, bytes, count)) {
    stream->ok = false;
    stream->reason = Reason();
  }
  return stream->ok;
}

bool SeekOutputStream(OutputStream* stream, uint64_t offset) {
  if (!stream->ok) return false;
  errno = 0;
  if (!PlatformSeekFile(stream->file, offset)) {
    stream->ok = false;
    stream->reason = Reason();
  }
  return stream->ok;
}

std::string OutputStreamFailure(const OutputStream* stream) {
  if (!stream || stream->ok) return std::string();
  return stream->reason.empty() ? std::string(": the writing failed") : stream->reason;
}

bool FinishOutputFile(OutputStream* stream, std::string& error) {
  const FileIo& io = CurrentFileIo();
  errno = 0;
  bool ok = stream->ok && io.flush(stream->file) && io.sync(stream->file);
  std::string reason = stream->ok ? Reason() : stream->reason;
  errno = 0;
  if (!io.close(stream->file) && ok) {
    ok = false;
    reason = Reason();
  }
  errno = 0;
  if (ok && !io.rename_over(stream->temporary.c_str(), stream->path.c_str())) {
    ok = false;
    reason = Reason();
  }
  if (!ok) {
    io.remove(stream->temporary.c_str());
    error = stream->path + " cannot be written" + reason;
  }
  delete stream;
  return ok;
}

void AbandonOutputFile(OutputStream* stream) {
  if (!stream) return;
  CurrentFileIo().close(stream->file);
  CurrentFileIo().remove(stream->temporary.c_str());
  delete stream;
}

bool WriteStandardOutput(const std::string& bytes) {
  const FileIo& io = CurrentFileIo();
  bool ok = bytes.empty() || io.write(stdout, bytes.data(), bytes.size());
  ok = io.flush(stdout) && ok;
  return ok && !ferror(stdout);
}

}  // namespace zamo
