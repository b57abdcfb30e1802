#include "Mac/PreferencePane/Video/MovieChapters.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <cmath>

namespace prefpane {

std::vector<MovieChapter> readMovieChapters(const std::filesystem::path& movie) {
  std::vector<MovieChapter> chapters;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, movie.c_str(), nullptr, nullptr) != 0) return chapters;
  for (unsigned i = 0; i < format->nb_chapters; ++i) {
    const AVChapter* chapter = format->chapters[i];
    const double unit = av_q2d(chapter->time_base);
    MovieChapter c{double(chapter->start) * unit, double(chapter->end) * unit, {}};
    if (!std::isfinite(c.start) || !std::isfinite(c.end) || c.end < c.start) continue;
    if (const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0)) c.title = title->value;
    chapters.push_back(std::move(c));
  }
  avformat_close_input(&format);
  return chapters;
}

}  // namespace prefpane
