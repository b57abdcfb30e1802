#!/bin/sh
# Prints the process id of every running installer of the suite (the interactive or quiet
# installer and its root helper); prints nothing when none runs.
for dir in /proc/[0-9]*; do
  program=$( { tr '\000' '\n' < "$dir/cmdline"; } 2>/dev/null | head -n 1)
  case "${program##*/}" in
    "CorvBrivel Installer" | corvane-install-helper) echo "${dir#/proc/}" ;;
  esac
done
