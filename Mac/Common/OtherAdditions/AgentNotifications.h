#pragma once
// Names of the distributed notifications the agent posts and observes.

namespace agent {

inline constexpr const char* kNotificationDaemonLaunched = "com.corvane.manager.daemon.started";
inline constexpr const char* kNotificationDaemonStopped = "com.corvane.manager.daemon.stopped";
inline constexpr const char* kNotificationRequestDaemonStop = "com.corvane.manager.daemon.request_stop";
inline constexpr const char* kNotificationDeviceNotification = "com.corvane.manager.daemon.device_notification";
inline constexpr const char* kNotificationBrivelUninstall = "Brivel_Uninstall";
inline constexpr const char* kNotificationUpdater = "com.corvane.corvmgr.updater_notification";
inline constexpr const char* kNotificationPluginInstall = "com.corvane.manager.brivel.plugin_install_notification";
inline constexpr const char* kNotificationXlogRequest = "com.corvane.xlog.request";
inline constexpr const char* kNotificationUninstallStarted = "QBBrivelUninstallStarted";
inline constexpr const char* kNotificationSSOSignOut = "QBSSO.Daemon.signOut";
inline constexpr const char* kNotificationSSOShowUserNotification = "QBSSO.Daemon.showUserNotification";
inline constexpr const char* kNotificationSSOMessaging = "com.corvane.manager.sso.messaging";
// Darwin-notify style name posted once the agent is up.
inline constexpr const char* kDarwinNotificationUpAndRunning = "com.corvane.manager.QBDaemonUpAndRunning";

// The settings-interface server on the session bus.
inline constexpr const char* kDaemonBusName = "com.corvane.manager.Daemon";
inline constexpr const char* kDaemonObjectPath = "/com/corvane/manager/Daemon";
inline constexpr const char* kDaemonAccessInterface = "com.corvane.manager.DaemonAccess3";
inline constexpr const char* kDaemonAccessNewSoftwareInterface = "com.corvane.manager.DaemonAccess3NewSoftware";

// The agent's version, as the first-run request compares it.
inline constexpr const char* kAgentVersionString = "10.26";

}  // namespace agent
