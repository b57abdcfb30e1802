/*
 * Maps numeric ids to fixed names by scanning one of two constant tables, one for tasks and one
 * for controls. The two numberings are separate, so the caller picks the table by picking the
 * function: 8 is "AppSwitch" as a task and "DocumentFlip" as a control. Both public functions
 * share the same scan, which reports a missing id as a null pointer, and each turns that into its
 * own fallback text. The tables are never written, so calls need no order and share no changing
 * state.
 */
#include "Mac/Daemon/actions/ActionNames.h"

namespace {

// A row carries its id explicitly instead of relying on its position, which lets the tables skip
// numbers: the task table runs without a gap from 0 to 160, then jumps to 177, 180 and 197 and,
// further on, from 253 to 601. A new row shifts no other row's id. Both tables are in ascending
// order, which makes a repeated id easy to spot.
struct IdName {
  // Must be unique within its table, since a later row with an id already listed would never be
  // reached. The same number may stand in both tables, with or without the same name: 253 is
  // "DPIAdjustWithFeedback" in both, while 1 is "VolumeUpRepeat" as a task and "VolumeUp" as a
  // control.
  std::uint32_t id;
  // Points at a string literal, which lives as long as the program, so rows own nothing and the
  // pointer can be handed out freely. It must not be null in a row: the scan returns it as it is,
  // and the callers read null as "no such id".
  const char* name;
};

// Scanned from the start: the first pair with the id gives the name.
const IdName kTaskNames[] = {
    {0, "TaskNone"}, {1, "VolumeUpRepeat"}, {2, "VolumeDownRepeat"}, {3, "Mute"},
    {4, "Playpause"}, {5, "Next"}, {6, "Previous"}, {7, "Stop"}, {8, "AppSwitch"}, {9, "Burn"},
    {10, "Calculator"}, {11, "Calendard"}, {12, "Close"}, {13, "Eject"}, {14, "Email"},
    {15, "HelpAsF1"}, {16, "LaunchWordProc"}, {17, "LaunchSpreadsheet"},
    {18, "LaunchPresentation"}, {19, "UndoAsCtrlZ"}, {20, "RedoAsCtrlY"}, {21, "PrintAsCtrlP"},
    {22, "SaveAsCtrlS"}, {23, "PresetABCD"}, {24, "Favorites"}, {25, "Gadgets"}, {26, "MyHome"},
    {27, "MaximizeAsHid"}, {28, "MinimizeAsHid"}, {29, "MediaPlayer"}, {30, "MediaCenterCorv"},
    {31, "MediaCenterMsft"}, {32, "CustomMenu"}, {33, "Messenger"}, {34, "MyDocuments"},
    {35, "MyMusic"}, {36, "Webcam"}, {37, "MyPictures"}, {38, "MyVideos"},
    {39, "MyComputerAsHid"}, {40, "LauncPictureViewer"}, {41, "OneTouchSearch"}, {42, "Record"},
    {43, "InternetRefresh"}, {44, "RotateRight"}, {45, "Search"}, {46, "Shuffle"},
    {47, "Sleep"}, {48, "InternetStop"}, {49, "Synchronize"}, {50, "Zoom"},
    {51, "ZoomInRepater"}, {52, "ZoomIn"}, {53, "ZoomOutRepeater"}, {54, "ZoomOut"},
    {55, "ZoomReset"}, {56, "LeftClick"}, {57, "RightClick"}, {58, "MiddleButton"},
    {59, "Back"}, {60, "BackAppOverrideEx"}, {61, "Forward"}, {62, "ForwardAppOverrideEx"},
    {63, "LeftScroll"}, {64, "RightScroll"}, {65, "QuickSwitch"}, {66, "BatteryStatus"},
    {67, "ShowDesktop"}, {68, "WindowsLock"}, {69, "OpenFile"}, {70, "OpenFolder"},
    {71, "OpenWebPage"}, {72, "GenericMouseButton"}, {73, "KeystrokeAssignment"},
    {74, "OpenProgram"}, {75, "WindowMinMaxToggle"}, {76, "VolumeMuteNoOsd"},
    {77, "OfficeCommandNew"}, {78, "OfficeCommandCopy"}, {79, "CruiseDown"}, {80, "CruiseUp"},
    {81, "OfficeCommandCut"}, {82, "DoNothing"}, {83, "PageDown"}, {84, "PageUp"},
    {85, "OfficeCommandPaste"}, {86, "SearchPicture"}, {87, "OfficeCommandReply"},
    {88, "PhotoGallery"}, {89, "TrackRewind"}, {90, "TrackFastForward"},
    {91, "OfficeCommandSend"}, {92, "ControlPanel"}, {93, "UniversalScroll"},
    {94, "AutoScroll"}, {95, "GenericButton"}, {96, "NextTrack"}, {97, "PreviousTrack"},
    {98, "Task98"}, {99, "Task99"}, {100, "Task100"}, {101, "Task101"}, {102, "Task102"},
    {103, "Task103"}, {104, "Task104"}, {105, "Task105"}, {106, "Task106"}, {107, "Task107"},
    {108, "Task108"}, {109, "MissionControl"}, {110, "Launchpad"}, {111, "BrightnessDown"},
    {112, "BrightnessUp"}, {113, "Task113"}, {114, "Task114"}, {115, "Task115"},
    {116, "Task116"}, {117, "Task117"}, {118, "Task118"}, {119, "FingerDown"},
    {120, "MetroAppswitch"}, {121, "MetroAppbar"}, {122, "MetroCharms"}, {123, "CalcVkeyboard"},
    {124, "MetroSearch"}, {125, "MetroShare"}, {126, "MetroSettings"}, {127, "MetroDevices"},
    {128, "MetroStartScreen"}, {129, "MacFnKey"}, {130, "BrowserBackOrLeftScroll"},
    {131, "BrowserFwdOrRightScroll"}, {132, "Win8Back"}, {133, "Win8Fwd"},
    {134, "Win8Quickedge"}, {135, "Win8Search"}, {136, "Win8Share"}, {137, "Win8Devices"},
    {138, "Win8Settings"}, {139, "BackOrLeftScroll"}, {140, "FwdOrRightScroll"},
    {141, "StartScreenOrFwd"}, {142, "ShowDesktopOrBack"}, {143, "LaunchSpUi"},
    {144, "MetroStart"}, {145, "Task145"}, {146, "ShowGestureUi"}, {147, "SwitchPresentation"},
    {148, "MinimizeWindow"}, {149, "MaximizeWindow"}, {150, "MultiPlatformAppSwitch"},
    {151, "MultiPlatformHome"}, {152, "MultiPlatformMenu"}, {153, "MultiPlatformBack"},
    {154, "MacSwitchLanguage"}, {155, "MacScreenCapture"}, {156, "GestureButton"},
    {157, "Pivex"}, {158, "AppExpose"}, {159, "SmartZoom"}, {160, "LookUp"},
    {177, "MultiPlatformSearch"}, {180, "VirtualGestureButton"}, {197, "MacAppSwitch"},
    {212, "MultiPlatformAppSwitchDashboard"}, {213, "MultiPlatformAppSwitch2"},
    {216, "Dictation"}, {217, "UnicodeEmoji1"}, {218, "UnicodeEmoji2"}, {219, "UnicodeEmoji3"},
    {220, "UnicodeEmoji4"}, {221, "UnicodeEmojiMenu"}, {222, "MultiPlatformAppSwitch3"},
    {223, "PrintScreen2"}, {236, "StandardDelete"}, {237, "StandardHome"}, {238, "StandardEnd"},
    {239, "StandardPageUp"}, {240, "StandardPageDown"}, {241, "MuteMicrophone"},
    {242, "MacDoNotDisturb"}, {253, "DPIAdjustWithFeedback"},
    {601, "kDaemonKeyActionMouseSensitivity"}, {602, "kDaemonKeyActionPreviousDesktop"},
    {603, "kDaemonKeyActionNextDesktop"}, {604, "kDaemonKeyActionModifiers"},
    {605, "kDaemonKeyActionClick"}, {606, "kDaemonKeyActionAdvancedClick"},
    {607, "kDaemonKeyActionOpenApplication"}, {609, "kDaemonKeyActionOpenWebpage"},
    {627, "kDaemonKeyActionEmoji"}, {628, "kDaemonKeyActionEmojiWeChat"},
    {629, "kDaemonKeyActionEmojiWeChat1"}, {630, "kDaemonKeyActionEmojiWeChat2"},
    {631, "kDaemonKeyActionEmojiWeChat3"}, {632, "kDaemonKeyActionEmojiWeChat4"},
};

// Control ids have their own gaps: after 152 the next is 159, and 168, 173, 197 and 198 are also
// absent, so such ids get the fallback name. Names here are not unique, so a name can't be turned
// back into an id: "VolumeUp" belongs to 1 and 233, "VolumeDown" to 2 and 232, and "PreviousSong"
// to 228 and 230. A name found in both tables can sit at different numbers, such as "Dictation",
// which is 259 here and 216 among the tasks.
const IdName kControlNames[] = {
    {0, "CidNone"}, {1, "VolumeUp"}, {2, "VolumeDown"}, {3, "Mute"}, {4, "Playpause"},
    {5, "Next"}, {6, "Previous"}, {7, "Stop"}, {8, "DocumentFlip"}, {9, "Burn"},
    {10, "Calculator"}, {11, "Calendar"}, {12, "Close"}, {13, "Eject"}, {14, "Email"},
    {15, "HelpAHid"}, {16, "HelpAsF1"}, {17, "LaunchWordProc"}, {18, "LaunchSpreadsheet"},
    {19, "LaunchPresentation"}, {20, "UndoAsCtrlZ"}, {21, "UndoAsHid"}, {22, "RedoAsCtrlY"},
    {23, "RedoAsHid"}, {24, "PrintAsCtrlP"}, {25, "PrintAsHid"}, {26, "SaveAsCtrlS"},
    {27, "SaveAsHid"}, {28, "PresetA"}, {29, "PresetB"}, {30, "PresetC"}, {31, "PresetD"},
    {32, "Favorites"}, {33, "Gadgets"}, {34, "MyHome"}, {35, "GadgetsAsWinG"},
    {36, "MaximizeAsHid"}, {37, "MaximizeAsWinShiftM"}, {38, "MinimizeAsHid"},
    {39, "MinimizeAsWinM"}, {40, "MediaPlayer"}, {41, "MediaCenterCorv"},
    {42, "MediaCenterMsft"}, {43, "CustomMenu"}, {44, "Messenger"}, {45, "MyDocuments"},
    {46, "MyMusic"}, {47, "Webcam"}, {48, "MyPictures"}, {49, "MyVideos"},
    {50, "MyComputerAsHid"}, {51, "MyComputerAsWinE"}, {52, "FnKey"},
    {53, "LauncPictureViewer"}, {54, "OneTouchSearch"}, {55, "Preset1"}, {56, "Preset2"},
    {57, "Preset3"}, {58, "Preset4"}, {59, "Record"}, {60, "InternetRefresh"},
    {61, "RotateRight"}, {62, "Search"}, {63, "Shuffle"}, {64, "Sleep"}, {65, "InternetStop"},
    {66, "Synchronize"}, {67, "Zoom"}, {68, "ZoomInAsHid"}, {69, "ZoomInAsCtrlWheel"},
    {70, "ZoomInAsCltrPlus"}, {71, "ZoomOutAsHid"}, {72, "ZoomOutAsCtrlWheel"},
    {73, "ZoomOutAsCltrMinus"}, {74, "ZoomReset"}, {75, "ZoomFullScreen"}, {76, "PrintScreen"},
    {77, "PauseBreak"}, {78, "ScrollLock"}, {79, "ContextualMenu"}, {80, "LeftClick"},
    {81, "RightClick"}, {82, "MiddleButton"}, {83, "BackAsButton4"}, {84, "BackAsHid"},
    {85, "BackAsAltWinArrow"}, {86, "ForwardAsButton5"}, {87, "ForwardAsHid"},
    {88, "ForwardAsAltWinArrow"}, {89, "Button6"}, {90, "LeftScrollAsButton7"},
    {91, "LeftScrollAsAcPan"}, {92, "RightScrollAsButton8"}, {93, "RightScrollAsAcPan"},
    {94, "Button9"}, {95, "Button10"}, {96, "Button11"}, {97, "Button12"}, {98, "Button13"},
    {99, "Button14"}, {100, "Button15"}, {101, "Button16"}, {102, "Button17"},
    {103, "Button18"}, {104, "Button19"}, {105, "Button20"}, {106, "Button21"},
    {107, "Button22"}, {108, "Button23"}, {109, "Button24"}, {110, "ShowDesktop"},
    {111, "LockComputer"}, {112, "FnF1"}, {113, "FnF2"}, {114, "FnF3"}, {115, "FnF4"},
    {116, "FnF5"}, {117, "FnF6"}, {118, "FnF7"}, {119, "FnF8"}, {120, "FnF9"}, {121, "FnF10"},
    {122, "FnF11"}, {123, "FnF12"}, {124, "FnF13"}, {125, "FnF14"}, {126, "FnF15"},
    {127, "FnF16"}, {128, "FnF17"}, {129, "FnF18"}, {130, "FnF19"}, {131, "IosHome"},
    {132, "AndroidHome"}, {133, "AndroidMenu"}, {134, "AndroidSearch"}, {135, "AndroidBack"},
    {136, "HomeCombo"}, {137, "LockCombo"}, {138, "IosVirtualKeyboard"},
    {139, "IosLanguageSwich"}, {140, "MacExpose"}, {141, "MacDashboard"}, {142, "Win7SnapLeft"},
    {143, "Win7SnapRight"}, {144, "Win7MinimizeAsWinArrow"}, {145, "Win7MaximizeAsWinArrow"},
    {146, "Win7StretchUp"}, {147, "Win7MonitorSwitchAsWinShiftLeftarrow"},
    {148, "Win7MonitorSwitchAsWinShiftRightarrow"}, {149, "Win7ShowPresentationMode"},
    {150, "Win7ShowMobilityCenter"}, {151, "AnalogHscroll"}, {152, "MacMissionControl"},
    {159, "MetroAppswitch"}, {160, "MetroAppbar"}, {161, "MetroCharms"}, {162, "CalcVkeyboard"},
    {163, "MetroSearch"}, {164, "ComboSleep"}, {165, "MetroShare"}, {166, "MetroSettings"},
    {167, "MetroDevices"}, {169, "MetroStart"}, {170, "DbltapBack"}, {171, "DbltapFront"},
    {172, "FingerDown"}, {174, "ShowDesktopVxr"}, {175, "Win8"}, {176, "MetroStartRight"},
    {177, "SearchCharm"}, {178, "ShareCharm"}, {179, "DevicesCharm"}, {180, "SettingsCharm"},
    {181, "AppSwitch2"}, {182, "MetroCharmsViaF23"}, {183, "FnLeftClick"},
    {184, "SecondLeftClick"}, {185, "FnSecondLeftClick"}, {186, "MultiPlatformAppSwitch"},
    {187, "MultiPlatformHome"}, {188, "MultiPlatformMenu"}, {189, "MultiPlatformBack"},
    {190, "MultiPlatformInsert"}, {191, "ScreenCapture"}, {192, "FnDown"}, {193, "FnUp"},
    {194, "MultiPlatformLock"}, {195, "AppSwitchGesture"}, {196, "Pivex"},
    {199, "BrightnessDown"}, {200, "BrightnessUp"}, {201, "DisplayOut"}, {202, "ViewOpenApps"},
    {203, "ViewAllApps"}, {204, "MouseAppSwitch"}, {205, "FnInversionChange"},
    {206, "MultiPlatformBack2"}, {207, "MultiPlatformForward"},
    {208, "MultiPlatformGestureButton"}, {209, "HostSwitchChannel_1"},
    {210, "HostSwitchChannel_2"}, {211, "HostSwitchChannel_3"}, {212, "MultiPlatformSearch"},
    {213, "MultiPlatformHome2"}, {214, "MultiPlatformMenu2"}, {215, "VirtualGestureButton"},
    {222, "FLockChangeNotification"}, {224, "MissionControlTaskView"}, {226, "BacklightDown"},
    {227, "BacklightUp"}, {228, "PreviousSong"}, {230, "PreviousSong"}, {231, "ReProgMute"},
    {232, "VolumeDown"}, {233, "VolumeUp"}, {237, "DPIChange"}, {253, "DPIAdjustWithFeedback"},
    {254, "MultiPlatformHomeShowDesktop"}, {255, "MultiPlatformAppSwitchShowDashboard"},
    {256, "MultiPlatformAppSwitch2"}, {259, "Dictation"}, {260, "UnicodeEmoji1"},
    {261, "UnicodeEmoji2"}, {262, "UnicodeEmoji3"}, {263, "UnicodeEmoji4"},
    {264, "UnicodeEmojiMenu"}, {265, "MultiPlatformAppSwitch3"}, {266, "PrintScreen2"},
    {279, "StandardDelete"}, {280, "StandardHome"}, {281, "StandardEnd"},
    {282, "StandardPageUp"}, {283, "StandardPageDown"}, {284, "MuteMicrophone"},
    {285, "MacDoNotDisturb"},
};

// Taking the array by reference keeps its length in the type, so N is deduced for each table and
// rows can be added without a count or an end marker to keep in step. With a plain pointer the
// length would be lost and the range loop would not compile.
template <std::size_t N>
const char* lookUp(const IdName (&table)[N], std::uint32_t id) {
  // The scan doesn't depend on sorted rows. Its cost grows with the position: id 0 is met at once,
  // while an absent id reads the whole table.
  for (const IdName& pair : table) {
    if (pair.id == id) return pair.name;
  }
  // Null rather than a default text leaves the choice of fallback to the caller. Control id 153,
  // for example, lies between the rows for 152 and 159, matches none and ends here.
  return nullptr;
}

}  // namespace

// Id 0 is a listed control and gives "CidNone"; only an id without a row gives the fallback, so
// the two can be told apart in the result.
std::string getctrlidname(std::uint32_t controlId) {
  const char* name = lookUp(kControlNames, controlId);
  // The null check is needed because building a std::string from a null pointer is undefined. The
  // result is the caller's own copy.
  return name ? name : "CidUnknown";
}

// Some listed tasks are named just by their number, such as 98, which gives "Task98"; ids like 161
// or 608, which have no row, give the fallback instead. A task id passed to getctrlidname by
// mistake can still yield a plausible name: 59 is "Back" here, but "Record" as a control.
std::string gettaskidname(std::uint32_t taskId) {
  const char* name = lookUp(kTaskNames, taskId);
  return name ? name : "TaskUnknown";
}
