/*
 * Turns horizontal gesture steps into key events, device tasks, chords and media commands. Small
 * factories such as keys, task and media build command closures; buildSpecs puts them with their
 * option flags into table rows, and a QBGestureHandlerTableMember reads its row through a
 * reference. Set-up fixes direction and inversion, the lock may already run one step, and later
 * steps reach the left or right command through ratchetAllowsStep. The closures are shared by the
 * members, so they look up device and injector from the member passed in at run time. The
 * application switcher stands apart, because it must keep Command down across a whole gesture and
 * release it once.
 */
#include "Mac/Daemon/gestures/DiscreteHandlers.h"

#include <chrono>
#include <clocale>
#include <cstring>
#include <string>

#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/ChordPosting.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/MediaActions.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/GestureSettings.h"
#include "Platform/input/KeyTables.h"

using namespace std::chrono_literals;
using gesturelog::LogLevel;
using Member = QBGestureHandlerTableMember;
using Command = std::function<void(Member&)>;

namespace {

constexpr std::uint64_t kCommand = input::kFlagCommand;
constexpr std::uint64_t kShift = input::kFlagShift;
constexpr std::uint64_t kControl = input::kFlagControl;

// Where a handler's keys go: its device's injector; none without a device that runs tasks
// (then nothing is posted).
ActionInjector* injectorOf(const QBGestureHandlerBase& handler) {
  return handler.dravikDevice() ? handler.dravikDevice()->injector() : nullptr;
}

// A command that posts through the member's injector; it does nothing without one.
Command posting(std::function<void(ActionInjector&, Member&)> post) {
  // The injector is looked up when the command runs, not when it is built: the table is made once,
  // before any particular member is known.
  return [post = std::move(post)](Member& m) {
    if (ActionInjector* injector = injectorOf(m)) post(*injector, m);
  };
}

// The third argument of postKeyboardEvent is true for down and false for up. postHidKey, used by
// the application switcher, has it the other way round.
void key(ActionInjector& injector, std::uint16_t virtualKey, std::uint64_t downFlags, std::uint64_t upFlags) {
  injector.postKeyboardEvent(virtualKey, downFlags, true);
  injector.postKeyboardEvent(virtualKey, upFlags, false);
}

// Key K down with flags F and up with flags U, then the key-ups of `releases`.
Command keys(std::uint16_t k, std::uint64_t downFlags, std::uint64_t upFlags,
             std::initializer_list<std::uint16_t> releases = {}) {
  // Copied into a vector because the array behind an initializer_list ends with the call, while
  // the closure lives as long as the table.
  std::vector<std::uint16_t> ups(releases);
  return posting([=](ActionInjector& injector, Member&) {
    key(injector, k, downFlags, upFlags);
    for (std::uint16_t up : ups) injector.postKeyboardEvent(up, 0, false);
  });
}

// Only the pointer is captured, so the text must outlive the table; string literals do. It is
// parsed again on every run, and text that does not parse posts nothing.
Command chordText(const char* text) {
  return posting([text](ActionInjector& injector, Member&) {
    if (auto chord = LinuxChords::parse(text)) postChord(injector, *chord);
  });
}

// The id is resolved on each run against the chords of the member's own device. Injector and
// chords must both be there, otherwise the step does nothing.
Command chordId(std::int32_t id) {
  return [id](Member& m) {
    ActionInjector* injector = injectorOf(m);
    const LinuxChords* chords = m.dravikDevice() ? m.dravikDevice()->chords() : nullptr;
    if (injector && chords) postChordForId(*injector, *chords, id);
  };
}

Command aux(std::uint8_t auxKey) {
  return posting([auxKey](ActionInjector& injector, Member&) { injector.postAuxKey(auxKey); });
}

// Starts the task with empty data and control 0 and sends no terminateAction after it, unlike
// keystrokeTask, which pairs press and release.
Command task(std::int32_t taskId) {
  return [taskId](Member& m) {
    if (GestureDevice* device = m.dravikDevice()) device->executeAction(taskId, {}, 0, false, false);
  };
}

Command traceTask(std::int32_t taskId) {
  return [taskId](Member& m) {
    gesturelog::line(LogLevel::Info, m.className(), "===> Executing action: %d / press", taskId);
    if (GestureDevice* device = m.dravikDevice()) device->executeAction(taskId, {}, 0, false, false);
  };
}

// Task 73 (a keystroke) pressed, released 100 ms later (a queue delay).
void keystrokeTask(Member& m, const AssignmentData& data) {
  GestureDevice* device = m.dravikDevice();
  if (!device) return;
  gesturelog::line(LogLevel::Info, m.className(), "===> Executing action: %d / press", 73);
  device->executeAction(73, data, 0, false, false);
  // The delay goes through the injector, so that the release stays behind the press. Without an
  // injector the release follows at once.
  if (ActionInjector* injector = injectorOf(m)) injector->wait(100ms);
  gesturelog::line(LogLevel::Info, m.className(), "===> Executing action: %d / release", 73);
  // Task and control id (73, 0) must be the pair given to executeAction above, as they are what
  // names the running action to end.
  device->terminateAction(73, 0);
}

// Builds the same keystroke-and-modifiers dictionary that a user assignment holds, so fixed and
// user-chosen keys share keystrokeTask. The modifier becomes an array of one.
Command keystroke(std::uint8_t usage, int modifier) {
  return [usage, modifier](Member& m) {
    keystrokeTask(m, plist::Value::dict({{"keystroke", usage}, {"modifiers", plist::Value::array({modifier})}}));
  };
}

Command userKeystroke(const char* direction) {
  return [direction](Member& m) {
    // Read at every step, so a changed assignment takes effect without rebuilding the command.
    // With no dictionary or no entry for the direction, the task still runs, with an empty value.
    const plist::Value* entry = m.assignmentData.isDict() ? m.assignmentData.asDict()->get(direction) : nullptr;
    keystrokeTask(m, entry ? *entry : plist::Value());
  };
}

Command media(MediaCommand command) {
  return [command](Member& m) {
    GestureDevice* device = m.dravikDevice();
    if (!device) return;
    // The application path is taken at the moment of the step and handed on with the command. A
    // refusal is logged and nothing else is tried.
    if (!device->mediaCommand(command, device->currentActiveApplicationPath())) {
      gesturelog::line(LogLevel::Info, m.className(), "-- no media player took the command");
    }
  };
}

Command brightness(bool up) {
  return posting([up](ActionInjector& injector, Member&) { QBBrightnessControl::executeAction(injector, up); });
}

// Photoshop text-size keys by the language of the current locale.
struct TextSizeKeys {
  const char* language;
  std::uint16_t left, right;
};
// Languages without a row use the defaults in photoshopTextSize.
constexpr TextSizeKeys kTextSizeKeys[] = {{"fr", 46, 43}, {"it", 26, 30}, {"es", 41, 39}, {"de", 27, 24}};

std::string currentLocaleLanguage() {
  // The order is the POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. An
  // empty variable counts as unset and the next one is tried.
  const char* names[] = {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
  for (const char* name : names) {
    if (name && *name) {
      std::string text(name);
      // Cuts territory, encoding and modifier: "de_DE.UTF-8" gives "de". A name with none of these
      // marks, such as "C", is kept whole.
      return text.substr(0, text.find_first_of("_.@"));
    }
  }
  return {};
}

Command photoshopTextSize(bool left) {
  return posting([left](ActionInjector& injector, Member&) {
    const std::string language = currentLocaleLanguage();
    // Defaults first, then a matching row replaces them. With "de_DE.UTF-8" a left step uses key
    // 27 and a right step 24; with "en_US.UTF-8" no row matches and they stay 43 and 47.
    std::uint16_t k = left ? 43 : 47;
    for (const auto& row : kTextSizeKeys) {
      if (language == row.language) k = left ? row.left : row.right;
    }
    key(injector, k, kCommand | kShift, 0);
    injector.postKeyboardEvent(56, 0, false);
  });
}

// Fills in the commands only. Options the caller leaves alone keep the defaults of
// DiscreteMemberSpec: the base set-up runs, the inversion is not touched by this class, and the
// lock makes no step.
DiscreteMemberSpec keystrokeMember(const char* name, std::int32_t id, Command left, Command right) {
  DiscreteMemberSpec spec{name, id};
  spec.left = std::move(left);
  spec.right = std::move(right);
  return spec;
}

// Each block starts from a fresh spec, so an option set for one row cannot leak into the next. add
// takes its argument by value, which leaves the local spec intact.
std::vector<DiscreteMemberSpec> buildSpecs() {
  using MC = MediaCommand;
  std::vector<DiscreteMemberSpec> specs;
  auto add = [&](DiscreteMemberSpec spec) { specs.push_back(std::move(spec)); };

  {  // Tabs: Control+Shift+Tab / Control+Tab.
    DiscreteMemberSpec s{"QBGestureHandlerSwipeBetweenTabs", 302};
    s.naturalDefault = true;
    s.horizontalOnly = true;
    s.firstStepOnLock = true;
    // In the order startFastest, startSlowest, actionFastest, actionSlowest: both the start and
    // the action threshold run from 20 (fastest) to 80 (slowest).
    s.thumbwheelLimits = DiscreteMemberSpec::Limits{20, 80, 20, 80};
    s.thumbwheelUnaccelerated = true;
    // The modifier flags stay on the key-up as well, and the extra key-ups that follow let the
    // modifiers go: two for the left step with its two flags, one for the right step with its
    // single flag.
    s.left = keys(48, kControl | kShift, kControl | kShift, {56, 59});
    s.right = keys(48, kControl, kControl, {59});
    add(s);
  }
  for (auto [name, id] : {std::pair{"QBGestureHandlerUndoRedoLeftRight", 505},
                          std::pair{"QBGestureHandlerUndoRedoLeftRight2", 506}}) {
    DiscreteMemberSpec s = keystrokeMember(name, id, chordId(804), chordId(805));
    s.naturalDefault = false;
    add(s);
  }
  {
    // Differs from the two rows above in the right step alone, which uses chord 809 instead of
    // 805.
    DiscreteMemberSpec s = keystrokeMember("QBGestureHandlerMicrosoftUndoRedo", 507, chordId(804), chordId(809));
    s.naturalDefault = false;
    add(s);
  }
  {
    DiscreteMemberSpec s =
        keystrokeMember("QBGestureHandlerPhotoshopTextSize", 310, photoshopTextSize(true), photoshopTextSize(false));
    s.firstStepOnLock = true;
    add(s);
  }
  struct KeyRow {
    const char* name;
    std::int32_t id;
    std::uint16_t leftKey;
    std::uint64_t leftFlags;
    std::uint16_t rightKey;
    std::uint64_t rightFlags;
  };
  const KeyRow keyRows[] = {
      {"QBGestureHandlerPremiereProEditPointNavigationGesture", 1211, 126, 0, 125, 0},
      {"QBGestureHandlerPremiereProMarkerNavigationGesture", 1212, 46, kCommand | kShift, 46, kShift},
      {"QBGestureHandlerPremiereProZoom2Gesture", 1213, 27, 0, 24, 0},
      {"QBGestureHandlerFinalCutProEditPointNavigationGesture", 1311, 126, 0, 125, 0},
      {"QBGestureHandlerFinalCutProMarkerNavigationGesture", 1312, 41, kControl, 39, kControl},
      {"QBGestureHandlerFinalCutProZoom2Gesture", 1313, 69, kCommand, 78, kCommand},
      {"QBGestureHandlerFinalCutProFrameNavigationGesture", 1318, 123, 0, 124, 0},
  };
  // Left and right may share a key and differ in flags alone: for id 1212 a left step sends 46
  // with Command and Shift, a right step 46 with Shift.
  for (const KeyRow& row : keyRows) {
    // Down with the flags, up without (the same where the flags are none).
    DiscreteMemberSpec s = keystrokeMember(row.name, row.id, keys(row.leftKey, row.leftFlags, 0),
                                           keys(row.rightKey, row.rightFlags, 0));
    s.naturalDefault = false;
    s.firstStepOnLock = true;
    add(s);
  }
  {
    DiscreteMemberSpec s = keystrokeMember("QBGestureHandlerVolumeControl", 305, aux(1), aux(0));
    s.horizontalOnly = true;
    s.naturalDefault = true;
    add(s);
  }
  {
    DiscreteMemberSpec s =
        keystrokeMember("QBGestureHandlerBrightnessControl", 306, brightness(false), brightness(true));
    s.horizontalOnly = true;
    s.naturalDefault = true;
    add(s);
  }
  // No options are set, so the direction comes from the base's own set-up.
  add(keystrokeMember("QBGestureHandlerBackForward", 313, task(153), task(61)));
  {
    DiscreteMemberSpec s = keystrokeMember("QBGestureHandlerPreviousNextSong", 503, traceTask(6), traceTask(5));
    s.firstStepOnLock = true;
    add(s);
  }
  for (auto [name, id] :
       {std::pair{"QBGestureHandlerPageUpDown", 808}, std::pair{"QBGestureHandlerSlideNavigation", 1000}}) {
    DiscreteMemberSpec s = keystrokeMember(name, id, task(806), task(807));
    // With the base set-up off, the natural-direction setting is the only one these rows read.
    // invertedIsNatural then makes natural = true give inverted = true, the reverse of the other
    // rows.
    s.baseSetup = false;
    s.naturalDefault = false;
    s.invertedIsNatural = true;
    // A dial ratchet event overrides what the set-up chose, and the inversion then stays on for
    // later events until something sets it again.
    s.ratchetInverts = true;
    add(s);
  }
  {
    DiscreteMemberSpec s = keystrokeMember("QBGestureHandlerWordTextSizeUpDown", 952, task(953), task(954));
    s.baseSetup = false;
    s.naturalDefault = false;
    add(s);
  }
  {
    DiscreteMemberSpec s = keystrokeMember("QBGestureHandlerPowerPointTextSizeUpDown", 1008, task(1006), task(1007));
    s.baseSetup = false;
    s.naturalDefault = false;
    add(s);
  }
  add(keystrokeMember("QBThumbwheelHandlerExcelSheetNavigation", 909, keystroke(75, 227), keystroke(78, 227)));
  for (auto [name, id] : {std::pair{"QBGestureHandlerCustomKeyLeftRight", 502},
                          std::pair{"QBThumbwheelHandlerCustomKeyUpDown", 504}}) {
    DiscreteMemberSpec s = keystrokeMember(name, id, userKeystroke("left"), userKeystroke("right"));
    // These are the rows whose steps ratchetAllowsStep counts; left and right steps add to the
    // same count.
    s.countsRatchets = true;
    add(s);
  }
  // Script members: their scripts only type keys, so they type the same keys (with
  // Control where the Mac has Command); the media players' get MPRIS commands.
  for (auto [name, id] : {std::pair{"QBGestureHandlerPhotoshopUndoRedo", 311},
                          std::pair{"QBGestureHandlerPhotoshopUndoRedo2", 312}}) {
    // The chord is chosen inside the closure because photoshop20172018 is known only once a
    // gesture has locked, long after this table was built.
    DiscreteMemberSpec s = keystrokeMember(
        name, id,
        [](Member& m) { chordText(m.photoshop20172018 ? "Ctrl+Alt+Z" : "Ctrl+Z")(m); }, chordText("Ctrl+Shift+Z"));
    s.naturalDefault = false;
    s.firstStepOnLock = true;
    // Takes effect only together with firstStepOnLock: onGestureStarted returns before it looks at
    // the version when that flag is off.
    s.photoshopVersionOnLock = true;
    add(s);
  }
  struct ScriptRow {
    const char* name;
    std::int32_t id;
    Command left, right;
  };
  const ScriptRow scriptRows[] = {
      {"QbGestureHandlerMicrosoftExcelColumnNavigation", 940, chordText("Left"), chordText("Right")},
      {"QbGestureHandlerAdobeReaderPageNavigation", 1400, chordText("Ctrl+PageUp"), chordText("Ctrl+PageDown")},
      {"QbGestureHandlerPreviewRotate", 1500, chordText("Ctrl+L"), chordText("Ctrl+R")},
      {"QbGestureHandlerPreviewNavigation", 1501, chordText("Alt+Up"), chordText("Alt+Down")},
      {"QbGestureHandlerQuickSeekBackForward", 1600, media(MC::SeekBackward), media(MC::SeekForward)},
      {"QbGestureHandlerQuickTimeVolumeControl", 1601, media(MC::VolumeDown), media(MC::VolumeUp)},
      {"QbGestureHandlerSpotifyNextPrevious", 1700, media(MC::Previous), media(MC::Next)},
      {"QbGestureHandlerSpotifySeekBackForward", 1701, media(MC::SeekBackward), media(MC::SeekForward)},
  };
  // The rows are const, so their commands are copied into the specs.
  for (const ScriptRow& row : scriptRows) {
    DiscreteMemberSpec s = keystrokeMember(row.name, row.id, row.left, row.right);
    s.firstStepOnLock = true;
    add(s);
  }
  return specs;
}

}  // namespace

// Built on the first call and never changed afterwards. Members keep references to its elements,
// so adding, removing or moving rows later would leave those references dangling.
const std::vector<DiscreteMemberSpec>& discreteMemberSpecs() {
  static const std::vector<DiscreteMemberSpec> specs = buildSpecs();
  return specs;
}

// The shape userKeystroke reads: one keystroke dictionary under "left" and one under "right". Both
// start with keystroke 0 and no modifiers.
plist::Value keystrokeLeftRightDefaultData() {
  auto side = [] { return plist::Value::dict({{"keystroke", 0}, {"modifiers", plist::Array{}}}); };
  return plist::Value::dict(
      {{"left", side()}, {"name", "keystrokeLeftRight"}, {"right", side()}, {"userEnteredName", ""}});
}

// The spec is held by reference, not copied, so it must outlive the handler. Rows from
// discreteMemberSpecs do; a temporary would not.
QBGestureHandlerTableMember::QBGestureHandlerTableMember(GestureDevice* device, const DiscreteMemberSpec& spec)
    : QBGestureHandlerDiscreteBase(device), spec_(spec) {}

void QBGestureHandlerTableMember::setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings,
                                                            int context) {
  if (spec_.horizontalOnly) setAllowedDirectionsHorizontalVertical(true, false);
  if (spec_.baseSetup) QBGestureHandlerDiscreteBase::setupDevicePidDictContext(device, settings, context);
  // Tests whether a default is present, not its value: a row with naturalDefault = false comes in
  // here too, and a row without one leaves the inversion alone. For most rows natural = true gives
  // inverted = false.
  if (spec_.naturalDefault) {
    const bool natural = horizontalNaturalSetting(settings, spec_.name, *spec_.naturalDefault);
    setInvertedHorizontal(spec_.invertedIsNatural ? natural : !natural);
  }
}

