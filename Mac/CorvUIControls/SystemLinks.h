#pragma once
// Opening a link with the system: only web and mail links (http, https, mailto) are
// handed to xdg-open, as one argument; any other link is logged and dropped, since the
// texts that carry links may come from outside (campaign messages of the agent). Each
// program that opens links makes one over its launcher and hands it to what shows them.

#include <QUrl>
#include <filesystem>

namespace desktop {
class Launcher;
}

namespace corv::ui {

bool isLinkTheSystemMayOpen(const QUrl& url);

class SystemLinks {
 public:
  // `launcher` starts xdg-open; it outlives the object.
  explicit SystemLinks(desktop::Launcher& launcher) : launcher_(launcher) {}

  // True when the link was handed to the system.
  bool openLink(const QUrl& url) const;
  // A page of the program's own resources (an existing regular file), handed to xdg-open as
  // its absolute path; true when it was.
  bool openResourcePage(const std::filesystem::path& page) const;

 private:
  desktop::Launcher& launcher_;
};

}  // namespace corv::ui
