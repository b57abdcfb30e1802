#!/bin/sh
# Prints the process id of every running installer of the suite (the interactive or quiet
# installer and its root helper); prints nothing when none runs. One awk reads the first
# argument of every process (a process that ends meanwhile is skipped): no program is
# started per process, so the check stays quick on a busy machine.
exec awk 'BEGIN {
  RS = "\0"
  for (i = 1; i < ARGC; i++) {
    file = ARGV[i]
    if ((getline program < file) > 0) {
      sub(/.*\//, "", program)
      if (program == "CorvBrivel Installer" || program == "corvane-install-helper") {
        pid = file
        sub(/^\/proc\//, "", pid)
        sub(/\/cmdline$/, "", pid)
        print pid
      }
    }
    close(file)
  }
}' /proc/[0-9]*/cmdline
