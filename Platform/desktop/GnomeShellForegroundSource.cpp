#include "Platform/desktop/GnomeShellForegroundSource.h"

#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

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
    : connection_(connection), check_(std::move(check)), options_(std::move(options)), identity_(identity) {}

GnomeShellForegroundSource::~GnomeShellForegroundSource() { stop(); }

void GnomeShellForegroundSource::tell(const std::string& line) const {
  if (options_.log) options_.log(line);
}

bool GnomeShellForegroundSource::start(runloop::RunLoop&, std::function<void()> switched) {
  stop();
  alive_ = std::make_shared<bool>(true);
  switched_ = std::move(switched);
  try {
    window_ = sdbus::createProxy(connection_, kShellName, kWindowPath);
    std::weak_ptr<bool> alive = alive_;
    window_->uponSignal("FocusChanged")
        .onInterface(kWindowInterface)
        .call([this, alive](const std::string& applicationId, const std::string& windowClass, std::uint32_t pid) {
          if (alive.expired()) return;
          const sdbus::Message* message = window_->getCurrentlyProcessedMessage();
          if (message) take(message->getSender(), Record{applicationId, windowClass, pid});
        });
    window_->finishRegistration();
    if (options_.enableExtension) {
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
  if (options_.afterCall) options_.afterCall();
  return true;
}

void GnomeShellForegroundSource::askFocused() {
  std::weak_ptr<bool> alive = alive_;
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
        const sdbus::Message* message = window_->getCurrentlyProcessedMessage();
        if (message) take(message->getSender(), Record{applicationId, windowClass, pid});
      });
  if (options_.afterCall) options_.afterCall();
}

void GnomeShellForegroundSource::take(const std::string& sender, Record record) {
  std::weak_ptr<bool> alive = alive_;
  check_->lookUp(sender, [this, alive, sender, record = std::move(record)](std::optional<ipc::SenderCredentials> who) {
    if (alive.expired()) return;
    if (!who || who->uid != ::geteuid()) {
      tell("a foreground window record from " + sender + " of another user was ignored");
      return;
    }
    if (record.applicationId.empty() && record.windowClass.empty())
      front_.reset();  // no window has the focus
    else
      front_ = identity_.application(pid_t(record.pid), record.applicationId, record.windowClass);
    if (switched_) switched_();
  });
  if (options_.afterCall) options_.afterCall();
}

void GnomeShellForegroundSource::stop() {
  alive_.reset();
  window_.reset();
  extensions_.reset();
  switched_ = {};
  front_.reset();
}

std::optional<ForegroundApplication> GnomeShellForegroundSource::activeApplication() { return front_; }

}  // namespace desktop