void QBGestureHandlerTableMember::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture,
                                                                                   int eventType, int period, int dx,
                                                                                   int dy, int dist, int angle) {
  // Must come before the base call, so that the inversion already applies while this same event is
  // handled.
  if (spec_.ratchetInverts && gesture == gestureid::kDialRatchet) setInvertedHorizontal(true);
  QBGestureHandlerDiscreteBase::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, gesture, eventType, period,
                                                                                dx, dy, dist, angle);
}

// The base runs first, then sigmaDx decides the step: negative is left, positive is right, and
// zero makes none. The step goes through the normal action methods, so ratchet counting would
// apply to it as well.
void QBGestureHandlerTableMember::onGestureStarted() {
  QBGestureHandlerDiscreteBase::onGestureStarted();
  if (!spec_.firstStepOnLock) return;
  if (spec_.photoshopVersionOnLock && dravikDevice()) {
    // The version has to be known before the step below, whose left command reads it. The years
    // are searched in the whole path, directory names included; any other path sets the flag back
    // to false.
    const std::string path = dravikDevice()->currentActiveApplicationPath();
    photoshop20172018 = path.find("2017") != std::string::npos || path.find("2018") != std::string::npos;
  }
  if (sigmaDx() < 0) {
    onLeftActionWithPreviousDirection(0);
  } else if (sigmaDx() > 0) {
    onRightActionWithPreviousDirection(0);
  }
}

