// The movie reader on movies that make a header untrue or leave it out: each
// a test movie made in the test's own directory, then damaged by the test as a
// download cut short, a bad header or a preallocated file would be. Each row
// gives what the reader must say of it, or its exact refusal.
#include <ctype.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/io/file_io.h"
#include "tools/common/movie/movie_reader.h"

namespace zamo {
namespace {

// Of the first Matroska cluster, its ID and size and a few bytes more: no
// whole block.
const size_t kClusterBytesKept = 16;

// What the test does to the test movie.
enum Damage {
  kUndamaged,
  kCutInHalf,          // the second half of the bytes gone
  kCountTimesMillion,  // the AVI header's frame counts multiplied by 10^6
  kSize65535,          // the AVI header's picture size 65535 x 65535
  kHeaderAlone,        // the header and a cluster's first bytes alone: no whole frame
  kZeroTail,           // three times kMaxBytesWithoutPacket of zero bytes after the movie
  kOneFrameDamaged,    // the data of the 25th video chunk of an AVI overwritten
};

struct ReaderCase {
  const char* name;   // the fixture's file name
  const char* movie;  // the test movie it is made of (kOtherTestMovies)
  Damage damage;
  // What the reader says; frames -1: the whole video chunks before the cut.
  int64_t frames;
  int64_t rate_numerator, rate_denominator;
  int32_t width, height;
  bool counted;
  int64_t uneven_frame, uneven_ms;  // 0: evenly spaced
  const char* refusal;              // after the path; null: it reads
  const char* demuxer;              // the FFmpeg demuxer the row needs
};

const ReaderCase kCases[] = {
    {"half-truncated.avi", "mpeg4-25fps.avi", kCutInHalf, -1, 25, 1, 160, 120, true, 0, 0, nullptr, "avi"},
    {"count-times-million.avi", "mpeg4-25fps.avi", kCountTimesMillion, 50, 25, 1, 160, 120, true, 0, 0, nullptr, "avi"},
    {"size-65535.avi", "mpeg4-25fps-silent.avi", kSize65535, 50, 25, 1, 160, 120, false, 0, 0, nullptr, "avi"},
    {"header-alone.mkv", "ffv1-25fps.mkv", kHeaderAlone, 0, 0, 0, 0, 0, false, 0, 0, " holds no video frames",
     "matroska"},
    {"program-stream.mpg", "mpeg4-25fps.mpg", kUndamaged, 50, 25, 1, 160, 120, true, 0, 0, nullptr, "mpeg"},
    {"transport-stream.ts", "mpeg4-25fps.ts", kUndamaged, 50, 25, 1, 160, 120, true, 0, 0, nullptr, "mpegts"},
    {"raw-mpeg4-15fps.m4v", "mpeg4-15fps.m4v", kUndamaged, 50, 15, 1, 160, 120, true, 0, 0, nullptr, "m4v"},
    {"raw-h264-15fps.h264", "h264-15fps.h264", kUndamaged, 50, 15, 1, 160, 120, true, 0, 0, nullptr, "h264"},
    {"flash.flv", "flv-25fps.flv", kUndamaged, 50, 25, 1, 160, 120, true, 0, 0, nullptr, "flv"},
    {"two-rates.mkv", "ffv1-two-rates.mkv", kUndamaged, 50, 25, 1, 160, 120, true, 50, 3840, nullptr, "matroska"},
    {"zero-tail.mkv", "ffv1-25fps.mkv", kZeroTail, 50, 25, 1, 160, 120, true, 0, 0, nullptr, "matroska"},
    {"zero-tail.ts", "mpeg4-25fps.ts", kZeroTail, 50, 25, 1, 160, 120, true, 0, 0, nullptr, "mpegts"},
    {"one-frame-damaged.avi", "mpeg4-25fps.avi", kOneFrameDamaged, 50, 25, 1, 160, 120, false, 0, 0, nullptr, "avi"},
};

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
  return value;
}

void PutLe32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// The AVI's chunks of the movi list, in file order: where each video
// chunk's data starts and how long it is.
struct Chunk {
  size_t data, size;
};
std::vector<Chunk> VideoChunks(const std::string& avi) {
  std::vector<Chunk> chunks;
  const size_t movi = avi.find("movi");
  if (movi == std::string::npos) return chunks;
  for (size_t at = movi + 4; at + 8 <= avi.size();) {
    const uint32_t size = Le32(avi, at + 4);
    if (avi.compare(at + 2, 2, "dc") == 0) chunks.push_back({at + 8, size});
    if (avi.compare(at, 4, "idx1") == 0) break;
    at += 8 + size + (size & 1);
  }
  return chunks;
}

// The whole video chunks in the first `cut` bytes: the frames a movie cut
// there still holds.
int64_t WholeVideoChunks(const std::string& avi, size_t cut) {
  int64_t whole = 0;
  for (const Chunk& chunk : VideoChunks(avi)) whole += chunk.data + chunk.size <= cut;
  return whole;
}

// The first video stream's header chunk (strh with fccType "vids").
size_t VideoStreamHeader(const std::string& avi) {
  for (size_t at = avi.find("strh"); at != std::string::npos; at = avi.find("strh", at + 1))
    if (avi.compare(at + 8, 4, "vids") == 0) return at;
  return std::string::npos;
}

// Damages the movie `name` in `dir` as `damage` says; false when its parts
// aren't where they should be.
bool DamageFixture(Damage damage, const ScopedTempDir& dir, const std::string& name, std::string& error) {
  const std::string path = dir.File(name);
  std::string bytes = ReadFileBytes(path);
  const size_t avih = bytes.find("avih"), strh = VideoStreamHeader(bytes);
  switch (damage) {
    case kUndamaged: return true;
    case kCutInHalf: bytes.resize(bytes.size() / 2); break;
    case kCountTimesMillion:
      if (avih == std::string::npos || strh == std::string::npos) break;
      // avih's dwTotalFrames, strh's dwLength.
      PutLe32(bytes, avih + 8 + 16, Le32(bytes, avih + 8 + 16) * 1000000);
      PutLe32(bytes, strh + 8 + 32, Le32(bytes, strh + 8 + 32) * 1000000);
      return dir.Write(name, bytes), true;
    case kSize65535: {
      const size_t strf = strh == std::string::npos ? strh : bytes.find("strf", strh);
      if (avih == std::string::npos || strf == std::string::npos) break;
      // avih's dwWidth and dwHeight, the BITMAPINFOHEADER's biWidth and biHeight.
      for (size_t at : {avih + 8 + 32, avih + 8 + 36, strf + 8 + 4, strf + 8 + 8}) PutLe32(bytes, at, 65535);
      return dir.Write(name, bytes), true;
    }
    case kHeaderAlone: {
      // Cut before the first cluster, the demuxer would find no end of the header.
      const size_t cluster = bytes.find("\x1F\x43\xB6\x75");
      if (cluster == std::string::npos) break;
      bytes.resize(cluster + kClusterBytesKept);
      return dir.Write(name, bytes), true;
    }
    case kZeroTail:
      std::filesystem::resize_file(std::filesystem::u8path(path), bytes.size() + 3 * kMaxBytesWithoutPacket);
      return true;
    case kOneFrameDamaged: {
      const std::vector<Chunk> chunks = VideoChunks(bytes);
      if (chunks.size() < 25 || chunks[24].size < 8) break;
      memset(&bytes[chunks[24].data + 4], 0xA5, chunks[24].size - 4);
      return dir.Write(name, bytes), true;
    }
  }
  if (damage == kCutInHalf) return dir.Write(name, bytes), true;
  error = path + ": not the movie the damage expects";
  return false;
}

// Counts the bytes the reader reads, to show where its reading stops; the
// context is the count.
bool CountingRead(void* context, FILE* file, char* buffer, size_t capacity, size_t& got) {
  const bool ok = PlatformFileIo().read(nullptr, file, buffer, capacity, got);
  *static_cast<uint64_t*>(context) += got;
  return ok;
}

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

// The cases whose container this build's FFmpeg reads: the Windows build's
// carries the demuxers of the formats a game's movies come in (not raw H.264
// nor Flash), and a case of a format it can't read has no subject there.
std::vector<ReaderCase> CasesThisBuildReads() {
  std::vector<ReaderCase> cases;
  for (const ReaderCase& c : kCases)
    if (av_find_input_format(c.demuxer)) cases.push_back(c);
  return cases;
}

class MovieReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(MovieReaderTable, SaysWhatTheFileHolds) {
  const ReaderCase& c = GetParam();
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  const TestMovie* movie = FindTestMovie(c.movie);
  ASSERT_NE(movie, nullptr) << c.movie;
  std::string path, error;
  ASSERT_TRUE(MakeTestMovie(*movie, dir.path(), path, error, c.name)) << error;
  const std::string made = ReadFileBytes(path);
  ASSERT_TRUE(DamageFixture(c.damage, dir, c.name, error)) << error;
  const int64_t frames = c.frames >= 0 ? c.frames : WholeVideoChunks(made, made.size() / 2);
  uint64_t bytes_read = 0;
  FileIo io = PlatformFileIo();
  io.read = CountingRead;
  io.context = &bytes_read;
  MovieInfo info;
  const bool read = ReadMovieInfo(io, path, info, error);
  if (c.refusal) {
    EXPECT_FALSE(read);
    EXPECT_EQ(path + c.refusal, error);
    return;
  }
  ASSERT_TRUE(read) << error;
  EXPECT_GT(frames, 0);
  EXPECT_EQ(frames, info.frames);
  EXPECT_EQ(c.counted, info.frames_counted);
  EXPECT_EQ(c.rate_numerator, info.rate.numerator);
  EXPECT_EQ(c.rate_denominator, info.rate.denominator);
  EXPECT_EQ(c.width, info.width);
  EXPECT_EQ(c.height, info.height);
  EXPECT_EQ(c.uneven_frame, info.uneven_frame);
  EXPECT_EQ(c.uneven_ms, info.uneven_ms);
  // The frames' time, whatever a damaged header says.
  EXPECT_NEAR(double(frames) * 1000 * c.rate_denominator / c.rate_numerator + c.uneven_ms, double(info.duration_ms),
              100.0);
  // Reading stops within kMaxBytesWithoutPacket of the movie's data.
  EXPECT_LE(bytes_read, made.size() + kMaxBytesWithoutPacket + (uint64_t(1) << 20));
  if (c.damage == kZeroTail) {
    EXPECT_GT(info.data_end, 0u);
    EXPECT_LE(info.data_end, made.size() + kMaxBytesWithoutPacket + (uint64_t(1) << 20));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MovieReaderTable, ::testing::ValuesIn(CasesThisBuildReads()),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace zamo
