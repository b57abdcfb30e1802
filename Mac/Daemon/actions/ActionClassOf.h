#pragma once
// ActionClassOf<T>: the class object of an action class T.
//
// An action class is written like its instances' class, with the class operations as
// static members (inherited from its bases where it does not declare its own):
//   static std::string_view className();
//   static void executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t);
//     or, where the operation posts through the agent's services,
//   static void executeActionWithData(const ActionContext&, const AssignmentData&, QBDravikDevice*, std::int32_t);
//   static bool canAutoRepeat();  static bool isStateLess();
//   static bool allowMultipleStatefulHandler();
// and any of the optional ones of QBActionClass under the same names. ActionClassOf<T>
// forwards each operation to T's static member, and answers like a class that does not
// implement it where T has none. A stateful T whose objects post through the agent's
// services is constructed from the ActionContext; any other T is default-constructed.

#include <memory>
#include <type_traits>

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/QBActionProtocol.h"

template <class T>
class ActionClassOf final : public QBActionClass {
 public:
  static const ActionClassOf& instance() {
    static const ActionClassOf theClass;
    return theClass;
  }

  std::string_view name() const override { return T::className(); }
  void executeActionWithData(const ActionContext& context, const AssignmentData& data, QBDravikDevice* device,
                             std::int32_t controlId) const override {
    if constexpr (requires { T::executeActionWithData(context, data, device, controlId); }) {
      T::executeActionWithData(context, data, device, controlId);
    } else {
      T::executeActionWithData(data, device, controlId);
    }
  }
  bool canAutoRepeat() const override { return T::canAutoRepeat(); }
  bool isStateLess() const override { return T::isStateLess(); }
  bool allowMultipleStatefulHandler() const override { return T::allowMultipleStatefulHandler(); }

  AssignmentData defaultAssignmentDataForTask(std::int32_t taskId) const override {
    if constexpr (requires { T::defaultAssignmentDataForTask(taskId); }) {
      return T::defaultAssignmentDataForTask(taskId);
    } else {
      return {};
    }
  }
  AssignmentData defaultAssignmentDataForTaskDevice(std::int32_t taskId, QBDravikDevice* device) const override {
    if constexpr (requires { T::defaultAssignmentDataForTaskDevice(taskId, device); }) {
      return T::defaultAssignmentDataForTaskDevice(taskId, device);
    } else {
      return {};
    }
  }
  AssignmentData defaultAssignmentDataForDirection(const plist::Value& direction) const override {
    if constexpr (requires { T::defaultAssignmentDataForDirection(direction); }) {
      return T::defaultAssignmentDataForDirection(direction);
    } else {
      return {};
    }
  }
  AssignmentData defaultAssignmentDataForDirectionDevice(const plist::Value& direction,
                                                         QBDravikDevice* device) const override {
    if constexpr (requires { T::defaultAssignmentDataForDirectionDevice(direction, device); }) {
      return T::defaultAssignmentDataForDirectionDevice(direction, device);
    } else {
      return {};
    }
  }
  std::optional<std::int32_t> remapOverrideToControlIDWithData(const AssignmentData& data) const override {
    if constexpr (requires { T::remapOverrideToControlIDWithData(data); }) {
      return T::remapOverrideToControlIDWithData(data);
    } else {
      return std::nullopt;
    }
  }
  bool terminateActionRightAwayWhenGesture() const override {
    if constexpr (requires { T::terminateActionRightAwayWhenGesture(); }) {
      return T::terminateActionRightAwayWhenGesture();
    } else {
      return false;
    }
  }
  bool canAutoRepeatInCustomGesture() const override {
    if constexpr (requires { T::canAutoRepeatInCustomGesture(); }) {
      return T::canAutoRepeatInCustomGesture();
    } else {
      return false;
    }
  }
  bool requiresPauseBeforeRepeating() const override {
    if constexpr (requires { T::requiresPauseBeforeRepeating(); }) {
      return T::requiresPauseBeforeRepeating();
    } else {
      return false;
    }
  }
  std::int32_t timeBeforeNewGestureCanBePerformedInMs() const override {
    if constexpr (requires { T::timeBeforeNewGestureCanBePerformedInMs(); }) {
      return T::timeBeforeNewGestureCanBePerformedInMs();
    } else {
      return 0;
    }
  }
  AssignmentData importActionFromData(const AssignmentData& data) const override {
    if constexpr (requires { T::importActionFromData(data); }) {
      return T::importActionFromData(data);
    } else {
      return {};
    }
  }

 protected:
  std::unique_ptr<QBActionProtocol> makeAction(const ActionContext& context) const override {
    if constexpr (std::is_constructible_v<T, const ActionContext&>) {
      return std::make_unique<T>(context);
    } else {
      return std::make_unique<T>();
    }
  }

 private:
  ActionClassOf() = default;
};

// The class object of T.
template <class T>
const QBActionClass& actionClass() {
  return ActionClassOf<T>::instance();
}
