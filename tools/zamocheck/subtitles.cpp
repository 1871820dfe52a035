// The font beside the software and the subtitle file of each movie, found
// by the overlay's path rule and checked by subcheck's engine; beside them
// the subtitle sources the overlay doesn't read and the subtitle files that
// belong to no movie.
#include <ft2build.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>
#include FT_FREETYPE_H

#include "overlay/overlay.h"
#include "tools/common/font/font_code_page.h"
#include "tools/common/io/find_file.h"
#include "tools/common/movie/movie_reader.h"
#include "tools/common/probe/probe_record.h"
#include "tools/common/text/ascii_case.h"
#include "tools/common/text/case_folding.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/string_format.h"
#include "tools/subcheck/subcheck_engine.h"
#include "zamocheck_internal.h"

// Paths are UTF-8 here as everywhere in the tools: made with fs::u8path and
// read back with u8string(), never the narrow string(), which on Windows is
// the ANSI code page's.
namespace fs = std::filesystem;

namespace zamo::zamocheck {

namespace {

const char kFontFile[] = "subfont.ttf";
const char kMovieExtension[] = ".bik";
const char kSubtitleExtension[] = ".bis";
// What subconv reads and the overlay doesn't: a movie's subtitles in one of
// these, beside it, are a step away from showing.
const char* const kSourceExtensions[] = {".srt", ".vtt", ".ass", ".ssa", ".sub", ".txt"};

bool OpensAsFont(const std::string& bytes, FT_Error* error) {
  FT_Library library = nullptr;
  if ((*error = FT_Init_FreeType(&library)) != 0) return false;
  FT_Face face = nullptr;
  *error = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                              static_cast<FT_Long>(bytes.size()), 0, &face);
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return *error == 0;
}

// The subtitle file the overlay opens for `movie`: the overlay's path rule,
// found as the platform finds a name, without regard to letter case.
bool FindSubtitleFile(const fs::path& movie, fs::path* found) {
  char subtitle[overlay::kSubtitlePathBytes];
  overlay::MakeSubtitlePath(movie.u8string().c_str(), subtitle);
  std::string path;
  if (!FindFileIgnoringCase(subtitle, path)) return false;
  *found = fs::u8path(path);
  return true;
}

// The files under the software's directory that the subtitle checks look
// at, each list sorted.
struct FolderFiles {
  std::vector<fs::path> movies, subtitles, sources;
};

bool IsSource(const std::string& extension) {
  for (const char* source : kSourceExtensions) {
    if (extension == source) return true;
  }
  return false;
}

FolderFiles ListFolder(const fs::path& folder) {
  FolderFiles files;
  std::error_code failed;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, failed), end;
       !failed && it != end; it.increment(failed)) {
    std::error_code type_failed;
    if (!it->is_regular_file(type_failed)) continue;
    const std::string extension = AsciiLower(it->path().extension().u8string());
    if (extension == kMovieExtension) files.movies.push_back(it->path());
    if (extension == kSubtitleExtension) files.subtitles.push_back(it->path());
    if (IsSource(extension)) files.sources.push_back(it->path());
  }
  std::sort(files.movies.begin(), files.movies.end());
  std::sort(files.subtitles.begin(), files.subtitles.end());
  std::sort(files.sources.begin(), files.sources.end());
  return files;
}

// The name the overlay opens beside `movie`.
std::string SubtitleNameOf(const fs::path& movie) {
  std::string name = movie.filename().u8string();
  name.back() = 's';
  return name;
}

// A file's path as the report names it: as the patcher names the files it
// looks for, the directory, "/", and the rest.
std::string Shown(const std::string& directory, const fs::path& folder, const fs::path& file) {
  return EscapeControlBytes(directory + "/" + file.lexically_relative(folder).generic_u8string());
}

// A path as one word of a command line.
std::string CommandWord(const std::string& path) {
  return path.find_first_of(" \t'\"") == std::string::npos ? path : "\"" + path + "\"";
}

std::string Identity(const fs::path& file) { return AsciiLower(file.generic_u8string()); }

// The name of `file` up to its first dot, letter case folded: the name of
// the movie a subtitle source is for, as subconv --beside finds it
// ("intro.pl.srt" is for intro.bik). A dot that begins the name is part of it.
std::string MovieNameOf(const fs::path& file) {
  std::string name = file.filename().u8string();
  const size_t dot = name.find('.', 1);
  if (dot != std::string::npos) name.resize(dot);
  return FoldCase(name);
}

