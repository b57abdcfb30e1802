# The public half (PEM) of the key the update files and the suite's package are signed
# with; the agent reads only a device list this key vouches for, the updater installs only
# packages it vouches for, and the installer carries it built in to check the suite's
# package before its first installation. No key is kept in the sources: a release build
# names the maker's; a build with tests makes a key pair of its own in the build tree
# (test-keys/) and uses its public half.
# Sets CORV_UPDATER_PUBLIC_KEY_FILE (empty when the build has no key).
set(CORV_UPDATER_PUBLIC_KEY "" CACHE FILEPATH "PEM public key that verifies the signed update files")
set(CORV_UPDATER_PUBLIC_KEY_FILE "${CORV_UPDATER_PUBLIC_KEY}")
if(CORV_UPDATER_PUBLIC_KEY_FILE AND NOT EXISTS "${CORV_UPDATER_PUBLIC_KEY_FILE}")
  message(WARNING "CORV_UPDATER_PUBLIC_KEY names no file (${CORV_UPDATER_PUBLIC_KEY_FILE}); it is not used")
  set(CORV_UPDATER_PUBLIC_KEY_FILE "")
endif()
if(NOT CORV_UPDATER_PUBLIC_KEY_FILE AND CORV_BUILD_TESTS)
  set(test_keys ${CMAKE_BINARY_DIR}/test-keys)
  set(CORV_UPDATER_PUBLIC_KEY_FILE ${test_keys}/updater-public-key.pem)
  if(NOT EXISTS ${CORV_UPDATER_PUBLIC_KEY_FILE})
    file(MAKE_DIRECTORY ${test_keys})
    execute_process(COMMAND openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256
                            -out ${test_keys}/updater-private-key.pem RESULT_VARIABLE made)
    if(made EQUAL 0)
      execute_process(COMMAND openssl pkey -in ${test_keys}/updater-private-key.pem -pubout
                              -out ${CORV_UPDATER_PUBLIC_KEY_FILE} RESULT_VARIABLE made)
    endif()
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "openssl could not make the test build's updater key in ${test_keys}")
    endif()
  endif()
endif()
