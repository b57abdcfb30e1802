// The agent's string tables: read in the user's language with English for the keys that
// language lacks, a missing or malformed table logged and left without texts, and every
// symbolic key the agent's parts look up given an English text in the shipped table.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Mac/Common/Resources/StringsFile.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/AgentStrings.h"
#include "Mac/Daemon/app/AgentUpdateClient.h"
#include "Mac/Daemon/features/DeviceStrings.h"
#include "Mac/Daemon/features/hosts/QBHostsInfoInterface.h"
#include "Mac/Daemon/features/keyboard/QBMultiPlatformInterface.h"
#include "Mac/Daemon/updates/RunNotificationHistory.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using agent::AgentStrings;

void writeTable(const std::filesystem::path& resources, const std::string& language, const std::string& text) {
  std::filesystem::create_directories(resources / (language + ".lproj"));
  std::ofstream(resources / (language + ".lproj") / "Localizable.strings", std::ios::binary) << text;
}

std::map<std::string, std::string> shippedTable(const std::string& language) {
  std::ifstream in(std::filesystem::path(CORV_AGENT_RESOURCES_DIR) / (language + ".lproj") / "Localizable.strings");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto parsed = corv::parseStringsFile(text);
  EXPECT_TRUE(parsed.error.empty()) << language << ": " << parsed.error;
  return parsed.table;
}

// The agent's log lines of the strings loader while it lives.
class LoaderLog {
 public:
  LoaderLog() {
    agent::setAgentLogSink([this](const std::string& tag, int, const std::string& line) {
      if (tag == "AgentStrings") lines.push_back(line);
    });
  }
  ~LoaderLog() { agent::setAgentLogSink(nullptr); }
  std::vector<std::string> lines;
};

class AgentStringsTest : public ::testing::Test {
 protected:
  corv::testing::TempDir resources;
};

TEST_F(AgentStringsTest, TheUsersLanguageFirstAndEnglishForTheKeysItLacks) {
  writeTable(resources.path(), "en",
             "\xEF\xBB\xBF/* The English texts */\n"
             "\"TITLE\" = \"Update available\";\n"
             "// a line comment\n"
             "\"QUOTED\" = \"Replace \\\"%@\\\"?\";\n"
             "\"LINES\" = \"one\\ntwo\\\\three\"; /* after */\n"
             "\"ONLY_ENGLISH\" = \"English\";\n");
  writeTable(resources.path(), "ja", "\"TITLE\" = \"アップデート\";\n\"QUOTED\" = \"置き換え\";\n");
  LoaderLog log;

  const AgentStrings japanese = AgentStrings::load(resources.path(), corv::Locale("ja_JP"));
  EXPECT_EQ(japanese.localized("TITLE"), "アップデート");
  EXPECT_EQ(japanese.localized("ONLY_ENGLISH"), "English");
  EXPECT_EQ(japanese.localized("NOWHERE"), "");

  const AgentStrings english = AgentStrings::load(resources.path(), corv::Locale("de_DE"));
  EXPECT_EQ(english.localized("TITLE"), "Update available");
  EXPECT_EQ(english.localized("QUOTED"), "Replace \"%@\"?");
  EXPECT_EQ(english.localized("LINES"), "one\ntwo\\three");
  // A language without a table of its own is not a fault.
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(AgentStringsTest, AMissingOrMalformedTableIsLoggedOnceAndGivesNoTexts) {
  struct Case {
    const char* name;
    const char* english;  // nullptr: no English table
    const char* japanese;
    std::string expectedTitle;
  };
  const std::vector<Case> cases = {
      {"malformed Japanese", "\"TITLE\" = \"English title\";", "\"TITLE\" = \"日本語\"\n\"OTHER\" = ", "English title"},
      {"malformed English", "\"TITLE\" = \"English title\"", nullptr, ""},
      {"unterminated comment", "\"TITLE\" = \"English title\"; /* open", nullptr, ""},
      {"no English table", nullptr, nullptr, ""},
      {"only a Japanese table", nullptr, "\"TITLE\" = \"日本語\";", "日本語"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    corv::testing::TempDir folder;
    if (c.english) writeTable(folder.path(), "en", c.english);
    if (c.japanese) writeTable(folder.path(), "ja", c.japanese);
    LoaderLog log;
    const AgentStrings strings = AgentStrings::load(folder.path(), corv::Locale("ja_JP"));
    EXPECT_EQ(strings.localized("TITLE"), c.expectedTitle);
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST_F(AgentStringsTest, LocalesLookInTheirMostSpecificFolderFirst) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"ja_JP", {"ja_JP", "ja"}},
      {"ja", {"ja"}},
      {"zh-Hans_CN", {"zh-Hans_CN", "zh-Hans", "zh"}},
      {"en", {}},
      {"en_GB", {"en_GB"}},
  };
  for (const auto& [identifier, folders] : cases)
    EXPECT_EQ(AgentStrings::languageFolders(corv::Locale(identifier)), folders) << identifier;
}

// A key that is not itself the text the user reads: no spaces, and words joined by "_"
// or run together in capitals.
bool isSymbolic(const std::string& key) {
  if (key.find(' ') != std::string::npos) return false;
  if (key.find('_') != std::string::npos) return true;
  return std::any_of(key.begin() + 1, key.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

TEST_F(AgentStringsTest, EverySymbolicKeyThePartsLookUpHasAnEnglishText) {
  std::set<std::string> asked;
  const device_strings::Lookup recording = [&asked](const std::string& key) {
    asked.insert(key);
    return std::string();
  };
  for (unsigned kind = 0; kind < 16; ++kind) QBHostsInfoInterface::OSNameStringForOSKind(kind, recording);
  for (std::uint32_t bit = 0x0100; bit <= 0x8000; bit <<= 1)
    QBMultiPlatformInterface::nameForPlatformFlags(bit, recording);
  for (std::uint32_t flags : {0x0u, 0x6000u, 0x1F00u, 0xFF00u})
    QBMultiPlatformInterface::nameForPlatformFlags(flags, recording);
  {
    runloop::ManualRunLoop loop;
    ipc::InProcessNotificationCenter posted;
    RunNotificationHistory history;
    Corvane::KDeviceMgr::KUpdater::CSoftwareUpdaterMgr::Services services;
    services.loop = &loop;
    services.notifications = &posted;
    services.notificationHistory = &history;
    services.updaterPath = "/nonexistent/updater";
    agent::AgentUpdateClient client(services, std::make_shared<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr>(),
                                    recording);
  }

  std::set<std::string> symbolic;
  std::copy_if(asked.begin(), asked.end(), std::inserter(symbolic, symbolic.end()), isSymbolic);
  // The tables' keys reached the lookup: the operating systems and the firmware notice.
  EXPECT_TRUE(symbolic.count("Platform_Unknown") && symbolic.count("Platform_IOS") &&
              symbolic.count("Platform_WindowsWinEmbLinuxChromeAndroid") && symbolic.count("FW_NOTIFICATION_BODY"))
      << ::testing::PrintToString(symbolic);
  const auto english = shippedTable("en");
  for (const std::string& key : symbolic) {
    const auto found = english.find(key);
    EXPECT_TRUE(found != english.end() && !found->second.empty()) << key << " has no English text";
  }
}

TEST_F(AgentStringsTest, TheJapaneseTableOnlyTranslatesEnglishKeys) {
  const auto english = shippedTable("en");
  const auto japanese = shippedTable("ja");
  EXPECT_FALSE(japanese.empty());
  for (const auto& [key, text] : japanese) EXPECT_TRUE(english.count(key)) << key;
}

}  // namespace
