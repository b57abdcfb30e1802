#pragma once
// The install button of the candidates' section: a rounded button 40 points high.

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"

class AppSSInstallMirelleProfilesButton : public CorvaneRoundedButtonView {
 public:
  using CorvaneRoundedButtonView::CorvaneRoundedButtonView;
  QSize sizeHint() const override { return QSize(width(), 40); }
};
