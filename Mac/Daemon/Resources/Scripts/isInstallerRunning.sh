#!/bin/sh
# Prints the process id of every running installer of the suite (the interactive or quiet
# installer and its root helper); prints nothing when none runs. One grep reads the
# arguments of every process and stops at each one's first match, which counts only when it
# is the first argument (the program); one awk takes the process ids from grep's lines. No
# program is started per process, so the check stays quick on a busy machine. A process
# that ends while it is read is skipped: grep goes on with the next one (awk, reading the
# files itself, gave up on the first such read error and printed nothing after it).
LC_ALL=C grep -s -a -z -H -n -m 1 -E '(^|/)(CorvBrivel Installer|corvane-install-helper)$' /proc/[0-9]*/cmdline |
  awk 'BEGIN { RS = "\0" }
    /^\/proc\/[0-9]+\/cmdline:1:/ {
      split($0, part, "/")
      print part[3]
    }'
