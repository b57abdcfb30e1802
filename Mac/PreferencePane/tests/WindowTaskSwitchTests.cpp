// Task switches in an open assignment popup as a person makes them: the window started from
// its desktop entry on a desktop with a window manager, against the agent with the devices
// scripts/run pairs. On the mouse's first button the popup goes from each task with an
// editor to each other one (a walk through every ordered pair) without closing: the new
// task's editor shows at once with its field (and Browse where it has one), the person
// fills it in (a chord captured, a target typed), and the agent stores exactly that task
// with that value, never a task that opens something without its target.

#include <map>
#include <set>

#include "Mac/PreferencePane/tests/WindowPageTabs.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;

struct EditedTask {
  std::int64_t id;
  const char* row;        // its row's text in the popup
  const char* dataKey;    // its task key in the control's assignment data
  const char* valueKey;   // what the editor fills in
  bool needsTarget;       // the task does nothing without it
};

const EditedTask kTasks[] = {
    {73, "Keystroke Assignment", "0x49", "keystroke", false},
    {607, "Open Application", "0x25f", "path", true},
    {69, "Open File", "0x45", "path", true},
    {70, "Open Folder", "0x46", "path", true},
    {71, "Open Web Page", "0x47", "URL", true},
};

// Every ordered pair of tasks once, as one walk from the first task (each task is left as
// often as it is reached, so such a walk exists).
std::vector<std::size_t> walkThroughEveryPair(std::size_t count) {
  std::map<std::size_t, std::vector<std::size_t>> left;
  for (std::size_t from = 0; from < count; ++from)
    for (std::size_t to = count; to-- > 0;)
      if (to != from) left[from].push_back(to);
  // Hierholzer's walk.
  std::vector<std::size_t> stack{0}, walk;
  while (!stack.empty()) {
    std::vector<std::size_t>& next = left[stack.back()];
    if (next.empty()) {
      walk.push_back(stack.back());
      stack.pop_back();
    } else {
      stack.push_back(next.back());
      next.pop_back();
    }
  }
  return {walk.rbegin(), walk.rend()};
}

// The keysym names that type `text` (letters, digits and a few signs).
std::vector<std::string> keysOf(const std::string& text) {
  static const std::map<char, std::string> signs{{'/', "slash"}, {'.', "period"}, {'-', "minus"}, {'_', "underscore"}};
  std::vector<std::string> keys;
  for (const char c : text) keys.push_back(signs.count(c) ? signs.at(c) : std::string(1, c));
  return keys;
}

class WindowTaskSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startOnSelector()) << rig.failure();
    for (const plist::Dictionary& d : rig.client->getDeviceInfoList())
      if (d.getInteger("productId") == kMouse) unit = static_cast<std::uint32_t>(d.getInteger("unitId"));
    ASSERT_NE(unit, 0u) << "the agent lists no mouse";
    ASSERT_TRUE(openPage(rig, kMouse)) << rig.windowLog();
  }
  plist::Dictionary stored() { return rig.client->getDeviceSettingsUnitId(kMouse, unit); }
  // The control's stored entry, or an empty one.
  static plist::Dictionary entryOf(const plist::Dictionary& settings, const std::string& control) {
    const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
    const plist::Dictionary* entry = controls ? controls->getDict(control) : nullptr;
    return entry ? *entry : plist::Dictionary{};
  }
  static std::optional<plist::Value> valueOf(const plist::Dictionary& entry, const EditedTask& task) {
    const plist::Dictionary* data = entry.getDict("assignmentData");
    const plist::Dictionary* own = data ? data->getDict(task.dataKey) : nullptr;
    const plist::Value* value = own ? own->get(task.valueKey) : nullptr;
    return value ? std::optional<plist::Value>(*value) : std::nullopt;
  }

  // The widget of that name, shown whole and within reach of a click (at it, or at the
  // widget it lies in when it lets clicks through).
  std::optional<ProbedWidget> reachableNamed(const ProbedWindow& w, const char* name) {
    const auto found = w.named(name);
    const bool reached = found && (found->reachable() || (!found->at().isEmpty() && !found->o["covered"].toBool()));
    return reached && found->visible() == found->frame() && found->seen() ? found : std::nullopt;
  }
  // The popup's row of the task, shown whole and within reach: the list expanded and
  // scrolled as a person does until it shows.
  std::optional<ProbedWidget> row(const EditedTask& task) {
    int turns = 0;
    for (int attempt = 0; attempt < 24; ++attempt) {
      const auto now = rig.probeUntil([](const ProbedWindow& w) { return w.named("assignmentTable").has_value(); });
      if (!now) return std::nullopt;
      for (const ProbedWidget& shown : shownButtonsTitled(*now, task.row))
        if (shown.reachable() && shown.visible() == shown.frame()) return shown;
      const auto more = now->named("moreLessButton");
      if (more && more->text().trimmed().compare("More", Qt::CaseInsensitive) == 0 && more->reachable()) {
        rig.click(*more);
        rig.probeUntil([](const ProbedWindow& w) {
          const auto m = w.named("moreLessButton");
          return !m || m->text().trimmed().compare("More", Qt::CaseInsensitive) != 0;
        });
        continue;
      }
      // Down through the list, then back up.
      rig.wheel(*now->named("assignmentTable"), turns < 8 ? 2 : -2);
      ++turns;
      rig.settledScreen();
    }
    return std::nullopt;
  }
  // Clicks the part named `name` once the screen holds still (the popup grown for a new
  // editor moves it), again while a click did not give it the keyboard's focus (one made
  // while the popup still moved lands beside it); whether it has the focus.
  bool focusOn(const char* name) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      rig.settledScreen();
      const auto now = rig.probeUntil([&](const ProbedWindow& w) { return reachableNamed(w, name).has_value(); });
      if (!now || !rig.click(*reachableNamed(*now, name))) return false;
      rig.settledScreen();
      const auto after = rig.probe();
      const auto part = after ? after->named(name) : std::nullopt;
      if (part && part->o["focus"].toBool()) return true;
    }
    return false;
  }
  // Fills the task's editor in as a person does; the value the agent then stores.
  std::optional<plist::Value> fillIn(const EditedTask& task) {
    if (!task.needsTarget) {
      const auto field = rig.probeUntil([&](const ProbedWindow& w) { return reachableNamed(w, "textFieldOutlet").has_value(); });
      if (!field || !rig.click(*reachableNamed(*field, "textFieldOutlet"))) return std::nullopt;
      // Ctrl+Shift+K: K is usage 14.
      rig.settledScreen();
      if (!rig.chord({"Control_L", "Shift_L", "k"})) return std::nullopt;
      return plist::Value(std::int64_t{14});
    }
    if (!focusOn("pathEntryTextFieldOutlet")) return std::nullopt;
    const std::string target =
        task.id == 71 ? "corvane.example/page" : "/tmp/made-up-target" + std::to_string(task.id);
    // Typed with a pause in it, as a person types: the first part is stored on its own
    // (the task with it), and what follows goes on from it.
    const std::size_t pause = target.size() / 2;
    for (const std::string& key : keysOf(target.substr(0, pause)))
      if (!rig.key(key)) return std::nullopt;
    if (!waitFor([&] {
          const plist::Dictionary settings = stored();
          const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
          if (!controls) return false;
          for (const auto& [key, entry] : *controls)
            if (const plist::Dictionary* e = entry.asDict(); e && e->getInteger("currentAssignment") == task.id &&
                                                             valueOf(*e, task) == plist::Value(target.substr(0, pause)))
              return true;
          return false;
        }))
      return std::nullopt;
    for (const std::string& key : keysOf(target.substr(pause)))
      if (!rig.key(key)) return std::nullopt;
    return plist::Value(target);
  }

  // The window's last lines, for a failure's message.
  std::string logTail() const {
    const std::string log = rig.windowLog();
    return log.substr(log.size() > 8000 ? log.size() - 8000 : 0);
  }

  DesktopWindowRig rig;
  std::uint32_t unit = 0;
};

