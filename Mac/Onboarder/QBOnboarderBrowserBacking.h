#pragma once
// The dark backing behind the onboarding web view (26, 27, 28 of 255).

#include <QColor>
#include <QWidget>

namespace onboarder {

class QBOnboarderBrowserBacking : public QWidget {
 public:
  static QColor backingColor() { return QColor(26, 27, 28); }
  explicit QBOnboarderBrowserBacking(QWidget* parent = nullptr) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backingColor());
    setPalette(palette);
    setFocusPolicy(Qt::StrongFocus);
  }
};

}  // namespace onboarder
