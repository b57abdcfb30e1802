#include "Mac/PreferencePane/Assignment/Editors/KeystrokeEditorParts.h"

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

#include <QPointer>

namespace prefpane::keystrokeparts {

std::vector<std::int32_t> usagesOf(const plist::Value* array) {
  std::vector<std::int32_t> usages;
  if (const plist::Array* items = array ? array->asArray() : nullptr)
    for (const plist::Value& item : *items)
      if (const auto usage = item.readInteger()) usages.push_back(static_cast<std::int32_t>(*usage));
  return usages;
}

plist::Value arrayOfUsages(const std::vector<std::int32_t>& usages) {
  plist::Value array = plist::Array();
  for (std::int32_t usage : usages) array.push_back(usage);
  return array;
}

QColor fieldBackground(bool capturing) {
  return capturing ? CorvaneAdditions::ostrelGray() : CorvaneAdditions::ostrelDarkGray();
}

void paintBackground(QWidget* view, const QColor& color) {
  if (!view) return;
  QPalette palette = view->palette();
  palette.setColor(QPalette::Window, color);
  if (color.lightness() < 128) {
    palette.setColor(QPalette::WindowText, Qt::white);
  }
  view->setPalette(palette);
  view->setAutoFillBackground(true);
}

std::string describe(const std::vector<std::int32_t>& usages) {
  std::string text;
  for (std::int32_t usage : usages) text += std::to_string(usage) + " ";
  return text;
}

runloop::SourceRef startOneShot(runloop::RunLoop& loop, QObject* owner, runloop::Duration delay,
                                std::function<void()> work) {
  QPointer<QObject> weak(owner);
  return loop.addTimer(delay, [weak, work = std::move(work)] {
    if (weak) work();
  });
}

}  // namespace prefpane::keystrokeparts
