#pragma once
// The chapters of a movie file as its container lists them (read with libavformat), in
// order, each with its start, its end and its title.

#include <filesystem>
#include <string>
#include <vector>

namespace prefpane {

struct MovieChapter {
  double start = 0;  // seconds
  double end = 0;
  std::string title;
  bool operator==(const MovieChapter&) const = default;
};

// None for a file that is missing, unreadable or has no chapters.
std::vector<MovieChapter> readMovieChapters(const std::filesystem::path& movie);

}  // namespace prefpane
