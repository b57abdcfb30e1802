#pragma once
// The client's registry: one small JSON file in its data folder with the client's
// identity, the current upload id, the last upload time, the pause bookkeeping and the
// tunables. Every access opens the file, takes an exclusive lock, reads and parses the
// whole file, maybe writes it back and releases the lock; several client processes share
// it. The file is kept 0600 in the 0700 data folder.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace uls {

class RegistryFileAccess : public std::runtime_error {
 public:
  RegistryFileAccess() : std::runtime_error("can't access registry file") {}
};

// The data folder (or the corvane folder above it) is a link, no folder, or another
// user's: the client keeps nothing there.
class DataFolderRefused : public std::runtime_error {
 public:
  DataFolderRefused(const std::string& path, const std::string& reason)
      : std::runtime_error("data folder " + path + " refused: " + reason) {}
};

class RegistryFileRead : public std::runtime_error {
 public:
  RegistryFileRead() : std::runtime_error("error reading registry file") {}
};

// The registry text is read to at most this many bytes.
inline constexpr std::size_t kRegistryReadLimit = 1999;

// The registry text as the client reads it: line feeds taken as blanks, parsed as JSON.
// On failure the value is null and `error` holds the parser's message.
struct RegistryParse {
  nlohmann::json value;
  std::string error;
};
RegistryParse parseRegistryText(std::string text);

// A registry value as text: a string as it is, a number as the decimal text of its
// unsigned 64-bit value (fraction dropped), anything else empty.
std::string registryValueText(const nlohmann::json& value);

class DebugStream;
struct Seams;
class Tunables;
struct ClientState;
class EventQueue;

// The registry of one client and what it keeps of it: the ids, the tags and the last upload
// time once read, whether this client holds a pause open.
class Registry {
 public:
  // Reads and writes below the data folder, pausing through the seams between attempts to
  // open the file and stamping times with their clock; loads into `tunables`; queues its
  // own records to `queue`; writes to `debug`; the parts outlive it.
  Registry(const Seams& seams, Tunables& tunables, ClientState& state, EventQueue& queue, DebugStream& debug);
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  using ValueMaker = std::function<std::string(const std::string& current)>;

  // The one registry access: the value of `key`; when the key is missing or `force` is
  // set and a maker is given, the maker's value is written and returned.
  std::string RegistryValue(const std::string& key, bool force, const ValueMaker& maker);
  // The access with the value read as an unsigned decimal number; -1 when it is none.
  std::int64_t RegistryValueNum(const std::string& key, bool force, const ValueMaker& maker);

  // The tunables from the registry, each missing or unreadable one written at its default.
  void LoadRegistryParameters();

  // Applies the server's value for `key` from `reply` (a JSON string) to the registry and,
  // when it reads as a number above 0, to the tunable `member`, held to its bounds. Throws
  // when the member is not a string (the caller's reply processing stops there).
  void ResetRegistry(const nlohmann::json& reply, const std::string& key,
                     std::atomic<std::uint64_t> Tunables::*member);

  std::string EnsureKey(const std::string& key, bool force);
  std::string clientid();
  std::string uploadid();
  std::string newUploadid();
  std::string getTags();
  std::string getLastUpload();
  std::string checkSetLastUpload(const ValueMaker& maker);
  void refresh();

  void Pause();
  // True when no pause of any process is left open.
  bool Unpause();

  // The current UTC time of the seams' clock as "%Y-%m-%d %H:%M:%S.uuuuuu".
  std::string utctime() const;

 private:
  void queueRegistryEvent(const char* category, const char* name, const nlohmann::json& extra = {});

  const Seams& seams_;
  Tunables& tunables_;
  ClientState& state_;
  EventQueue& queue_;
  DebugStream& debug_;

  // Set while an access builds a client event, so that the builder's own id lookups do not
  // open the registry a second time.
  std::atomic<bool> inregistry_{false};

  // The caches, written by whichever thread asks first.
  std::mutex cacheMutex_;
  std::string savedclientid_;
  std::string saveduploadid_;
  std::string savedTags_;
  bool tagsRead_ = false;
  std::string savedLastUpload_;
  bool lastUploadValid_ = false;
  bool instancePaused_ = false;
};

// Seconds since 1970 of a time stamp made by Registry::utctime; far in the past for a text
// that does not match.
double epochTime(const std::string& stamp);

// The registry folder with its trailing slash, made when missing and kept 0700; throws
// DataFolderRefused for a folder it cannot keep private.
std::string GetHomeDir();

std::string UUIDToString(const std::array<std::uint8_t, 16>& bytes);
// A new random UUID text.
std::string guidval();

}  // namespace uls
