/*
 * Builds the table of message kinds once, on first use, and finds a kind by scanning it from the
 * top. The pointers handed out lead into that static vector, which is never changed afterwards, so
 * they stay valid while the program runs.
 */
#include "Mac/Daemon/clipboard/TPMessageKeys.h"

namespace tp {

const std::vector<TPMessageKind>& messageKinds() {
  // The language runs this initialiser once even if several threads arrive together. Of the rows,
  // only pasteboard_data sets hasData.
  static const std::vector<TPMessageKind> kinds{
      {kTPPasteboardHint, {kTPCommonPasteboardId, kTPHintItems, kTPCommonSourceHostId, kTPCommonSourceHostName}, false},
      {kTPPasteboardRequestHeader,
       {kTPCommonSourceHostId, kTPCommonSourceHostName, kTPCommonPasteboardId, kTPCommonTargetHostId, kTPCommonTransferId},
       false},
      {kTPPasteboardHeader,
       {kTPCommonSourceHostId, kTPCommonSourceHostName, kTPCommonPasteboardId, kTPCommonTargetHostId, kTPCommonTransferId,
        kTPHeaderItems},
       false},
      {kTPPasteboardHeaderProgress,
       {kTPCommonSourceHostId, kTPCommonSourceHostName, kTPCommonPasteboardId, kTPCommonTargetHostId, kTPCommonTransferId,
        kTPHeaderItems, kTPHeaderSize},
       false},
      {kTPPasteboardRequestData,
       {kTPCommonSourceHostId, kTPCommonSourceHostName, kTPCommonPasteboardId, kTPCommonTargetHostId, kTPCommonTransferId,
        kTPDataItemIndex, kTPDataMimeType, kTPDataOffset},
       false},
      {kTPPasteboardData,
       {kTPCommonSourceHostId, kTPCommonSourceHostName, kTPCommonPasteboardId, kTPCommonTargetHostId, kTPCommonTransferId,
        kTPDataItemIndex, kTPDataMimeType, kTPDataOffset},
       true},
      {kTPPasteboardProblem, {kTPProblemMessage}, false},
  };
  return kinds;
}

const TPMessageKind* messageKind(std::string_view kind) {
  // The string_view compares contents, not addresses, so a kind cut from a longer buffer matches
  // too.
  for (const TPMessageKind& entry : messageKinds())
    if (kind == entry.kind) return &entry;
  return nullptr;
}

}  // namespace tp
