#pragma once
// Where the file manager pasted the placeholders of another computer's files. No file
// manager of this desktop tells it (a paste of files then gets the staged copies' URIs
// once they are complete); a file manager integration, or a test, provides it.

#include <optional>
#include <string>

namespace tp {

class TPPasteLocation {
 public:
  virtual ~TPPasteLocation() = default;
  // The folder of the latest paste, once known.
  virtual std::optional<std::string> currentPasteLocation() = 0;
};

}  // namespace tp
