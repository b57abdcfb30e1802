# A program's path as one argument of a desktop entry's Exec key: quoted in whole when it
# holds a character the Desktop Entry rules reserve (a blank, a quote, a dollar...), with
# " ` $ and \ escaped inside the quotes; a % doubled, so it is no field code; then the
# string value's own escapes (a backslash, a tab, a line end). A plain path stays as it is.
#
# Run as a script (cmake -DTEMPLATE=... -DPROGRAM=... -DOUTPUT=... -P this file), it writes
# the entry of the template with PROGRAM as @CORV_BRIVEL_EXEC@, as the build does.

function(corv_desktop_exec_argument out path)
  set(argument "${path}")
  if(argument MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "\"" "\\\"" argument "${argument}")
    string(REPLACE "`" "\\`" argument "${argument}")
    string(REPLACE "$" "\\$" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  string(REPLACE "%" "%%" argument "${argument}")
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "\t" "\\t" argument "${argument}")
  string(REPLACE "\n" "\\n" argument "${argument}")
  string(REPLACE "\r" "\\r" argument "${argument}")
  set(${out} "${argument}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED TEMPLATE OR NOT DEFINED PROGRAM OR NOT DEFINED OUTPUT)
    message(FATAL_ERROR "usage: cmake -DTEMPLATE=<entry.in> -DPROGRAM=<path> -DOUTPUT=<entry> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  corv_desktop_exec_argument(CORV_BRIVEL_EXEC "${PROGRAM}")
  configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
endif()