// The sources beside `movie` that are for it, in the list's order.
std::vector<const fs::path*> SourcesOf(const FolderFiles& files, const fs::path& movie) {
  std::vector<const fs::path*> sources;
  const std::string name = FoldCase(movie.stem().u8string());
  for (const fs::path& source : files.sources) {
    if (source.parent_path() == movie.parent_path() && MovieNameOf(source) == name) sources.push_back(&source);
  }
  return sources;
}

// The options every suggested subconv command carries: the page the files
// are checked in, which the font draws, and the rate. --fps where it was
// given, as the rate zamocheck checks them at; else --fps-of the movie,
// unless `beside`, which takes each movie's own.
std::string SubconvOptions(const std::string& directory, const fs::path& folder, const fs::path* movie,
                           const SubtitleOptions& options) {
  std::string words = options.code_page_name.empty() ? "" : " --codepage " + options.code_page_name;
  if (!options.fps.empty()) return words + " --fps " + options.fps;
  if (movie) words += " --fps-of " + CommandWord(Shown(directory, folder, *movie));
  return words;
}

// A movie without its subtitle file: the sources beside it that subconv
// makes that file of, with the command that does (of the first, where
// there are more), else the movie named. Returns the sources.
std::vector<const fs::path*> ReportMovieWithout(const std::string& directory, const fs::path& folder,
                                                const FolderFiles& files, const fs::path& movie,
                                                const SubtitleOptions& options, ReportLines* out) {
  const std::vector<const fs::path*> sources = SourcesOf(files, movie);
  if (sources.empty()) {
    out->Add(kLevelOk, kMovieWithoutSubtitles,
             Shown(directory, folder, movie) + " has no subtitle file (" + EscapeControlBytes(SubtitleNameOf(movie)) +
                 ") and will play without subtitles");
    return sources;
  }
  if (out->Hides(kSubtitleSource)) return sources;
  const std::string from = Shown(directory, folder, *sources[0]);
  const std::string to = Shown(directory, folder, movie.parent_path() / fs::u8path(SubtitleNameOf(movie)));
  const std::string others =
      sources.size() == 1 ? ""
                          : " (as " + std::to_string(sources.size() - 1) +
                                (sources.size() == 2 ? " other file beside it is" : " other files beside it are") +
                                "; convert the one in the font's language)";
  out->Show(kLevelWarning, kSubtitleSource,
            from + " is not read by the overlay" + others + ": make " + EscapeControlBytes(SubtitleNameOf(movie)) +
                " with: subconv" + SubconvOptions(directory, folder, &movie, options) + " " + CommandWord(from) + " " +
                CommandWord(to));
  return sources;
}

// Where a folder holds sources for two movies or more, one for each, the
// one command that makes all their subtitle files at their movies' rates.
// A movie with two sources has the choice its own line asks for, and a
// --fps given is refused beside the movies: neither has it.
void ReportSourcesBeside(const std::string& directory, const fs::path& folder,
                         const std::vector<std::pair<fs::path, std::vector<const fs::path*>>>& found,
                         const SubtitleOptions& options, ReportLines* out) {
  if (!options.fps.empty()) return;
  std::vector<fs::path> folders;
  for (const auto& [movie, sources] : found) {
    if (std::find(folders.begin(), folders.end(), movie.parent_path()) == folders.end())
      folders.push_back(movie.parent_path());
  }
  for (const fs::path& here : folders) {
    std::string inputs;
    size_t count = 0;
    bool single = true;
    for (const auto& [movie, sources] : found) {
      if (movie.parent_path() != here) continue;
      single = single && sources.size() == 1;
      inputs += " " + CommandWord(Shown(directory, folder, *sources[0]));
      ++count;
    }
    if (count < 2 || !single) continue;
    const std::string shown_folder = EscapeControlBytes(
        directory + (here == folder ? "" : "/" + here.lexically_relative(folder).generic_u8string()));
    out->Warning("the " + std::to_string(count) + " subtitle sources in " + shown_folder +
                 " are made into their movies' subtitle files at once, each at its movie's frame rate, with: subconv" +
                 SubconvOptions(directory, folder, nullptr, options) + " --beside " + CommandWord(shown_folder) +
                 inputs);
  }
}

