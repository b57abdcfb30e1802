#include "Mac/PreferencePane/Controls/CorvaneRadioboxView.h"

#include "Mac/CorvUIControls/FontLookup.h"

CorvaneRadioboxView::CorvaneRadioboxView(QWidget* parent) : CorvaneRadioBoxCell(parent) {
  setCheckable(true);
  commonSetup();
}

void CorvaneRadioboxView::commonSetup() {
  styleSheet = QBStyleSheet::styleSheetForView(this);
  if (styleSheet) {
    if (!radioCellTextOffsetX) radioCellTextOffsetX = styleSheet->radioCellTextOffsetX();
    if (!radioCellTextOffsetY) radioCellTextOffsetY = styleSheet->radioCellTextOffsetY();
    if (!textFieldTextColor) textFieldTextColor = styleSheet->textColorDefault();
  }
  setTitle(title_);
}

void CorvaneRadioboxView::setRadioCellTextOffsetY(double offset) {
  radioCellTextOffsetY = offset;
  update();
}

void CorvaneRadioboxView::setTitle(const QString& title) {
  title_ = title;
  corv::ui::TextAttributes attributes;
  if (styleSheet && styleSheet->textFontName() && styleSheet->radioTextFontSize())
    attributes.font = corv::ui::fontWithName(*styleSheet->textFontName(), *styleSheet->radioTextFontSize());
  attributes.foregroundColor = textFieldTextColor;
  setAttributedTitle(corv::ui::AttributedString(title, attributes));
}