// Counts the step before testing it. With maxRatchets 3, steps one to three pass and the fourth is
// refused; refused steps still raise the count. A maximum of zero or less means no limit.
bool QBGestureHandlerTableMember::ratchetAllowsStep() {
  if (!spec_.countsRatchets) return true;
  ++currentRatchets;
  gesturelog::line(LogLevel::Trace, spec_.name, "Number of virtual ratchets reached: %d. Maximum allowed: %d",
                   currentRatchets, maxRatchets);
  if (maxRatchets > 0 && currentRatchets > maxRatchets) {
    gesturelog::line(LogLevel::Trace, spec_.name,
                     "-- maximum number of ratchets reached. Ignoring further events until next gesture.");
    return false;
  }
  return true;
}

// The allowance is asked first, so a step counts even if the row has no command for this side.
void QBGestureHandlerTableMember::onLeftActionWithPreviousDirection(int) {
  if (ratchetAllowsStep() && spec_.left) spec_.left(*this);
}

void QBGestureHandlerTableMember::onRightActionWithPreviousDirection(int) {
  if (ratchetAllowsStep() && spec_.right) spec_.right(*this);
}

// This and the next three overrides take all four thresholds from the row when it has limits;
// otherwise the base's values hold. A row cannot replace just one of them.
int QBGestureHandlerTableMember::thumbwheelGestureStartThresholdFastest() const {
  return spec_.thumbwheelLimits ? spec_.thumbwheelLimits->startFastest
                                : QBGestureHandlerDiscreteBase::thumbwheelGestureStartThresholdFastest();
}
int QBGestureHandlerTableMember::thumbwheelGestureStartThresholdSlowest() const {
  return spec_.thumbwheelLimits ? spec_.thumbwheelLimits->startSlowest
                                : QBGestureHandlerDiscreteBase::thumbwheelGestureStartThresholdSlowest();
}
int QBGestureHandlerTableMember::thumbwheelGestureActionThresholdFastest() const {
  return spec_.thumbwheelLimits ? spec_.thumbwheelLimits->actionFastest
                                : QBGestureHandlerDiscreteBase::thumbwheelGestureActionThresholdFastest();
}
int QBGestureHandlerTableMember::thumbwheelGestureActionThresholdSlowest() const {
  return spec_.thumbwheelLimits ? spec_.thumbwheelLimits->actionSlowest
                                : QBGestureHandlerDiscreteBase::thumbwheelGestureActionThresholdSlowest();
}
int QBGestureHandlerTableMember::applyThumbwheelAcceleration(int d) const {
  return spec_.thumbwheelUnaccelerated ? d : QBGestureHandlerDiscreteBase::applyThumbwheelAcceleration(d);
}

