# The account sheet: its window controller with the browser sign-in, its views, the drape,
# the custom-caret text fields and the sign-in onboarding's presenter: the room's library.
find_package(OpenSSL REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets WebChannel)
corv_library(corv_prefpane_account STATIC
  SOURCES
  Account/SignInOnboarding.cpp
  Account/QBSSO.cpp
  Account/QBSSO+WebSignIn.cpp
  Account/QBSSOSheet.cpp
  Account/QBSSOSheetWrapper.cpp
  Account/QBSSODrape.cpp
  Account/QBSSOViewController.cpp
  Account/QBSSOSuccessViewController.cpp
  Account/QBSSOFailureViewController.cpp
  Account/QBSSOUserProfile.cpp
  Account/AccountIdentityViews.cpp
  Account/QBSSOCreateSuccess.cpp
  Account/QBSSOEmailSubscription.cpp
  Account/QBSSOForgotPassword.cpp
  Account/QBSSOVerificationResend.cpp
  Account/SubscriptionCache.cpp
  Account/WebSignInPKCE.cpp
  Account/WebSignInSettings.cpp
  Account/CustomColorCursorTextField.cpp
  # The controller reaches the onboarding host only through its virtual calls; the pane
  # library installs the presenter that makes it. The host's type information those calls
  # refer to (the undefined-behaviour checks read it) comes from the host's library, which
  # lies below the window.
  PUBLIC_LIBS corv_prefpane_notices corv_prefpane_sheets corv_prefpane_helpers corv_onboarder corv_plist
    corv_runloop Qt6::Widgets
  LIBS corv_account_clients corv_qbanalytics OpenSSL::Crypto Qt6::WebEngineWidgets Qt6::WebChannel)
if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(Account/tests)
endif()
