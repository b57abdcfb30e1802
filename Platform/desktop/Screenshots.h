#pragma once
// Taking a screenshot with the desktop's screenshot service: the whole desktop, or what the
// user picks (a window or an area). The service saves the picture to a file of its own and
// hands its path back, asynchronously.
//
// Implementations: PortalScreenshots (xdg-desktop-portal) and RecordingScreenshots (tests).

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

class Screenshots {
 public:
  enum class Outcome { kSaved, kCancelled, kUnavailable };
  // The outcome and, when saved, the local file holding the picture.
  using Done = std::function<void(Outcome outcome, const std::string& file)>;

  virtual ~Screenshots() = default;
  // `done` runs once, later, on the caller's loop.
  virtual void take(bool interactive, Done done) = 0;
};

class RecordingScreenshots : public Screenshots {
 public:
  void take(bool interactive, Done done) override { requests.emplace_back(interactive, std::move(done)); }
  // Answers the oldest request.
  void answer(Outcome outcome, const std::string& file = {}) {
    auto request = std::move(requests.front());
    requests.erase(requests.begin());
    request.second(outcome, file);
  }
  std::vector<std::pair<bool, Done>> requests;
};

}  // namespace desktop
