#pragma once
// The window in which a presentation loads ahead of time, so that a guided tour can show the
// finished page at once: frameless, 1000 x 655, never shown.

#include <QWidget>
#include <memory>

namespace onboarder {

class QBOnboardingPreloader : public QWidget {
 public:
  static constexpr int kWidth = 1000;
  static constexpr int kHeight = 655;

  static std::unique_ptr<QBOnboardingPreloader> preloader() { return std::make_unique<QBOnboardingPreloader>(); }
  QBOnboardingPreloader() : QWidget(nullptr, Qt::FramelessWindowHint) {
    setObjectName("QBOnboardingPreloader");
    resize(kWidth, kHeight);
  }
};

}  // namespace onboarder
