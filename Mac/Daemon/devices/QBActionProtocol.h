#pragma once
// The contract between a task and the code that carries it out.
//
// An action has two sides, as a class and its instances:
//   QBActionClass     what the registry stores under a task id: the class operations
//                     (stateless execution, auto-repeat, default assignment data, ...)
//                     and the creation of a new stateful object;
//   QBActionProtocol  one stateful action object: it lives from the press of a control
//                     to its release and receives both through
//                     executeActionKeyPressWithData().
// A stateless action runs its class operation once per press (and per auto-repeat tick)
// and nothing on release. A stateful one is created on the press and receives the
// release with no data and control id 0, so it keeps whatever it needs from the press.
//
// Assignment data is a dictionary, or Null where the caller has none.
//
// Both sides are handed the context of the agent's services they post through
// (ActionContext, actions/ActionContext.h): the class operation with each call, a stateful
// object when it is made.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "Platform/plist/Value.h"

// The agent's device object, owned by the device manager.
class QBDravikDevice;

struct ActionContext;

using AssignmentData = plist::Value;

class QBActionClass;

class QBActionProtocol {
 public:
  virtual ~QBActionProtocol() = default;

  // Press (pressed true, with the control's data and id) or release (pressed false,
  // Null data, control id 0) of the control that created this object.
  virtual void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device,
                                             bool pressed, std::int32_t controlId) = 0;

  // The control whose press created the object.
  virtual std::int32_t ctrlID() const = 0;

  // The class that created this object (set by QBActionClass::newAction()).
  const QBActionClass* actionClass() const { return actionClass_; }

 private:
  friend class QBActionClass;
  const QBActionClass* actionClass_ = nullptr;
};

// The class side. Optional operations have the answer of a class that does not
// implement them: not remappable, no default data, no repeat or pause in a custom
// gesture, no wait, no import filter.
class QBActionClass {
 public:
  virtual ~QBActionClass() = default;

  // The class's name, for logs.
  virtual std::string_view name() const = 0;

  // Required class operations.
  virtual void executeActionWithData(const ActionContext& context, const AssignmentData& data,
                                     QBDravikDevice* device, std::int32_t controlId) const = 0;
  virtual bool canAutoRepeat() const = 0;
  virtual bool isStateLess() const = 0;
  virtual bool allowMultipleStatefulHandler() const = 0;

  // A new stateful object of this class ("alloc init") posting through the context, which
  // must outlive it.
  std::unique_ptr<QBActionProtocol> newAction(const ActionContext& context) const {
    auto action = makeAction(context);
    if (action) action->actionClass_ = this;
    return action;
  }

  // Optional class operations.
  virtual AssignmentData defaultAssignmentDataForTask(std::int32_t /*taskId*/) const { return {}; }
  virtual AssignmentData defaultAssignmentDataForTaskDevice(std::int32_t /*taskId*/,
                                                            QBDravikDevice* /*device*/) const {
    return {};
  }
  virtual AssignmentData defaultAssignmentDataForDirection(const plist::Value& /*direction*/) const {
    return {};
  }
  virtual AssignmentData defaultAssignmentDataForDirectionDevice(const plist::Value& /*direction*/,
                                                                 QBDravikDevice* /*device*/) const {
    return {};
  }
  // A control id when a control carrying the task is to be remapped to that control
  // on the device instead of being diverted to the agent.
  virtual std::optional<std::int32_t> remapOverrideToControlIDWithData(const AssignmentData& /*data*/) const {
    return std::nullopt;
  }
  virtual bool terminateActionRightAwayWhenGesture() const { return false; }
  virtual bool canAutoRepeatInCustomGesture() const { return false; }
  virtual bool requiresPauseBeforeRepeating() const { return false; }
  virtual std::int32_t timeBeforeNewGestureCanBePerformedInMs() const { return 0; }
  // Replacement assignment data for imported settings, or Null to keep them.
  virtual AssignmentData importActionFromData(const AssignmentData& /*data*/) const { return {}; }

 protected:
  virtual std::unique_ptr<QBActionProtocol> makeAction(const ActionContext& context) const = 0;
};
