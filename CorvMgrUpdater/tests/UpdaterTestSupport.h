#pragma once
// What the updater's tests share: a private folder standing in for the installation (the
// key, the user's cache, the copy directory), a signing key of the test's own, zip
// archives made here, and the server's four resources of one signed package.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CorvMgrUpdater/PurvekRequest.h"
#include "CorvMgrUpdater/RequestInfo.h"
#include "CorvMgrUpdater/UpdaterEnvironment.h"
#include "Platform/ipc/Notification.h"
#include "testing/SigningKey.h"
#include "testing/https/MockHttpsServer.h"

namespace updater::testing {

// A new 0700 folder, removed with everything in it at the end.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string readText(const std::filesystem::path& path);
void writeText(const std::filesystem::path& path, const std::string& text, mode_t mode = 0600);

struct ArchiveEntry {
  enum Kind { kFile, kFolder, kSymlink };
  std::string name;
  std::string content;  // a file's bytes, a link's target
  Kind kind = kFile;
  mode_t mode = 0755;
};
// A zip archive of the entries, names as given ("../x" and "/abs" too).
std::string makeZip(const std::vector<ArchiveEntry>& entries);
// The request the agent sends for a firmware package, with the server's product names.
purvek::RequestInfo sampleRequest();
// A release above sampleRequest()'s installed one.
inline constexpr const char* kNewerVersion = "12.4";

// The Info.plist entry of the bundle <bundle>.app, naming `product` in `version`.
ArchiveEntry bundleInfo(const std::string& bundle, const std::string& product, const std::string& version);
// One bundle <name>.app whose program is a shell script with `script` as its body; its
// Info.plist names `product` in `version` (by default the sample request's product in a
// newer release).
std::string makeBundleZip(const std::string& name, const std::string& script,
                          const std::string& product = sampleRequest().productName,
                          const std::string& version = kNewerVersion);

// The installation of one test: key, cache and copy folders below one private folder,
// the key trusted as this user's.
struct Installation {
  Installation();
  TemporaryFolder root;
  corv::testing::SigningKey signer;
  std::filesystem::path keyFile;
  std::filesystem::path copyDirectory;
  purvek::UpdaterEnvironment environment;
};

// The four resources of a package as the server serves them, by path.
struct ServedPackage {
  std::string payload;
  std::string manifest;  // empty: the package has none
  std::map<std::string, std::string> bodies;  // resource path -> body
};
ServedPackage signPackage(const corv::testing::SigningKey& signer, const purvek::PurvekRequest& request,
                          const std::string& payload, const std::string& manifest);
// Serves the package: HEAD with its length, GET by the asked range (206) or whole (200).
void serve(corv::testing::MockHttpsServer& server, const ServedPackage& package);
// A reply to HEAD or a ranged GET of `body`, the way a well-behaved server answers.
corv::testing::ScriptedReply rangedReply(const corv::testing::RecordedRequest& request, const std::string& body);

// The "ipc_result" codes of the posts, in order.
std::vector<std::int64_t> codesOf(const std::vector<ipc::Notification>& posted);

}  // namespace updater::testing
