// corv-brivel-assets: the settings window's generated resources, made at build time.
//   corv-brivel-assets --key-file <file> --resources <folder> --plain <folder>
//                      [--strings <localization> <strings file>]...
// The key file holds the resource key as 32 hexadecimal digits. Every picture is written
// as PNG at 1x and 2x into the plain folder and enciphered into the resources folder;
// each strings file is enciphered as that localization's strings table.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/Resources/AssetGenerator/AssetWriter.h"
#include "Mac/PreferencePane/Resources/AssetGenerator/BrivelImages.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: corv-brivel-assets --key-file <file> --resources <folder> --plain <folder>"
               " [--strings <localization> <strings file>]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path keyFile, resources, plain;
  std::vector<std::pair<std::string, std::filesystem::path>> strings;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return usage();
    if (std::strcmp(argv[i], "--key-file") == 0) {
      keyFile = argv[i + 1];
    } else if (std::strcmp(argv[i], "--resources") == 0) {
      resources = argv[i + 1];
    } else if (std::strcmp(argv[i], "--plain") == 0) {
      plain = argv[i + 1];
    } else if (std::strcmp(argv[i], "--strings") == 0 && i + 2 < argc) {
      strings.emplace_back(argv[i + 1], argv[i + 2]);
      ++i;
    } else {
      return usage();
    }
  }
  if (keyFile.empty() || resources.empty() || plain.empty()) return usage();
  const auto key = corv::readResourceKeyFile(keyFile);
  if (!key) {
    std::fprintf(stderr, "corv-brivel-assets: %s does not hold a resource key (32 hexadecimal digits)\n",
                 keyFile.c_str());
    return 1;
  }
  brivel::assets::AssetWriter writer(*key, resources, plain);
  for (const auto& image : brivel::assets::brivelImages()) {
    if (!writer.writeImage(image)) {
      std::fprintf(stderr, "corv-brivel-assets: %s\n", writer.error().c_str());
      return 1;
    }
  }
  for (const auto& [localization, file] : strings) {
    if (localization.empty() || localization.find('/') != std::string::npos) {
      std::fprintf(stderr, "corv-brivel-assets: \"%s\" is no localization\n", localization.c_str());
      return 2;
    }
    if (!writer.writeStrings(localization, file)) {
      std::fprintf(stderr, "corv-brivel-assets: %s\n", writer.error().c_str());
      return 1;
    }
  }
  return 0;
}
