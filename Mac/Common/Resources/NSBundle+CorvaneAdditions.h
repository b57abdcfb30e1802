#pragma once
// The product's enciphered resources ("binx" interface archives, "gnpx" images, "rtsx"
// strings tables): found by localization, chosen by system version, deciphered with the
// resource key.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Mac/Common/FoundationAdditions/Bytes.h"
#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/Resources/Bundle.h"

namespace CorvaneAdditions {

// runningVersion everywhere: the running system's major*10000 + minor*100 + patch.
//
// The deciphered contents of name.extension in that localization; for a folder with the
// extension "binx", the archive chosen by pathForXnibDirectoryArchive. nullopt when there
// is no file or it cannot be deciphered.
std::optional<corv::Bytes> XdataForFilenameWithExtensionForLocalization(const corv::Bundle& bundle,
                                                                        const std::string& name,
                                                                        const std::string& extension,
                                                                        const std::string& localization,
                                                                        const corv::Bytes& key,
                                                                        std::uint32_t runningVersion);
// The resource in the first preferred localization, else in "Base", else unlocalized.
std::optional<corv::Bytes> basicDataForLocalizedResourceWithNameExtension(const corv::Bundle& bundle,
                                                                          const std::string& name,
                                                                          const std::string& extension,
                                                                          const corv::Bytes& key,
                                                                          std::uint32_t runningVersion);

// From a folder of "Xkeyedobjects-<major*10000+minor*100+patch>.binx" archives, the one
// with the highest number not above the running version, packed the same way (12.6.1 is
// 120601; 0 when unknown); "" when none fits.
std::string pathForXnibDirectoryArchive(const std::filesystem::path& folder, std::uint32_t runningVersion);

// Text from file bytes by byte-order mark: EF BB BF UTF-8, FE FF UTF-16BE, FF FE
// UTF-16LE; anything else is UTF-16 in little-endian order.
std::string UnicodeStringForUnicodeFileData(const corv::Bytes& data);

// The bundle's shared-support path with folder, name and type appended when given.
std::filesystem::path pathForVelmoraDevicesWithNameOfTypeInDirectory(const corv::Bundle& bundle,
                                                                     const std::optional<std::string>& name,
                                                                     const std::optional<std::string>& type,
                                                                     const std::optional<std::string>& directory);

// The language of a keyboard input source identifier; "en" for any other.
std::string languageIdentifierForInputSource(const std::string& inputSourceId);

}  // namespace CorvaneAdditions

namespace corv {

// The bundle's enciphered strings table ("XX_Loc.rtsx"), read once per bundle identifier
// and kept for the life of the process; texts come back with the brand tokens replaced
// (the domains by the ones it is made with). Safe from any thread.
class LocalizedStrings {
 public:
  LocalizedStrings(Bytes key, std::uint32_t runningVersion, BrandDomains domains)
      : key_(std::move(key)), runningVersion_(runningVersion), domains_(std::move(domains)) {}

  std::optional<std::string> XlocalizedStringForKey(const Bundle& bundle, const std::string& key,
                                                    const Locale& locale = Locale::current());
  // The bundle's table, nullopt when the resource is missing, empty or unreadable.
  std::optional<std::map<std::string, std::string>> _readStringsTable(const Bundle& bundle) const;

 private:
  Bytes key_;
  std::uint32_t runningVersion_;
  const BrandDomains domains_;
  std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::string>> tables_;
};

}  // namespace corv
