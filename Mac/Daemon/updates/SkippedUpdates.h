#pragma once
// The updates the user chose to skip, held in memory for the agent's run: identities in
// the order they were skipped, each once.

#include <deque>
#include <set>
#include <string>

namespace Corvane::KDeviceMgr::KUpdater::Records::SkippedUpdates {

struct tagOfRecord {
  std::string name;
  std::string version;
  std::string extension;
};

class SkippedUpdates {
 public:
  virtual ~SkippedUpdates() = default;

  bool HasRecord(const tagOfRecord& record) const { return keys_.count(GetRecordSet(record)) > 0; }
  // Adds the identity unless it is there.
  void PushRecord(const tagOfRecord& record);
  // Takes out the first skipped identity; false when there is none.
  bool PopRecord(tagOfRecord& record);
  void RemoveRecord(const tagOfRecord& record);
  // The key of an identity: distinct identities give distinct keys.
  static std::string GetRecordSet(const tagOfRecord& record);

 private:
  std::deque<tagOfRecord> records_;
  std::set<std::string> keys_;
};

}  // namespace Corvane::KDeviceMgr::KUpdater::Records::SkippedUpdates
