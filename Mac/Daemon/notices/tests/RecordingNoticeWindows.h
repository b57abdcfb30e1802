#pragma once
// Test doubles of the notice windows: each controller records what the centre asked of it
// and lets the test play the window's reports (appeared, gone, pointer in and out, click).

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/notices/NoticeTitles.h"
#include "Mac/Daemon/notices/NoticeWindowController.h"

namespace agent::testing {

class RecordingNoticeWindows;

class RecordingNoticeWindow : public NoticeWindowController {
 public:
  RecordingNoticeWindow(RecordingNoticeWindows& windows, const YMNotification& notice, NoticeWindowReports& reports);
  ~RecordingNoticeWindow() override;

  void show() override { calls.push_back("show"); }
  void close() override {
    calls.push_back("close");
    closing = true;
  }
  bool tryClose() override {
    calls.push_back("tryClose");
    if (pointerOver) {
      willClose = true;
      return false;
    }
    closing = true;
    return true;
  }
  void setNotification(const YMNotification& n) override {
    calls.push_back("setNotification " + n.title);
    notice = n;
  }
  void setNewImage(const std::filesystem::path& image) override { calls.push_back("setNewImage " + image.string()); }

  // The window's reports, as the real one sends them.
  void appeared() { reports.notificationDidShow(*this, notice); }
  void disappeared() {
    closing = false;
    reports.notificationDidClose(*this, notice);
  }
  void pointerLeft() {
    pointerOver = false;
    if (willClose) reports.willCloseNotification(*this, notice);
  }
  void clicked() { reports.clickedNotification(*this, notice); }

  RecordingNoticeWindows& windows;
  YMNotification notice;
  NoticeWindowReports& reports;
  std::vector<std::string> calls;
  bool pointerOver = false;
  bool willClose = false;
  bool closing = false;  // asked to close and not yet gone
};

class RecordingNoticeWindows : public NoticeWindows {
 public:
  std::unique_ptr<NoticeWindowController> controllerWithNotification(const YMNotification& notice,
                                                                     NoticeWindowReports& reports) override {
    auto window = std::make_unique<RecordingNoticeWindow>(*this, notice, reports);
    made.push_back(window.get());
    return window;
  }
  std::optional<std::filesystem::path> loadImageFromResource(const YMNotification& notice) override {
    auto name = notice_titles::imageName(notice.title);
    if (!name) return std::nullopt;
    return std::filesystem::path(std::string(*name));
  }

  // The windows made so far, in order; the ones still alive are in `alive`.
  std::vector<RecordingNoticeWindow*> made;
  std::vector<RecordingNoticeWindow*> alive;
  // The calls each window got, kept when the centre deletes it (in the order deleted).
  std::vector<std::vector<std::string>> callsOfDeleted;
};

inline RecordingNoticeWindow::RecordingNoticeWindow(RecordingNoticeWindows& w, const YMNotification& n,
                                                    NoticeWindowReports& r)
    : windows(w), notice(n), reports(r) {
  windows.alive.push_back(this);
}

inline RecordingNoticeWindow::~RecordingNoticeWindow() {
  std::erase(windows.alive, this);
  windows.callsOfDeleted.push_back(calls);
}

}  // namespace agent::testing
