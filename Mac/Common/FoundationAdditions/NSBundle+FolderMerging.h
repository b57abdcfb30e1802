#pragma once
// Merging a folder of the bundle's resources into a folder outside it (onboarding
// packages copied where the web host reads them).

#include <filesystem>
#include <optional>
#include <string>

#include "Mac/Common/Resources/Bundle.h"

namespace FolderMerging {

// NO when a name or the destination is missing or the bundle has no resource of that
// name (given with its extension); else the merge's result.
bool mergeResourceDirectoryIntoDestinationDirectory(const corv::Bundle& bundle,
                                                    const std::optional<std::string>& resourceName,
                                                    const std::optional<std::filesystem::path>& destination);

}  // namespace FolderMerging
