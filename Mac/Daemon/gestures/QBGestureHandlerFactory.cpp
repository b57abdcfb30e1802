/*
 * Keeps a map from handler id to class record and makes handlers from it on request. The
 * constructor feeds its rows through the ordinary registration call, and creation uses the same
 * lookup as gestureClassForTask, so replaced and unknown ids are treated alike on both paths.
 */
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

#include <cstdio>

#include "Platform/input/Log.h"

QBGestureHandlerFactory::QBGestureHandlerFactory(const std::vector<QBGestureHandlerRow>& rows) {
  for (const QBGestureHandlerRow& row : rows)
    registerHandlerImplementationClassForHandler(row.handlerClass, row.handlerId);
}

void QBGestureHandlerFactory::registerHandlerImplementationClassForHandler(QBGestureHandlerClass handlerClass,
                                                                           std::int32_t handlerId) {
  char line[160];
  std::snprintf(line, sizeof line, "QBGestureHandlerFactory - adding class %s for handler 0x%04x",
                handlerClass.name.c_str(), static_cast<unsigned>(handlerId));
  input::log(input::LogLevel::Trace, "QBGestureHandlerFactory", line);
  // The log line is formatted first because this move leaves handlerClass.name unspecified.
  classDict_[handlerId] = std::move(handlerClass);
}

std::unique_ptr<QBGestureHandlerBase> QBGestureHandlerFactory::newHandlerImplementationWithDravikDevice(
    std::int32_t handlerId, GestureDevice* device) const {
  const QBGestureHandlerClass* c = gestureClassForTask(handlerId);
  // An unknown id and a record without a make function both give null; calling an empty
  // std::function would throw.
  if (!c || !c->make) return nullptr;
  return c->make(device);
}

const QBGestureHandlerClass* QBGestureHandlerFactory::gestureClassForTask(std::int32_t taskId) const {
  auto it = classDict_.find(taskId);
  return it == classDict_.end() ? nullptr : &it->second;
}

std::vector<std::int32_t> QBGestureHandlerFactory::registeredHandlers() const {
  std::vector<std::int32_t> ids;
  for (const auto& [id, c] : classDict_) ids.push_back(id);
  return ids;
}
