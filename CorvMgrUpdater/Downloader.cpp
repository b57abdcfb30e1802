/*
 * Fetches one resource over HTTP in two stages: a HEAD request that fixes the total size, then,
 * when a target path was given, one ranged GET after another until that size is reached.
 * download() fills status_ and totalSize_, fetchRanges() drives the loop, openTarget() settles
 * where it starts, and fetchRange() writes through the descriptor at its current position. The
 * loop and the range checks both rest on totalSize_, so the HEAD has to come first. The first
 * failure ends the run with a result code, while status_ keeps the HTTP status for
 * getDownloadInfo().
 */
#include "CorvMgrUpdater/Downloader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "CorvMgrUpdater/ResponseHeaders.h"
#include "CorvMgrUpdater/UpdaterLog.h"
#include "Platform/http/HttpClient.h"
#include "Platform/plist/File.h"

namespace purvek {
namespace {

using corv::http::ErrorCode;
using updater::kJobTag;

constexpr long kPartialContent = 206;
constexpr long kOk = 200;
constexpr long kNotFound = 404;
constexpr long kFirstErrorStatus = 400;
// How long a ranged GET may go without a byte before it fails.
constexpr std::chrono::milliseconds kStallTimeout{30000};

// A seek by 0 from the current place reads the position without moving it; -1 means the descriptor
// cannot seek.
off_t position(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

}  // namespace

Downloader::Downloader(std::string host, std::string resource, std::string targetPath, AbortFlag abort,
                       TransferSettings settings)
    : host_(std::move(host)),
      resource_(std::move(resource)),
      targetPath_(std::move(targetPath)),
      abort_(std::move(abort)),
      settings_(std::move(settings)) {}

// The empty target path is what marks a check: download() returns once the size is known.
Downloader::Downloader(std::string host, std::string resource, AbortFlag abort, TransferSettings settings)
    : Downloader(std::move(host), std::move(resource), std::string(), std::move(abort), std::move(settings)) {}

DownloaderResult Downloader::download() {
  // Both are reset so that a second call that fails early does not report the numbers of the
  // first.
  status_ = 0;
  totalSize_ = 0;
  if (host_.empty() || resource_.empty()) return DownloaderResult::EmptyHostOrResource;

  corv::http::Request head;
  head.method = corv::http::Method::Head;
  head.url = host_ + "/" + resource_;
  head.headers = {{"connection", "keep-alive"}, {"user-agent", "purvek"}};
  head.transport.caFile = settings_.caFile;
  const corv::http::Response reply = corv::http::perform(head);
  if (reply.error.code != ErrorCode::OK) {
    corv::trace(kJobTag, 0, "HTTP head response error: %s", reply.error.message.c_str());
    return reply.error.code == ErrorCode::HOST_RESOLUTION_FAILURE ? DownloaderResult::HostResolutionFailed
                                                                  : DownloaderResult::Failed;
  }
  // Kept before the status is judged, so the caller can still tell a 403 from a 500 when both come
  // back as Failed.
  status_ = static_cast<std::int32_t>(reply.status_code);
  if (reply.status_code >= kFirstErrorStatus)
    return reply.status_code == kNotFound ? DownloaderResult::NotFound : DownloaderResult::Failed;
  const std::string* length = corv::http::findField(reply.header, "Content-Length");
  // A missing field and an unreadable one both end as nullopt. Without a total there is no end for
  // the loop and nothing to compare a "Content-Range" with.
  const auto total = length ? parseContentLength(*length) : std::nullopt;
  if (!total) {
    corv::trace(kJobTag, 0, "HTTP response is missing Content-Length! Cannot proceed with download.");
    return DownloaderResult::Failed;
  }
  totalSize_ = *total;
  if (targetPath_.empty()) return DownloaderResult::Success;
  corv::trace(kJobTag, 2, "Downloading started to %s.", targetPath_.c_str());
  // An empty resource has no byte to ask for, since even the range "0-0" names one. The target is
  // neither created nor changed in this case.
  if (totalSize_ == 0) return DownloaderResult::Success;
  return fetchRanges();
}

DownloaderResult Downloader::fetchRanges() {
  int fd = -1;
  DownloaderResult result = DownloaderResult::Success;
  int lastPercentage = 0;
  // The loop has no step of its own: offset grows by what fetchRange() received, and openTarget()
  // may move it ahead on the first pass. A 40 MiB resource in 16 MiB chunks takes passes at 0, 16
  // and 32 MiB, the last one fetching 8 MiB.
  for (std::uint64_t offset = 0; offset < totalSize_;) {
    // Looked at between ranges; the same flag also goes into each GET. A null flag means the
    // download cannot be aborted.
    if (abort_ && abort_->load()) {
      corv::trace(kJobTag, 1, "-- downloading abort requested!");
      result = DownloaderResult::Failed;
      break;
    }
    // Worked out in double, so offset times 100 cannot overflow. With 40 MiB in 16 MiB chunks the
    // callback gets 40 and 80: 0 is not above the starting value, and the loop ends before a pass
    // at 100.
    const int percentage = static_cast<int>(static_cast<double>(offset) * 100.0 / static_cast<double>(totalSize_));
    if (percentage > lastPercentage) {
      corv::trace(kJobTag, 3, "-- %d / 100 downloaded", percentage);
      if (progress_) progress_(percentage);
      lastPercentage = percentage;
    }
    // Opened on the first pass only, after the abort check, so an abort requested beforehand
    // leaves the target untouched. The call may raise offset, hence the second look at the bound
    // below.
    if (fd < 0 && (fd = openTarget(offset)) < 0) {
      result = DownloaderResult::OpenFileFailed;
      break;
    }
    if (offset >= totalSize_) break;  // an earlier try fetched it all
    std::uint64_t received = 0;
    if (!fetchRange(fd, offset, received)) {
      result = DownloaderResult::Failed;
      break;
    }
    // A successful range holds at least one byte, because offset is below totalSize_; the loop
    // therefore moves on with each pass.
    offset += received;
  }
  if (fd >= 0) {
    // Success is given only once the data is flushed, as some write errors show up no earlier than
    // here. An earlier failure keeps its own result.
    if (result == DownloaderResult::Success && ::fsync(fd) != 0) result = DownloaderResult::Failed;
    corv::trace(kJobTag, 2, "Downloading completed.");
    ::close(fd);
  }
  return result;
}

int Downloader::openTarget(std::uint64_t& offset) {
  const std::filesystem::path target(targetPath_);
  if (!plist::makeFolders(target.parent_path())) return -1;
  // A symbolic link as the last part of the path is refused, and 0600 applies only to a file
  // created here. When resuming, O_TRUNC is left out because the old bytes are the point.
  const int fd = ::open(targetPath_.c_str(), O_WRONLY | O_CREAT | (resume_ ? 0 : O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 || !resume_) return fd;
  // The size counts as "bytes already held" only for a regular file, so anything else is refused
  // before it is used.
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  const auto held = static_cast<std::uint64_t>(status.st_size);
  if (held > totalSize_) {
    // Not a part of this resource: start anew.
    if (::ftruncate(fd, 0) != 0) {
      ::close(fd);
      return -1;
    }
  } else if (held > 0) {
    // A complete file comes through here too: with 1200 of 1200 bytes held, offset becomes 1200
    // and fetchRanges() stops without a GET.
    offset = held;
    corv::trace(kJobTag, 2, "Downloading resumes at byte %llu of %llu.", static_cast<unsigned long long>(held),
                static_cast<unsigned long long>(totalSize_));
  }
  // A fresh open stands at byte 0. Without this seek the next range would overwrite the start of
  // the part already held.
  if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool Downloader::fetchRange(int fd, std::uint64_t offset, std::uint64_t& received) {
  // A chunk size of 0 or less becomes 1; a negative number cast to unsigned would turn into a huge
  // range.
  const std::uint64_t chunk = static_cast<std::uint64_t>(std::max<std::int32_t>(settings_.chunkSize, 1));
  // HTTP ranges include both ends, hence the minus one: offset 0 with a chunk of 600 asks for
  // "0-599".
  const std::uint64_t askedLast = offset + chunk - 1;
  corv::http::Request get;
  get.url = host_ + "/" + resource_;
  get.headers = {{"connection", "keep-alive"}, {"user-agent", "purvek"}};
  get.transport.caFile = settings_.caFile;
  get.transport.timeout = std::chrono::milliseconds(0);
  get.transport.stallTimeout = kStallTimeout;
  get.range = std::to_string(offset) + "-" + std::to_string(askedLast);
  get.outputFd = fd;
  get.abort = abort_;
  corv::trace(kJobTag, 3, "Request url: %s, parameters: %s", get.url.c_str(), get.range.c_str());

  // The bytes written are measured by how far the file position moves across the request, so they
  // reflect what reached the descriptor, not what the reply's headers claim.
  const off_t before = position(fd);
  const corv::http::Response reply = corv::http::perform(get);
  const off_t after = position(fd);
  if (reply.error.code != ErrorCode::OK) {
    corv::trace(kJobTag, 0, "HTTP response error: %s", reply.error.message.c_str());
    status_ = static_cast<std::int32_t>(reply.status_code);
    return false;
  }
  // A failed or backward position counts as 0 bytes, which cannot match the expected length below
  // and so fails the range.
  const std::uint64_t written = before >= 0 && after >= before ? static_cast<std::uint64_t>(after - before) : 0;
  std::uint64_t expected = 0;
  if (reply.status_code == kPartialContent) {
    // The last range may be asked for beyond the end, and the server cuts it. With 1000 bytes in
    // all and chunks of 600, the second GET asks for "600-1199" but must be answered with 600 to
    // 999 of 1000. Comparing the total as well catches a resource whose size changed since the
    // HEAD.
    const ContentRange asked{offset, std::min(askedLast, totalSize_ - 1), totalSize_};
    const std::string* range = corv::http::findField(reply.header, "Content-Range");
    const auto answered = range ? parseContentRange(*range) : std::nullopt;
    if (!answered || *answered != asked) {
      corv::trace(kJobTag, 0, "HTTP response error: the range %s is not the one asked for (%s)",
                  range ? range->c_str() : "none", get.range.c_str());
      status_ = static_cast<std::int32_t>(reply.status_code);
      return false;
    }
    expected = asked.last - asked.first + 1;
  } else if (reply.status_code == kOk && offset == 0) {
    // A server that ignores ranges is accepted here only at offset 0, where the body lands in the
    // right place; received then equals the total and ends the loop.
    expected = totalSize_;  // the whole resource in one reply
  } else {
    corv::trace(kJobTag, 0, "HTTP response error: status %ld to a ranged request", reply.status_code);
    status_ = static_cast<std::int32_t>(reply.status_code);
    // A whole resource written after the part already held spoils the file: the next try
    // starts from byte 0.
    if (reply.status_code == kOk && ::ftruncate(fd, 0) != 0)
      corv::trace(kJobTag, 0, "HTTP response error: %s cannot be emptied", targetPath_.c_str());
    return false;
  }
  if (written != expected) {
    corv::trace(kJobTag, 0, "HTTP response error: %llu bytes where %llu were asked for",
                static_cast<unsigned long long>(written), static_cast<unsigned long long>(expected));
    status_ = static_cast<std::int32_t>(reply.status_code);
    return false;
  }
  received = written;
  return true;
}

}  // namespace purvek
