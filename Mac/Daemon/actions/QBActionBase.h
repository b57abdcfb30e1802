#pragma once
// The roots of the action classes.
//
// QBActionBase answers allowMultipleStatefulHandler NO and no default assignment data,
// and keeps the control id of a stateful object's press. Every concrete class adds
// isStateLess, canAutoRepeat and the execution its kind needs (see ActionClassOf.h for
// how class operations are written).
//
// QBStatelessActionBase: stateless, no auto-repeat, no repeat in a custom gesture.
// QBPostingActionBase: a stateful object that posts through the agent's services, made
// with the context its class was handed (a subclass says `using ...::...;` to be made so).

#include <cstdint>

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/QBActionProtocol.h"

class QBActionBase : public QBActionProtocol {
 public:
  static bool allowMultipleStatefulHandler() { return false; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t /*taskId*/) { return {}; }

  // A stateful class's class operation does nothing; a stateless class's instances are
  // never pressed. Concrete classes replace the one their kind uses.
  static void executeActionWithData(const AssignmentData& /*data*/, QBDravikDevice* /*device*/,
                                    std::int32_t /*controlId*/) {}
  void executeActionKeyPressWithData(const AssignmentData& /*data*/, QBDravikDevice* /*device*/,
                                     bool /*pressed*/, std::int32_t /*controlId*/) override {}

  std::int32_t ctrlID() const override { return ctrlID_; }

 protected:
  std::int32_t ctrlID_ = 0;
};

class QBStatelessActionBase : public QBActionBase {
 public:
  static bool isStateLess() { return true; }
  static bool canAutoRepeat() { return false; }
  static bool canAutoRepeatInCustomGesture() { return false; }
};

class QBPostingActionBase : public QBActionBase {
 public:
  // The context must outlive the object.
  explicit QBPostingActionBase(const ActionContext& context) : context_(context) {}

 protected:
  ActionInjector& injector() const { return context_.injector; }
  const ActionContext& context_;
};