// ---- Application switcher ----

namespace {

// Usages for postHidKey, which numbers keys differently from postKeyboardEvent: Tab is 43 here and
// 48 in the tab-switching row.
constexpr std::uint8_t kTabUsage = 43, kRightArrowUsage = 79, kLeftArrowUsage = 80;
const std::vector<std::uint8_t> kCommandModifier = {227};

// Command held down or let go through the handler's injector.
void holdCommand(ActionInjector& injector, bool hold) { injector.postHidKey(0, kCommandModifier, !hold); }

// Passes no modifiers of its own: the Command key held by the gesture is what turns the arrow into
// a move within the switcher.
void tapHidKey(ActionInjector& injector, std::uint8_t usage) {
  injector.postHidKey(usage, {}, false);
  injector.postHidKey(usage, {}, true);
}

}  // namespace

QBGestureHandlerSwipeBetweenApps::QBGestureHandlerSwipeBetweenApps(GestureDevice* device)
    : QBGestureHandlerDiscreteBase(device) {}

QBGestureHandlerSwipeBetweenApps::~QBGestureHandlerSwipeBetweenApps() {
  // A held modifier never outlives its handler.
  if (!commandHeld_) return;
  // Reaches the injector through the gesture device, so the device must still exist when the
  // handler is destroyed.
  if (ActionInjector* injector = injectorOf(*this)) holdCommand(*injector, false);
}

