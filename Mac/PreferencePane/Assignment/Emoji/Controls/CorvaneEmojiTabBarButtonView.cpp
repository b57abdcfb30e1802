/*
 * Chooses a tab button's picture from its base name and its selected, hovered and enabled state.
 * Hover is not stored: showSelectionImage rebuilds the resting picture from imageName_ and
 * selected_, which is how a hover is undone.
 */
#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiTabBarButtonView.h"

#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiPictures.h"
#include "Mac/PaneLog/PaneLog.h"

CorvaneEmojiTabBarButtonView::CorvaneEmojiTabBarButtonView(const prefpane::PaneResources& resources, QWidget* parent)
    : QPushButton(parent), resources_(resources) {
  setFlat(true);
  setCheckable(false);
  setAutoFillBackground(true);
  setBackgroundColor(EmojiPickerAdditions::tabBarBackgroundColor());
}

void CorvaneEmojiTabBarButtonView::setBackgroundColor(const QColor& color) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Button, color);
  palette.setColor(QPalette::Window, color);
  setPalette(palette);
}

void CorvaneEmojiTabBarButtonView::showPicture(const std::string& picture) {
  // Recorded before the lookup, so shownImageName gives the name asked for even when no picture
  // was found and the icon is empty.
  shownImage_ = picture;
  if (const auto pixmap = prefpane::emojipictures::pictureNamed(resources_, picture)) {
    setIcon(QIcon(*pixmap));
    setIconSize(pixmap->size());
  } else {
    setIcon(QIcon());
  }
}

void CorvaneEmojiTabBarButtonView::showSelectionImage() {
  showPicture(selected_ ? imageName_ + "_Selected" : imageName_);
}

void CorvaneEmojiTabBarButtonView::setImageName(const std::string& name) {
  if (name == imageName_) return;
  imageName_ = name;
  showSelectionImage();
}

void CorvaneEmojiTabBarButtonView::setSelected(bool selected) {
  selected_ = selected;
  showSelectionImage();
}

void CorvaneEmojiTabBarButtonView::setHovered(bool hovered) {
  // A disabled button ignores the end of a hover as well as its start.
  if (!isEnabled()) return;
  if (!hovered) {
    showSelectionImage();
    return;
  }
  if (selected_) return;
  const std::string hover = imageName_ + "_Hover";
  // Looked up first, so a missing hover picture leaves the resting one in place instead of
  // blanking the icon.
  if (prefpane::emojipictures::pictureNamed(resources_, hover)) showPicture(hover);
}

void CorvaneEmojiTabBarButtonView::setEnabledState(bool enabled) {
  if (enabled == isEnabled()) {
    prefpane::paneLog("CorvaneEmojiTabBarButtonView", 3,
                      enabled ? "%s: YES] - already enabled" : "%s: NO - already disabled",
                      "-[CorvaneEmojiTabBarButtonView setEnabled:]");
    return;
  }
  // A hover may have ended unnoticed while the button was disabled, so the resting picture is put
  // back.
  if (enabled) showSelectionImage();
  setEnabled(enabled);
}
