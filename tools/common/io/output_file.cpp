// Writing through a temporary file and renaming it over the output.
#include "output_file.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "file_io.h"
#include "file_platform.h"
#include "tools/common/text/case_folding.h"
#include "tools/common/text/string_format.h"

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
// near the file system's limit leaves no room for more. It is marked for an
// interruption to remove (`mark`, to be ended once it is renamed or removed).
FILE* CreateTemporaryBeside(const FileIo& io, const std::string& path, bool replacing, std::string& temporary,
                            int& mark) {
  const size_t name_start = path.find_last_of(kPathSeparators);
  const std::string directory = name_start == std::string::npos ? std::string() : path.substr(0, name_start + 1);
  for (unsigned attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = directory + StringFormat(".zamo-%lu-%u.tmp", PlatformProcessId(), attempt);
    FileIdentity ignored;
    // Only a name that is free is tried; a name of something else is left alone.
    if (InspectPath(temporary.c_str(), ignored) != kPathMissing) continue;
    errno = 0;
    FILE* file = io.create_new(io.context, temporary.c_str(), replacing ? path.c_str() : nullptr);
    if (file) {
      mark = PlatformMarkTemporaryFile(temporary.c_str());
      return file;
    }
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

namespace {

// `path` with its last name taken off: what names its directory ("." for a
// name alone). Separators that end `path` belong to no name.
std::string DirectoryOf(const std::string& path) {
  const size_t end = path.find_last_not_of(kPathSeparators);
  if (end == std::string::npos) return path.empty() ? std::string(".") : path;  // the root
  const size_t start = path.find_last_of(kPathSeparators, end);
  return start == std::string::npos ? std::string(".") : path.substr(0, start + 1);
}

const char kMissingParent[] = ": the directory it would be in does not exist";

}  // namespace

bool CheckOutputDirectory(const std::string& path, std::string& error) {
  if (PlatformIsDirectory(path.c_str())) return true;
  FileIdentity ignored;
  if (InspectPath(path.c_str(), ignored) != kPathMissing) {
    error = path + " is not a directory; nothing written";
    return false;
  }
  if (!PlatformIsDirectory(DirectoryOf(path).c_str())) {
    error = path + " cannot be made" + kMissingParent + "; nothing written";
    return false;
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
  error = path + " cannot be made" + (errno == ENOENT ? std::string(kMissingParent) : Reason()) + "; nothing written";
  return false;
}

OutputPlace PlaceOfOutput(const std::string& path) {
  OutputPlace place{false, {0, 0}, {0, 0}, {}};
  place.exists = InspectPath(path.c_str(), place.file) == kPathRegularFile;
  std::string rest = path;
  for (;;) {
    const size_t end = rest.find_last_not_of(kPathSeparators);
    if (end == std::string::npos) {
      // The root, or the working directory: no name is left to take off.
      PlatformDirectoryIdentity(rest.empty() ? "." : rest.c_str(), place.directory);
      break;
    }
    const size_t start = rest.find_last_of(kPathSeparators, end);
    const size_t name_start = start == std::string::npos ? 0 : start + 1;
    const std::string name = rest.substr(name_start, end + 1 - name_start);
    rest.resize(name_start);
    // "./" names the directory it stands in.
    if (name != ".") place.names.insert(place.names.begin(), kPlatformFoldsNameCase ? FoldCase(name) : name);
    if (PlatformDirectoryIdentity(rest.empty() ? "." : rest.c_str(), place.directory)) break;
  }
  return place;
}

bool SameDirectory(const OutputPlace& a, const OutputPlace& b) {
  return a.directory.volume == b.directory.volume && a.directory.file == b.directory.file &&
         a.names.size() == b.names.size() && !a.names.empty() &&
         std::equal(a.names.begin(), a.names.end() - 1, b.names.begin());
}

bool SameFile(const OutputPlace& a, const OutputPlace& b) {
  if (a.exists && b.exists) return a.file.volume == b.file.volume && a.file.file == b.file.file;
  return SameDirectory(a, b) && a.names.back() == b.names.back();
}

bool WriteOutputFile(const FileIo& io, const std::string& path, const std::string& bytes,
                     const std::vector<std::string>& inputs, std::string& error) {
  if (!CheckOutputTarget(path, inputs, error)) return false;
  FileIdentity ignored;
  const bool replacing = InspectPath(path.c_str(), ignored) == kPathRegularFile;
  std::string temporary;
  int mark = -1;
  FILE* file = CreateTemporaryBeside(io, path, replacing, temporary, mark);
  if (!file) {
    error = path + " cannot be written" + Reason();
    return false;
  }
  errno = 0;
  bool ok =
      io.write(io.context, file, bytes.data(), bytes.size()) && io.flush(io.context, file) && io.sync(io.context, file);
  std::string reason = Reason();
  errno = 0;
  // The file is closed whatever happened before, and its result counts too.
  if (!io.close(io.context, file) && ok) {
    ok = false;
    reason = Reason();
  }
  errno = 0;
  if (ok && !io.rename_over(io.context, temporary.c_str(), path.c_str())) {
    ok = false;
    reason = Reason();
  }
  if (!ok) {
    io.remove(io.context, temporary.c_str());
    error = path + " cannot be written" + reason;
  }
  // Renamed or removed: the name is no longer the run's to remove.
  PlatformUnmarkTemporaryFile(mark);
  return ok;
}

struct OutputStream {
  const FileIo* io;  // the caller's, kept until the stream's end
  std::string path, temporary;
  FILE* file;
  bool ok;
  std::string reason;  // of the first failure
  int mark;            // of the temporary file, for an interruption to remove
};

OutputStream* BeginOutputFile(const FileIo& io, const std::string& path, const std::vector<std::string>& inputs,
                              std::string& error) {
  if (!CheckOutputTarget(path, inputs, error)) return nullptr;
  FileIdentity ignored;
  const bool replacing = InspectPath(path.c_str(), ignored) == kPathRegularFile;
  OutputStream* stream = new (std::nothrow) OutputStream{&io, path, std::string(), nullptr, true, std::string(), -1};
  if (stream) stream->file = CreateTemporaryBeside(io, path, replacing, stream->temporary, stream->mark);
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
  const FileIo& io = *stream->io;
  if (count && !io.write(io.context, stream->file, bytes, count)) {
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
  const FileIo& io = *stream->io;
  errno = 0;
  bool ok = stream->ok && io.flush(io.context, stream->file) && io.sync(io.context, stream->file);
  std::string reason = stream->ok ? Reason() : stream->reason;
  errno = 0;
  if (!io.close(io.context, stream->file) && ok) {
    ok = false;
    reason = Reason();
  }
  errno = 0;
  if (ok && !io.rename_over(io.context, stream->temporary.c_str(), stream->path.c_str())) {
    ok = false;
    reason = Reason();
  }
  if (!ok) {
    io.remove(io.context, stream->temporary.c_str());
    error = stream->path + " cannot be written" + reason;
  }
  PlatformUnmarkTemporaryFile(stream->mark);
  delete stream;
  return ok;
}

void AbandonOutputFile(OutputStream* stream) {
  if (!stream) return;
  const FileIo& io = *stream->io;
  io.close(io.context, stream->file);
  io.remove(io.context, stream->temporary.c_str());
  PlatformUnmarkTemporaryFile(stream->mark);
  delete stream;
}

bool WriteStandardOutput(const FileIo& io, const std::string& bytes) {
  return WriteStandardOutput(io, bytes, ProcessConsoleStream(kStandardOutput));
}

bool WriteStandardOutput(const FileIo& io, const std::string& bytes, ConsoleStream& console) {
  if (IsConsole(console)) return WriteConsoleText(console, bytes.data(), bytes.size());
  bool ok = bytes.empty() || io.write(io.context, stdout, bytes.data(), bytes.size());
  ok = io.flush(io.context, stdout) && ok;
  return ok && !ferror(stdout);
}

bool WriteStandardError(const std::string& text) {
  return WriteStandardError(PlatformFileIo(), text, ProcessConsoleStream(kStandardError));
}

bool WriteStandardError(const FileIo& io, const std::string& text, ConsoleStream& console) {
  if (IsConsole(console)) return WriteConsoleText(console, text.data(), text.size());
  bool ok = text.empty() || io.write(io.context, stderr, text.data(), text.size());
  return io.flush(io.context, stderr) && ok;
}

}  // namespace zamo
