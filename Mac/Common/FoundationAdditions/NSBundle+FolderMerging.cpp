/*
 * Finds a named resource in the bundle and hands its path to the file manager's folder merge,
 * which is not reached when an argument is missing or the lookup fails.
 */
#include "Mac/Common/FoundationAdditions/NSBundle+FolderMerging.h"

#include "Mac/Common/FoundationAdditions/NSFileManager+CorvaneAdditions.h"

namespace FolderMerging {

bool mergeResourceDirectoryIntoDestinationDirectory(const corv::Bundle& bundle,
                                                    const std::optional<std::string>& resourceName,
                                                    const std::optional<std::filesystem::path>& destination) {
  if (!resourceName || resourceName->empty() || !destination || destination->empty()) return false;
  const std::filesystem::path name(*resourceName);
  std::string extension = name.extension().string();
  // extension() includes the dot, which the lookup takes without: "Pack.bundle" is split into
  // "Pack" and "bundle".
  if (!extension.empty()) extension.erase(0, 1);
  const std::filesystem::path source = bundle.pathForResource(name.stem().string(), extension);
  if (source.empty()) return false;
  return CorvaneAdditions::mergeSourceDirectoryIntoDestinationDirectory(source, *destination);
}

}  // namespace FolderMerging
