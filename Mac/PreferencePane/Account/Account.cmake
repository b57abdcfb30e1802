# The account sheet: its window controller with the browser sign-in, its views, the drape
# and the custom-caret text fields.
target_sources(corv_prefpane_core PRIVATE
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
  Account/CustomColorCursorTextField.cpp)
find_package(OpenSSL REQUIRED)
# The controller reaches the onboarding host only through its virtual calls; the pane
# library installs the presenter that makes it. The host's type information those calls
# refer to (the undefined-behaviour checks read it) comes from the host's library, which
# lies below the window.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets WebChannel)
target_link_libraries(corv_prefpane_core PRIVATE corv_account_clients corv_qbanalytics OpenSSL::Crypto
                      Qt6::WebEngineWidgets Qt6::WebChannel corv_onboarder)
if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(Account/tests)
endif()
