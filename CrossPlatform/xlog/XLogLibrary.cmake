# corv_xlog_library(<target> <module>): one build of the log library for the module
# <module>, whose name is the build's namespace (XLOG_NAMESPACE) and part of its setting
# keys, log file names and tag protocol answers. Each program module links its own build.
set(CORV_XLOG_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "Log library sources")

function(corv_xlog_library target module)
  if(NOT module MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "corv_xlog_library: module name '${module}' is not an identifier")
  endif()
  set(src ${CORV_XLOG_DIR}/src)
  corv_library(${target} STATIC
    SOURCES
      ${src}/xlog_trace.cpp
      ${src}/xlog_text.cpp
      ${src}/xlog_file.cpp
      ${src}/RedactUsername.cpp
      ${src}/LogBuffer.cpp
      ${src}/linux/XLogPlatform.cpp
      ${src}/linux/XLogSettings.cpp
      ${src}/linux/XLogObjectFormat.cpp
    PUBLIC_LIBS Threads::Threads corv_xlog_program_defaults
    LIBS corv_plist corv_log_text)
  target_compile_definitions(${target} PUBLIC XLOG_NAMESPACE=${module})

  # The tag protocol on distributed notifications, for the processes that answer a log
  # viewer; kept apart so that a library linking the build needs no bus.
  if(TARGET corv_ipc)
    corv_library(${target}_tags STATIC
      SOURCES ${src}/linux/XLogTagProtocol.cpp
      PUBLIC_LIBS ${target} corv_ipc)
  endif()
endfunction()