// A subtitle file that no movie opens, with the subtitle name of the movie
// beside it, still without its file, that it most resembles.
void ReportSubtitleOfNoMovie(const std::string& directory, const fs::path& folder, const fs::path& subtitle,
                             const std::vector<const fs::path*>& movies_without, ReportLines* out) {
  if (out->Hides(kSubtitleOfNoMovie)) return;
  const std::string name = AsciiLower(subtitle.filename().u8string());
  const fs::path* nearest = nullptr;
  size_t nearest_distance = 0;
  for (const fs::path* movie : movies_without) {
    if (movie->parent_path() != subtitle.parent_path()) continue;
    const size_t distance = EditDistance(name, AsciiLower(SubtitleNameOf(*movie)));
    if (!nearest || distance < nearest_distance) {
      nearest = movie;
      nearest_distance = distance;
    }
  }
  const std::string shown = Shown(directory, folder, subtitle);
  if (!nearest) {
    out->Show(kLevelWarning, kSubtitleOfNoMovie,
              shown +
                  " belongs to no movie: the overlay opens NAME.bis for the movie NAME.bik beside it, and "
                  "each movie here has its own or there is none");
    return;
  }
  out->Show(kLevelWarning, kSubtitleOfNoMovie,
            shown + " belongs to no movie; did you mean " + EscapeControlBytes(SubtitleNameOf(*nearest)) + " (for " +
                EscapeControlBytes(nearest->filename().u8string()) + ")?");
}

// The movie's frame rate, frame count and size, which its subtitle file is
// checked against; false when FFmpeg doesn't read it, which is said once.
bool ReadMovie(const FileIo& files, const std::string& directory, const fs::path& folder, const fs::path& movie,
               MovieInfo* read, ReportLines* out) {
  MovieInfo& info = *read;
  std::string error;
  const std::string path = movie.u8string();
  if (!ReadMovieInfo(files, path, info, error)) {
    // A movie without a frame is none: the video library has nothing to play.
    if (error == path + kHoldsNoVideoFrames) {
      out->Error(Shown(directory, folder, movie) + kHoldsNoVideoFrames);
      return false;
    }
    if (out->Hides(kMovieNotRead)) return false;
    // The reader names the movie by its path; the report, as it names every file.
    if (error.compare(0, path.size(), path) == 0) error.erase(0, path.size());
    out->Show(kLevelOk, kMovieNotRead,
              Shown(directory, folder, movie) + EscapeControlBytes(error) +
                  "; its subtitle file is checked without the movie's frame rate and length");
    return false;
  }
  return true;
}

// The geometry the record says the software copied the movie at, the
// first copy's (the overlay keeps the layout of the first): the buffer in
// pixels and the movie's place, or, without the movie's size or a depth,
// the destination's pitch and rows alone.
void TakeProbeGeometry(const SubtitleOptions& options, const ProbePlay* play, subcheck::SubtitleCheck* check) {
  if (!play) return;
  check->probe = play;
  check->probe_path = options.probe_path;
  if (play->geometries.empty()) return;
  const ProbeGeometry& g = play->geometries.front();
  if (check->movie.path.empty() || g.width == 0) {
    check->geometry = subcheck::CheckGeometry{0, g.height, 0, g.pitch, false, false};
    return;
  }
  check->geometry = subcheck::BufferGeometry(g.width, g.height, g.bits, true, true);
  check->movie.x = int32_t(g.x);
  check->movie.y = int32_t(g.y);
}

