#pragma once
// One resource of the update server: its HEAD (a check), or its bytes fetched in ranged
// requests into a local file (a download).
//
// Every reply is held to what was asked: a HEAD of 400 or more ends at once (404: not
// found), a HEAD without a readable "Content-Length" fails, and each ranged GET must
// answer 206 with exactly the asked "Content-Range" and as many bytes (or 200 with the whole
// body, for the first range only). Anything else fails the download; nothing is repeated.
//
// A ranged GET has no bound on its whole time, only on the time without progress (30 s,
// the connection included): a slow link still completes its 16 MiB ranges. A resuming
// download starts after the bytes its target file already holds, so a download cut short
// goes on from there on the next try; the file is checked as a whole afterwards, and a
// server that answers a later range with the whole resource empties the file, so the try
// after starts from byte 0.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace purvek {

enum class DownloaderResult : int {
  Success = 0,
  ForcedAutomaticInstall = 1,  // posted only
  NotFound = 2,
  HostResolutionFailed = 3,
  InProgress = 4,  // posted only
  EmptyHostOrResource = 5,
  OpenFileFailed = 6,
  Failed = 7,
};

using AbortFlag = std::shared_ptr<std::atomic<bool>>;

class IDownloader {
 public:
  virtual ~IDownloader() = default;
  virtual DownloaderResult download() = 0;
  // The HTTP status (of the HEAD, or of a failed GET) and the total size.
  virtual std::pair<std::int32_t, std::uint64_t> getDownloadInfo() const = 0;
};

struct TransferSettings {
  std::string caFile;  // empty: the system's certificate store
  std::int32_t chunkSize = 16 * 1024 * 1024;
};

class Downloader : public IDownloader {
 public:
  Downloader(std::string host, std::string resource, std::string targetPath, AbortFlag abort,
             TransferSettings settings);
  // A check: the HEAD only.
  Downloader(std::string host, std::string resource, AbortFlag abort, TransferSettings settings);

  DownloaderResult download() override;
  std::pair<std::int32_t, std::uint64_t> getDownloadInfo() const override { return {status_, totalSize_}; }

  // Called with each new whole percentage before the range that starts there.
  void setProgressCallback(std::function<void(int)> progress) { progress_ = std::move(progress); }
  // Goes on after what the target file already holds (a partial file of an earlier try)
  // instead of starting it anew.
  void resumeFromTargetFile() { resume_ = true; }

 private:
  DownloaderResult fetchRanges();
  // The target opened for writing at the offset the download goes on from; -1 on failure.
  int openTarget(std::uint64_t& offset);
  // One range into fd; true when the reply was exactly the range asked for.
  bool fetchRange(int fd, std::uint64_t offset, std::uint64_t& received);

  std::int32_t status_ = 0;
  std::uint64_t totalSize_ = 0;
  std::string host_;
  std::string resource_;
  std::string targetPath_;
  AbortFlag abort_;
  TransferSettings settings_;
  std::function<void(int)> progress_;
  bool resume_ = false;
};

}  // namespace purvek