TEST_F(WindowTaskSwitch, EverySwitchBetweenEditorsShowsTheEditorAndStoresWhatThePersonFilledIn) {
  const auto hotspot = rig.probeUntil([&](const ProbedWindow& w) { return reachableNamed(w, "hotspot1").has_value(); });
  ASSERT_TRUE(hotspot) << rig.windowLog();
  ASSERT_TRUE(rig.click(*hotspot->named("hotspot1")));
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.named("assignmentTable").has_value(); }))
      << "no assignment popup\n" << rig.windowLog();

  const std::vector<std::size_t> walk = walkThroughEveryPair(std::size(kTasks));
  ASSERT_EQ(walk.size(), std::size(kTasks) * (std::size(kTasks) - 1) + 1);
  std::string control;  // the key of the control the popup edits, learnt from the first store
  std::set<std::pair<std::size_t, std::size_t>> switched;
  std::map<std::int64_t, plist::Value> filled;
  for (std::size_t step = 0; step < walk.size(); ++step) {
    const EditedTask& task = kTasks[walk[step]];
    const std::string from = step == 0 ? "the popup's first task" : kTasks[walk[step - 1]].row;
    SCOPED_TRACE(from + " to " + task.row);
    const auto shown = row(task);
    ASSERT_TRUE(shown) << "the popup shows no row of it\n" << rig.windowLog();
    ASSERT_TRUE(rig.click(*shown));
    // Its editor at once, with what a person works with.
    const std::vector<const char*> parts = !task.needsTarget ? std::vector<const char*>{"textFieldOutlet"}
                                           : task.id == 71   ? std::vector<const char*>{"pathEntryTextFieldOutlet"}
                                                             : std::vector<const char*>{"pathEntryTextFieldOutlet", "browseButton"};
    const auto editor = rig.probeUntil([&](const ProbedWindow& w) {
      return std::all_of(parts.begin(), parts.end(), [&](const char* part) { return reachableNamed(w, part).has_value(); });
    });
    if (!editor) {
      const auto now = rig.probe();
      std::string parts_;
      for (const char* part : parts)
        if (const auto w = now ? now->named(part) : std::nullopt)
          parts_ += w->describe() + " visible " + QJsonDocument(w->o).toJson(QJsonDocument::Compact).toStdString() + "\n";
        else
          parts_ += std::string(part) + " not shown\n";
      FAIL() << "its editor is blank:\n" << parts_;
    }
    if (!control.empty()) {
      // Chosen but not filled in: a task that opens something is not stored without it.
      const plist::Dictionary entry = entryOf(stored(), control);
      if (task.needsTarget && entry.getInteger("currentAssignment") == task.id) {
        const std::optional<plist::Value> target = valueOf(entry, task);
        EXPECT_TRUE(target && target->asString() && !target->asString()->empty())
            << "stored without its target: " << plist::Value(entry).describe();
      }
    }
    // Filled in at its first visit; later visits find the editor holding what the person
    // gave it then, and the switch alone stores the task with it.
    if (!filled.count(task.id))
      if (const std::optional<plist::Value> given = fillIn(task)) filled.emplace(task.id, *given);
    const std::optional<plist::Value> value =
        filled.count(task.id) ? std::optional<plist::Value>(filled.at(task.id)) : std::nullopt;
    ASSERT_TRUE(value) << "its editor cannot be filled in; stored: " << plist::Value(entryOf(stored(), control)).describe()
                       << "\n" << logTail();
    plist::Dictionary entry;
    const bool storedIt = waitFor([&] {
      const plist::Dictionary settings = stored();
      const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
      if (!controls) return false;
      for (const auto& [key, candidate] : *controls) {
        if (!control.empty() && key != control) continue;
        const plist::Dictionary* e = candidate.asDict();
        if (e && e->getInteger("currentAssignment") == task.id && valueOf(*e, task) == value) {
          control = key;
          entry = *e;
          return true;
        }
      }
      return false;
    });
    EXPECT_TRUE(storedIt) << "the agent does not store " << task.row << " with " << value->describe() << "\n"
                          << plist::Value(entryOf(stored(), control)).describe() << "\n" << logTail();
    if (step > 0) switched.insert({walk[step - 1], walk[step]});
  }
  EXPECT_EQ(switched.size(), std::size(kTasks) * (std::size(kTasks) - 1)) << "not every switch was made";
  rig.key("Escape");
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
