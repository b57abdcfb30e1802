/*
 * Holds the texts shared by the code that reads event dictionaries and bundle information. The
 * event line builder looks members up by the "ev" keys and "extra", and the engine reads its name
 * and version by the spaced keys.
 */
#pragma once
// Keys and values of the analytics framework's event dictionaries and bundle information.

namespace corv {

// CORVAnalytics.cpp writes "evcat", "evname", "evdata" and "evgroup" as literals, so a changed
// value here must be changed there too, or those members are no longer found.
inline constexpr const char* CORVAnalyticsCategoryAnalyticsKey = "evcat";
inline constexpr const char* CORVAnalyticsNameAnalyticsKey = "evname";
inline constexpr const char* CORVAnalyticsDataAnalyticsKey = "evdata";
inline constexpr const char* CORVAnalyticsData2AnalyticsKey = "evdata2";
inline constexpr const char* CORVAnalyticsStatusAnalyticsKey = "evstatus";
inline constexpr const char* CORVAnalyticsGroupAnalyticsKey = "evgroup";
// Read under "extra" but written to the event line as "evextra".
inline constexpr const char* CORVAnalyticsExtraAnalyticsKey = "extra";
inline constexpr const char* CORVAnalyticsApplicationNameKey = "application name";
inline constexpr const char* CORVAnalyticsMajorVersionKey = "major version";
inline constexpr const char* CORVAnalyticsMinorVersionKey = "minor version";
inline constexpr const char* CORVAnalyticsBuildVersionKey = "build version";
inline constexpr const char* CORVAnalyticsEventNameOpen = "open";
inline constexpr const char* CORVAnalyticsEventNameClose = "close";
inline constexpr const char* CORVAnalyticsEventTypeSetting = "settings";

inline constexpr double CORVAnalyticsVersionNumber = 1.0;
inline constexpr const char* CORVAnalyticsVersionString = "1.0";

}  // namespace corv
