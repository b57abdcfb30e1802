#include "Mac/Daemon/devices/RunningActionTable.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace {
constexpr const char* kTag = "RunningActionTable";
}  // namespace

void RunningActionTable::start(std::int32_t taskId, std::unique_ptr<QBActionProtocol> action, const plist::Value& data,
                               std::int32_t controlId) {
  if (!action) return;
  corv::trace(kTag, 2, "-- adding handler to stateful handler dictionary");
  QBActionProtocol& started = *action;
  actions_[taskId] = std::move(action);
  device_.decrementForegroundDetectorEnabledCount();
  started.executeActionKeyPressWithData(data, &device_, true, controlId);
}

void RunningActionTable::end(std::int32_t taskId) {
  auto found = actions_.find(taskId);
  if (found == actions_.end()) return;
  // Out of the table before its release, which may run or end other actions.
  std::unique_ptr<QBActionProtocol> action = std::move(found->second);
  actions_.erase(found);
  release(*action);
}

QBActionProtocol* RunningActionTable::find(std::int32_t taskId) const {
  auto found = actions_.find(taskId);
  return found == actions_.end() ? nullptr : found->second.get();
}

std::vector<std::pair<std::int32_t, std::int32_t>> RunningActionTable::running() const {
  std::vector<std::pair<std::int32_t, std::int32_t>> running;
  running.reserve(actions_.size());
  for (const auto& [task, action] : actions_) running.emplace_back(task, action->ctrlID());
  return running;
}

void RunningActionTable::endAll() {
  for (const auto& [task, control] : running()) {
    corv::trace(kTag, 2, "-- running stateful handler (task ID: %d) for control ID (%d)", task, control);
    // An action the release of an earlier one ended is gone already.
    const QBActionProtocol* action = find(task);
    if (action && action->ctrlID() == control) end(task);
  }
}

void RunningActionTable::releaseAll() {
  auto actions = std::move(actions_);
  actions_.clear();
  for (auto& [task, action] : actions) {
    corv::trace(kTag, 2, "-- there is a stateful action (task ID: %d) currently running. Terminating it!", task);
    release(*action);
  }
  corv::trace(kTag, 2, "-- there are now %zu stateful handlers.", actions_.size());
}

void RunningActionTable::release(QBActionProtocol& action) {
  action.executeActionKeyPressWithData(plist::Value(), &device_, false, 0);
  device_.incrementForegroundDetectorEnabledCount();
}
