#pragma once
// What the host CorvBrivel and a pane library agree on. The host loads the library
// (libPrefsPane.so), makes the pane with the library's kCreatePaneSymbol, calls its life
// cycle in order (assignMainView, mainViewDidLoad, willSelect, didSelect; on leaving
// willUnselect, didUnselect), shows the main view in its window, and hands the pane every
// custom-URL callback; the pane asks the host to quit through PaneHost.

#include <filesystem>
#include <string>
#include <vector>

class QWidget;

namespace runloop {
class RunLoop;
}

namespace brivel {

// The host's side, as the pane sees it. Lives as long as the pane.
class PaneHost {
 public:
  virtual ~PaneHost() = default;
  // The program path followed by the launch arguments.
  virtual const std::vector<std::string>& arguments() const = 0;
  // The host's window, holding the main view once it is shown (null before).
  virtual QWidget* window() = 0;
  // Quits the host on the next turn of its loop.
  virtual void terminate() = 0;
};

// The loop is handed over explicitly, and the pane hands it to everything it makes that
// waits or defers work: the host and the library each carry their own copy of the run-loop
// library, so no process-wide slot of one is the other's.
struct PaneBundle {
  std::filesystem::path resourcesFolder;
  PaneHost* host = nullptr;
  runloop::RunLoop* loop = nullptr;  // the host's main loop
};

class PreferencePane {
 public:
  virtual ~PreferencePane() = default;
  virtual std::string mainNibName() const = 0;
  virtual void assignMainView() = 0;
  virtual QWidget* mainView() = 0;
  virtual void mainViewDidLoad() = 0;
  virtual void willSelect() = 0;
  virtual void didSelect() = 0;
  virtual void willUnselect() = 0;
  virtual void didUnselect() = 0;
  // A custom-URL callback ("com.corvane.brivel://..."), as the host received it.
  virtual void handleGetURLEvent(const std::string& url) = 0;
};

// The library's entry point: extern "C" PreferencePane* corvCreatePreferencePane(const PaneBundle*).
// The pane is destroyed with delete by the host before the library is unloaded.
inline constexpr const char* kCreatePaneSymbol = "corvCreatePreferencePane";
using CreatePaneFunction = PreferencePane* (*)(const PaneBundle*);

}  // namespace brivel
