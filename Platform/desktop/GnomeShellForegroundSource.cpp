#include "Platform/desktop/GnomeShellForegroundSource.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/SenderCheck.h"

namespace desktop {
namespace {

constexpr const char* kShellName = "org.gnome.Shell";
constexpr const char* kWindowPath = "/com/corvane/ForegroundWindow";
constexpr const char* kWindowInterface = "com.corvane.ForegroundWindow";
constexpr const char* kShellPath = "/org/gnome/Shell";
constexpr const char* kExtensionsInterface = "org.gnome.Shell.Extensions";
constexpr std::chrono::seconds kCallTimeout{10};

}  // namespace

GnomeShellForegroundSource::GnomeShellForegroundSource(sdbus::IConnection& connection,
                                                       std::unique_ptr<ipc::SenderCheck> check, Options options,
                                                       ApplicationIdentity& identity)
    : BusForegroundSource(connection, std::move(check), std::move(options.afterCall), std::move(options.log), identity),
      enableExtension_(options.enableExtension) {}

GnomeShellForegroundSource::~GnomeShellForegroundSource() { stop(); }

bool GnomeShellForegroundSource::start(runloop::RunLoop&, std::function<void()> switched) {
  stop();
  begin(std::move(switched));
  std::weak_ptr<bool> alive = round();
  try {
    window_ = sdbus::createProxy(connection_, kShellName, kWindowPath);
    window_->uponSignal("FocusChanged")
        .onInterface(kWindowInterface)
        .call([this, alive](const std::string& applicationId, const std::string& windowClass, std::uint32_t pid) {
          if (alive.expired()) return;
          if (const sdbus::Message* message = window_->getCurrentlyProcessedMessage())
            report(message->getSender(), applicationId, windowClass, pid);
        });
    window_->finishRegistration();
    if (enableExtension_) {
      extensions_ = sdbus::createProxy(connection_, kShellName, kShellPath);
      extensions_->callMethodAsync("EnableExtension")
          .onInterface(kExtensionsInterface)
          .withTimeout(kCallTimeout)
          .withArguments(std::string(kExtensionUuid))
          .uponReplyInvoke([this, alive](const sdbus::Error* error, bool enabled) {
            if (alive.expired()) return;
            if (error)
              tell("GNOME Shell did not enable the foreground window extension: " + error->getMessage());
            else if (!enabled)
              tell("GNOME Shell has no foreground window extension to enable (is the package's copy installed?)");
            askFocused();
          });
    } else {
      tell("the foreground window extension stays as the user left it: the user has not agreed to enable it");
      askFocused();
    }
  } catch (const sdbus::Error& e) {
    tell("GNOME Shell's foreground window cannot be followed: " + e.getMessage());
    stop();
    return false;
  }
  afterCall();
  return true;
}

void GnomeShellForegroundSource::askFocused() {
  std::weak_ptr<bool> alive = round();
  window_->callMethodAsync("GetFocused")
      .onInterface(kWindowInterface)
      .withTimeout(kCallTimeout)
      .uponReplyInvoke([this, alive](const sdbus::Error* error, const std::string& applicationId,
                                     const std::string& windowClass, std::uint32_t pid) {
        if (alive.expired()) return;
        if (error) {
          tell("the foreground window extension does not answer (" + error->getName() +
               "): the application in front is not known until it is enabled");
          return;
        }
        if (const sdbus::Message* message = window_->getCurrentlyProcessedMessage())
          report(message->getSender(), applicationId, windowClass, pid);
      });
  afterCall();
}

void GnomeShellForegroundSource::stop() {
  end();
  window_.reset();
  extensions_.reset();
}

}  // namespace desktop