void QBGestureHandlerSwipeBetweenApps::setupDevicePidDictContext(GestureDevice* device,
                                                                 const plist::Dictionary& settings, int context) {
  QBGestureHandlerDiscreteBase::setupDevicePidDictContext(device, settings, context);
  setAllowedDirectionsHorizontalVertical(true, false);
  // The natural setting defaults to true here, which gives no inversion.
  setInvertedHorizontal(!horizontalNaturalSetting(settings, kClassName, true));
}

void QBGestureHandlerSwipeBetweenApps::onGestureStarted() {
  QBGestureHandlerDiscreteBase::onGestureStarted();
  // A vertical lock must not open the switcher, so Command stays up and commandHeld_ stays false.
  if (!horizontalLocked()) return;
  ActionInjector* injector = injectorOf(*this);
  if (!injector) return;
  // A start without an end in between (a cancelled gesture) finds Command still held: it
  // is held once, so that the one release at the end lets it go.
  if (!commandHeld_) holdCommand(*injector, true);
  commandHeld_ = true;
  // The waits keep Command, Tab down and Tab up 100 ms apart, in that order; Tab has to arrive
  // while Command is already down.
  injector->wait(100ms);
  injector->postHidKey(kTabUsage, {}, false);
  injector->wait(100ms);
  injector->postHidKey(kTabUsage, {}, true);
  injector->wait(100ms);
  // Takes the selection one entry back from where Tab put it, so the gesture's own steps count
  // from there.
  onLeftActionWithPreviousDirection(0);
}

