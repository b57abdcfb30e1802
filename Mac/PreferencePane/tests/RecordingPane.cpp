// A pane library for the host's tests: writes each life-cycle call, its launch arguments
// and each URL event as a line to the file named by CORV_TEST_PANE_RECORD, and asks the
// host to quit on the URL "com.corvane.brivel://test-quit".

#include <QLabel>

#include <cstdlib>
#include <fstream>

#include "Mac/PreferencePane/host/PreferencePane.h"

namespace {

class RecordingPane final : public brivel::PreferencePane {
 public:
  explicit RecordingPane(brivel::PaneHost* host) : host_(host) {}
  ~RecordingPane() override { delete view_; }

  std::string mainNibName() const override { return "RecordingPane"; }
  void assignMainView() override {
    view_ = new QLabel("recording pane");
    record("assignMainView");
  }
  QWidget* mainView() override { return view_; }
  void mainViewDidLoad() override { record("mainViewDidLoad"); }
  void willSelect() override { record("willSelect"); }
  void didSelect() override {
    std::string line = "didSelect";
    for (const std::string& a : host_->arguments()) line += " " + a;
    record(line);
  }
  void willUnselect() override { record("willUnselect"); }
  void didUnselect() override { record("didUnselect"); }
  void handleGetURLEvent(const std::string& url) override {
    record("url " + url);
    if (url == "com.corvane.brivel://test-quit") host_->terminate();
  }

 private:
  void record(const std::string& line) {
    if (const char* path = std::getenv("CORV_TEST_PANE_RECORD")) std::ofstream(path, std::ios::app) << line << "\n";
  }
  brivel::PaneHost* host_;
  QLabel* view_ = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) brivel::PreferencePane* corvCreatePreferencePane(
    const brivel::PaneBundle* bundle) {
  return new RecordingPane(bundle->host);
}
