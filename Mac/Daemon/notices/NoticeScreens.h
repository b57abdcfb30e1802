#pragma once
// The screens notice windows are placed on, first the one with the menu bar (Qt's
// primary screen), in the placement rules' bottom-up coordinates.

#include <vector>

#include "Mac/Daemon/notices/NoticePlacement.h"

namespace agent {

class NoticeScreens {
 public:
  virtual ~NoticeScreens() = default;
  virtual std::vector<NoticeScreen> screens() const = 0;
};

// Qt's screens (QScreen's geometry and available geometry).
class QtNoticeScreens : public NoticeScreens {
 public:
  std::vector<NoticeScreen> screens() const override;
};

}  // namespace agent
