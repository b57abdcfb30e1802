# The Backups page of the More Settings sheet: the container, its signed-out, unverified
# and overview pages, the backup list and the restore sheet.
target_sources(corv_prefpane_core PRIVATE
  Backup/BackupPages.cpp Backup/BackupReplyDeadline.cpp Backup/BackupChildPage.cpp Backup/BackupList.cpp
  Backup/BackupDateFormat.cpp Backup/ColorView.cpp Backup/QBSimpleSheet.cpp Backup/BackupView.cpp
  Backup/MoreSettingsRestore.cpp Backup/MoreSettingsBackupsOverview.cpp Backup/MoreSettingsBackupsUnverified.cpp
  Backup/MoreSettingsBackupsSignedOut.cpp Backup/MoreSettingsBackups.cpp)
if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(Backup/tests)
endif()