// The check of a movie's subtitle file as the software shows it: at the
// movie's rate (or --fps), beside the movie at the default buffer, with the
// page zamocheck checks in.
subcheck::SubtitleCheck CheckOf(const ZamocheckIo& io, const std::string& font_path, const fs::path& subtitle,
                                const SubtitleOptions& options, const MovieInfo* movie, const fs::path& movie_path,
                                const ProbePlay* play) {
  subcheck::SubtitleCheck check;
  check.io = io.files;
  check.font_path = font_path;
  check.path = subtitle.u8string();
  check.code_page = options.code_page;
  check.fps = options.frames_per_second;
  check.geometry = subcheck::BufferGeometry(subcheck::kDefaultBufferWidth, subcheck::kDefaultBufferHeight,
                                            subcheck::kDefaultBufferBits, false, false);
  check.movie = subcheck::MovieFacts{};
  if (!movie) {
    TakeProbeGeometry(options, play, &check);
    return check;
  }
  subcheck::MovieFacts& facts = check.movie;
  facts.path = movie_path.u8string();
  facts.width = uint32_t(std::max(0, movie->width));
  facts.height = uint32_t(std::max(0, movie->height));
  facts.frames = movie->frames > 0 ? uint64_t(movie->frames) : 0;
  facts.fps = movie->rate.denominator ? FramesPerSecond(movie->rate) : 0;
  const subcheck::BufferSize buffer = subcheck::DefaultBufferFor(facts.width, facts.height);
  check.geometry = subcheck::BufferGeometry(buffer.width, buffer.height, subcheck::kDefaultBufferBits, false, false);
  subcheck::CentredPosition(buffer, facts.width, facts.height, &facts.x, &facts.y);
  TakeProbeGeometry(options, play, &check);
  return check;
}

// The subcheck command that shows the findings counted, run where zamocheck
// runs: the same file, font, page, rate and movie.
std::string SubcheckCommand(const std::string& directory, const fs::path& folder, const std::string& font_path,
                            const subcheck::SubtitleCheck& check, const SubtitleOptions& options) {
  std::string command = "subcheck";
  if (!check.movie.path.empty())
    command += " --movie " + CommandWord(Shown(directory, folder, fs::u8path(check.movie.path)));
  if (check.probe) command += " --probe " + CommandWord(EscapeControlBytes(check.probe_path));
  if (!options.fps.empty()) command += " --fps " + options.fps;
  if (options.code_page) command += std::string(" --codepage ") + options.code_page->name;
  if (directory != ".") command += " --font " + CommandWord(EscapeControlBytes(font_path));
  return command + " " + CommandWord(Shown(directory, folder, fs::u8path(check.path)));
}

}  // namespace

void ResolveCodePage(const ZamocheckIo& io, const std::string& directory, SubtitleOptions* options) {
  std::string bytes, why;
  options->font_page = nullptr;
  if (ReadInput(io, Joined(directory, kFontFile), &bytes, &why) == kFileRead)
    options->font_page = RecordedCodePageOfFont(bytes);
  options->code_page = options->given_page ? options->given_page : options->font_page;
  options->code_page_name = options->code_page ? options->code_page->name : "";
}

size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

