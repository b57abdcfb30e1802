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
// A field's background while it waits for a chord (focused) and while it does not: the
// field's white text reads on both (on the light grey it stayed under 4.5:1).
QColor fieldBackground(bool capturing);
std::string describe(const std::vector<std::int32_t>& usages);
// A one-shot timer on `loop` (the window's), which does nothing once `owner` is gone.
runloop::SourceRef startOneShot(runloop::RunLoop& loop, QObject* owner, runloop::Duration delay,
                                std::function<void()> work);

}  // namespace prefpane::keystrokeparts
