#pragma once
// The error lines a wheel feature's tag writes about the scroll direction while the object
// lives (the trace sink is taken off with it).

#include <string>
#include <string_view>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace agent_testing {

class ScrollDirectionErrors {
 public:
  explicit ScrollDirectionErrors(std::string tag) : tag_(std::move(tag)) {
    corv::setTraceSink([this](std::string_view tag, int level, std::string_view line) {
      const bool aboutTheDirection =
          line.find("ScrollDirection") != std::string_view::npos || line.find("scroll direction") != std::string_view::npos;
      if (level == 0 && tag == tag_ && aboutTheDirection) lines_.emplace_back(line);
    });
  }
  ~ScrollDirectionErrors() { corv::setTraceSink(nullptr); }
  ScrollDirectionErrors(const ScrollDirectionErrors&) = delete;
  ScrollDirectionErrors& operator=(const ScrollDirectionErrors&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::string tag_;
  std::vector<std::string> lines_;
};

}  // namespace agent_testing
