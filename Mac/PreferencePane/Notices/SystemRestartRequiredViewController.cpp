/*
 * Builds the restart notice's sheet in code: a centred text above a centred row of two buttons,
 * whose clicks end the sheet through the base class as cancelled or closed.
 */
#include "Mac/PreferencePane/Notices/SystemRestartRequiredViewController.h"

#include <QHBoxLayout>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

QWidget* SystemRestartRequiredViewController::loadSheet() {
  QVBoxLayout* layout = nullptr;
  QWidget* sheet = newSheetWindow("SystemRestartRequired", 460, &layout);
  auto* text = new CorvaneTextFieldView(sheet);
  text->setObjectName("restartTextOutlet");
  text->setStringValue(paneLocalizedString(resources_, "SystemRestartRequiredText"));
  text->setTextFieldTextColor(CorvaneAdditions::ostrelWhite());
  text->setAlignment(Qt::AlignCenter);
  text->setMinimumHeight(60);
  layout->addWidget(text);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // One loop builds both buttons, left to right. The flag decides the outcome: LATER carries false
  // and cancels, RESTART NOW carries true and closes.
  for (const auto& [name, key, restart] : {std::tuple{"cancelButtonOutlet", "LATER", false},
                                           std::tuple{"restartButtonOutlet", "RESTART NOW", true}}) {
    auto* b = new CorvaneRoundedButtonView("mainButtonStyleSheet", sheet);
    b->setObjectName(name);
    b->setTitle(paneLocalizedString(resources_, key));
    b->setFixedSize(144, 36);
    // The flag is copied into the lambda, since the loop's bindings are gone by the time of a
    // click. With the sheet as context, the connection ends when the sheet is destroyed.
    QObject::connect(b, &QAbstractButton::clicked, sheet, [this, restart = restart] {
      if (restart) closeSheet();
      else cancelSheet();
    });
    row->addWidget(b);
  }
  row->addStretch(1);
  layout->addLayout(row);
  sheet->adjustSize();
  return sheet;
}

}  // namespace prefpane
