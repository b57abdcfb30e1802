#pragma once
// The dial overlay renderer as the host and the agent's pointer-speed handler call it.
// Every call names the plug-in and the session concerned by their GUID texts (dashed,
// lower case); the agent's own overlays name the global package's GUID twice.
// MacVaridivoWrapper is the implementation; what is drawn is the renderer's matter.

#include <cstdint>
#include <string>

class IVaridivo {
 public:
  virtual ~IVaridivo() = default;

  // touching false releases the overlay; true shows it for the task (a task other than
  // "changetoolvalue" also changes the shown tool to it).
  virtual void vantorTouch(const std::string& plugin, const std::string& session, bool touching,
                           const std::string& taskName) = 0;
  // The same, with three values the renderer shows beside it (the agent's overlays: the
  // application path, the device's model id and whether the user edited the overlay).
  virtual void vantorTouch(const std::string& plugin, const std::string& session, bool touching,
                           const std::string& taskName, const std::string& extraText, std::uint32_t extraNumber,
                           bool extraFlag) = 0;
  // The option the tap chose; empty for none.
  virtual std::string vantorTap(const std::string& plugin, const std::string& session) = 0;
  virtual void vantorTurn(const std::string& plugin, const std::string& session, bool start, bool active,
                          std::int32_t slotDelta) = 0;
  virtual void vantorPress(const std::string& plugin, const std::string& session, bool pressed) = 0;
  virtual void pluginRegister(const std::string& plugin, const std::string& applicationPath,
                              const std::string& session, const std::string& toolsManifestPath, bool flag) = 0;
  virtual void pluginUnregister(const std::string& plugin, const std::string& session) = 0;
  virtual void toolChange(const std::string& plugin, const std::string& session, const std::string& tool,
                          const std::string& option) = 0;
  virtual void toolUpdate(const std::string& plugin, const std::string& session, const std::string& tool,
                          const std::string& option, const std::string& value) = 0;
  virtual void toolUpdate(const std::string& plugin, const std::string& session, const std::string& tool,
                          const std::string& option, const std::string& value, bool flag) = 0;
  virtual void toolUpdate(const std::string& plugin, const std::string& session, const std::string& tool,
                          const std::string& option, const std::string& value, const std::string& secondText,
                          std::uint32_t number) = 0;
  virtual void toolUpdate(const std::string& plugin, const std::string& session, const std::string& tool,
                          const std::string& option, const std::string& value, const std::string& secondText,
                          std::uint32_t number, bool flag) = 0;
  virtual void hideOverlay(const std::string& plugin, const std::string& session) = 0;
  virtual void showOverlay(const std::string& plugin, const std::string& session) = 0;
  virtual void pluginActivate(const std::string& plugin, const std::string& session, std::uint32_t processId) = 0;
  virtual void pluginDeactivate(const std::string& plugin, const std::string& session) = 0;
  virtual bool isScreenMasked() = 0;
};
