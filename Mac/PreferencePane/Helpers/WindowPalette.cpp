/*
 * Fills one QPalette with the dark theme's colours, giving the active, inactive and disabled
 * groups the same set except for dimmed text in the disabled one. Nothing is cached or applied
 * here; each call returns a new palette.
 */
#include "Mac/PreferencePane/Helpers/WindowPalette.h"

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace prefpane {

QPalette WindowPalette::palette() {
  using namespace CorvaneAdditions;
  QPalette p;
  const QColor text = ostrelWhite();
  const QColor dimmed = ostrelLightGray();
  // QPalette keeps a separate colour for each group, so every role is set in all three; a group
  // left out would show default colours, for instance when the window loses focus.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // Only WindowText, Text and ButtonText change with this flag; placeholder text is dimmed in
    // every group.
    const bool disabled = group == QPalette::Disabled;
    p.setColor(group, QPalette::Window, ostrelBlack());
    p.setColor(group, QPalette::WindowText, disabled ? dimmed : text);
    p.setColor(group, QPalette::Base, ostrelDarkGray());
    p.setColor(group, QPalette::AlternateBase, ostrelBlack());
    p.setColor(group, QPalette::Text, disabled ? dimmed : text);
    p.setColor(group, QPalette::PlaceholderText, dimmed);
    p.setColor(group, QPalette::Button, ostrelDarkGray());
    p.setColor(group, QPalette::ButtonText, disabled ? dimmed : text);
    p.setColor(group, QPalette::BrightText, text);
    p.setColor(group, QPalette::Highlight, ostrelCiano());
    // Black, unlike the other text roles, because it is drawn on the Highlight colour.
    p.setColor(group, QPalette::HighlightedText, ostrelBlack());
    p.setColor(group, QPalette::Link, ostrelCiano());
    p.setColor(group, QPalette::LinkVisited, ostrelCiano());
    p.setColor(group, QPalette::ToolTipBase, ostrelDarkGray());
    p.setColor(group, QPalette::ToolTipText, text);
    p.setColor(group, QPalette::Light, ostrelMediumGray());
    p.setColor(group, QPalette::Midlight, ostrelGray());
    p.setColor(group, QPalette::Mid, ostrelGray());
    p.setColor(group, QPalette::Dark, ostrelDarkGray());
    p.setColor(group, QPalette::Shadow, ostrelBlack());
  }
  return p;
}

}  // namespace prefpane
