#include "Mac/PreferencePane/host/LayoutProbe.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QFile>
#include <QFileSystemWatcher>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSaveFile>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <optional>
#include <typeinfo>

namespace brivel {

namespace {

// The widget's C++ class (also for classes without their own meta-object).
QString classOf(const QWidget& w) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status);
  const QString text = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(w.metaObject()->className());
  std::free(name);
  return text;
}

QJsonArray rectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

QString textOf(const QWidget& w) {
  if (auto* button = qobject_cast<const QAbstractButton*>(&w)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(&w)) return label->text();
  const QVariant value = w.property("stringValue");
  return value.isValid() ? value.toString() : QString();
}

// The widget's frame in its window, and the part of it its ancestors leave visible.
QRect frameInWindow(const QWidget& w, const QWidget& window) {
  return QRect(w.mapTo(&window, QPoint(0, 0)), w.size());
}
QRect visiblePart(const QWidget& w, const QWidget& window) {
  QRect visible = frameInWindow(w, window);
  for (const QWidget* ancestor = w.parentWidget(); ancestor && ancestor != &window; ancestor = ancestor->parentWidget())
    visible &= frameInWindow(*ancestor, window);
  return visible & window.rect();
}

// The opacity the widget is drawn with: the product of the opacity effects on it and on the
// widgets it lies in (a part faded out to 0 is shown to Qt but not seen).
double drawnOpacity(const QWidget& w, const QWidget& window) {
  double opacity = 1.0;
  for (const QWidget* part = &w; part && part != &window; part = part->parentWidget())
    if (auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(part->graphicsEffect()); effect && effect->isEnabled())
      opacity *= effect->opacity();
  return opacity;
}

// Inside a scroll area's viewport a widget scrolls: its parts out of view are not cut off.
bool inScrollArea(const QWidget& w) {
  for (const QWidget* ancestor = w.parentWidget(); ancestor; ancestor = ancestor->parentWidget())
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(ancestor->parentWidget()); area && area->viewport() == ancestor)
      return true;
  return false;
}

// Whether the widget lies below the window's topmost shade (a sheet's shade takes the clicks
// meant for what is under it): its top-level ancestor below the window comes earlier in the
// window's stacking order than the shade.
bool underShade(const QWidget& w, const QWidget& window) {
  const QObjectList& layers = window.children();
  qsizetype shade = -1;
  for (qsizetype i = 0; i < layers.size(); ++i)
    if (auto* layer = qobject_cast<QWidget*>(layers[i]); layer && layer->isVisible() && layer->objectName() == "QBUIUnresponsiveView")
      shade = i;
  if (shade < 0) return false;
  const QWidget* top = &w;
  while (top->parentWidget() && top->parentWidget() != &window) top = top->parentWidget();
  const QWidget* view = top;
  // The window's own content (the pane's view) holds the pages and sheets begun on it.
  if (top->parentWidget() == &window)
    for (qsizetype i = 0; i < layers.size(); ++i)
      if (layers[i] == view) return i < shade;
  return false;
}

// Whether a label's text fits its box (a rich text as laid out, a plain one on its lines).
bool labelTextFits(const QLabel& label) {
  const QRect box = label.contentsRect();
  if (label.text().isEmpty() || !label.pixmap().isNull()) return true;
  if (Qt::mightBeRichText(label.text()) || label.textFormat() == Qt::RichText) {
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setHtml(label.text());
    document.setDocumentMargin(0);
    document.setTextWidth(label.wordWrap() ? box.width() : -1);
    return document.idealWidth() <= box.width() + 1 && document.size().height() <= box.height() + 1;
  }
  const QFontMetrics metrics(label.font());
  const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
  const QRect needed = metrics.boundingRect(QRect(0, 0, label.wordWrap() ? box.width() : 100000, 100000), flags,
                                            label.text());
  return needed.width() <= box.width() + 1 && needed.height() <= box.height() + 1;
}

// Whether a button's title fits it with room on both sides, for a button that tells the
// width its title takes as drawn (a title that reaches its edges reads as cut); nullopt for
// one that does not tell it, or has no title.
std::optional<bool> buttonTitleFits(const QAbstractButton& button) {
  constexpr double kLeastRoom = 2;
  const QVariant width = button.property("titleWidth");
  if (button.text().isEmpty() || !width.isValid()) return std::nullopt;
  return width.toDouble() + 2 * kLeastRoom <= button.width();
}

