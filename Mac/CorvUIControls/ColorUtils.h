#pragma once
// Recolours the whole title of a button or text field, keeping its other attributes.

#include <QColor>
#include <optional>

#include "Mac/CorvUIControls/AttributedString.h"

namespace ColorUtils {

// Works on any control with attributedTitle()/setAttributedTitle(). Nothing happens
// without a colour or a control.
template <typename Button>
void setButtonColorForButton(const std::optional<QColor>& color, Button* button) {
  if (!color || !button) return;
  corv::ui::AttributedString title = button->attributedTitle();
  corv::ui::TextAttributes colour;
  colour.foregroundColor = *color;
  title.addAttributes(colour);
  button->setAttributedTitle(title);
}

// Works on any control with attributedStringValue()/setAttributedStringValue().
template <typename TextField>
void setTextColorForTextField(const std::optional<QColor>& color, TextField* field) {
  if (!color || !field) return;
  corv::ui::AttributedString value = field->attributedStringValue();
  corv::ui::TextAttributes colour;
  colour.foregroundColor = *color;
  value.addAttributes(colour);
  field->setAttributedStringValue(value);
}

}  // namespace ColorUtils
