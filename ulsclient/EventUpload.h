#pragma once
// The files of an upload beside the events file, and the compressed stream of a batch.
//
//   <events>N.current            a batch: the events file renamed for its transfer (N < 10000)
//   <events>.send                a leftover file: renamed to a batch and sent when present
//   <events>.failed.S.A          a batch whose transfer failed: S orders the batches by
//                                age, A counts the failed attempts; sent again, oldest first,
//                                with every later upload until it is delivered or has failed
//                                five times; at most ten are kept
//
// A batch is delivered only when the host answers with a 2xx status; then it is deleted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ulsclient/ClientParts.h"

namespace uls {

class Upload {
 public:
  // ---- one upload of the events file ----
  // To the host of the client's settings, over its parts (which outlive the upload).
  Upload(const ClientParts& client, std::string eventsFilePath)
      : client_(client), eventsFilePath_(std::move(eventsFilePath)) {}
  // Collects the system data and sends the events file; true when its batch was delivered.
  bool uploadNow();
  // Sends the failed batches still kept (oldest first), the events file and the leftover
  // file, with `header` as their header document; 0 when all that was sent was delivered.
  static int MultipartUpload(const ClientParts& client, nlohmann::json& header, const std::string& eventsFilePath);
  // One POST of one batch file; 0 for a delivered batch, else the transfer's result code or
  // the client's own (42 uploads switched off, 43 the batch cannot be opened, 44 the
  // server did not take it).
  static int SendFile(const ClientParts& client, const std::string& header, const std::string& batchPath);

  // ---- requests to the analytics host of the settings (RequestParameters.cpp, PhoneHome.cpp) ----
  // The "auth" digest is made with the settings' secret.
  static void addParameterData(nlohmann::json& object, const ClientParts& client);
  static std::string jsonval(const nlohmann::json& value);
  // A phone-home request, or with `campaign` a campaign request for `campaignText`.
  static nlohmann::json PhoneHome(const ClientParts& client, bool campaign, const std::string& campaignText);

 private:
  const ClientParts client_;
  nlohmann::json value_;
  std::string eventsFilePath_;
};

inline constexpr int kUploadsOff = 42;
inline constexpr int kBatchNotOpened = 43;
inline constexpr int kRenameFailed = 57;
inline constexpr int kMostAttempts = 5;
inline constexpr std::size_t kMostFailedBatches = 10;

// The upload id stored in the last 500 bytes of a batch file; empty when there is none.
std::string getIdFrom(const std::string& path);
// rename(2) that fails with -1, renaming nothing, when the target exists.
int RenameWithFail(const std::string& from, const std::string& to);

struct FailedBatch {
  std::string path;
  std::uint64_t sequence = 0;
  int attempts = 0;
};
// The failed batches beside the events file, oldest first.
std::vector<FailedBatch> failedBatches(const std::string& eventsFilePath);

}  // namespace uls
