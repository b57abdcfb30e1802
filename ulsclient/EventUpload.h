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

namespace uls {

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
