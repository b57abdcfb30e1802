// The suite's built-in sheets: a dark theme with white text, the brand cyan for
// highlights and a few variants derived from the default sheet.

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"

using namespace CorvaneAdditions;

namespace {

QColor clearColor() { return QColor(0, 0, 0, 0); }

// A new sheet copied from the registered sheet `ancestorName`, carrying `name`.
std::shared_ptr<QBStyleSheet> derive(const char* ancestorName, const char* name) {
  auto ancestor = QBStyleSheet::styleSheetForKey(QString::fromLatin1(ancestorName));
  auto sheet = std::make_shared<QBStyleSheet>(ancestor.get());
  sheet->setStyleSheetName(QString::fromLatin1(name));
  return sheet;
}

std::shared_ptr<QBStyleSheet> deriveFromDefault(const char* name) { return derive("defaultStyleSheet", name); }

// A value of the registered default sheet at the time of the call.
template <typename T>
T defaultValue(const T& (QBStyleSheet::*getter)() const) {
  auto sheet = QBStyleSheet::styleSheetForKey(QStringLiteral("defaultStyleSheet"));
  return sheet ? ((*sheet).*getter)() : T{};
}

}  // namespace

std::shared_ptr<QBStyleSheet> QBStyleSheet::defaultStyleSheet() {
  auto s = std::make_shared<QBStyleSheet>();
  s->setStyleSheetName(QStringLiteral("defaultStyleSheet"));
  s->setTextFontName(QStringLiteral("CorvText-Regular"));
  s->setTextAlternateFontName(QStringLiteral("CorvText-Bold"));
  s->setTextColorDefault(ostrelWhite());
  s->setTextColorHighlight(ostrelCiano());
  s->setTextColorDisabled(ostrelGray());
  s->setTextFieldFontSize(15);
  s->setButtonBorderWidth(0);
  s->setButtonDefaultBackground(ostrelBlack());
  s->setButtonHoverBackground(ostrelBlack());
  s->setButtonDefaultTextColor(ostrelWhite());
  s->setButtonHighlightTextColor(ostrelCiano());
  s->setButtonDisabledTextColor(ostrelLightGray());
  s->setButtonFontSize(14);
  s->setButtonLeftMargin(12);
  s->setButtonRightMargin(12);
  s->setButtonTextVerticalOffset(3);
  s->setButtonTextToImagePadding(10);
  s->setButtonTextAttributes(corv::ui::TextAttributes{});
  s->setButtonTextUppercase(true);
  s->setHighlightedButtonLeftMargin(10);
  s->setHighlightedButtonRightMargin(10);
  s->setButtonMatrixTextFontName(QStringLiteral("CorvText-Regular"));
  s->setButtonMatrixTextFontSize(16);
  s->setButtonMatrixTextColor(ostrelWhite());
  s->setButtonMatrixCellVerticalSpacing(6);
  s->setButtonMatrixCellHeight(20);
  s->setButtonMatrixCellColor(QColor(255, 255, 255, 0));
  s->setButtonMatrixSelectedTextColor(QColor(0, 234, 208));
  s->setButtonMatrixTextToImagePadding(6);
  s->setButtonMatrixVerticalImageOffset(2);
  s->setButtonMatrixTextKerning(-0.1);
  s->setProgressIndicatorBackgroundColor(QColor(228, 228, 228));
  s->setProgressIndicatorForegroundColor(ostrelCiano());
  s->setPopupViewDefaultBackground(ostrelBlack());
  s->setElementFontSize(15);
  s->setElementCornerRadius(0);
  s->setBackgroundColorMain(ostrelDarkGray());
  s->setBackgroundColorAlternate(ostrelBlack());
  s->setBackgroundColorDivider(clearColor());
  s->setBackgroundColorDividerAlternate(ostrelGray());
  s->setScrollerKnobColor(ostrelWhite());
  s->setScrollerSlotColor(ostrelGray());
  s->setScrollerWidth(2);
  s->setSliderKnobColor(ostrelCiano());
  s->setSliderKnobDisabledColor(QColor(47, 49, 49));
  s->setSliderSlotColor(ostrelLightGray());
  s->setSliderSlotDisabledColor(QColor(47, 49, 49));
  s->setSliderWidth(2);
  s->setSliderKnobDiameter(14);
  s->setElementKerningValue(0);
  s->setElementTextToImagePadding(5);
  s->setElementImageVerticalOffset(2);
  s->setElementEdgeToTextMargin(6);
  s->setHotSpotColorSelected(ostrelCiano());
  s->setHotSpotColorHover(ostrelCianoTransparent());
  s->setHotSpotColorDefault(clearColor());
  s->setHotSpotColorBorder(ostrelWhite());
  s->setHotSpotDiameter(32);
  s->setHotSpotDiameterHover(32);
  s->setHotSpotDiameterSelected(32);
  s->setHotSpotBorderWidth(2);
  s->setCheckboxCellTextOffsetX(6);
  s->setCheckboxCellTextOffsetY(0);
  s->setCheckboxHoverColor(ostrelCiano());
  s->setCheckboxNormalColor(ostrelWhite());
  s->setRadioTextFontSize(16);
  s->setRadioCellVerticalSpacing(4);
  s->setRadioCellHeight(24);
  s->setRadioCellTextOffsetX(4);
  s->setRadioCellTextOffsetY(2);
  s->setTabWidth(200);
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::ignoreStyleSheet() {
  auto s = deriveFromDefault("ignoreStyleSheet");
  s->setNoStyle(true);
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::travexHostViewStyleSheet() {
  auto s = deriveFromDefault("travexHostViewStyleSheet");
  s->setBackgroundColorMain(QColor(192, 192, 192));
  s->setBackgroundColorAlternate(QColor(47, 49, 50));
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::buttonRowStyleSheet() {
  auto s = deriveFromDefault("buttonRowStyleSheet");
  s->setTextFieldFontSize(16);
  s->setButtonDefaultBackground(defaultValue(&QBStyleSheet::backgroundColorMain));
  s->setButtonHighlightBackground(ostrelCiano());
  s->setElementKerningValue(-0.1);
  s->setButtonDisabledTextColor(ostrelWhite());
  s->setButtonDefaultTextColor(ostrelCiano());
  s->setButtonHighlightTextColor(ostrelCiano());
  s->setBackgroundColorDivider(defaultValue(&QBStyleSheet::backgroundColorMain));
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::modalSheetStyleSheet() {
  // The modal sheet carries a name of its own, not its registry name.
  auto s = deriveFromDefault("modalStyleSheetName");
  s->setBackgroundColorMain(ostrelBlack());
  s->setBackgroundColorAlternate(ostrelGray());
  s->setButtonDefaultBackground(ostrelDarkGray());
  s->setPopupViewDefaultBackground(ostrelDarkGray());
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::popUpButtonStyleSheet() {
  auto s = deriveFromDefault("popUpButtonStyleSheet");
  const auto alternate = defaultValue(&QBStyleSheet::backgroundColorAlternate);
  s->setButtonDefaultBackground(alternate);
  s->setButtonHighlightBackground(alternate);
  s->setButtonDisabledBackground(alternate);
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::applicationsButtonStyleSheet() {
  auto s = deriveFromDefault("applicationsButtonStyleSheet");
  s->setButtonDefaultBackground(clearColor());
  s->setButtonHoverBackground(clearColor());
  s->setButtonBorderColor(clearColor());
  s->setButtonRightMargin(0);
  s->setButtonLeftMargin(0);
  s->setButtonTextVerticalOffset(0);
  s->setElementKerningValue(-0.1);
  s->setButtonTextToImagePadding(10);
  s->setButtonFontSize(16);
  s->setButtonTextUppercase(false);
  s->setTextColorDefault(ostrelGray());
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::assignmentSubPopUpStyleSheet() {
  auto s = deriveFromDefault("assignmentSubPopUpStyleSheet");
  s->setTextFontName(QStringLiteral("CorvText-Regular"));
  s->setTextFieldFontSize(16);
  s->setTextColorDefault(ostrelWhite());
  s->setButtonDefaultBackground(ostrelDarkGray());
  s->setButtonFontSize(12);
  s->setButtonTextVerticalOffset(0);
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::deviceViewStyleSheet() {
  auto s = deriveFromDefault("deviceViewStyleSheet");
  s->setTextFontName(QStringLiteral("CorvText-Regular"));
  s->setTextFieldFontSize(16);
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::onBoardingModalSheetStyleSheet() {
  auto s = derive("modalSheetStyleSheet", "onBoardingModalSheetStyleSheet");
  s->setBackgroundColorMain(ostrelDarkGray());
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::mainButtonStyleSheet() {
  auto s = deriveFromDefault("mainButtonStyleSheet");
  s->setButtonDefaultBackground(ostrelCiano());
  s->setButtonHoverBackground(QColor(102, 242, 226));
  s->setButtonDefaultTextColor(ostrelBlack());
  s->setButtonHighlightTextColor(ostrelBlack());
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::cianoTextStyleSheet() {
  auto s = deriveFromDefault("cianoTextStyleSheet");
  s->setTextColorDefault(ostrelCiano());
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::secondaryButtonStyleSheet() {
  auto s = deriveFromDefault("secondaryButtonStyleSheet");
  s->setButtonDefaultBackground(QColor(47, 49, 50));
  s->setButtonHoverBackground(QColor(68, 70, 70));
  s->setButtonDisabledBackground(ostrelDarkGray());
  s->setButtonHighlightTextColor(ostrelWhite());
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::secondaryBlackButtonStyleSheet() {
  auto s = deriveFromDefault("secondaryBlackButtonStyleSheet");
  s->setButtonDefaultBackground(ostrelBlack());
  s->setButtonHoverBackground(QColor(25, 25, 25));
  s->setButtonDisabledBackground(ostrelDarkGray());
  s->setButtonHighlightTextColor(ostrelWhite());
  return s;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::clearBackgroundButtonStyleSheet() {
  auto s = deriveFromDefault("clearBackgroundButtonStyleSheet");
  s->setButtonDefaultBackground(clearColor());
  s->setButtonHoverBackground(clearColor());
  s->setButtonDisabledBackground(clearColor());
  return s;
}
