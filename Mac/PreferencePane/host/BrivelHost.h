#pragma once
// The settings host: loads the pane library, runs the pane's life cycle around the loop,
// shows the main view in its window and routes custom-URL callbacks (its own and those
// a second start hands over) to the pane.

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mac/PreferencePane/host/HostArguments.h"
#include "Mac/PreferencePane/host/LayoutProbe.h"
#include "Mac/PreferencePane/host/PaneLoader.h"
#include "Platform/runloop/RunLoop.h"

class QWidget;

namespace brivel {

class BrivelHost final : public PaneHost {
 public:
  BrivelHost(runloop::RunLoop& loop, HostArguments arguments);
  ~BrivelHost() override;

  // Loads the pane and runs until the window closes or the pane asks to quit; the exit
  // status (1 when the pane cannot be loaded).
  int run(const std::filesystem::path& paneLibrary, const std::filesystem::path& resources);
  // Arguments of a second start (without its program path).
  void handOver(const std::vector<std::string>& arguments);

  const std::vector<std::string>& arguments() const override { return arguments_.launchArguments; }
  QWidget* window() override { return window_; }
  void terminate() override;

  // Where the pane library is: beside the program.
  static std::filesystem::path defaultPaneLibrary();

 private:
  runloop::RunLoop& loop_;
  HostArguments arguments_;
  PaneLoader loader_;
  std::unique_ptr<PreferencePane> pane_;
  QPointer<QWidget> window_;
  std::unique_ptr<LayoutProbe> probe_;
  bool selected_ = false;
};

}  // namespace brivel