QJsonObject describeWidget(const QWidget& w, const QWidget& window) {
  const QRect frame = frameInWindow(w, window);
  const QRect visible = visiblePart(w, window);
  QJsonObject o;
  o["class"] = classOf(w);
  o["name"] = w.objectName();
  o["accessibleName"] = w.accessibleName();
  o["text"] = textOf(w);
  o["toolTip"] = w.toolTip();
  o["button"] = qobject_cast<const QAbstractButton*>(&w) != nullptr;
  o["slider"] = qobject_cast<const QAbstractSlider*>(&w) != nullptr;
  o["enabled"] = w.isEnabled();
  // A widget that ignores clicks for a while after one (a hotspot, a popup's outside
  // clicks) says whether that while has passed.
  if (const QVariant guard = w.property("clickGuardOver"); guard.isValid()) o["clickGuardOver"] = guard.toBool();
  // The widget the keys go to.
  o["focus"] = QApplication::focusWidget() == &w;
  o["fillsBackground"] = w.autoFillBackground();
  o["inScrollArea"] = inScrollArea(w);
  o["underShade"] = underShade(w, *w.window());
  o["frame"] = rectOf(frame);
  o["parentFrame"] = w.parentWidget() ? rectOf(frameInWindow(*w.parentWidget(), window)) : rectOf(window.rect());
  o["visible"] = rectOf(visible);
  o["opacity"] = drawnOpacity(w, window);
  const QPoint centre = w.mapToGlobal(w.rect().center());
  o["centre"] = QJsonArray{centre.x(), centre.y()};
  const QWidget* at = QApplication::widgetAt(centre);
  o["reachable"] = at && (at == &w || w.isAncestorOf(at));
  // Covered: what lies at its centre is another widget (neither it, inside it, nor one of
  // the widgets it lies in: a text that lets the clicks through finds its parent there).
  o["covered"] = at && at != &w && !w.isAncestorOf(at) && !at->isAncestorOf(&w);
  o["at"] = at ? classOf(*at) + ":" + at->objectName() : QString();
  // The names of the widgets it lies in, innermost first.
  QStringList ancestors;
  for (const QWidget* up = w.parentWidget(); up && up != &window; up = up->parentWidget()) ancestors << up->objectName();
  o["ancestors"] = ancestors.join('/');
  // The colour its palette gives its text.
  o["textColour"] = w.palette().color(w.foregroundRole()).name();
  if (auto* label = qobject_cast<const QLabel*>(&w)) o["textFits"] = labelTextFits(*label);
  else if (auto* button = qobject_cast<const QAbstractButton*>(&w); button && buttonTitleFits(*button))
    o["textFits"] = *buttonTitleFits(*button);
  else if (w.property("stringValue").isValid() && w.hasHeightForWidth())
    // A text field that wraps its text: its lines need that height at its width.
    o["textFits"] = w.heightForWidth(w.width()) <= w.height() + 1;
  if (auto* slider = qobject_cast<const QSlider*>(&w)) {
    o["value"] = slider->value();
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = slider->invertedAppearance();
    option.subControls = QStyle::SC_All;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    o["handle"] = rectOf(QRect(slider->mapTo(&window, handle.topLeft()), handle.size()));
  }
  return o;
}

}  // namespace

std::unique_ptr<LayoutProbe> LayoutProbe::fromEnvironment() {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder || !*folder) return nullptr;
  return std::unique_ptr<LayoutProbe>(new LayoutProbe(QString::fromLocal8Bit(folder)));
}

LayoutProbe::LayoutProbe(QString folder) : folder_(std::move(folder)) {
  watcher_ = new QFileSystemWatcher(QStringList{folder_}, this);
  QObject::connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { answer(); });
  answer();  // a request made before the window came up
}

LayoutProbe::~LayoutProbe() = default;

QJsonObject LayoutProbe::describe(int sequence) {
  QJsonArray windows;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    QJsonObject w;
    w["class"] = classOf(*window);
    w["name"] = window->objectName();
    w["title"] = window->windowTitle();
    w["geometry"] = rectOf(window->geometry());
    w["frameGeometry"] = rectOf(window->frameGeometry());
    w["minimumSize"] = QJsonArray{window->minimumSizeHint().width(), window->minimumSizeHint().height()};
    QJsonArray widgets;
    for (QWidget* child : window->findChildren<QWidget*>())
      // The window's own widgets: those of a window it opened (a popup list) are that window's.
      if (child->isVisible() && !child->isWindow() && child->window() == window)
        widgets.append(describeWidget(*child, *window));
    w["widgets"] = widgets;
    windows.append(w);
  }
  QJsonObject report;
  report["sequence"] = sequence;
  report["windows"] = windows;
  return report;
}

void LayoutProbe::answer() {
  QFile request(folder_ + "/" + kRequestName);
  if (!request.open(QIODevice::ReadOnly)) return;
  const int sequence = request.readAll().trimmed().toInt();
  request.close();
  request.remove();
  QSaveFile file(folder_ + "/" + kReportName);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QJsonDocument(describe(sequence)).toJson(QJsonDocument::Indented));
  file.commit();
}

}  // namespace brivel
