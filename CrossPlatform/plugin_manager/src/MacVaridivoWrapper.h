#pragma once
// The binding between the host and the overlay renderer: each call of the renderer
// interface becomes one request (two for a touch that changes the tool) of a fixed type
// with fixed fields. Activation is not the renderer's business. The binding keeps its
// renderer for its whole life.

#include <memory>

#include "CrossPlatform/plugin_manager/src/IVaridivo.h"
#include "CrossPlatform/plugin_manager/src/OverlayVaridivo.h"

class MacVaridivoWrapper : public IVaridivo {
 public:
  // Takes the renderer and calls its init.
  explicit MacVaridivoWrapper(std::unique_ptr<OverlayVaridivo> renderer);

  void vantorTouch(const std::string& plugin, const std::string& session, bool touching,
                   const std::string& taskName) override;
  void vantorTouch(const std::string& plugin, const std::string& session, bool touching, const std::string& taskName,
                   const std::string& extraText, std::uint32_t extraNumber, bool extraFlag) override;
  std::string vantorTap(const std::string& plugin, const std::string& session) override;
  void vantorTurn(const std::string& plugin, const std::string& session, bool start, bool active,
                  std::int32_t slotDelta) override;
  void vantorPress(const std::string& plugin, const std::string& session, bool pressed) override;
  void pluginRegister(const std::string& plugin, const std::string& applicationPath, const std::string& session,
                      const std::string& toolsManifestPath, bool flag) override;
  void pluginUnregister(const std::string& plugin, const std::string& session) override;
  void toolChange(const std::string& plugin, const std::string& session, const std::string& tool,
                  const std::string& option) override;
  void toolUpdate(const std::string& plugin, const std::string& session, const std::string& tool,
                  const std::string& option, const std::string& value) override;
  void toolUpdate(const std::string& plugin, const std::string& session, const std::string& tool,
                  const std::string& option, const std::string& value, bool flag) override;
  void toolUpdate(const std::string& plugin, const std::string& session, const std::string& tool,
                  const std::string& option, const std::string& value, const std::string& secondText,
                  std::uint32_t number) override;
  void toolUpdate(const std::string& plugin, const std::string& session, const std::string& tool,
                  const std::string& option, const std::string& value, const std::string& secondText,
                  std::uint32_t number, bool flag) override;
  void hideOverlay(const std::string& plugin, const std::string& session) override;
  void showOverlay(const std::string& plugin, const std::string& session) override;
  void pluginActivate(const std::string& plugin, const std::string& session, std::uint32_t processId) override;
  void pluginDeactivate(const std::string& plugin, const std::string& session) override;
  bool isScreenMasked() override;

  OverlayVaridivo& renderer() const { return *renderer_; }

 private:
  // The touch of either form: `extras` holds the three extra fields (or none).
  void Touch(const std::string& plugin, const std::string& session, bool touching, const std::string& taskName,
             const VaridivoRequest& extras);
  void Update(const std::string& plugin, const std::string& session, VaridivoRequest request,
              const std::string& value);
  VaridivoAnswer Dispatch(const std::string& plugin, const std::string& session, const VaridivoRequest& request);

  std::unique_ptr<OverlayVaridivo> renderer_;
};
