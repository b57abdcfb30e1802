#pragma once
// A table of gesture handlers: handler id (the task id of the gesture task the user
// assigns to a control) -> handler class. The agent's composition makes one from the
// built-in handlers (BuiltInGestureHandlers.h) and hands it down; a test makes one of its
// own. A later registration of an id replaces the earlier one. Lookups and creations
// happen on the main run loop.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/gestures/QBGestureHandlerBase.h"

// The class side of a handler: its name, creation and optional default assignment data.
struct QBGestureHandlerClass {
  std::string name;
  std::function<std::unique_ptr<QBGestureHandlerBase>(GestureDevice*)> make;
  // Set only for classes that answer defaultAssignmentDataForTask: (Null: the class
  // answers nil).
  std::function<plist::Value(std::int32_t taskId)> defaultAssignmentDataForTask;

  bool respondsToDefaultAssignmentData() const { return static_cast<bool>(defaultAssignmentDataForTask); }
};

// One row of a handler table: a handler class under its handler id.
struct QBGestureHandlerRow {
  std::int32_t handlerId = 0;
  QBGestureHandlerClass handlerClass;
};

class QBGestureHandlerFactory {
 public:
  // An empty table (a test's, say).
  QBGestureHandlerFactory() = default;
  // A table holding the rows' classes, registered in the rows' order.
  explicit QBGestureHandlerFactory(const std::vector<QBGestureHandlerRow>& rows);

  void registerHandlerImplementationClassForHandler(QBGestureHandlerClass handlerClass, std::int32_t handlerId);
  // A new handler of the class registered under the id, or null.
  std::unique_ptr<QBGestureHandlerBase> newHandlerImplementationWithDravikDevice(std::int32_t handlerId,
                                                                                 GestureDevice* device) const;
  // The class registered under the id, or null. No instance is made.
  const QBGestureHandlerClass* gestureClassForTask(std::int32_t taskId) const;
  std::vector<std::int32_t> registeredHandlers() const;

 private:
  std::map<std::int32_t, QBGestureHandlerClass> classDict_;
};

// The class record of a handler class T (T(GestureDevice*), T::kClassName, T::handlerID()).
template <class T>
QBGestureHandlerClass handlerClass() {
  QBGestureHandlerClass c;
  c.name = T::kClassName;
  c.make = [](GestureDevice* device) -> std::unique_ptr<QBGestureHandlerBase> { return std::make_unique<T>(device); };
  if constexpr (requires { T::defaultAssignmentDataForTask(std::int32_t{}); }) {
    c.defaultAssignmentDataForTask = [](std::int32_t task) { return T::defaultAssignmentDataForTask(task); };
  }
  return c;
}

// The row of T, under T::handlerID().
template <class T>
QBGestureHandlerRow handlerRow() {
  return {T::handlerID(), handlerClass<T>()};
}

// The handler classes answer className() with their kClassName.
#define CORV_GESTURE_HANDLER_CLASS(Name, Id)                        \
 public:                                                            \
  static constexpr const char* kClassName = #Name;                  \
  static constexpr std::int32_t handlerID() { return Id; }          \
  const char* className() const override { return kClassName; }
