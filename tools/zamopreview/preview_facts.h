// The facts of one preview, made once at its start: what the movie reader
// read of the movie, the geometry, and the cues read or converted. The
// checks, the pipeline and the window all take these, so a run reads the
// movie and converts its subtitles once.
#pragma once

#include <string>

#include "geometry.h"
#include "subtitle_input.h"
#include "tools/common/movie/movie_reader.h"
#include "tools/subconv/subconv.h"

namespace zamo::zamopreview {

struct PipelineOptions;

struct PreviewFacts {
  MovieInfo info;            // as ReadMovieInfo read it
  PreviewMovie movie;        // the same, as the subtitle input and the warnings take it
  PreviewGeometry geometry;  // the buffer and the movie's place, from the options
  PreviewCues cues;          // the subtitles, as LoadPreviewCues read them
};

// What the movie reader read of `path`, as the subtitle input and the
// warnings take it.
PreviewMovie PreviewMovieOf(const std::string& path, const MovieInfo& info);

// The subtitle input of the options: SUBTITLES (or the movie's own file, by
// the overlay's rule) and --codepage. The one place that says where the cues
// come from, for the warnings and the pipeline alike.
SubtitleInput SubtitleInputOf(const PipelineOptions& options);

// The movie read and the geometry made from `options`. False with one line
// naming the movie or the option in `error`.
bool ReadPreviewMovie(const PipelineOptions& options, PreviewFacts* facts, std::string& error);

// The cues read (or converted at `movie`'s rate) by LoadPreviewCues, its
// report dropped: for a pipeline opened without facts and for a reload.
// False with one line naming the file in `error` when no preview can be
// made of them.
bool LoadCuesWithoutReport(const PipelineOptions& options, const PreviewMovie& movie, PreviewCues* cues,
                           std::string& error);

}  // namespace zamo::zamopreview
