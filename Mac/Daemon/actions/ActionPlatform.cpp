/*
 * Builds a fresh bundle of the desktop services the actions use, with the session's environment
 * read once and shared by the workspace and the window commands.
 */
#include "Mac/Daemon/actions/ActionPlatform.h"

#include "Platform/clipboard/X11Clipboard.h"
#include "Platform/desktop/Login1SessionLock.h"
#include "Platform/desktop/NotificationsDoNotDisturb.h"
#include "Platform/desktop/SpawnLauncher.h"
#include "Platform/desktop/SessionDesktop.h"
#include "Platform/desktop/IBusInputSources.h"
#include "Platform/desktop/XkbInputSources.h"

ActionPlatform makeSystemActionPlatform(const defaults::UserDefaults& userDefaults) {
  const desktop::SessionEnvironment session = desktop::SessionEnvironment::fromEnvironment();
  // The values are matched to the members of ActionPlatform by position, so a member added or
  // moved there must be added or moved here too. The nullptr fills screenshots, which stays empty
  // until the caller sets it.
  return ActionPlatform{std::make_shared<desktop::SpawnLauncher>(),
                        desktop::makeWorkspace(session),
                        std::make_shared<desktop::Login1SessionLock>(),
                        std::make_shared<desktop::PreferredInputSources>(std::make_shared<desktop::IBusInputSources>(),
                                                                         std::make_shared<desktop::XkbInputSources>()),
                        std::make_shared<desktop::NotificationsDoNotDisturb>(),
                        std::make_shared<clipboard::X11Clipboard>(),
                        nullptr,
                        LanguageSources::system(),
                        ScreenCaptureSources::system(userDefaults),
                        std::make_shared<X11WindowCommands>(session.display)};
}
