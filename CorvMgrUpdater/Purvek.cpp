#include "CorvMgrUpdater/Purvek.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "CorvMgrUpdater/FileSystem.h"
#include "CorvMgrUpdater/PayloadArchive.h"
#include "CorvMgrUpdater/PayloadIdentity.h"
#include "CorvMgrUpdater/SilentUpdates.h"
#include "CorvMgrUpdater/UpdaterLog.h"
#include "Mac/Common/OtherAdditions/Process.h"
#include "Platform/security/SignatureCheck.h"
#include "Platform/plist/File.h"

namespace purvek {

using updater::kJobTag;

namespace {

constexpr const char* kUnpackFolderPrefix = "install-";
// A manifest is a few lines; a larger file is none.
constexpr std::size_t kMaxManifestSize = 1024 * 1024;

// The firmware tool that needs a translation layer is not run here: no such layer exists
// on this system, so every package starts through the launcher.
bool LaunchRosetta2DialogIfNeeded(const std::string&, const std::string&, int&) { return false; }

}  // namespace

// The payload file of an install, open from its check to its unpacking.
class Purvek::OpenPayload {
 public:
  OpenPayload() = default;
  ~OpenPayload() { reset(); }
  OpenPayload(const OpenPayload&) = delete;
  OpenPayload& operator=(const OpenPayload&) = delete;
  bool open(const std::string& path) {
    reset();
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ >= 0) path_ = path;
    return fd_ >= 0;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

Purvek::Purvek(const PurvekRequest& request, UpdaterEnvironment environment, IPC& poster)
    : request_(request), environment_(std::move(environment)), poster_(poster) {
  const std::string location = request_.createDownloadLocation();
  const std::string query = request_.createQueryStringParameters();
  payloadResource_ = location + query;
  signatureResource_ = location + ".sigx" + query;
  manifestResource_ = location + ".manifest" + query;
  manifestSignatureResource_ = location + ".manifest.sigx" + query;
  targetPath_ = request_.createTargetPath();
  partialFile_ = targetPath_ + ".part";
  signatureFile_ = targetPath_ + ".sigx";
  manifestFile_ = targetPath_ + ".manifest";
  manifestSignatureFile_ = targetPath_ + ".manifest.sigx";
  copyPath_ = request_.createCopyPath();
  if (!copyPath_.empty()) {
    copySignature_ = copyPath_ + ".sigx";
    copyManifest_ = copyPath_ + ".manifest";
    copyManifestSignature_ = copyPath_ + ".manifest.sigx";
  }
}

Purvek::~Purvek() = default;

std::unique_ptr<Downloader> Purvek::downloaderFor(const std::string& resource, const std::string& target) {
  const TransferSettings settings{environment_.caFile, environment_.chunkSize};
  const std::string& host = request_.getRequestInfo().serverHost;
  if (target.empty()) return std::make_unique<Downloader>(host, resource, abort_, settings);
  return std::make_unique<Downloader>(host, resource, target, abort_, settings);
}

CheckResult Purvek::checkUpdate() {
  const RequestInfo& info = request_.getRequestInfo();
  DownloaderResult downloader = DownloaderResult::Success;
  CheckResult result = CheckResult::UpdateAvailable;
  if (!info.check) {
    corv::trace(kJobTag, 1, "Payload check is not permitted");
    result = CheckResult::CheckNotPermitted;
  } else {
    downloader = downloaderFor(signatureResource_, {})->download();
    if (downloader != DownloaderResult::Success) {
      corv::trace(kJobTag, 1, "Payload check failed, downloaderResult = %d", static_cast<int>(downloader));
      switch (downloader) {
        case DownloaderResult::HostResolutionFailed: result = CheckResult::NoInternetConnection; break;
        case DownloaderResult::NotFound:
        case DownloaderResult::EmptyHostOrResource: result = CheckResult::NoUpdateAvailable; break;
        default: result = CheckResult::CheckFailed; break;
      }
    }
  }
  poster_.PostResult(info, static_cast<int>(downloader), static_cast<int>(result));
  return result;
}

void Purvek::postDownload(DownloaderResult downloader, DownloadResult download, int percentage) {
  poster_.PostResult(request_.getRequestInfo(), static_cast<int>(downloader), static_cast<int>(download), percentage);
  SilentUpdates::LogResult(request_.getRequestInfo(), downloader, download);
}

DownloadResult Purvek::finishDownload(DownloaderResult downloader, DownloadResult download) {
  postDownload(downloader, download);
  return download;
}

bool Purvek::AuthenticatePayload(const std::string& file, const std::string& signature) {
  InstallResult ignored = InstallResult::NoVerifiedPayload;
  return AuthenticatePayload(file, signature, -1, ignored);
}

bool Purvek::AuthenticatePayload(const std::string& file, const std::string& signature, int fd,
                                 InstallResult& result) {
  const auto verdict = signature_check::authenticateFile(file, signature, request_.getRequestInfo().publicKeyPath,
                                                         environment_.keyTrust, fd);
  const bool verified = verdict == signature_check::AuthenticateResult::Verified;
  corv::trace(kJobTag, 2, "Corvane Updater: %s (%s)", verified ? "Verification Ok" : "Verification Failure",
              signature_check::toString(verdict));
  result = verified ? InstallResult::Installed : InstallResult::NoVerifiedPayload;
  if (!verified) {
    fileSystem::deleteFile(file);
    fileSystem::deleteFile(signature);
  }
  return verified;
}

bool Purvek::checkDownloadedManifest() {
  const bool haveManifest = fileSystem::fileExists(manifestFile_);
  const bool haveSignature = fileSystem::fileExists(manifestSignatureFile_);
  if (!haveManifest && !haveSignature) return true;  // the package carries no manifest
  if (haveManifest && haveSignature && AuthenticatePayload(manifestFile_, manifestSignatureFile_)) return true;
  corv::trace(kJobTag, 0, "Purvek::downloadUpdate - the manifest %s", haveManifest && haveSignature
                                                                           ? "does not verify"
                                                                           : "came without its other half");
  fileSystem::deleteFile(manifestFile_);
  fileSystem::deleteFile(manifestSignatureFile_);
  return false;
}

bool Purvek::copyIntoCopyDirectory(bool& manifestCopyFailed) {
  manifestCopyFailed = false;
  if (fileSystem::fileExists(manifestFile_))
    manifestCopyFailed = !fileSystem::copyFile(manifestFile_, copyManifest_) ||
                         !fileSystem::copyFile(manifestSignatureFile_, copyManifestSignature_);
  const bool copied = !manifestCopyFailed && fileSystem::copyFile(targetPath_, copyPath_) &&
                      fileSystem::copyFile(signatureFile_, copySignature_);
  if (copied) {
    for (const std::string* file : {&manifestFile_, &manifestSignatureFile_, &targetPath_, &signatureFile_})
      fileSystem::deleteFile(*file);
    return true;
  }
  for (const std::string* file : {&copyManifest_, &copyManifestSignature_, &copyPath_, &copySignature_})
    fileSystem::deleteFile(*file);
  return false;
}

DownloadResult Purvek::downloadUpdate() {
  corv::trace(kJobTag, 2, "Purvek::downloadUpdate");
  const RequestInfo& info = request_.getRequestInfo();
  if (!info.download) return finishDownload(DownloaderResult::Success, DownloadResult::DownloadNotRequested);
  if (!fileSystem::preparePrivateFolder(environment_.downloadsRoot) ||
      !fileSystem::preparePrivateFolder(request_.downloadFolder()))
    return finishDownload(DownloaderResult::OpenFileFailed, DownloadResult::SignatureDownloadFailed);

  const DownloaderResult signature = downloaderFor(signatureResource_, signatureFile_)->download();
  if (signature != DownloaderResult::Success)
    return finishDownload(signature, signature == DownloaderResult::HostResolutionFailed
                                         ? DownloadResult::NoConnection
                                         : DownloadResult::SignatureDownloadFailed);

  // A manifest of an earlier run must not pass for this one's.
  fileSystem::deleteFile(manifestFile_);
  fileSystem::deleteFile(manifestSignatureFile_);
  if (downloaderFor(manifestSignatureResource_, manifestSignatureFile_)->download() == DownloaderResult::Success)
    downloaderFor(manifestResource_, manifestFile_)->download();
  if (!checkDownloadedManifest()) return finishDownload(DownloaderResult::Failed, DownloadResult::SignatureCheckFailed);
  const std::unique_ptr<ManifestFile> manifest = ManifestFileReader::readFile(manifestFile_);

  if (!info.execute && manifest->force) postDownload(DownloaderResult::ForcedAutomaticInstall, DownloadResult::Downloaded);
  postDownload(DownloaderResult::InProgress, DownloadResult::Downloaded);

  if (!info.overwrite && fileSystem::fileExists(targetPath_)) {
    fileSystem::moveFile(targetPath_, partialFile_);  // the earlier download is checked again
  } else {
    const auto payload = downloaderFor(payloadResource_, partialFile_);
    payload->resumeFromTargetFile();  // a try cut short goes on where it ended
    payload->setProgressCallback([this](int percentage) {
      postDownload(DownloaderResult::InProgress, DownloadResult::Downloaded, percentage);
    });
    const DownloaderResult fetched = payload->download();
    if (fetched != DownloaderResult::Success)
      return finishDownload(fetched, fetched == DownloaderResult::HostResolutionFailed
                                         ? DownloadResult::NoConnection
                                         : DownloadResult::PayloadDownloadFailed);
  }
  if (!AuthenticatePayload(partialFile_, signatureFile_))
    return finishDownload(DownloaderResult::Failed, DownloadResult::SignatureCheckFailed);
  if (!fileSystem::moveFile(partialFile_, targetPath_))
    return finishDownload(DownloaderResult::Failed, DownloadResult::MoveFailed);
  if (!copyPath_.empty()) {
    bool manifestCopyFailed = false;
    if (!copyIntoCopyDirectory(manifestCopyFailed))
      return finishDownload(DownloaderResult::Failed, DownloadResult::CopyFailed);
  }
  // Without a copy directory the verified files stay where they are for the install.
  return finishDownload(DownloaderResult::Success, DownloadResult::Downloaded);
}

Purvek::CandidateCheck Purvek::verifyCandidate(const Candidate& candidate, OpenPayload& payload,
                                               ManifestFile& manifest) {
  InstallResult verdict = InstallResult::NoVerifiedPayload;
  if (!payload.open(candidate.payload)) {
    fileSystem::deleteFile(candidate.signature);
    return CandidateCheck::PayloadFailed;
  }
  if (!AuthenticatePayload(candidate.payload, candidate.signature, payload.fd(), verdict)) {
    payload.reset();
    return CandidateCheck::PayloadFailed;
  }
  corv::trace(kJobTag, 2, "Attempting to authenticate payload in: %s, signature path: %s", candidate.payload.c_str(),
              candidate.signature.c_str());
  const bool haveManifest = fileSystem::fileExists(candidate.manifest);
  const bool haveSignature = fileSystem::fileExists(candidate.manifestSignature);
  if (!haveManifest && !haveSignature) {
    manifest = ManifestFile{};
    return CandidateCheck::Verified;
  }
  // The manifest is parsed from the very bytes that were checked.
  const auto bytes = haveManifest ? plist::readFile(candidate.manifest, kMaxManifestSize)
                                  : plist::Result<plist::Data>(plist::Error{"no manifest"});
  if (haveManifest && haveSignature && bytes &&
      signature_check::authenticateBytes(*bytes, candidate.manifestSignature, request_.getRequestInfo().publicKeyPath,
                                         environment_.keyTrust) == signature_check::AuthenticateResult::Verified) {
    manifest = *ManifestFileReader::readText(std::string(bytes->begin(), bytes->end()));
    return CandidateCheck::Verified;
  }
  corv::trace(kJobTag, 0, "Purvek::installUpdate - the manifest of %s is unsigned, unpaired or does not verify",
              candidate.payload.c_str());
  fileSystem::deleteFile(candidate.manifest);
  fileSystem::deleteFile(candidate.manifestSignature);
  payload.reset();
  return CandidateCheck::ManifestFailed;
}

std::filesystem::path Purvek::makeUnpackFolder() {
  const std::filesystem::path folder = request_.downloadFolder();
  if (!fileSystem::preparePrivateFolder(environment_.downloadsRoot) || !fileSystem::preparePrivateFolder(folder))
    return {};
  std::error_code error;
  std::vector<std::filesystem::path> older;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().rfind(kUnpackFolderPrefix, 0) == 0) older.push_back(it->path());
  for (const auto& path : older) {
    corv::trace(kJobTag, 3, "Purvek::UnarchivedPayloadPath - removing directory %s", path.c_str());
    std::filesystem::remove_all(path, error);
  }
  std::string pattern = (folder / (std::string(kUnpackFolderPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    corv::trace(kJobTag, 0, "Purvek::UnarchivedPayloadPath - cannot make a folder in %s", folder.c_str());
    return {};
  }
  return pattern;
}

InstallResult Purvek::unpackProgram(OpenPayload& payload, std::filesystem::path& program) {
  if (environment_.afterPayloadVerified) environment_.afterPayloadVerified(payload.path());
  unpackFolder_ = makeUnpackFolder();
  if (unpackFolder_.empty()) return InstallResult::FailedOtherwise;
  std::string error;
  if (!PayloadArchive::unpack(payload.fd(), unpackFolder_, error)) {
    corv::trace(kJobTag, 0, "Purvek::UnarchivedPayloadPath - %s cannot be unpacked: %s", payload.path().c_str(),
                error.c_str());
    return InstallResult::FailedOtherwise;
  }
  payload.reset();
  program = PayloadArchive::findProgram(unpackFolder_);
  if (program.empty()) return InstallResult::FailedOtherwise;
  return judgePayload(PayloadIdentity::ofProgram(program), request_.getRequestInfo());
}

void Purvek::removeRefusedPayload() {
  for (const std::string* file : {&targetPath_, &signatureFile_, &manifestFile_, &manifestSignatureFile_, &copyPath_,
                                  &copySignature_, &copyManifest_, &copyManifestSignature_})
    if (!file->empty()) fileSystem::deleteFile(*file);
  std::error_code error;
  if (!unpackFolder_.empty()) std::filesystem::remove_all(unpackFolder_, error);
  if (error)
    corv::trace(kJobTag, 0, "Purvek::installUpdate - cannot remove %s: %s", unpackFolder_.c_str(),
                error.message().c_str());
  unpackFolder_.clear();
}

bool Purvek::runProgram(const std::filesystem::path& program, const ManifestFile& manifest, int& exitCode) {
  if (LaunchRosetta2DialogIfNeeded(program, manifest.arguments, exitCode)) return true;
  Process process;
  process.setApplicationPath(program);
  process.setArguments(splitArguments(manifest.arguments));
  if (!process.createProcess()) return false;
  process.waitForTermination();
  exitCode = process.getTerminationStatus();
  return true;  // classified by the caller
}

InstallResult Purvek::finishInstall(InstallResult result, int exitCode) {
  poster_.PostInstallResult(request_.getRequestInfo(), static_cast<int>(result), static_cast<std::uint32_t>(exitCode));
  SilentUpdates::LogResult(request_.getRequestInfo(), result, exitCode);
  return result;
}

InstallResult Purvek::installUpdate() {
  corv::trace(kJobTag, 2, "Purvek::installUpdate");
  const RequestInfo& info = request_.getRequestInfo();
  if (!info.execute) return finishInstall(InstallResult::ReadyForInstallation, 0);
  if (targetPath_.empty()) return finishInstall(InstallResult::NoTargetPath, 0);

  OpenPayload payload;
  ManifestFile manifest;
  CandidateCheck check = CandidateCheck::PayloadFailed;
  if (!copyPath_.empty())
    check = verifyCandidate({copyPath_, copySignature_, copyManifest_, copyManifestSignature_}, payload, manifest);
  if (check == CandidateCheck::PayloadFailed)
    check = verifyCandidate({targetPath_, signatureFile_, manifestFile_, manifestSignatureFile_}, payload, manifest);
  if (check != CandidateCheck::Verified) return finishInstall(InstallResult::NoVerifiedPayload, 0);
  if (manifest.elevated && info.skipElevated) return finishInstall(InstallResult::RequiresElevation, 0);

  // Another product, or no newer release than the installed one, runs nothing.
  std::filesystem::path program;
  const InstallResult unpacked = unpackProgram(payload, program);
  // Its files and its unpacked bundle go, so that no later pass finds and tries it again;
  // the refusal is the result's exit code, since no program ran to give one.
  if (unpacked == InstallResult::NotNewer || unpacked == InstallResult::OtherProduct) {
    removeRefusedPayload();
    return finishInstall(unpacked, static_cast<int>(unpacked));
  }
  finishInstall(InstallResult::InProgress, 0);
  int exitCode = 0;
  if (unpacked != InstallResult::Installed || !runProgram(program, manifest, exitCode))
    return finishInstall(InstallResult::FailedOtherwise, 0);
  InstallResult result = InstallResult::FailedOtherwise;
  if (manifest.payloadClearsPendingStatus) result = InstallResult::ClearedPendingStatus;
  else if (info.failureCodes.EvaluateResultCode(exitCode)) result = InstallResult::Failed;
  else if (info.cancelCodes.EvaluateResultCode(exitCode)) result = InstallResult::Cancelled;
  else if (info.successCodes.EvaluateResultCode(exitCode)) result = InstallResult::Installed;
  return finishInstall(result, exitCode);
}

}  // namespace purvek
