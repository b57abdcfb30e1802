#pragma once
// The screens notice windows are placed on, first the one with the menu bar (Qt's
// primary screen), in the placement rules' bottom-up coordinates, and the news of a
// change of their arrangement (a screen added, removed, resized or moved, or another
// primary one). Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Mac/Daemon/notices/NoticePlacement.h"

class QObject;

namespace agent {

class NoticeScreens {
 public:
  using ObserverId = int;

  virtual ~NoticeScreens() = default;
  virtual std::vector<NoticeScreen> screens() const = 0;

  // `observer` runs after each change of the arrangement until it is removed.
  ObserverId observeChanges(std::function<void()> observer);
  void stopObserving(ObserverId id);

 protected:
  // Tells every observer, in the order they came.
  void screensChanged();

 private:
  ObserverId lastId_ = 0;
  std::map<ObserverId, std::function<void()>> observers_;
};

// Qt's screens (QScreen's geometry and available geometry), changed as Qt reports.
class QtNoticeScreens : public NoticeScreens {
 public:
  QtNoticeScreens();
  ~QtNoticeScreens() override;
  std::vector<NoticeScreen> screens() const override;

 private:
  std::unique_ptr<QObject> context_;  // ends the connections to Qt's signals
};

}  // namespace agent
