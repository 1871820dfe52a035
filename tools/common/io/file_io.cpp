// The platform's file operations behind the replaceable table.
#include "file_io.h"

#include "file_platform.h"
#include "tools/common/text/reserve.h"

namespace zamo {

namespace {

bool Read(FILE* file, char* buffer, size_t capacity, size_t& got) {
  got = fread(buffer, 1, capacity, file);
  return got > 0 || !ferror(file);
}

bool Write(FILE* file, const char* bytes, size_t count) { return fwrite(bytes, 1, count, file) == count; }

bool Flush(FILE* file) { return fflush(file) == 0; }

bool Close(FILE* file) { return fclose(file) == 0; }

bool Reserve(std::string& text, size_t bytes) { return TryReserve(text, bytes); }

const FileIo kPlatformFileIo = {PlatformOpenForReading,
                                PlatformRegularFileSize,
                                Read,
                                PlatformCreateNewFile,
                                Write,
                                Flush,
                                PlatformSyncFile,
                                Close,
                                PlatformRenameOver,
                                PlatformRemove,
                                Reserve};

const FileIo* g_file_io = &kPlatformFileIo;

}  // namespace

const FileIo& CurrentFileIo() { return *g_file_io; }

const FileIo& PlatformFileIo() { return kPlatformFileIo; }

void SetFileIoForTesting(const FileIo* io) { g_file_io = io ? io : &kPlatformFileIo; }

}  // namespace zamo
