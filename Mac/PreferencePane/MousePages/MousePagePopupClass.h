#pragma once
// The popup class every mouse page opens its assignment popups with: the window's
// assignment popup, unless another class is installed (tests install a recording one).
// Main thread.

#include "Mac/PreferencePane/Assignment/AssignmentPopupViewControllerProtocol.h"

namespace prefpane::mousepages {

class MousePagePopupClass {
 public:
  // The installed class, or an empty one for the window's own.
  static AssignmentPopupViewControllerClass& installed() {
    static AssignmentPopupViewControllerClass popupClass;
    return popupClass;
  }
  static void install(AssignmentPopupViewControllerClass popupClass) { installed() = std::move(popupClass); }
};

}  // namespace prefpane::mousepages
