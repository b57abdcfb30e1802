#pragma once
// The update job of one run: check the server for a package, download it (signature,
// manifest and its signature, payload, each checked before use), install it (unpack the
// verified payload and run its program), and post every outcome.
//
// Files: the package is downloaded into the request's folder under the user's cache
// (0700, ours), copied into the copy directory when there is one, and each install unpacks
// into a new private folder beside the downloads; nothing goes to the shared temporary
// folder.

#include <filesystem>
#include <memory>
#include <string>

#include "CorvMgrUpdater/Downloader.h"
#include "CorvMgrUpdater/ManifestFile.h"
#include "CorvMgrUpdater/PurvekRequest.h"
#include "CorvMgrUpdater/ResultCodes.h"
#include "CorvMgrUpdater/ResultPoster.h"
#include "CorvMgrUpdater/UpdaterEnvironment.h"

namespace purvek {

class IPurvek {
 public:
  virtual ~IPurvek() = default;
  virtual CheckResult checkUpdate() = 0;
  virtual DownloadResult downloadUpdate() = 0;
  virtual InstallResult installUpdate() = 0;
  virtual void AbortCurrentOperation() = 0;
  virtual std::string getDownloadPath() const { return {}; }
  virtual std::string getDownloadSigPath() const { return {}; }
  virtual std::string getLocalPayloadPath() const = 0;
};

class Purvek : public IPurvek {
 public:
  Purvek(const PurvekRequest& request, UpdaterEnvironment environment, IPC& poster);
  ~Purvek() override;

  CheckResult checkUpdate() override;
  DownloadResult downloadUpdate() override;
  InstallResult installUpdate() override;
  void AbortCurrentOperation() override { abort_->store(true); }
  std::string getLocalPayloadPath() const override { return targetPath_; }
  const RequestInfo& getRequestInfo() const { return request_.getRequestInfo(); }

  // true when `file` verifies against `signature` with the request's key; otherwise both
  // files are removed.
  bool AuthenticatePayload(const std::string& file, const std::string& signature);
  // The same, reading the bytes from the open `fd` (the path's file when -1); `result`
  // becomes 0 or 4.
  bool AuthenticatePayload(const std::string& file, const std::string& signature, int fd, InstallResult& result);

  // The folder of the newest install; empty before one and after a refused one.
  const std::filesystem::path& unpackFolder() const { return unpackFolder_; }

 private:
  struct Candidate {
    std::string payload, signature, manifest, manifestSignature;
  };
  enum class CandidateCheck { Verified, PayloadFailed, ManifestFailed };
  class OpenPayload;

  void postDownload(DownloaderResult downloader, DownloadResult download, int percentage = 0);
  DownloadResult finishDownload(DownloaderResult downloader, DownloadResult download);
  InstallResult finishInstall(InstallResult result, int exitCode);
  std::unique_ptr<Downloader> downloaderFor(const std::string& resource, const std::string& target);
  // The manifest files of the download: none, or both and verified; false when only one
  // came or they do not verify (then both are gone).
  bool checkDownloadedManifest();
  bool copyIntoCopyDirectory(bool& manifestCopyFailed);
  CandidateCheck verifyCandidate(const Candidate& candidate, OpenPayload& payload, ManifestFile& manifest);
  // A new private folder for this install; older ones are removed.
  std::filesystem::path makeUnpackFolder();
  // The verified payload unpacked into a new folder and its program found: Installed when
  // it is the requested product in a newer version, else the refusal or failure.
  InstallResult unpackProgram(OpenPayload& payload, std::filesystem::path& program);
  // A payload refused as not newer or of another product: its files (downloaded and
  // copied, with their signatures and manifests) and its unpack folder are removed.
  void removeRefusedPayload();
  // false when the program could not be started.
  bool runProgram(const std::filesystem::path& program, const ManifestFile& manifest, int& exitCode);

  PurvekRequest request_;
  UpdaterEnvironment environment_;
  IPC& poster_;
  std::string targetPath_, partialFile_, signatureFile_, manifestFile_, manifestSignatureFile_;
  std::string copyPath_, copySignature_, copyManifest_, copyManifestSignature_;
  std::string payloadResource_, signatureResource_, manifestResource_, manifestSignatureResource_;
  AbortFlag abort_ = std::make_shared<std::atomic<bool>>(false);
  std::filesystem::path unpackFolder_;
};

}  // namespace purvek
