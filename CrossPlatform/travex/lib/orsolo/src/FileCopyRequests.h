#pragma once
// Answers to the requests of a file copy that a peer runs on this computer: the
// directory entry of a path (GetFileInfoPacket) and pieces of a file (GetFileDataPacket),
// each one plain frame in and one plain frame out.
//
// Only what this computer offers is served: a path must be one of the paths offered for
// pasting, or lie inside an offered folder, once every link on the way is resolved (a
// link inside an offered folder that leads out of it is refused). A described path's own
// last component is not followed; an opened file is checked again on its descriptor, so a
// path swapped for a link between the check and the open is refused as well. An answer
// carries at most 1 MiB of data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/net/Buffer.h"

namespace corvane::orsolo {

class OfferedPaths {
 public:
  virtual ~OfferedPaths() = default;
  // The files and folders of the current copy, as full paths.
  virtual std::vector<std::string> GetOfferedPaths() const = 0;
};

class FileCopyRequests {
 public:
  static constexpr uint32_t kMaxDataSize = 1 << 20;

  explicit FileCopyRequests(const OfferedPaths& offered) : offered_(offered) {}

  // The plain frame of the answer; none for an incomplete request frame or a packet that
  // is no file request. Raises the layer's error for what the peer is to hear as an error
  // packet (a path not offered, a missing file, a failed read), and the registry's error
  // for an unknown packet id.
  std::optional<net::Buffer> Answer(const net::Buffer& request, uint32_t channel) const;

 private:
  net::Buffer DescribePath(const std::string& path, uint32_t channel) const;
  net::Buffer ReadData(const std::string& path, uint64_t offset, uint32_t length, uint32_t channel) const;
  // Raises EACCES unless `resolved` is an offered path or inside an offered folder.
  void CheckOffered(const std::string& requested, const std::string& resolved) const;

  const OfferedPaths& offered_;
};

}  // namespace corvane::orsolo
