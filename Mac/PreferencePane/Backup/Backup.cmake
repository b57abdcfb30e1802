# The Backups page of the More Settings sheet: the container, its signed-out, unverified
# and overview pages, the backup list and the restore sheet: the room's library.
corv_library(corv_prefpane_backup STATIC
  SOURCES
  Backup/BackupPages.cpp Backup/BackupReplyDeadline.cpp Backup/BackupChildPage.cpp Backup/BackupList.cpp
  Backup/BackupDateFormat.cpp Backup/ColorView.cpp Backup/QBSimpleSheet.cpp Backup/BackupView.cpp
  Backup/MoreSettingsRestore.cpp Backup/MoreSettingsBackupsOverview.cpp Backup/MoreSettingsBackupsUnverified.cpp
  Backup/MoreSettingsBackupsSignedOut.cpp Backup/MoreSettingsBackups.cpp
  PUBLIC_LIBS corv_prefpane_more_settings corv_prefpane_pages corv_prefpane_assignment corv_prefpane_account
    corv_prefpane_sheets corv_prefpane_controls corv_prefpane_helpers)
if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(Backup/tests)
endif()
