#pragma once
// The public keys of the hellos this host received, ClientHellos and ServerHellos alike. A
// peer makes a fresh key pair for every connection, so a hello carrying a public key seen
// before is a copy of one sent already (somebody sends what it captured again, from
// anywhere), never a new handshake: a ClientHello is refused before it costs a key pair or
// a token of the handshake budget, a ServerHello before its tunnel is promoted. Looking a
// key up notes nothing: a key is noted once its hello is taken (a ClientHello once the
// budget let it through), so that hellos refused for the budget cost no write. A key is
// remembered for the memory's length (hours: far longer than captured hellos can be
// rotated through it) from the last time it was seen; at most kMaxRemembered are, and the
// one seen longest ago goes first.
//
// What is remembered is a digest of the public key as the hello opened (what its sender
// signed), so a copy in a frame relabelled or extended is the same hello.
//
// Kept in a file when told where (a binary property list: an array of dictionaries with
// "digest" (data) and "seen"), written atomically with mode 0600 and read back at the next
// start, so that a restart makes no captured hello new (a key seen again since its last
// write counts from when it was written). Writes are coalesced: a new key is written at
// once when the last write is kWriteSpacing or more behind, else with the next key noted
// after that, at Flush (the connection manager's sweep) or as the memory goes. A file that
// cannot be read is logged and taken as empty.

#include <array>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <optional>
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
  // The least time (seconds) between two writes of the file.
  static constexpr int64_t kWriteSpacing = 5;
  using Digest = std::array<uint8_t, 32>;

  // Remembers each key for `seconds` from the last time it was seen.
  explicit HelloReplayMemory(int64_t seconds = kDefaultSeconds) : seconds_(seconds) {}
  // Writes what was noted and not written yet.
  ~HelloReplayMemory();
  HelloReplayMemory(const HelloReplayMemory&) = delete;
  HelloReplayMemory& operator=(const HelloReplayMemory&) = delete;

  static Digest DigestOf(std::span<const uint8_t> publicKey);

  // From now on the keys are kept in `file`; those it holds already are taken in.
  void KeepIn(std::filesystem::path file);

  // Whether the key was seen within the memory's length before `now` (seconds); a key
  // seen before counts as seen at `now` from then on. A new key is not noted.
  bool SeenBefore(const Digest& digest, int64_t now);
  // Remembers the key as seen at `now`, written out as the spacing of writes allows; false
  // when it was noted already (a copy that came at the same time).
  bool Note(const Digest& digest, int64_t now);
  // Writes what was noted and not written yet.
  void Flush();

  size_t GetRememberedCount() const;

 private:
  // mutex_ held.
  void Forget(int64_t now);
  void Insert(const Digest& digest, int64_t seen);
  void Load();
  void Save();

  const int64_t seconds_;
  mutable std::mutex mutex_;
  // (digest, last seen), the one seen longest ago first; and where each digest stands.
  std::list<std::pair<Digest, int64_t>> sightings_;
  std::map<Digest, std::list<std::pair<Digest, int64_t>>::iterator> entries_;
  std::filesystem::path file_;
  // When the file was last written, and whether a key noted since is not in it.
  std::optional<int64_t> lastWrite_;
  bool unwritten_ = false;
  // A failed write is said once, until one succeeds again.
  bool writeFailing_ = false;
};

}  // namespace corvane::orsolo
