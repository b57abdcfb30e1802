#pragma once
// The scheme under which the web view gets onboarding packages ("corvpkg://<token>/<path>").
// The process registers it before it makes its QApplication.

namespace onboarder {

inline constexpr const char* kPackageScheme = "corvpkg";

void registerOnboarderScheme();

}  // namespace onboarder
