// corv-brivel-assets: the settings window's generated resources, made at build time.
//   corv-brivel-assets --key-file <file> --resources <folder> --plain <folder>
// The key file holds the resource key as 32 hexadecimal digits. Every picture is written
// as PNG at 1x and 2x into the plain folder and enciphered into the resources folder.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/Resources/AssetGenerator/AssetWriter.h"
#include "Mac/PreferencePane/Resources/AssetGenerator/BrivelImages.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: corv-brivel-assets --key-file <file> --resources <folder> --plain <folder>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path keyFile, resources, plain;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return usage();
    if (std::strcmp(argv[i], "--key-file") == 0) keyFile = argv[i + 1];
    else if (std::strcmp(argv[i], "--resources") == 0) resources = argv[i + 1];
    else if (std::strcmp(argv[i], "--plain") == 0) plain = argv[i + 1];
    else return usage();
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
  return 0;
}
