// Reading a movie's header and counting its packets through FFmpeg, over a
// file the tools' file layer opened or over bytes in memory.
#include "movie_reader.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#include "file_io.h"
#include "file_platform.h"
#include "read_file.h"

namespace zamo {

namespace {

// The bytes FFmpeg reads through the callbacks at a time: its own default.
const int kIoBufferBytes = 32768;
const int64_t kMicrosecondsPerMillisecond = 1000;

// Where the demuxer's bytes come from: an open file or a span of memory.
struct MovieSource {
  FILE* file;  // null: `memory`
  const uint8_t* memory;
  uint64_t size;      // bytes
  uint64_t position;  // the next byte read
  int read_error;     // errno of a read that failed (-1: none given), 0 while none has
};

// A read that failed is the file's fault, not the format's: the error says so.
std::string ReadFailure(const MovieSource& source, const std::string& name) {
  return name + " cannot be read" + (source.read_error > 0 ? std::string(": ") + strerror(source.read_error) : "");
}

int ReadSource(void* opaque, uint8_t* buffer, int capacity) {
  MovieSource& source = *static_cast<MovieSource*>(opaque);
  if (capacity <= 0) return 0;
  if (!source.file) {
    if (source.position >= source.size) return AVERROR_EOF;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(uint64_t(capacity), source.size - source.position));
    memcpy(buffer, source.memory + source.position, count);
    source.position += count;
    return static_cast<int>(count);
  }
  size_t got = 0;
  errno = 0;
  if (!CurrentFileIo().read(source.file, reinterpret_cast<char*>(buffer), size_t(capacity), got)) {
    source.read_error = errno ? errno : -1;
    return AVERROR(EIO);
  }
  if (got == 0) return AVERROR_EOF;
  source.position += got;
  return static_cast<int>(got);
}

int64_t SeekSource(void* opaque, int64_t offset, int whence) {
  MovieSource& source = *static_cast<MovieSource*>(opaque);
  // AVSEEK_FORCE only asks for a seek even where it would be slow.
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return source.size <= uint64_t(INT64_MAX) ? int64_t(source.size) : AVERROR(ENOSYS);
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = int64_t(source.position);
  } else if (whence == SEEK_END) {
    base = int64_t(source.size);
  } else if (whence != SEEK_SET) {
    return AVERROR(EINVAL);
  }
  if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return AVERROR(EINVAL);
  const uint64_t target = uint64_t(base + offset);
  if (source.file && !PlatformSeekFile(source.file, target)) return AVERROR(EIO);
  source.position = target;
  return int64_t(target);
}

// A demuxer that would open another file (a playlist's entries, a movie's
// external references) is refused it: the movie is the one file read.
int RefuseOtherFiles(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

std::string FfmpegError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
  return text;
}

std::string CodecName(AVCodecID id) {
  const char* name = avcodec_get_name(id);
  return name ? name : "unknown";
}

}  // namespace

struct MovieFile {
  MovieSource source;
  AVIOContext* io;
  AVFormatContext* format;
};

namespace {

void FreeMovie(MovieFile* movie) {
  if (movie->format) avformat_close_input(&movie->format);
  if (movie->io) {
    av_freep(&movie->io->buffer);
    avio_context_free(&movie->io);
  }
  if (movie->source.file) CurrentFileIo().close(movie->source.file);
  delete movie;
}

// Opens the demuxer over `source`, which the movie takes over. Null with
// `error` set (naming `name`) when FFmpeg reads no movie in it.
MovieFile* OpenSource(const MovieSource& source, const std::string& name, std::string& error) {
  // The tools report in their own lines; FFmpeg's would come between them.
  av_log_set_level(AV_LOG_QUIET);
  MovieFile* movie = new MovieFile{source, nullptr, nullptr};
  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer)
    movie->io = avio_alloc_context(buffer, kIoBufferBytes, 0, &movie->source, ReadSource, nullptr, SeekSource);
  if (!movie->io) av_free(buffer);
  if (movie->io) movie->format = avformat_alloc_context();
  if (!movie->format) {
    FreeMovie(movie);
    error = name + ": not enough memory to read it";
    return nullptr;
  }
  movie->format->pb = movie->io;
  movie->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  movie->format->io_open = RefuseOtherFiles;
  // No name goes to the demuxers, so that the content alone says which
  // reads it: a game's movies carry names of their own.
  const int opened = avformat_open_input(&movie->format, "", nullptr, nullptr);
  if (opened < 0) {
    error = movie->source.read_error ? ReadFailure(movie->source, name)
                                     : name + ": not a movie FFmpeg can read (" + FfmpegError(opened) + ")";
    movie->format = nullptr;  // avformat_open_input freed it
    FreeMovie(movie);
    return nullptr;
  }
  return movie;
}

