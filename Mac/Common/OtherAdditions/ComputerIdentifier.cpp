/*
 * Derives an identifier for this computer from its machine id, so that the id itself is not handed
 * out. For the default file list systemd is asked first; if that fails, or for another list, the
 * files are read in order and the same keyed hash is computed here.
 */
#include "Mac/Common/OtherAdditions/ComputerIdentifier.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <systemd/sd-id128.h>

#include <array>
#include <cctype>
#include <fstream>

namespace corv {
namespace {

std::string hexText(const sd_id128_t& id) {
  // The buffer has room for the digits and the terminating zero; the text is copied into the
  // returned string before it goes away.
  char text[SD_ID128_STRING_MAX];
  return sd_id128_to_string(id, text);
}

std::optional<sd_id128_t> parseId(const std::string& text) {
  sd_id128_t id;
  if (sd_id128_from_string(text.c_str(), &id) < 0) return std::nullopt;
  return id;
}

}  // namespace

const std::vector<std::filesystem::path>& defaultMachineIdFiles() {
  static const std::vector<std::filesystem::path> files{"/etc/machine-id", "/var/lib/dbus/machine-id"};
  return files;
}

std::optional<std::string> appSpecificMachineId(const std::string& machineId, const std::string& applicationId) {
  const auto machine = parseId(machineId);
  const auto application = parseId(applicationId);
  if (!machine || !application) return std::nullopt;
  // HMAC-SHA256 of the application id keyed with the machine id; its first 16 bytes, marked
  // as a version 4 UUID.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), machine->bytes, sizeof machine->bytes, application->bytes, sizeof application->bytes,
           digest.data(), &length) == nullptr ||
      length < 16)
    return std::nullopt;
  sd_id128_t result;
  for (std::size_t i = 0; i < 16; ++i) result.bytes[i] = digest[i];
  // The upper half of byte 6 becomes the version, 4: 0xAB turns into 0x4B. In byte 8 the top two
  // bits become the variant, 10: 0xFF turns into 0xBF.
  result.bytes[6] = (result.bytes[6] & 0x0F) | 0x40;
  result.bytes[8] = (result.bytes[8] & 0x3F) | 0x80;
  return hexText(result);
}

std::optional<std::string> computerIdentifierFromMachineId(const std::vector<std::filesystem::path>& machineIdFiles) {
  // systemd answers for the running machine, so it may not stand in for a caller's own files.
  if (machineIdFiles == defaultMachineIdFiles()) {
    const auto application = parseId(kSuiteApplicationId);
    sd_id128_t keyed;
    if (application && sd_id128_get_machine_app_specific(*application, &keyed) >= 0) return hexText(keyed);
  }
  for (const auto& file : machineIdFiles) {
    std::ifstream in(file);
    std::string id;
    // A file that is missing, empty or holds no valid id is passed over for the next one.
    if (!std::getline(in, id)) continue;
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
    if (auto keyed = appSpecificMachineId(id, kSuiteApplicationId)) return keyed;
  }
  return std::nullopt;
}

}  // namespace corv