void QBGestureHandlerSwipeBetweenApps::onGestureEnded() {
  QBGestureHandlerDiscreteBase::onGestureEnded();
  // Gestures that never locked horizontally have nothing to release. Clearing the flag below keeps
  // the destructor from releasing a second time.
  if (!commandHeld_) return;
  if (ActionInjector* injector = injectorOf(*this)) holdCommand(*injector, false);
  commandHeld_ = false;
}

void QBGestureHandlerSwipeBetweenApps::onLeftActionWithPreviousDirection(int) {
  if (ActionInjector* injector = injectorOf(*this)) tapHidKey(*injector, kLeftArrowUsage);
}

void QBGestureHandlerSwipeBetweenApps::onRightActionWithPreviousDirection(int) {
  if (ActionInjector* injector = injectorOf(*this)) tapHidKey(*injector, kRightArrowUsage);
}

// Sends key 53 with the Command flag on both down and up. commandHeld_ is left as it is: letting
// Command go remains the work of onGestureEnded or the destructor.
void QBGestureHandlerSwipeBetweenApps::requestCancel() {
  ActionInjector* injector = injectorOf(*this);
  if (!injector) return;
  injector->postKeyboardEvent(53, kCommand, true);
  injector->wait(100ms);
  injector->postKeyboardEvent(53, kCommand, false);
}

void QBGestureHandlerSwipeBetweenApps::stopPendingGesture() {
  // Posted before the base drops its gesture state, so the cancel key goes out while the gesture
  // still stands.
  requestCancel();
  QBGestureHandlerDiscreteBase::stopPendingGesture();
}
