#pragma once
// What a package object of either manifest version does alike: it keeps its GUID, folder,
// identity and the two flags the host sets, and answers the application, tool and task
// questions from its documents. A version says where "info" lies, which tools document
// serves a model, and how it reads options.

#include <atomic>
#include <string>

#include "CrossPlatform/plugin_manager/src/IPlugin.h"
#include "CrossPlatform/plugin_manager/src/ManifestQueries.h"
#include "CrossPlatform/plugin_manager/src/PackageFolder.h"

class ManifestPlugin : public IPlugin {
 public:
  GUID PluginGUID() const override { return guid_; }
  const std::string ExecutablePathForVersion(const std::string& applicationVersion) const override;
  std::string ExecutableName() const override { return identity_.executableName; }
  bool HasExecutablePath(const std::string& path) const override;
  bool ExecutablePathAtIndex(int index, std::string& path) const override;
  bool ExecutablePathAtIndex(int index, std::string& path, std::string& nameSuffix) const override;
  int GetProfileApplicationPathCount() const override;
  const std::string& PluginName() const override { return identity_.name; }
  std::string GalleryPath() const override { return folder_.Path({PackageFolder::kGallery}); }
  std::string LanguagesPath() const override { return folder_.Path({PackageFolder::kLanguages}); }
  std::string ManifestPath() const override { return folder_.Path({PackageFolder::kManifest}); }
  bool ValidToolId(ModelId model, const std::string& tool) const override;
  bool RatchetMode(ModelId model, const std::string& tool, const std::string& option) const override;
  bool HasBuiltinAction(ModelId model, const std::string& tool, const std::string& option) const override;
  int TaskIdForToolOption(ModelId model, const std::string& tool, const std::string& option) const override;
  int TaskIdForTaskName(ModelId model, const std::string& taskName, bool& found) const override;
  bool RatchetModeForTaskName(ModelId model, const std::string& taskName) const override;
  bool HasTask(ModelId model, const std::string& taskName) const override;
  void markAsWhiteListed(bool whiteListed) override { whiteListed_ = whiteListed; }
  bool isWhiteListed() const override { return whiteListed_; }
  const std::string& publisherName() const override { return identity_.publisher; }
  const std::string& version() const override { return identity_.version; }
  void setNative(bool native) override { native_ = native; }
  bool isNative() const override { return native_; }
  const ManifestTexts& ReadManifests() const override { return readManifests_; }

 protected:
  struct Rules {
    const char* className;      // names the class in the disabling log line
    bool readsOptionMacParams;  // an option's "mac_params" may override its ratchet mode
    bool modelsMayBeMissing;    // a model without a tools file fails the searches (logged)
  };
  ManifestPlugin(const GUID& guid, const std::string& pluginsFolder, Rules rules)
      : guid_(guid), folder_(guid, pluginsFolder), rules_(rules) {}

  // The document whose "info" names the plug-in and its applications.
  virtual const Document& IdentityDocument() const = 0;
  // The tools document the searches of a model walk; may throw for an unknown model.
  virtual const Document& SearchedTools(ModelId model) const = 0;

  const PackageFolder& Folder() const { return folder_; }
  // Reads one of the package's manifests into `document` (ManifestFile::Read), keeping the
  // bytes read among ReadManifests().
  bool ReadManifest(const std::string& path, Document& document);
  ManifestQueries::Identity identity_;

 private:
  template <typename R>
  R Search(const char* function, R fallback, const std::function<R()>& query) const {
    return ManifestQueries::Guarded<R>(function, rules_.modelsMayBeMissing, fallback, query);
  }

  GUID guid_;
  PackageFolder folder_;
  Rules rules_;
  ManifestTexts readManifests_;
  // The host's server thread marks a package while the main thread reads it.
  std::atomic<bool> whiteListed_{true};
  std::atomic<bool> native_{false};
};
