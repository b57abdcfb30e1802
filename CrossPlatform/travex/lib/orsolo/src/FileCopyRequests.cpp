#include "CrossPlatform/travex/lib/orsolo/src/FileCopyRequests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "CrossPlatform/travex/lib/orsolo/src/FilePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/net/DirectoryEntry.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {
namespace {

// Every link resolved; none when the path does not resolve.
std::optional<std::string> Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

// The links of the folders resolved, the last component kept as it is.
std::optional<std::string> ResolvedFolder(const std::string& path) {
  std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  if (!p.has_filename()) p = p.parent_path();
  std::string folder = p.parent_path().string();
  std::optional<std::string> resolved = Resolved(folder.empty() ? "." : folder);
  if (!resolved) return std::nullopt;
  return (*resolved == "/" ? "" : *resolved) + "/" + p.filename().string();
}

bool Inside(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  std::string prefix = folder == "/" ? "/" : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

[[noreturn]] void Refuse(const std::string& path) {
  throw net::Exception(NET_HERE, EACCES, path + " is not offered for copying.");
}

}  // namespace

void FileCopyRequests::CheckOffered(const std::string& requested, const std::string& resolved) const {
  for (const std::string& offered : offered_.GetOfferedPaths()) {
    // An offered path is compared both with its links resolved and with its last
    // component kept, so an offered link itself can be described.
    for (const std::optional<std::string>& form : {Resolved(offered), ResolvedFolder(offered)}) {
      if (form && Inside(resolved, *form)) return;
    }
  }
  Refuse(requested);
}

std::optional<net::Buffer> FileCopyRequests::Answer(const net::Buffer& request, uint32_t channel) const {
  std::span<const uint8_t> bytes = request.Readable();
  Packet::Ptr packet = Packet::Get(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!packet) return std::nullopt;
  if (auto* info = dynamic_cast<GetFileInfoPacket*>(packet.get())) {
    ORSOLO_LOG(kDebug, "Received GetFileInfoPacket (%s) from peer @ channel: %u.\n", info->path.c_str(), channel);
    return DescribePath(info->path, channel);
  }
  if (auto* data = dynamic_cast<GetFileDataPacket*>(packet.get())) {
    ORSOLO_LOG(kDebug, "Received GetFileDataPacket (%s:%llu:%u) from peer @ channel: %u.\n", data->path.c_str(),
               static_cast<unsigned long long>(data->offset), data->length, channel);
    return ReadData(data->path, data->offset, data->length, channel);
  }
  return std::nullopt;
}

net::Buffer FileCopyRequests::DescribePath(const std::string& path, uint32_t) const {
  std::optional<std::string> resolved = ResolvedFolder(path);
  if (!resolved) throw net::Exception::FromErrno(NET_HERE, errno, path);
  CheckOffered(path, *resolved);
  return FileInfoPacket(path, net::DirectoryEntry::FromPath(*resolved)).Serialize();
}

net::Buffer FileCopyRequests::ReadData(const std::string& path, uint64_t offset, uint32_t length, uint32_t) const {
  std::optional<std::string> resolved = Resolved(path);
  if (!resolved) throw net::Exception::FromErrno(NET_HERE, errno, path);
  CheckOffered(path, *resolved);
  hid::UniqueFd file(::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.get() < 0) throw net::Exception::FromErrno(NET_HERE, errno, path);
  // What was opened, whatever happened to the path since the check.
  std::optional<std::string> opened = Resolved("/proc/self/fd/" + std::to_string(file.get()));
  if (!opened) throw net::Exception::FromErrno(NET_HERE, errno, path);
  CheckOffered(path, *opened);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) throw net::Exception::FromErrno(NET_HERE, errno, path);
  if (!S_ISREG(status.st_mode)) throw net::Exception(NET_HERE, EISDIR, path + " is not a file.");

  uint64_t size = static_cast<uint64_t>(status.st_size);
  uint64_t count = offset < size ? std::min<uint64_t>({size - offset, length, kMaxDataSize}) : 0;
  std::vector<uint8_t> bytes(count);
  size_t read = 0;
  while (read < count) {
    ssize_t n = ::pread(file.get(), bytes.data() + read, count - read, static_cast<off_t>(offset + read));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw net::Exception::FromErrno(NET_HERE, errno, path);
    if (n == 0) break;
    read += static_cast<size_t>(n);
  }
  return FileDataPacket(path, offset, length, net::Buffer::FromBytes({bytes.data(), read})).Serialize();
}

}  // namespace corvane::orsolo
