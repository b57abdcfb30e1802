#pragma once
// The surface a window needs for the web views it will carry. Qt composes a window holding
// a web view through OpenGL; a window already shown without that surface is made again when
// its first web view comes in: a new native window, which the window manager places anew
// (the settings window jumped on its first presentation). A window prepared here before it
// is first shown is made with that surface at once and keeps its native window and place.
//
// Main thread.

#include <QWidget>

namespace onboarder {

class WebViewSurface {
 public:
  static constexpr const char* kObjectName = "WebViewSurface";

  // Readies the window `view` will lie in, before that window is first shown: a hidden
  // OpenGL widget in `view` makes the window choose the surface when it is made. Nothing
  // where no web view can come: the web engine cannot run in this process (WebEngineSandbox),
  // or no OpenGL context can be made. Whether it readied the window.
  static bool prepare(QWidget& view);
};

}  // namespace onboarder
