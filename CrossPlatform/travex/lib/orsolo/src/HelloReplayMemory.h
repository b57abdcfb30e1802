#pragma once
// The public keys of the hellos this host received, ClientHellos and ServerHellos alike. A
// peer makes a fresh key pair for every connection, so a hello carrying a public key seen
// before is a copy of one sent already (somebody sends what it captured again, from
// anywhere), never a new handshake: a ClientHello is refused before it costs a key pair or
// a token of the handshake budget, a ServerHello before its tunnel is promoted. A key is
// remembered for the memory's length (hours: far longer than captured hellos can be
// rotated through it) from the last time it was seen; at most kMaxRemembered are, and the
// one seen longest ago goes first.
//
// What is remembered is a digest of the public key as the hello opened (what its sender
// signed), so a copy in a frame relabelled or extended is the same hello.
//
// Kept in a file when told where (a binary property list: an array of dictionaries with
// "digest" (data) and "seen"), written atomically with mode 0600 whenever a new key is
// noted and read back at the next start, so that a restart makes no captured hello new
// (a key seen again since its last write counts from when it was written). A file that
// cannot be read is logged and taken as empty.

#include <array>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <span>
#include <utility>

namespace corvane::orsolo {

class HelloReplayMemory {
 public:
  static constexpr size_t kMaxRemembered = 4096;
  // How long the host's memory keeps a key.
  static constexpr int64_t kDefaultSeconds = 24 * 3600;
  static constexpr size_t kMaxFileSize = 524288;
  // The file's name in the folder the application keeps the layer's state in.
  static constexpr const char* kFileName = "HelloKeysSeen.plist";
  using Digest = std::array<uint8_t, 32>;

  // Remembers each key for `seconds` from the last time it was seen.
  explicit HelloReplayMemory(int64_t seconds = kDefaultSeconds) : seconds_(seconds) {}

  static Digest DigestOf(std::span<const uint8_t> publicKey);

  // From now on the keys are kept in `file`; those it holds already are taken in.
  void KeepIn(std::filesystem::path file);

  // Whether the key was seen within the memory's length before `now` (seconds); it is
  // remembered as seen at `now` either way.
  bool SeenBefore(const Digest& digest, int64_t now);

  size_t GetRememberedCount() const;

 private:
  // mutex_ held.
  void Forget(int64_t now);
  void Note(const Digest& digest, int64_t seen);
  void Load();
  void Save();

  const int64_t seconds_;
  mutable std::mutex mutex_;
  // (digest, last seen), the one seen longest ago first; and where each digest stands.
  std::list<std::pair<Digest, int64_t>> sightings_;
  std::map<Digest, std::list<std::pair<Digest, int64_t>>::iterator> entries_;
  std::filesystem::path file_;
  // A failed write is said once, until one succeeds again.
  bool writeFailing_ = false;
};

}  // namespace corvane::orsolo