MovieFile* OpenMovieFile(const std::string& path, std::string& error) {
  MovieSource source = {nullptr, nullptr, 0, 0, 0};
  source.file = OpenStreamedInputFile(path, source.size, error);
  if (!source.file) return nullptr;
  return OpenSource(source, path, error);
}

// A duration in `base` units as milliseconds; -1 when unknown or too large.
int64_t Milliseconds(int64_t value, AVRational base) {
  if (value == AV_NOPTS_VALUE || value < 0 || base.num <= 0 || base.den <= 0) return -1;
  return av_rescale_q_rnd(value, base, AVRational{1, 1000},
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// Some containers leave a stream's picture size to its codec (MPEG-4 Part
// 2 in mp4): the codec's parser reads it from the first packets' headers,
// which decodes no picture.
const int kSizeParsedPackets = 8;  // video packets looked at for the size

struct SizeFinder {
  AVCodecParserContext* parser;
  AVCodecContext* codec;
  int tries_left;
};

bool StartSizeFinder(const AVCodecParameters* parameters, SizeFinder& size) {
  size = SizeFinder{nullptr, nullptr, 0};
  size.parser = av_parser_init(parameters->codec_id);
  // A codec without a parser keeps its size unknown.
  if (!size.parser) return true;
  size.parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
  size.codec = avcodec_alloc_context3(nullptr);
  if (!size.codec || avcodec_parameters_to_context(size.codec, parameters) < 0) {
    av_parser_close(size.parser);
    avcodec_free_context(&size.codec);
    size.parser = nullptr;
    return false;
  }
  size.tries_left = kSizeParsedPackets;
  return true;
}

void FindSize(SizeFinder& size, const AVPacket* packet, MovieInfo& info) {
  --size.tries_left;
  uint8_t* out = nullptr;
  int out_size = 0;
  av_parser_parse2(size.parser, size.codec, &out, &out_size, packet->data, packet->size, packet->pts, packet->dts,
                   packet->pos);
  const int width = size.parser->width > 0 ? size.parser->width : size.codec->width;
  const int height = size.parser->height > 0 ? size.parser->height : size.codec->height;
  if (width > 0 && height > 0) {
    info.width = width;
    info.height = height;
    size.tries_left = 0;
  }
}

void StopSizeFinder(SizeFinder& size) {
  if (size.parser) av_parser_close(size.parser);
  avcodec_free_context(&size.codec);
  size.parser = nullptr;
  size.tries_left = 0;
}

bool DescribeMovie(MovieFile* movie, const std::string& name, MovieInfo& info, std::string& error) {
  AVFormatContext* format = movie->format;
  info = MovieInfo();
  info.format = format->iformat && format->iformat->name ? format->iformat->name : "";
  info.video_stream = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const AVCodecParameters* codec = stream->codecpar;
    // A cover picture is a video stream of one frame, not the movie.
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO && info.video_stream < 0 &&
        !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      info.video_stream = int(i);
    } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
      info.audio.push_back({int(i), CodecName(codec->codec_id), std::max(codec->sample_rate, 0),
                            std::max(codec->ch_layout.nb_channels, 0)});
    }
  }
  if (info.video_stream < 0) {
    error = name + ": not a movie: FFmpeg reads it as " + (info.format.empty() ? "?" : info.format) +
            ", which holds no video stream";
    return false;
  }
  const AVStream* video = format->streams[info.video_stream];
  info.video_codec = CodecName(video->codecpar->codec_id);
  info.width = std::max(video->codecpar->width, 0);
  info.height = std::max(video->codecpar->height, 0);
  info.rate = {0, 0};
  if (video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0) {
    info.rate = {video->avg_frame_rate.num, video->avg_frame_rate.den};
  }
  info.duration_ms = 0;
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    info.duration_ms = format->duration / kMicrosecondsPerMillisecond;
  } else {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      info.duration_ms =
          std::max(info.duration_ms, Milliseconds(format->streams[i]->duration, format->streams[i]->time_base));
    }
  }
  // The header's count is taken; without one the packets are counted.
  info.frames_counted = video->nb_frames <= 0;
  info.frames = info.frames_counted ? 0 : video->nb_frames;
  SizeFinder size = {nullptr, nullptr, 0};
  const bool find_size = info.width == 0 || info.height == 0;
  if (find_size && !StartSizeFinder(video->codecpar, size)) {
    error = name + ": not enough memory to read it";
    return false;
  }
  AVPacket* packet = find_size || info.frames_counted ? av_packet_alloc() : nullptr;
  if ((find_size || info.frames_counted) && !packet) {
    StopSizeFinder(size);
    error = name + ": not enough memory to read it";
    return false;
  }
  int64_t packets = 0;
  int64_t end_ms = 0;  // where the last video packet ends, for a header that gives no duration
  int got = 0;
  bool counted_too_many = false;
  while ((info.frames_counted || size.tries_left > 0) && (got = av_read_frame(format, packet)) >= 0) {
    if (++packets > kMaxCountedPackets) {
      counted_too_many = true;
      av_packet_unref(packet);
      break;
    }
    if (packet->stream_index == info.video_stream) {
      if (info.frames_counted) ++info.frames;
      if (size.tries_left > 0) FindSize(size, packet, info);
      const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (start != AV_NOPTS_VALUE && packet->duration >= 0 && start <= INT64_MAX - packet->duration) {
        end_ms = std::max(end_ms, Milliseconds(start + packet->duration, video->time_base));
      }
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  StopSizeFinder(size);
  if (counted_too_many) {
    error = name + ": holds more than " + std::to_string(kMaxCountedPackets) +
            " packets, more than the reader counts of a movie";
    return false;
  }
  if (movie->source.read_error) {
    error = ReadFailure(movie->source, name);
    return false;
  }
  if (info.frames_counted && got != AVERROR_EOF) {
    error = name + ": its frames can't be counted (" + FfmpegError(got) + ")";
    return false;
  }
  if (info.duration_ms == 0 && info.frames_counted) info.duration_ms = end_ms;
  return true;
}

}  // namespace

bool ReadMovieInfo(const std::string& path, MovieInfo& info, std::string& error) {
  MovieFile* movie = OpenMovieFile(path, error);
  if (!movie) return false;
  const bool ok = DescribeMovie(movie, path, info, error);
  FreeMovie(movie);
  return ok;
}

bool ReadMovieInfoFromMemory(const void* bytes, size_t size, const std::string& name, MovieInfo& info,
                             std::string& error) {
  const MovieSource source = {nullptr, static_cast<const uint8_t*>(bytes), size, 0, 0};
  MovieFile* movie = OpenSource(source, name, error);
  if (!movie) return false;
  const bool ok = DescribeMovie(movie, name, info, error);
  FreeMovie(movie);
  return ok;
}

MovieFile* OpenMovie(const std::string& path, std::string& error) { return OpenMovieFile(path, error); }

AVFormatContext* MovieFormat(MovieFile* movie) { return movie ? movie->format : nullptr; }

void CloseMovie(MovieFile* movie) {
  if (movie) FreeMovie(movie);
}

}  // namespace zamo
