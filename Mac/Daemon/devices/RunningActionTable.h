#pragma once
// The table of the stateful actions running on one device object, one per task id, from the
// press that started an action to the release that ends it. The task runner
// (DeviceTaskRunner.h) fills and empties it; the device object owns it and hands it, with
// its runner, to the code that runs its controls' tasks, so that code runs them without
// asking the object for either. Starting an action puts it in the table, holds back switches
// of the frontmost application while it runs and hands it the press; ending one takes it out,
// hands it the release (no data, control id 0) and lets the switches through again.
//
// Everything runs on the main run loop.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Mac/Daemon/devices/QBActionProtocol.h"

class RunningActionTable {
 public:
  // The device object the actions run on: it owns the table and outlives it.
  explicit RunningActionTable(QBDravikDevice& device) : device_(device) {}
  RunningActionTable(const RunningActionTable&) = delete;
  RunningActionTable& operator=(const RunningActionTable&) = delete;

  // The device object handed to every action of the table.
  QBDravikDevice& device() const { return device_; }

  void start(std::int32_t taskId, std::unique_ptr<QBActionProtocol> action, const plist::Value& data,
             std::int32_t controlId);
  void end(std::int32_t taskId);
  // The running action of the task, or nullptr.
  QBActionProtocol* find(std::int32_t taskId) const;
  std::size_t count() const { return actions_.size(); }
  // (task id, control id) of every running action, by task id.
  std::vector<std::pair<std::int32_t, std::int32_t>> running() const;
  // Ends every running action (a release may end others: each is ended once).
  void endAll();
  // The device went away: every action receives its release, the table is empty.
  void releaseAll();
  // Drops every action without its release (the device object is being destroyed).
  void drop() { actions_.clear(); }

 private:
  void release(QBActionProtocol& action);

  QBDravikDevice& device_;
  std::map<std::int32_t, std::unique_ptr<QBActionProtocol>> actions_;
};
