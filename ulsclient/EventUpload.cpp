#include "ulsclient/EventUpload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "ulsclient/ClientState.h"
#include "ulsclient/Debug.h"
#include "ulsclient/Registry.h"
#include "ulsclient/RequestParameters.h"
#include "ulsclient/Seams.h"
#include "ulsclient/ServerReply.h"
#include "ulsclient/SystemData.h"
#include "ulsclient/Transfer.h"

namespace uls {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kIdTail = 500;
constexpr std::size_t kIdLength = 36;
constexpr std::string_view kIdMark = "\"upload\":\"";
constexpr std::size_t kReadPiece = 16384;
constexpr int kWindowBitsGzip = 31;
constexpr int kMemoryLevel = 8;
constexpr int kNearlyFullPercent = 1;
constexpr const char* kFailedMark = ".failed.";

// The state of part 1 of the form: the batch file, compressed while libcurl sends it.
struct StreamState {
  explicit StreamState(DebugStream& debugStream) : debug(debugStream) {}
  DebugStream& debug;
  z_stream zs{};
  int result = Z_OK;
  int fd = -1;
  bool atEnd = false;
  bool ended = false;
  std::array<Bytef, kReadPiece> input{};

  ~StreamState() {
    if (!ended) deflateEnd(&zs);
    if (fd >= 0) ::close(fd);
  }
};

// Fills libcurl's buffer with compressed bytes of the batch; 0 ends the part.
size_t read_callback(char* buffer, size_t size, size_t count, void* stream) {
  auto& s = *static_cast<StreamState*>(stream);
  if (s.ended) return 0;
  const size_t room = size * count;
  s.zs.next_out = reinterpret_cast<Bytef*>(buffer);
  s.zs.avail_out = static_cast<uInt>(room);
  while (s.zs.avail_out == room) {
    if (s.zs.avail_in == 0 && !s.atEnd && s.result == Z_OK) {
      const ssize_t n = ::read(s.fd, s.input.data(), s.input.size());
      if (n < 0) return CURL_READFUNC_ABORT;
      s.atEnd = n == 0;
      s.zs.next_in = s.input.data();
      s.zs.avail_in = static_cast<uInt>(n);
    }
    s.result = deflate(&s.zs, s.atEnd ? Z_FINISH : Z_SYNC_FLUSH);
    if (s.result == Z_STREAM_END) {
      s.debug.line("deflateend");
      deflateEnd(&s.zs);
      s.ended = true;
      break;
    }
    if (s.result != Z_OK && s.result != Z_BUF_ERROR) return CURL_READFUNC_ABORT;
    s.result = Z_OK;
  }
  return room - s.zs.avail_out;
}

std::string batchName(const std::string& eventsFilePath, const Seams& seams) {
  return eventsFilePath + std::to_string(seams.random() % 10000) + ".current";
}

std::string failedName(const std::string& eventsFilePath, std::uint64_t sequence, int attempts) {
  char order[24];
  std::snprintf(order, sizeof order, "%020llu", static_cast<unsigned long long>(sequence));
  return eventsFilePath + kFailedMark + order + "." + std::to_string(attempts);
}

std::uint64_t newSequence(const Seams& seams) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(seams.now().time_since_epoch()).count());
}

std::uintmax_t fileSize(const std::string& path, bool* exists) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  *exists = !ec;
  return ec ? 0 : size;
}

// A batch whose transfer failed is kept for a later upload, unless ten are kept already.
void keepFailed(const ClientParts& client, const std::string& eventsFilePath, const std::string& batch, int result) {
  const int attempts = result == kUploadsOff ? 0 : 1;
  if (failedBatches(eventsFilePath).size() >= kMostFailedBatches) {
    client.debug.raw("failed batch dropped, " + std::to_string(kMostFailedBatches) + " kept already: " + batch);
    ::unlink(batch.c_str());
    return;
  }
  const std::string kept = failedName(eventsFilePath, newSequence(client.seams), attempts);
  if (RenameWithFail(batch, kept) != 0) client.debug.raw("failed batch stays as " + batch);
}

