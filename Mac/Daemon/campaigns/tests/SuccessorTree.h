#pragma once
// The successor product as installed for the tests, in a folder of the test's own: its
// desktop entry in a machine-wide data folder, its SharedSupport with the signed device
// list, its settings folder, and the plug-ins folder's public key of a test key pair.

#include <filesystem>
#include <fstream>
#include <string>

#include "Mac/Daemon/campaigns/QBVelmoraDeviceManager.h"
#include "testing/SigningKey.h"

struct SuccessorTree {
  explicit SuccessorTree(const std::filesystem::path& root) : root(root) {
    std::filesystem::create_directories(root / "share/applications");
    std::filesystem::create_directories(shared());
    std::filesystem::create_directories(settings());
    std::filesystem::create_directories(root / "plugins");
    key.writePublicKey(root / "plugins/public.pem");
  }
  std::filesystem::path shared() const { return root / "opt/velmora/SharedSupport"; }
  std::filesystem::path settings() const { return root / "CorvVelmora"; }
  static void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // The successor's desktop entry, in the machine-wide folder.
  void install() const {
    write(root / "share/applications/com.corvane.Velmora.desktop",
          "[Desktop Entry]\nType=Application\nName=Velmora\nExec=" + (root / "opt/velmora/velmora").string() + "\n");
  }
  // The device list and its signature.
  void list(const std::string& json) const {
    write(shared() / "Excluded_Devices.json", json);
    write(shared() / "Excluded_Devices.sig", key.sign(json));
  }
  // The successor's manager's environment over the tree, reaching the library through `facade`.
  QBVelmoraDeviceManager::Environment environment(vurov::CVurov& facade) const {
    QBVelmoraDeviceManager::Environment environment;
    environment.facade = &facade;
    environment.bundle.desktopEntryId = "com.corvane.Velmora.desktop";
    environment.bundle.machineDataDirectories = {root / "share"};
    environment.publicKey = root / "plugins/public.pem";
    environment.keyTrust = {::getuid(), root};
    environment.settingsFolder = settings();
    return environment;
  }

  std::filesystem::path root;
  corv::testing::SigningKey key;
};
