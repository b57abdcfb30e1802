#pragma once
// A file the peer layer's lines are appended to, one per line with the time, the level,
// the place in the layer's source and the text. The file is the user's alone (0600, in
// folders made 0700 where they are missing); once it would pass 2 MiB it is archived next
// to itself as "<name>.1", "<name>.2", ... (the first free number) and a new one begun.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::travex {

class TravexLayerFileLogger final : public orsolo::LayerLog::Sink {
 public:
  static constexpr std::uintmax_t kMaxFileSize = 2097152;

  // Opens `path` for appending; null, with the reason in the feature's log, when the file
  // or its folder cannot be made or the path is not a plain file of this user.
  static std::shared_ptr<TravexLayerFileLogger> Open(const std::filesystem::path& path);

  explicit TravexLayerFileLogger(std::filesystem::path path);
  ~TravexLayerFileLogger() override;
  TravexLayerFileLogger(const TravexLayerFileLogger&) = delete;
  TravexLayerFileLogger& operator=(const TravexLayerFileLogger&) = delete;

  void Write(orsolo::LayerLog::Level level, const char* file, const char* function, unsigned line,
             const std::string& text) override;

  const std::filesystem::path& Path() const { return path_; }

 private:
  // The errno of the failure, 0 when the file is open.
  int OpenFileLocked();
  void ArchiveLocked();
  void ReportFailureLocked(const char* what, int error);

  const std::filesystem::path path_;
  std::mutex mutex_;
  int fd_ = -1;
  std::uintmax_t size_ = 0;
  bool failing_ = false;
};

}  // namespace corvane::travex