// Sends a batch file with its own upload id in the header.
int sendBatch(const ClientParts& client, nlohmann::json& header, const std::string& batch) {
  const std::string id = getIdFrom(batch);
  if (!id.empty()) header["uploadid"] = id;
  return Upload::SendFile(client, header.dump(), batch);
}

// Each failed batch once more, oldest first; the worst result.
int resendFailed(const ClientParts& client, nlohmann::json& header, const std::string& eventsFilePath) {
  int worst = 0;
  for (const FailedBatch& batch : failedBatches(eventsFilePath)) {
    const int result = sendBatch(client, header, batch.path);
    client.debug.raw("resent failed batch " + batch.path + " returned " + std::to_string(result));
    if (result == 0) continue;
    worst = result;
    if (result == kUploadsOff) continue;
    const int attempts = batch.attempts + 1;
    if (attempts >= kMostAttempts) {
      client.debug.raw("failed batch dropped after " + std::to_string(attempts) + " attempts: " + batch.path);
      ::unlink(batch.path.c_str());
    } else {
      RenameWithFail(batch.path, failedName(eventsFilePath, batch.sequence, attempts));
    }
  }
  return worst;
}

}  // namespace

std::string getIdFrom(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  std::string tail;
  if (::fstat(fd, &st) == 0) {
    const off_t from = st.st_size > static_cast<off_t>(kIdTail) ? st.st_size - static_cast<off_t>(kIdTail) : 0;
    tail.resize(kIdTail);
    const ssize_t n = ::pread(fd, tail.data(), tail.size(), from);
    tail.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  ::close(fd);
  const auto at = tail.find(kIdMark);
  if (at == std::string::npos) return {};
  return tail.substr(at + kIdMark.size(), kIdLength);
}

int RenameWithFail(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return -1;
  // A file system without the flag: a hard link cannot replace the target either.
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  if (::unlink(from.c_str()) == 0) return 0;
  ::unlink(to.c_str());
  return -1;
}

std::vector<FailedBatch> failedBatches(const std::string& eventsFilePath) {
  std::vector<FailedBatch> out;
  const fs::path events(eventsFilePath);
  const std::string prefix = events.filename().string() + kFailedMark;
  std::error_code ec;
  for (fs::directory_iterator it(events.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    unsigned long long sequence = 0;
    int attempts = 0;
    if (std::sscanf(name.c_str() + prefix.size(), "%llu.%d", &sequence, &attempts) != 2) continue;
    out.push_back({it->path().string(), sequence, attempts});
  }
  std::sort(out.begin(), out.end(), [](const FailedBatch& a, const FailedBatch& b) { return a.sequence < b.sequence; });
  return out;
}

bool Upload::uploadNow() {
  value_ = client_.systemData.collect();
  if (!value_.is_object()) value_ = nlohmann::json::object();
  return MultipartUpload(client_, value_, eventsFilePath_) == 0;
}

int Upload::MultipartUpload(const ClientParts& client, nlohmann::json& header, const std::string& eventsFilePath) {
  addParameterData(header, client);
  const std::string leftover = eventsFilePath + ".send";
  int result = resendFailed(client, header, eventsFilePath);
  const auto fail = [&](int code) {
    if (OSData::GetDiskFree(eventsFilePath, client.seams) <= kNearlyFullPercent) ::unlink(leftover.c_str());
    return code;
  };

  ::utime(eventsFilePath.c_str(), nullptr);
  bool exists = false;
  const auto size = fileSize(eventsFilePath, &exists);
  if (!exists) {
    client.debug.line("no event file present");
  } else if (size == 0) {
    client.debug.line("events file is zero");
    ::unlink(eventsFilePath.c_str());
  } else {
    const std::string batch = batchName(eventsFilePath, client.seams);
    const int renamed = RenameWithFail(eventsFilePath, batch);
    const int error = errno;
    client.registry.newUploadid();
    client.debug.raw("curl file created by rename " + batch + " returned " + std::to_string(renamed) + "," +
                     std::to_string(error));
    if (renamed != 0) return fail(kRenameFailed);
    const int sent = sendBatch(client, header, batch);
    client.debug.raw("sent normal curl file " + batch + " returned " + std::to_string(sent));
    if (sent != 0) {
      keepFailed(client, eventsFilePath, batch, sent);
      return fail(sent);
    }
  }

  const auto leftoverSize = fileSize(leftover, &exists);
  if (exists) {
    client.debug.raw("error file exists already " + leftover);
    int resent = 0;
    if (leftoverSize > 0) {
      const std::string batch = batchName(eventsFilePath, client.seams);
      const int renamed = RenameWithFail(leftover, batch);
      const int error = errno;
      client.debug.raw("curl file created by rename error file " + batch + " returned " +
                       std::to_string(renamed) + "," + std::to_string(error));
      resent = sendBatch(client, header, renamed == 0 ? batch : leftover);
      if (resent != 0 && renamed == 0) keepFailed(client, eventsFilePath, batch, resent);
    } else {
      ::unlink(leftover.c_str());
    }
    client.debug.raw("resend result " + std::to_string(resent));
    if (resent != 0) return fail(resent);
  }
  return result == 0 ? 0 : fail(result);
}

int Upload::SendFile(const ClientParts& client, const std::string& header, const std::string& batchPath) {
  if (client.state.noUpload) return kUploadsOff;
  client.debug.line("send file");
  StreamState stream(client.debug);
  if (deflateInit2(&stream.zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kWindowBitsGzip, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    stream.ended = true;
    client.debug.raw("exception in SendFile: the compressor cannot be set up");
    return kUploadsOff;
  }
  stream.fd = ::open(batchPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (stream.fd < 0) return kBatchNotOpened;

  Transfer transfer(client.settings, client.seams.transferTimeout, "/events");
  curl_mime* form = curl_mime_init(transfer.handle());
  curl_mimepart* events = curl_mime_addpart(form);
  curl_mime_name(events, "eventdata");
  curl_mime_filename(events, "ulsclientevents.gz");
  curl_mime_type(events, "application/octet-stream");
  curl_mime_data_cb(events, -1, read_callback, nullptr, nullptr, &stream);
  curl_mimepart* headerPart = curl_mime_addpart(form);
  curl_mime_name(headerPart, "headerdata");
  curl_mime_filename(headerPart, "ulsclientheader.json");
  curl_mime_type(headerPart, "text/json");
  curl_mime_data(headerPart, header.data(), header.size());
  curl_slist* headers = curl_slist_append(nullptr, "Transfer-Encoding: chunked");
  curl_easy_setopt(transfer.handle(), CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(transfer.handle(), CURLOPT_MIMEPOST, form);

  client.debug.line("curl easy perform");
  const TransferResult result = transfer.perform();
  curl_easy_setopt(transfer.handle(), CURLOPT_MIMEPOST, nullptr);
  curl_easy_setopt(transfer.handle(), CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  curl_mime_free(form);
  ::close(stream.fd);
  stream.fd = -1;
  if (result.code != CURLE_OK) {
    client.debug.line("curl fail");
    client.debug.raw("curl_easy_perform() failed:" + result.error);
    return result.code;
  }
  if (!result.delivered()) {
    // The host did not take the batch: it stays, and what the reply says is not applied.
    client.debug.format("upload refused with status %ld", result.status);
    return CURLE_HTTP_RETURNED_ERROR;
  }
  client.debug.line("curl success");
  applyServerReply(result.body, client);
  client.debug.raw("upload complete, delete " + batchPath);
  ::unlink(batchPath.c_str());
  return 0;
}

}  // namespace uls
