#pragma once
// The parts of the keyboard pages' views, made in code as the pages' layouts hold them:
// the tab row with its tab buttons over the tab view, the host-channel rows and the
// channel lights.

#include <QLabel>
#include <QPointer>

#include <initializer_list>
#include <vector>

#include "Mac/PreferencePane/Pages/Hopline/HoplineRow.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"

namespace prefpane::keyboardpages {

// A page view named `name` with a tab per title (texts of the window's tables); sets the
// page's tab row and tab view outlets.
QWidget* makeKeyboardPageView(SlidingTabBaseViewController& page, const char* name, int width, int height,
                              const std::vector<const char*>& tabTitles);
// `count` host-channel rows, one below the other, in `tab`, showing the pictures of `resources`.
std::vector<QPointer<HoplineRow>> makeChannelRows(const PaneResources& resources, QWidget& tab, int count);
// `count` channel lights in a row at height `y` of `view`.
std::vector<QPointer<QLabel>> makeChannelLights(QWidget& view, int count, int y);

}  // namespace prefpane::keyboardpages
