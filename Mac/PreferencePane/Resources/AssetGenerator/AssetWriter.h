#pragma once
// Writes the window's generated resources: each picture as PNG at 1x and 2x into the
// folder of plain pictures, and its enciphered twins (resource key, AES-128) into the
// window's resources folder, which the package ships; and each localization's strings
// table, enciphered as "<localization>.lproj/XX_Loc.rtsx" there.

#include <filesystem>
#include <string>

#include "Mac/Common/FoundationAdditions/Bytes.h"
#include "Mac/PreferencePane/Resources/AssetGenerator/BrivelImages.h"

namespace brivel::assets {

class AssetWriter {
 public:
  // key: 16 bytes. Without a resources folder no twins are written.
  AssetWriter(corv::Bytes key, std::filesystem::path resourcesFolder, std::filesystem::path plainFolder);

  // name.png, name@2x.png (plain) and XX_name.gnpx, XX_name@2x.gnpx (resources).
  bool writeImage(const BrivelImage& image);

  // The strings file (UTF-8, "key" = "value";) of that localization; a malformed file is
  // refused with the parser's error.
  bool writeStrings(const std::string& localization, const std::filesystem::path& stringsFile);

  // What the last failing write could not do.
  const std::string& error() const { return error_; }

 private:
  bool writePicture(const BrivelImage& image, int scale);
  bool writeFile(const std::filesystem::path& path, const corv::Bytes& bytes);
  bool writeEnciphered(const std::string& what, const corv::Bytes& plain, const std::filesystem::path& path);

  corv::Bytes key_;
  std::filesystem::path resourcesFolder_;
  std::filesystem::path plainFolder_;
  std::string error_;
};

}  // namespace brivel::assets
