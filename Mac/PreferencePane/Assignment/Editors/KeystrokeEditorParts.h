#pragma once
// What the keystroke editors share: modifier usages read from stored data, the field
// backgrounds' colours, a timer on the window's loop, and usages in log lines.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane::keystrokeparts {

std::vector<std::int32_t> usagesOf(const plist::Value* array);
plist::Value arrayOfUsages(const std::vector<std::int32_t>& usages);
void paintBackground(QWidget* view, const QColor& color);
std::string describe(const std::vector<std::int32_t>& usages);
// A one-shot timer on the window's main loop (a Qt timer without one), which does
// nothing once `owner` is gone.
runloop::SourceRef startOneShot(QObject* owner, runloop::Duration delay, std::function<void()> work);

}  // namespace prefpane::keystrokeparts
