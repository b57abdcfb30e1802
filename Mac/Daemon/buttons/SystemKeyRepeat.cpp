#include "Mac/Daemon/buttons/SystemKeyRepeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"

extern char** environ;

std::optional<unsigned> parseGsettingsUnsigned(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  constexpr std::string_view kTypePrefix = "uint32 ";
  if (text.substr(0, kTypePrefix.size()) == kTypePrefix) text.remove_prefix(kTypePrefix.size());
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

namespace {

constexpr const char* kGnomeKeyboardSchema = "org.gnome.desktop.peripherals.keyboard";

// Runs `gsettings get <schema> <key>` (argv, no shell) and returns its output.
std::optional<std::string> readGsetting(const char* key) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"gsettings", "get", kGnomeKeyboardSchema, key};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "gsettings", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 && output.size() < 4096) output.append(buffer, n);
  }
  close(pipeFds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

SystemKeyRepeat::Rate readGnome() {
  SystemKeyRepeat::Rate rate;
  if (auto text = readGsetting("delay")) {
    if (auto ms = parseGsettingsUnsigned(*text)) rate.delay = std::chrono::milliseconds(*ms);
  }
  if (auto text = readGsetting("repeat-interval")) {
    if (auto ms = parseGsettingsUnsigned(*text)) rate.interval = std::chrono::milliseconds(*ms);
  }
  return rate;
}

SystemKeyRepeat::Rate readXkb() {
  SystemKeyRepeat::Rate rate;
  const char* displayName = std::getenv("DISPLAY");
  if (!displayName || !*displayName) return rate;
  Display* display = XOpenDisplay(displayName);
  if (!display) return rate;
  unsigned delay = 0, interval = 0;
  if (XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval)) {
    if (delay > 0) rate.delay = std::chrono::milliseconds(delay);
    if (interval > 0) rate.interval = std::chrono::milliseconds(interval);
  }
  XCloseDisplay(display);
  return rate;
}

class DesktopKeyRepeat final : public SystemKeyRepeat {
 public:
  DesktopKeyRepeat() { refresh(); }
  Rate rate() const override { return rate_; }
  void refresh() override {
    Rate gnome = readGnome();
    Rate xkb = (gnome.delay && gnome.interval) ? Rate{} : readXkb();
    rate_.delay = gnome.delay ? gnome.delay : xkb.delay;
    rate_.interval = gnome.interval ? gnome.interval : xkb.interval;
    corv::trace("AutoRepeat", 3, "system key repeat: delay %lld ms, interval %lld ms",
                rate_.delay ? static_cast<long long>(rate_.delay->count()) : -1LL,
                rate_.interval ? static_cast<long long>(rate_.interval->count()) : -1LL);
  }

 private:
  Rate rate_;
};

}  // namespace

std::unique_ptr<SystemKeyRepeat> SystemKeyRepeat::createDesktop() {
  return std::make_unique<DesktopKeyRepeat>();
}
