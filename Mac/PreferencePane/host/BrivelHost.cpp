#include "Mac/PreferencePane/host/BrivelHost.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <system_error>

#include "Mac/PaneLog/PaneLog.h"

namespace brivel {

namespace {
constexpr const char* kTag = "CorvBrivel";

// The host's window: closing it ends the loop.
class HostWindow final : public QWidget {
 public:
  explicit HostWindow(runloop::RunLoop& loop) : loop_(loop) {
    setObjectName("CorvBrivelWindow");
    setWindowTitle("Corvane Brivel");
    (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    loop_.stop();
  }

 private:
  runloop::RunLoop& loop_;
};
}  // namespace

BrivelHost::BrivelHost(runloop::RunLoop& loop, HostArguments arguments)
    : loop_(loop), arguments_(std::move(arguments)) {}

BrivelHost::~BrivelHost() {
  probe_.reset();
  pane_.reset();
  delete window_.data();
}

std::filesystem::path BrivelHost::defaultPaneLibrary() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::path(".") : self.parent_path()) / "libPrefsPane.so";
}

int BrivelHost::run(const std::filesystem::path& paneLibrary, const std::filesystem::path& resources) {
  window_ = new HostWindow(loop_);
  PaneBundle bundle{resources, this, &loop_};
  pane_ = loader_.load(paneLibrary, bundle);
  if (!pane_) {
    prefpane::paneLog(kTag, 0, "the settings pane cannot be loaded: %s", loader_.error().c_str());
    std::fprintf(stderr, "CorvBrivel: the settings pane cannot be loaded: %s\n", loader_.error().c_str());
    return 1;
  }
  pane_->assignMainView();
  if (QWidget* view = pane_->mainView()) window_->layout()->addWidget(view);
  pane_->mainViewDidLoad();
  pane_->willSelect();
  window_->show();
  probe_ = LayoutProbe::fromEnvironment();
  pane_->didSelect();
  selected_ = true;
  for (const std::string& url : arguments_.urls) pane_->handleGetURLEvent(url);
  loop_.run();
  if (selected_) {
    pane_->willUnselect();
    pane_->didUnselect();
    selected_ = false;
  }
  return 0;
}

void BrivelHost::handOver(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{arguments_.launchArguments.front()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const HostArguments second = HostArguments::split(argv);
  prefpane::paneLog(kTag, 3, "a second start handed over %zu arguments", arguments.size());
  if (window_) {
    // A second start brings the window to the user: shown, restored when minimised, above
    // the other windows and active.
    window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window_->show();
    window_->raise();
    window_->activateWindow();
  }
  if (pane_)
    for (const std::string& url : second.urls) pane_->handleGetURLEvent(url);
}

void BrivelHost::terminate() {
  loop_.perform([this] { loop_.stop(); });
}

}  // namespace brivel
