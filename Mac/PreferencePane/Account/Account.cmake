# The account sheet: its window controller with the browser sign-in, its views, the drape
# and the custom-caret text fields.
target_sources(corv_prefpane_core PRIVATE
  Account/QBSSO.cpp
  Account/QBSSO+WebSignIn.cpp
  Account/SignInOnboarding.cpp
  Account/QBSSOSheet.cpp
  Account/QBSSOSheetWrapper.cpp
  Account/QBSSODrape.cpp
  Account/QBSSOViewController.cpp
  Account/QBSSOSuccessViewController.cpp
  Account/QBSSOFailureViewController.cpp
  Account/QBSSOUserProfile.cpp
  Account/QBSSOCreateSuccess.cpp
  Account/QBSSOEmailSubscription.cpp
  Account/QBSSOForgotPassword.cpp
  Account/QBSSOVerificationResend.cpp
  Account/SubscriptionCache.cpp
  Account/WebSignInPKCE.cpp
  Account/WebSignInSettings.cpp
  Account/CustomColorCursorTextField.cpp)
find_package(OpenSSL REQUIRED)
target_link_libraries(corv_prefpane_core PRIVATE corv_account_clients corv_qbanalytics corv_onboarder OpenSSL::Crypto)
if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(Account/tests)
endif()
