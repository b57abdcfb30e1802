// Clipboard messages from another computer whose JSON nests 100,000 levels: refused before
// anything parses or prints them, and the manager takes the next message as ever.

#include <gtest/gtest.h>

#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"
#include "Mac/Daemon/clipboard/tests/TemporaryFolder.h"
#include "Platform/clipboard/MemoryClipboard.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace tp {
namespace {

// Adds nothing to the base fixture, whose temporary folder `dir` holds the staging folder.
class DeepMessage : public testing::TemporaryFolderTest {};

TEST_F(DeepMessage, AHintNesting100000LevelsIsRefusedAndTheNextHintIsTaken) {
  runloop::ManualRunLoop loop;
  auto board = std::make_shared<clipboard::MemoryClipboard>();
  TravexPasteboardSessionManager::Services services;
  services.clipboard = board;
  // The loop is declared before the manager and so outlives it; the manager keeps only this
  // pointer.
  services.loop = &loop;
  services.stagingBase = (dir / "staging").string();
  // Every send succeeds, so no problem message of the manager's own can mix with those under test.
  services.sendPacket = [](const std::string&, std::vector<std::uint8_t>) { return true; };
  TravexPasteboardSessionManager manager(std::move(services));
  manager.setHostId("host-b");

  const std::string id = TPUtils::newPasteboardId();
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The first text is balanced and has a valid kind and id, so those checks would let it through
  // and only its depth can refuse it. The second is 100,000 braces never closed: depth must be
  // noticed without a complete document.
  for (const std::string& text :
       {"{\"message_type\":\"pasteboard_hint\",\"pasteboard_id\":\"" + id + "\",\"items\":" + deep + "}",
        std::string(100000, '{')}) {
    manager.handleClipboardMessage(text, std::nullopt, "host-a");
    // Lets posted work run first, so an offer made late would be caught too.
    loop.runUntilIdle();
    EXPECT_FALSE(board->offering());
    EXPECT_FALSE(manager.cachedHint());
  }
  const Json types = Json::array({Json{{"mime_type", "text/plain"}}});
  // Uses the id of the refused hint again, with ordinary nesting of five levels: message, items,
  // item, types, type. Being taken shows that the refusals left nothing behind that blocks it.
  manager.handleClipboardMessage(TPUtils::jsonFromDictionary(Json{{"message_type", "pasteboard_hint"},
                                                                  {"pasteboard_id", id},
                                                                  {"items", Json::array({Json{{"item_index", 0},
                                                                                              {"types", types}}})},
                                                                  {"source_host_id", "host-a"},
                                                                  {"source_host_name", "Computer A"}}),
                                 std::nullopt, "host-a");
  loop.runUntilIdle();
  EXPECT_TRUE(board->offering());
  EXPECT_TRUE(manager.cachedHint());
}

}  // namespace
}  // namespace tp
