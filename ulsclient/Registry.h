#pragma once
// The client's registry: one small JSON file in its data folder with the client's
// identity, the current upload id, the last upload time, the pause bookkeeping and the
// tunables. Every access opens the file, takes an exclusive lock, reads and parses the
// whole file, maybe writes it back and releases the lock; several client processes share
// it. The file is kept 0600 in the 0700 data folder.

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "ulsclient/ClientSettings.h"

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

class Upload {
 public:
  // ---- one upload of the events file (EventUpload.cpp) ----
  // To the host of `settings` (which outlive the upload).
  Upload(const ClientSettings& settings, std::string eventsFilePath)
      : settings_(settings), eventsFilePath_(std::move(eventsFilePath)) {}
  // Collects the system data and sends the events file; true when its batch was delivered.
  bool uploadNow();
  // Sends the failed batches still kept (oldest first), the events file and the leftover
  // file, with `header` as their header document; 0 when all that was sent was delivered.
  static int MultipartUpload(const ClientSettings& settings, nlohmann::json& header,
                             const std::string& eventsFilePath);
  // One POST of one batch file; 0 for a delivered batch, else the transfer's result code or
  // the client's own (42 uploads switched off, 43 the batch cannot be opened, 44 the
  // server did not take it).
  static int SendFile(const ClientSettings& settings, const std::string& header, const std::string& batchPath);

  // ---- requests to the analytics host of the settings (RequestParameters.cpp, PhoneHome.cpp) ----
  // The "auth" digest is made with the settings' secret.
  static void addParameterData(nlohmann::json& object, const ClientSettings& settings);
  static std::string jsonval(const nlohmann::json& value);
  // A phone-home request, or with `campaign` a campaign request for `campaignText`.
  static nlohmann::json PhoneHome(const ClientSettings& settings, bool campaign, const std::string& campaignText);

  // ---- the system data (SystemData.cpp) ----
  static nlohmann::json CollectSystemData();

  using ValueMaker = std::function<std::string(const std::string& current)>;

  // The one registry access: the value of `key`; when the key is missing or `force` is
  // set and a maker is given, the maker's value is written and returned.
  static std::string RegistryValue(const std::string& key, bool force, const ValueMaker& maker);
  // The access with the value read as an unsigned decimal number; -1 when it is none.
  static std::int64_t RegistryValueNum(const std::string& key, bool force, const ValueMaker& maker);

  static void LoadRegistryParameters();

  static std::string EnsureKey(const std::string& key, bool force);
  static std::string clientid();
  static std::string uploadid();
  static std::string newUploadid();
  static std::string getTags();
  static std::string getLastUpload();
  static std::string checkSetLastUpload(const ValueMaker& maker);
  static void refresh();

  static void Pause();
  // True when no pause of any process is left open.
  static bool Unpause();

  // The current UTC time as "%Y-%m-%d %H:%M:%S.uuuuuu".
  static std::string utctime();

  static void resetForTests();

 private:
  const ClientSettings& settings_;
  nlohmann::json value_;
  std::string eventsFilePath_;
};

// Applies the server's value for `key` from `reply` (a JSON string) to the registry and,
// when it reads as a number above 0, to `target`, held to its bounds. Throws when the
// member is not a string (the caller's reply processing stops there).
void ResetRegistry(const nlohmann::json& reply, const std::string& key, std::atomic<std::uint64_t>& target);

// Seconds since 1970 of a time stamp made by Upload::utctime; far in the past for a text
// that does not match.
double epochTime(const std::string& stamp);

// The registry folder with its trailing slash, made when missing and kept 0700; throws
// DataFolderRefused for a folder it cannot keep private.
std::string GetHomeDir();

std::string UUIDToString(const std::array<std::uint8_t, 16>& bytes);
// A new random UUID text.
std::string guidval();

}  // namespace uls
