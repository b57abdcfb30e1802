#include "CorvMgrUpdater/tests/UpdaterTestSupport.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace updater::testing {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "corv-updater-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string readText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void writeText(const std::filesystem::path& path, const std::string& text, mode_t mode) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  ::chmod(path.c_str(), mode);
}

std::string makeZip(const std::vector<ArchiveEntry>& entries) {
  std::vector<char> buffer(64 * 1024 * 1024);
  size_t used = 0;
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const ArchiveEntry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.name.c_str());
    switch (item.kind) {
      case ArchiveEntry::kFile:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
        break;
      case ArchiveEntry::kFolder: archive_entry_set_filetype(entry, AE_IFDIR); break;
      case ArchiveEntry::kSymlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, item.content.c_str());
        break;
    }
    archive_entry_set_perm(entry, item.mode);
    archive_write_header(writer, entry);
    if (item.kind == ArchiveEntry::kFile) archive_write_data(writer, item.content.data(), item.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

ArchiveEntry bundleInfo(const std::string& bundle, const std::string& product, const std::string& version) {
  return {bundle + ".app/Contents/Info.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
          "<key>CFBundleName</key><string>" + product + "</string>"
          "<key>CFBundleShortVersionString</key><string>" + version + "</string></dict></plist>\n",
          ArchiveEntry::kFile, 0644};
}

std::string makeBundleZip(const std::string& name, const std::string& script, const std::string& product,
                          const std::string& version) {
  return makeZip({{name + ".app/", "", ArchiveEntry::kFolder},
                  {name + ".app/Contents/", "", ArchiveEntry::kFolder},
                  bundleInfo(name, product, version),
                  {name + ".app/Contents/MacOS/", "", ArchiveEntry::kFolder},
                  {name + ".app/Contents/MacOS/" + name, "#!/bin/sh\n" + script + "\n", ArchiveEntry::kFile, 0755}});
}

purvek::RequestInfo sampleRequest() {
  purvek::RequestInfo info;
  info.brand = "Corvane";
  info.businessUnit = "Peripherals";
  info.applicationName = "CorvMgr";
  info.applicationVersion = "2.4.1";
  info.productName = "VexaFirmware";
  info.productVersion = "12.3";
  info.productExtension = "zip";
  info.osFlag = "12.6";
  info.osBit = "64";
  info.userId = "user-17";
  info.successCodes = purvek::ResultCodeSet(purvek::ResultCodeSet::kEqual, 0);
  info.cancelCodes = purvek::ResultCodeSet(purvek::ResultCodeSet::kEqual, 2);
  info.failureCodes = purvek::ResultCodeSet(purvek::ResultCodeSet::kEqual, 1);
  return info;
}

Installation::Installation() {
  keyFile = root.path() / "share" / "updater-public-key.pem";
  std::filesystem::create_directories(keyFile.parent_path());
  ::chmod(keyFile.parent_path().c_str(), 0755);
  signer.writePublicKey(keyFile);
  ::chmod(keyFile.c_str(), 0644);
  copyDirectory = root.path() / "data" / "Updates";
  environment.publicKey = keyFile;
  environment.keyTrust = {::geteuid(), root.path()};
  environment.downloadsRoot = root.path() / "cache" / "corvane" / "updater";
}

ServedPackage signPackage(const corv::testing::SigningKey& signer, const purvek::PurvekRequest& request,
                          const std::string& payload, const std::string& manifest) {
  ServedPackage package{payload, manifest, {}};
  const std::string location = "/" + request.createDownloadLocation();
  package.bodies[location] = payload;
  package.bodies[location + ".sigx"] = signer.sign(payload);
  if (!manifest.empty()) {
    package.bodies[location + ".manifest"] = manifest;
    package.bodies[location + ".manifest.sigx"] = signer.sign(manifest);
  }
  return package;
}

corv::testing::ScriptedReply rangedReply(const corv::testing::RecordedRequest& request, const std::string& body) {
  const std::string length = std::to_string(body.size());
  if (request.method == "HEAD") return {200, {}, {{"Content-Length", length}}};
  const std::string* range = request.header("Range");
  if (!range) return {200, body, {}};
  unsigned long long first = 0, last = 0;
  if (std::sscanf(range->c_str(), "bytes=%llu-%llu", &first, &last) != 2 || first >= body.size())
    return {416, "", {}};
  last = std::min<unsigned long long>(last, body.size() - 1);
  return {206, body.substr(first, last - first + 1),
          {{"Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + length}}};
}

void serve(corv::testing::MockHttpsServer& server, const ServedPackage& package) {
  for (const auto& [path, body] : package.bodies)
    server.handle(path, [body](const corv::testing::RecordedRequest& request) { return rangedReply(request, body); });
}

std::vector<std::int64_t> codesOf(const std::vector<ipc::Notification>& posted) {
  std::vector<std::int64_t> codes;
  for (const auto& notification : posted) codes.push_back(notification.userInfo.getInteger("ipc_result", -1));
  return codes;
}

}  // namespace updater::testing
