#pragma once
// Byte reversal of a whole file.

#include <filesystem>

namespace VoZAdditions {

// Reads the file and writes its bytes back in reverse order, atomically (the old content
// stays when the write fails); false when it cannot be read or written.
bool reverseBytesInFile(const std::filesystem::path& path);

}  // namespace VoZAdditions
