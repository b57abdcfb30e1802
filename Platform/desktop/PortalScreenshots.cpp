#include "Platform/desktop/PortalScreenshots.h"

#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <cstdio>

namespace desktop {

namespace {
constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Screenshot";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// An interactive capture waits for the user; the call itself only starts it.
constexpr auto kCallTimeout = std::chrono::seconds(25);

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

struct PortalScreenshots::Request {
  std::unique_ptr<sdbus::IProxy> proxy;
  Done done;
  bool finished = false;
};

PortalScreenshots::PortalScreenshots(sdbus::IConnection& connection, std::function<void()> afterCall)
    : connection_(connection), afterCall_(std::move(afterCall)), portal_(sdbus::createProxy(connection, kService, kPath)) {
  portal_->finishRegistration();
  if (afterCall_) afterCall_();
}

PortalScreenshots::~PortalScreenshots() { *alive_ = false; }

std::string PortalScreenshots::localPathOfUri(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.compare(0, kScheme.size(), kScheme) != 0) return {};
  std::string path;
  for (std::size_t i = kScheme.size(); i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && hexValue(uri[i + 1]) >= 0 && hexValue(uri[i + 2]) >= 0) {
      path += static_cast<char>(hexValue(uri[i + 1]) * 16 + hexValue(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // Only a path on this computer ("file:///..."), never a host's.
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return {};
  return path;
}

void PortalScreenshots::take(bool interactive, Done done) {
  // Requests that were answered go now (never from within their own signal).
  for (auto it = requests_.begin(); it != requests_.end();) it = it->second->finished ? requests_.erase(it) : std::next(it);
  const std::uint64_t id = ++lastId_;
  const std::string token = "corv" + std::to_string(getpid()) + "_" + std::to_string(id);
  std::string sender = connection_.getUniqueName();
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  const std::string requestPath = std::string(kPath) + "/request/" + sender + "/" + token;

  auto request = std::make_unique<Request>();
  request->done = std::move(done);
  std::weak_ptr<bool> alive = alive_;
  try {
    request->proxy = sdbus::createProxy(connection_, kService, requestPath);
    request->proxy->uponSignal("Response").onInterface(kRequestInterface).call(
        [this, alive, id](std::uint32_t response, const std::map<std::string, sdbus::Variant>& results) {
          if (!alive.lock()) return;
          if (response != 0) return finish(id, Outcome::kCancelled, {});
          std::string file;
          if (auto uri = results.find("uri"); uri != results.end() && uri->second.containsValueOfType<std::string>())
            file = localPathOfUri(uri->second.get<std::string>());
          finish(id, file.empty() ? Outcome::kUnavailable : Outcome::kSaved, file);
        });
    request->proxy->finishRegistration();
    requests_[id] = std::move(request);

    std::map<std::string, sdbus::Variant> options{{"handle_token", sdbus::Variant(token)},
                                                  {"interactive", sdbus::Variant(interactive)},
                                                  {"modal", sdbus::Variant(false)}};
    portal_->callMethodAsync("Screenshot")
        .onInterface(kInterface)
        .withTimeout(kCallTimeout)
        .withArguments(std::string(), options)
        .uponReplyInvoke([this, alive, id](const sdbus::Error* error, sdbus::ObjectPath) {
          if (!alive.lock() || !error) return;
          std::fprintf(stderr, "screenshots: the portal refused: %s\n", error->what());
          finish(id, Outcome::kUnavailable, {});
        });
  } catch (const sdbus::Error& e) {
    std::fprintf(stderr, "screenshots: cannot reach the portal: %s\n", e.what());
    auto it = requests_.find(id);
    Done failed = it != requests_.end() ? std::move(it->second->done) : std::move(request->done);
    if (it != requests_.end()) requests_.erase(it);
    if (failed) failed(Outcome::kUnavailable, {});
    return;
  }
  if (afterCall_) afterCall_();
}

void PortalScreenshots::finish(std::uint64_t id, Outcome outcome, const std::string& file) {
  auto it = requests_.find(id);
  if (it == requests_.end() || it->second->finished) return;
  it->second->finished = true;
  Done done = std::move(it->second->done);
  if (done) done(outcome, file);
}

}  // namespace desktop