size_t CheckSubtitles(const ZamocheckIo& io, const std::string& directory, const SubtitleOptions& options,
                      ReportLines* out) {
  const std::string font_path = Joined(directory, kFontFile);
  std::string bytes, why;
  FileRead read = ReadInput(io, font_path, &bytes, &why);
  FT_Error font_error = 0;
  if (read == kFileMissing) {
    out->Warning(EscapeControlBytes(font_path) + ": not found: the movies will play without subtitles");
    return 0;
  }
  if (read == kFileNotRead) {
    out->Warning(EscapeControlBytes(why) + ": the movies will play without subtitles");
    return 0;
  }
  if (!OpensAsFont(bytes, &font_error)) {
    out->Warning(EscapeControlBytes(font_path) + " does not open as a font (FreeType error " +
                 std::to_string(font_error) + "): the movies will play without subtitles");
    return 0;
  }
  out->Ok(EscapeControlBytes(font_path) + " opens with FreeType");
  const std::string disagreement = CodePageDisagreement("the font", options.font_page, options.given_page);
  if (!disagreement.empty()) out->Warning(EscapeControlBytes(font_path) + ": " + disagreement);
  if (options.probe)
    for (const std::string& warning : options.probe->warnings)
      out->Warning(EscapeControlBytes(options.probe_path) + ": " + EscapeControlBytes(warning));

  const fs::path folder = fs::u8path(directory);
  const FolderFiles files = ListFolder(folder);
  if (files.movies.empty()) {
    out->Ok("no movie (*.bik) in " + EscapeControlBytes(directory));
    return 0;
  }
  size_t clean = 0, subtitled = 0;
  std::set<std::string> opened;  // the subtitle files some movie opens
  std::vector<const fs::path*> movies_without;
  std::vector<std::pair<fs::path, std::vector<const fs::path*>>> with_sources;  // movies without, and their sources
  for (const fs::path& movie : files.movies) {
    fs::path subtitle;
    if (!FindSubtitleFile(movie, &subtitle)) {
      movies_without.push_back(&movie);
      std::vector<const fs::path*> sources = ReportMovieWithout(directory, folder, files, movie, options, out);
      if (!sources.empty()) with_sources.push_back({movie, std::move(sources)});
      continue;
    }
    opened.insert(Identity(subtitle));
    const std::string shown = Shown(directory, folder, subtitle);
    MovieInfo info;
    const bool movie_read = ReadMovie(*io.files, directory, folder, movie, &info, out);
    const ProbePlay* play = options.probe ? FindProbePlay(*options.probe, movie.u8string()) : nullptr;
    if (options.probe && !play)
      out->Warning(Shown(directory, folder, movie) + ": " + EscapeControlBytes(options.probe_path) +
                   " has no play of it: its subtitle file is checked at the default buffer");
    const subcheck::SubtitleCheck check =
        CheckOf(io, font_path, subtitle, options, movie_read ? &info : nullptr, movie, play);
    subcheck::SubtitleCheckResult result;
    std::string error;
    if (!subcheck::CheckSubtitleFile(check, &result, &error)) {
      out->Warning(shown + ": subcheck cannot check it (" + EscapeControlBytes(error) +
                   "): its movie may play without subtitles");
      continue;
    }
    const std::string command = SubcheckCommand(directory, folder, font_path, check, options);
    size_t scheduled = 0;
    for (const subcheck::EngineCue& cue : result.cues) scheduled += cue.shown;
    if (result.cues.empty()) {
      out->Warning(shown + ": no cue the overlay reads (see why with: " + command +
                   "): its movie will play without subtitles");
      continue;
    }
    if (scheduled == 0) {
      out->Warning(shown +
                   (result.cues.size() == 1
                        ? std::string(": its one cue is never shown")
                        : ": none of its " + std::to_string(result.cues.size()) + " cues is ever shown") +
                   " (see why with: " + command + "): its movie will play without subtitles");
      continue;
    }
    if (result.shown_cues == 0) {
      bool covered = false, only_why = !result.findings.empty();
      for (const subcheck::EngineFinding& finding : result.findings) {
        covered = covered || strcmp(finding.kind, "movie-covers-band") == 0;
        only_why =
            only_why && (strcmp(finding.kind, "movie-covers-band") == 0 || strcmp(finding.kind, "nothing-drawn") == 0);
      }
      // When subcheck's findings are only the one that says why, this line
      // counts it, and no second line tells the same again.
      const size_t n = result.findings.size();
      const std::string counted = only_why
                                      ? std::to_string(n) + (n == 1 ? " warning" : " warnings") +
                                            " from subcheck: " + subcheck::FindingCountsText(result.findings) + "; "
                                      : "";
      out->Warning(shown + ": the software shows none of its cues: " +
                   (covered ? "the movie paints over the subtitle band of the software's buffer"
                            : "the overlay draws nothing at the software's buffer") +
                   " (" + counted + "see why with: " + command + "): its movie will play without subtitles");
      if (only_why) continue;
    } else {
      ++subtitled;
    }
    if (!result.findings.empty()) {
      const size_t n = result.findings.size();
      out->Warning(shown + ": " + std::to_string(n) + (n == 1 ? " warning" : " warnings") +
                   " from subcheck: " + subcheck::FindingCountsText(result.findings) + " (see " +
                   (n == 1 ? "it" : "them") + " with: " + command + ")");
    } else {
      ++clean;
    }
  }
  ReportSourcesBeside(directory, folder, with_sources, options, out);
  if (clean > 0) {
    out->Ok(std::to_string(clean) + (clean == 1 ? " subtitle file" : " subtitle files") +
            " checked with subcheck, without warnings");
  }
  for (const fs::path& subtitle : files.subtitles) {
    if (opened.count(Identity(subtitle)) == 0) {
      ReportSubtitleOfNoMovie(directory, folder, subtitle, movies_without, out);
    }
  }
  if (subtitled == 0) {
    out->Warning(files.movies.size() == 1 ? std::string("the one movie has no subtitle file that shows a cue, so it "
                                                        "will play without subtitles")
                                          : "none of the " + std::to_string(files.movies.size()) +
                                                " movies has a subtitle file that shows a cue: no movie will show "
                                                "subtitles");
  }
  return subtitled;
}

}  // namespace zamo::zamocheck
