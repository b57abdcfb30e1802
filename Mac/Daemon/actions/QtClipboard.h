#pragma once
// desktop::Clipboard through Qt's clipboard (X11 and Wayland alike); needs the agent's
// Qt application on the calling (main) thread.

#include "Platform/desktop/Clipboard.h"

class QtClipboard : public desktop::Clipboard {
 public:
  Contents save() override;
  void setText(const std::string& utf8) override;
  void restore(const Contents& contents) override;
};
