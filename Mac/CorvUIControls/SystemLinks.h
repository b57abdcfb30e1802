#pragma once
// Opening a link with the system: only web and mail links (http, https, mailto) are
// handed to xdg-open, as one argument; any other link is logged and dropped, since the
// texts that carry links may come from outside (campaign messages of the agent).

#include <QUrl>
#include <filesystem>
#include <memory>

namespace desktop {
class Launcher;
}

namespace corv::ui {

// True when the link was handed to the system.
bool openLinkWithSystem(const QUrl& url);
bool isLinkTheSystemMayOpen(const QUrl& url);
// A page of the program's own resources (an existing regular file), handed to xdg-open as
// its absolute path; true when it was.
bool openResourcePageWithSystem(const std::filesystem::path& page);
// Replaces the launcher (tests); nullptr goes back to the system's.
void installLinkLauncher(std::shared_ptr<desktop::Launcher> launcher);

}  // namespace corv::ui
