#pragma once
// One styled radio button: its fonts, colours and title offsets come from the style sheet
// found for it unless set; every title it is given is styled so.

#include <QColor>
#include <QString>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/CorvaneRadioBoxCell.h"

class CorvaneRadioboxView : public CorvaneRadioBoxCell {
 public:
  explicit CorvaneRadioboxView(QWidget* parent = nullptr);

  void commonSetup();
  void setTitle(const QString& title);
  void setRadioCellTextOffsetY(double offset);
  const QString& title() const { return title_; }

  std::optional<QColor> textFieldTextColor;

 private:
  QString title_;
};
