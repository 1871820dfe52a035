// Reading a movie's header and counting its packets through FFmpeg, over a
// file the tools' file layer opened or over bytes in memory.
#include "movie_reader.h"

#include <errno.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <queue>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#include "tools/common/io/file_io.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/io/read_file.h"

namespace zamo {

namespace {

// The bytes FFmpeg reads through the callbacks at a time: its own default.
const int kIoBufferBytes = 32768;
const int64_t kMicrosecondsPerMillisecond = 1000;

// A stream whose header leaves its rate or size unknown is probed as
// FFmpeg's own tools probe one, within their default bounds.
const int64_t kProbeBytes = 5000000;         // bytes of packets read (FFmpeg's probesize)
const int64_t kProbeMicroseconds = 5000000;  // of the movie's time (FFmpeg's analyzeduration)
const int kProbePackets = 2500;              // packets read to tell a stream's codec (max_probe_packets)

// A raw stream's demuxer takes the rate it is given when the stream states
// none (FFmpeg's default: 25). The reader gives it one that no movie has,
// so that a rate the stream doesn't state is known as none.
const char kUnstatedRate[] = "1/7919";
const AVRational kUnstatedRateValue = {1, 7919};

// A frame this many frame periods or more from its place at the average
// rate makes the frames uneven: less is what a demuxer's timestamps give
// an even movie (MPEG program streams carry one time for two frames).
const double kUnevenFramePeriods = 1.5;

// The largest distance said, in milliseconds: some 292 million years.
const double kMostUnevenMs = 9.2e18;

// Frame times in decode order come back in presentation order once this
// many later ones have been seen: more than any encoder's reordering.
const size_t kReorderedFrames = 32;

// No guard on the bytes read without a packet.
const uint64_t kUnguarded = UINT64_MAX;

// Where the demuxer's bytes come from: an open file or a span of memory.
struct DemuxerBytes {
  const FileIo* io;  // what `file` is read and closed through
  FILE* file;        // null: `memory`
  const uint8_t* memory;
  uint64_t size;      // bytes
  uint64_t position;  // the next byte read
  int read_error;     // errno of a read that failed (-1: none given), 0 while none has
  uint64_t end;       // bytes past it read as the file's end; `size` when the whole file is read
  // While counting: where the last packet came (kUnguarded: no guard); the
  // file ends kMaxBytesWithoutPacket bytes further on.
  uint64_t quiet_start;
};

// Where reading ends; a guard that ran out ends the file there for good, so
// that a packet flushed at that end doesn't open the tail again.
uint64_t ReadLimit(DemuxerBytes& source) {
  const uint64_t limit = std::min(source.size, source.end);
  if (source.quiet_start == kUnguarded || source.quiet_start >= limit) return limit;
  if (source.position < source.quiet_start + kMaxBytesWithoutPacket) return limit;
  source.end = source.quiet_start + kMaxBytesWithoutPacket;
  return source.end;
}

// A read that failed is the file's fault, not the format's: the error says so.
std::string ReadFailure(const DemuxerBytes& source, const std::string& name) {
  return name + " cannot be read" + (source.read_error > 0 ? std::string(": ") + strerror(source.read_error) : "");
}

int ReadSource(void* opaque, uint8_t* buffer, int capacity) {
  DemuxerBytes& source = *static_cast<DemuxerBytes*>(opaque);
  if (capacity <= 0) return 0;
  const uint64_t limit = ReadLimit(source);
  if (source.position >= limit) return AVERROR_EOF;
  uint64_t room = limit - source.position;
  if (source.quiet_start != kUnguarded && source.quiet_start + kMaxBytesWithoutPacket > source.position)
    room = std::min(room, source.quiet_start + kMaxBytesWithoutPacket - source.position);
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(uint64_t(capacity), room));
  if (!source.file) {
    memcpy(buffer, source.memory + source.position, wanted);
    source.position += wanted;
    return static_cast<int>(wanted);
  }
  size_t got = 0;
  errno = 0;
  if (!source.io->read(source.io->context, source.file, reinterpret_cast<char*>(buffer), wanted, got)) {
    source.read_error = errno ? errno : -1;
    return AVERROR(EIO);
  }
  if (got == 0) return AVERROR_EOF;
  source.position += got;
  return static_cast<int>(got);
}

int64_t SeekSource(void* opaque, int64_t offset, int whence) {
  DemuxerBytes& source = *static_cast<DemuxerBytes*>(opaque);
  // AVSEEK_FORCE only asks for a seek even where it would be slow.
  whence &= ~AVSEEK_FORCE;
  const uint64_t size = std::min(source.size, source.end);
  if (whence == AVSEEK_SIZE) return size <= uint64_t(INT64_MAX) ? int64_t(size) : AVERROR(ENOSYS);
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = int64_t(source.position);
  } else if (whence == SEEK_END) {
    base = int64_t(size);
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
  DemuxerBytes source;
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
  if (movie->source.file) movie->source.io->close(movie->source.io->context, movie->source.file);
  delete movie;
}

// Opens the demuxer over `source`, which the movie takes over; `describing`
// for the reader's own reading, which tells a rate the stream states from
// one its demuxer assumes. Null with `error` set (naming `name`) when FFmpeg
// reads no movie in it.
MovieFile* OpenSource(const DemuxerBytes& source, const std::string& name, bool describing, std::string& error) {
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
  AVDictionary* options = nullptr;
  if (describing) av_dict_set(&options, "framerate", kUnstatedRate, 0);
  const int opened = avformat_open_input(&movie->format, "", nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    error = movie->source.read_error ? ReadFailure(movie->source, name)
                                     : name + ": not a movie FFmpeg can read (" + FfmpegError(opened) + ")";
    movie->format = nullptr;  // avformat_open_input freed it
    FreeMovie(movie);
    return nullptr;
  }
  return movie;
}

DemuxerBytes SourceOver(const FileIo* io, FILE* file, const uint8_t* memory, uint64_t size, uint64_t data_end) {
  return DemuxerBytes{io, file, memory, size, 0, 0, data_end ? data_end : UINT64_MAX, kUnguarded};
}

MovieFile* OpenMovieFile(const FileIo& io, const std::string& path, uint64_t data_end, bool describing,
                         std::string& error) {
  uint64_t size = 0;
  FILE* file = OpenStreamedInputFile(io, path, size, error);
  if (!file) return nullptr;
  return OpenSource(SourceOver(&io, file, nullptr, size, data_end), path, describing, error);
}

// A duration in `base` units as milliseconds; -1 when unknown or too large.
int64_t Milliseconds(int64_t value, AVRational base) {
  if (value == AV_NOPTS_VALUE || value < 0 || base.num <= 0 || base.den <= 0) return -1;
  return av_rescale_q_rnd(value, base, AVRational{1, 1000},
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// The codec's parser reads the picture size from the first packets'
// headers, decoding no picture: the size the decoder will give, which a
// container may leave out (MPEG-4 Part 2 in mp4) or misstate.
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
  // Some parsers set their codec's size only where it has none (MPEG-4 Part
  // 2's): it starts with none, so that what it holds is the stream's.
  size.codec->width = size.codec->height = size.codec->coded_width = size.codec->coded_height = 0;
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

// The first video stream that is the movie (a cover picture is a video
// stream of one frame, not the movie); -1 when there is none.
int FindVideoStream(const AVFormatContext* format) {
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
      return int(i);
  }
  return -1;
}

bool KnownRate(AVRational rate) { return rate.num > 0 && rate.den > 0 && av_cmp_q(rate, kUnstatedRateValue) != 0; }

// The stream's average rate, else (a probed stream) the rate FFmpeg's
// tools take from its timestamps; {0, 0} when none is known.
AVRational StreamRate(const AVStream* stream) {
  if (KnownRate(stream->avg_frame_rate)) return stream->avg_frame_rate;
  if (KnownRate(stream->r_frame_rate)) return stream->r_frame_rate;
  return AVRational{0, 0};
}

// What the header leaves unknown is read from the first packets, within
// FFmpeg's bounds: the streams of a container without a header, a rate, a
// size. Bytes past kMaxBytesWithoutPacket from the file's start are its end
// meanwhile (the probe reads the first packets, and from the file's end
// only what would give a duration, which counting gives too).
bool ProbeMovie(MovieFile* movie, const std::string& name, std::string& error) {
  AVFormatContext* format = movie->format;
  format->probesize = kProbeBytes;
  format->max_analyze_duration = kProbeMicroseconds;
  format->max_probe_packets = kProbePackets;
  // The duration from the last timestamps would be read at the file's end,
  // in a zero tail; counting gives it.
  format->skip_estimate_duration_from_pts = 1;
  movie->source.quiet_start = 0;
  const int probed = avformat_find_stream_info(format, nullptr);
  movie->source.quiet_start = kUnguarded;
  if (movie->source.read_error) {
    error = ReadFailure(movie->source, name);
    return false;
  }
  if (probed < 0 && FindVideoStream(format) < 0) {
    error = name + ": not a movie FFmpeg can read (" + FfmpegError(probed) + ")";
    return false;
  }
  return true;
}

// The header's count is believed where the file's index holds as many
// frames inside the file; a count beyond them (a movie cut short, a damaged
// header) is not.
bool HeaderCountHeld(const AVStream* video, uint64_t file_size) {
  if (video->nb_frames <= 0) return false;
  AVStream* stream = const_cast<AVStream*>(video);
  const int entries = avformat_index_get_entries_count(stream);
  int64_t held = 0;
  for (int i = 0; i < entries && held < video->nb_frames; ++i) {
    const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
    if (entry && entry->pos >= 0 && uint64_t(entry->pos) + uint64_t(std::max(entry->size, 0)) <= file_size) ++held;
  }
  return held >= video->nb_frames;
}

// The distance of each frame's time from its place at the average rate,
// from the times in decode order; the largest is kept.
struct SpacingCheck {
  AVRational time_base;
  double frame_seconds;  // 1 / rate; 0: no rate, nothing checked
  bool usable;           // every frame so far had a time
  std::priority_queue<int64_t, std::vector<int64_t>, std::greater<int64_t>> pending;
  int64_t first;   // the first frame's time
  int64_t number;  // frames placed so far
  double worst_seconds;
  int64_t worst_frame;
};

SpacingCheck StartSpacingCheck(const AVStream* video, FrameRate rate) {
  SpacingCheck check;
  check.time_base = video->time_base;
  check.frame_seconds = rate.numerator > 0 && rate.denominator > 0 ? double(rate.denominator) / rate.numerator : 0;
  check.usable = check.frame_seconds > 0 && video->time_base.num > 0 && video->time_base.den > 0;
  check.first = 0;
  check.number = 0;
  check.worst_seconds = 0;
  check.worst_frame = 0;
  return check;
}

void PlaceNextFrame(SpacingCheck& check) {
  const int64_t time = check.pending.top();
  check.pending.pop();
  if (check.number++ == 0) check.first = time;
  // In doubles: a damaged file's times may lie further apart than int64_t holds.
  const double seconds = (double(time) - double(check.first)) * av_q2d(check.time_base);
  const double distance = fabs(seconds - double(check.number - 1) * check.frame_seconds);
  if (distance > check.worst_seconds) {
    check.worst_seconds = distance;
    check.worst_frame = check.number;
  }
}

void AddFrameTime(SpacingCheck& check, int64_t time) {
  if (!check.usable) return;
  if (time == AV_NOPTS_VALUE) {
    check.usable = false;
    return;
  }
  check.pending.push(time);
  if (check.pending.size() > kReorderedFrames) PlaceNextFrame(check);
}

void FinishSpacingCheck(SpacingCheck& check, MovieInfo& info) {
  while (check.usable && !check.pending.empty()) PlaceNextFrame(check);
  if (!check.usable || check.worst_seconds < check.frame_seconds * kUnevenFramePeriods) return;
  // At least 1 ms (frames a fraction of one apart), at most what int64_t holds.
  const double ms = std::min(check.worst_seconds * 1000, kMostUnevenMs);
  info.uneven_ms = std::max<int64_t>(1, int64_t(llround(ms)));
  info.uneven_frame = check.worst_frame;
}

// The frame times of the index, which holds every frame where the header's
// count is believed.
void CheckIndexSpacing(const AVStream* video, MovieInfo& info) {
  SpacingCheck check = StartSpacingCheck(video, info.rate);
  AVStream* stream = const_cast<AVStream*>(video);
  const int entries = avformat_index_get_entries_count(stream);
  // The frames the header counts, of an index that may hold more.
  for (int i = 0; i < entries && i < info.frames && check.usable; ++i) {
    const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
    AddFrameTime(check, entry ? entry->timestamp : AV_NOPTS_VALUE);
  }
  FinishSpacingCheck(check, info);
}

bool DescribeMovie(MovieFile* movie, const std::string& name, MovieInfo& info, std::string& error) {
  AVFormatContext* format = movie->format;
  info = MovieInfo();
  info.format = format->iformat && format->iformat->name ? format->iformat->name : "";
  info.video_stream = FindVideoStream(format);
  const bool rate_known = info.video_stream >= 0 && KnownRate(format->streams[info.video_stream]->avg_frame_rate);
  const bool size_known = info.video_stream >= 0 && format->streams[info.video_stream]->codecpar->width > 0 &&
                          format->streams[info.video_stream]->codecpar->height > 0;
  if (!(rate_known && size_known)) {
    if (!ProbeMovie(movie, name, error)) return false;
    info.video_stream = FindVideoStream(format);
  }
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* codec = format->streams[i]->codecpar;
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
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
  const AVRational rate = StreamRate(video);
  info.rate = {rate.num, rate.den};
  info.duration_ms = 0;
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    info.duration_ms = format->duration / kMicrosecondsPerMillisecond;
  } else {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      info.duration_ms =
          std::max(info.duration_ms, Milliseconds(format->streams[i]->duration, format->streams[i]->time_base));
    }
  }
  const uint64_t file_size = std::min(movie->source.size, movie->source.end);
  info.frames_counted = !HeaderCountHeld(video, file_size);
  info.frames = info.frames_counted ? 0 : video->nb_frames;
  if (!info.frames_counted) CheckIndexSpacing(video, info);
  // The codec's own headers in the first packets give the size the decoder
  // gives, whatever the container's header says.
  SizeFinder size = {nullptr, nullptr, 0};
  if (!StartSizeFinder(video->codecpar, size)) {
    error = name + ": not enough memory to read it";
    return false;
  }
  AVPacket* packet = info.frames_counted || size.tries_left > 0 ? av_packet_alloc() : nullptr;
  if ((info.frames_counted || size.tries_left > 0) && !packet) {
    StopSizeFinder(size);
    error = name + ": not enough memory to read it";
    return false;
  }
  SpacingCheck spacing = StartSpacingCheck(video, info.rate);
  int64_t packets = 0;
  // Where the video packets start and end: the duration of counted frames.
  int64_t start_ms = INT64_MAX, end_ms = 0;
  int got = 0;
  bool counted_too_many = false;
  movie->source.quiet_start = movie->source.position;
  while (info.frames_counted || size.tries_left > 0) {
    const int64_t before = avio_tell(format->pb);
    got = av_read_frame(format, packet);
    // A demuxer that lost its sync (MPEG-TS in a zero tail) asks to be
    // called again; one that read nothing meanwhile has reached the end.
    if (got == AVERROR(EAGAIN) && avio_tell(format->pb) != before) continue;
    if (got < 0) break;
    movie->source.quiet_start = movie->source.position;
    // A demuxer may have sought past the file's end, where nothing is read.
    if (info.frames_counted) info.data_end = std::max(info.data_end, std::min(movie->source.position, file_size));
    if (++packets > kMaxCountedPackets) {
      counted_too_many = true;
      av_packet_unref(packet);
      break;
    }
    if (packet->stream_index == info.video_stream) {
      if (info.frames_counted) {
        ++info.frames;
        AddFrameTime(spacing, packet->pts);
      }
      if (size.tries_left > 0) FindSize(size, packet, info);
      const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (start != AV_NOPTS_VALUE && packet->duration >= 0 && start <= INT64_MAX - packet->duration) {
        end_ms = std::max(end_ms, Milliseconds(start + packet->duration, video->time_base));
        const int64_t at = Milliseconds(start, video->time_base);
        if (at >= 0) start_ms = std::min(start_ms, at);
      }
    }
    av_packet_unref(packet);
  }
  movie->source.quiet_start = kUnguarded;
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
  if (info.frames_counted && got != AVERROR_EOF && got != AVERROR(EAGAIN)) {
    error = name + ": its frames can't be counted (" + FfmpegError(got) + ")";
    return false;
  }
  if (info.frames_counted) FinishSpacingCheck(spacing, info);
  if (info.frames <= 0) {
    error = name + kHoldsNoVideoFrames;
    return false;
  }
  // Counted frames last as long as their packets, whatever the header says
  // (a movie cut short); frames without times last as long as the rate gives.
  if (info.frames_counted && start_ms < end_ms) info.duration_ms = end_ms - start_ms;
  if (info.duration_ms == 0 && info.rate.denominator > 0)
    info.duration_ms = info.frames * 1000 * info.rate.denominator / info.rate.numerator;
  // Times made at a rate the stream doesn't state are no times.
  if (info.rate.denominator == 0) info.duration_ms = 0;
  return true;
}

}  // namespace

bool ReadMovieInfo(const FileIo& io, const std::string& path, MovieInfo& info, std::string& error) {
  MovieFile* movie = OpenMovieFile(io, path, 0, true, error);
  if (!movie) return false;
  const bool ok = DescribeMovie(movie, path, info, error);
  FreeMovie(movie);
  return ok;
}

bool ReadMovieInfoFromMemory(const void* bytes, size_t size, const std::string& name, MovieInfo& info,
                             std::string& error) {
  MovieFile* movie =
      OpenSource(SourceOver(nullptr, nullptr, static_cast<const uint8_t*>(bytes), size, 0), name, true, error);
  if (!movie) return false;
  const bool ok = DescribeMovie(movie, name, info, error);
  FreeMovie(movie);
  return ok;
}

MovieFile* OpenMovie(const FileIo& io, const std::string& path, uint64_t data_end, std::string& error) {
  return OpenMovieFile(io, path, data_end, false, error);
}

AVFormatContext* MovieFormat(MovieFile* movie) { return movie ? movie->format : nullptr; }

void CloseMovie(MovieFile* movie) {
  if (movie) FreeMovie(movie);
}

}  // namespace zamo
