// Clipboard messages from another computer, handled by a session manager that offers that
// computer's text and picture and has asked it for them: the first byte picks the road.
//   0  a message: its JSON part, then after a NUL byte its data part
//   1  a header's type entries for the offered items (wrapped as that computer's header)
//   2  a date text as messages carry them
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Mac/Daemon/clipboard/TPUtils.h"
#include "fuzz/TempFolder.h"
#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"
#include "Platform/clipboard/MemoryClipboard.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

// Plays a short exchange between "host-a" and this side, "host-b". Each call of handle() builds
// its own loop, clipboard and manager, so only the staging folder is shared between inputs. The
// order matters: the offer comes first, then a paste of the picture, then the fuzzed message, and
// last the termination. The date road uses none of this.
constexpr const char* kPasteboardId = "5E0C6C7A-1111-4A4A-9B9B-0123456789AB";

// Created at the first call and kept for the whole process, so runs do not each make a folder.
std::string stagingBase() {
  static const fuzzing::TempFolder base("corv-clipboard-fuzz");
  return base.path().string();
}

void handle(const std::string& json, const std::optional<std::string>& binary, bool asHeader) {
  runloop::ManualRunLoop loop;
  auto board = std::make_shared<clipboard::MemoryClipboard>();
  tp::TravexPasteboardSessionManager::Services services;
  services.clipboard = board;
  services.loop = &loop;
  services.stagingBase = stagingBase();
  services.sendPacket = [](const std::string&, std::vector<std::uint8_t>) { return true; };
  tp::TravexPasteboardSessionManager manager(std::move(services));
  manager.setHostId("host-b");
  const tp::Json types = tp::Json::array({tp::Json{{"mime_type", "text/plain"}}, tp::Json{{"mime_type", "image/png"}}});
  manager.handleClipboardMessage(
      tp::TPUtils::jsonFromDictionary(tp::Json{{"message_type", "pasteboard_hint"},
                                               {"pasteboard_id", kPasteboardId},
                                               {"items", tp::Json::array({tp::Json{{"item_index", 0}, {"types", types}}})},
                                               {"source_host_id", "host-a"},
                                               {"source_host_name", "A"}}),
      std::nullopt, "host-a");
  // Asked for before the fuzzed message is delivered, so that message arrives after a request for
  // the picture; the callback drops whatever comes.
  board->paste("image/png", [](std::optional<std::string>) {});
  loop.runUntilIdle();
  if (asHeader) {
    // The wrapper lets the input be any JSON value, not just an object: [1] becomes {"e":[1]} and
    // the types are [1]. Text that does not parse leaves the types null.
    auto entries = tp::TPUtils::dictionaryFromJson("{\"e\":" + json + "}");
    // Repeats the pasteboard id and source of the offer and names the manager's own host as
    // target, so the fuzzed types sit in an otherwise matching header.
    tp::Json header{{"message_type", "pasteboard_header"}, {"source_host_id", "host-a"}, {"source_host_name", "A"},
                    {"pasteboard_id", kPasteboardId},      {"target_host_id", "host-b"}, {"transfer_id", "T"}};
    header["items"] = tp::Json::array({tp::Json{{"item_index", 0}, {"types", entries ? entries->at("e") : tp::Json()}}});
    manager.handleClipboardMessage(tp::TPUtils::jsonFromDictionary(header), std::nullopt, "host-a");
  } else {
    manager.handleClipboardMessage(json, binary, "host-a");
  }
  // Work queued by the message runs before the termination, and the second drain runs what the
  // termination queues.
  loop.runUntilIdle();
  manager.terminateAllCurrentPasteOperations();
  loop.runUntilIdle();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      const auto split = input.find('\0');
      std::optional<std::string> binary;
      // No NUL means no data part, while a NUL at the very end gives one that is present but
      // empty.
      if (split != std::string::npos) binary = input.substr(split + 1);
      handle(input.substr(0, split), binary, false);
      break;
    }
    case 1:
      handle(input, std::nullopt, true);
      break;
    default:
      // A date that parses is printed and parsed once more; the second result is not compared.
      if (auto date = tp::TPUtils::dateFromISO8601(std::string_view(input)))
        tp::TPUtils::dateFromISO8601(std::string_view(tp::TPUtils::ISO8601FromDate(*date)));
      break;
  }
  return 0;
}
