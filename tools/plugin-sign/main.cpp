// plugin-sign: signs a plug-in package's manifests with the suite's private key.
//
//   plugin-sign [--passphrase-fd N] <private-key.pem> <package-folder>
//
// The package folder is named after the plug-in's GUID. The pass phrase of an encrypted key
// is read from descriptor N when given, else from the terminal without echo.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "tools/plugin-sign/PluginSigner.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: plugin-sign [--passphrase-fd N] <private-key.pem> <package-folder>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<int> descriptor;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--passphrase-fd" && i + 1 < argc) {
      char* end = nullptr;
      const long number = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || number < 0 || number > 1024) return usage();
      descriptor = static_cast<int>(number);
    } else if (!argument.empty() && argument.front() == '-') {
      return usage();
    } else {
      operands.push_back(argument);
    }
  }
  if (operands.size() != 2) return usage();
  try {
    PassPhrase passPhrase(descriptor);
    const PluginSecurity::Signer signer(operands[0], passPhrase);
    std::printf("%s\n", PluginSecurity::SignPackage(operands[1], signer).c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plugin-sign: %s\n", error.what());
    return 1;
  }
}
