#pragma once
// The agent's built-in gesture handlers as a test program's table, made once and never
// changed (the table the agent's composition hands its device objects), and tables of a
// test's own that add its classes to them.

#include "Mac/Daemon/gestures/BuiltInGestureHandlers.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

namespace agent_testing {

inline const QBGestureHandlerFactory& builtInHandlerTable() {
  static const QBGestureHandlerFactory table(builtInGestureHandlers());
  return table;
}

// A table of the test's own: the built-in handlers and the test's classes Ts, each under its
// handlerID().
template <class... Ts>
QBGestureHandlerFactory builtInHandlersWith() {
  QBGestureHandlerFactory table(builtInGestureHandlers());
  (table.registerHandlerImplementationClassForHandler(handlerClass<Ts>(), Ts::handlerID()), ...);
  return table;
}

}  // namespace agent_testing
