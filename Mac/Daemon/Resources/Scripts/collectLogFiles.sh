#!/bin/sh
# Packs the suite's own log files written since a date into an archive in the user's folder.
#
#   collectLogFiles.sh LOG_FOLDER START_DATE DESTINATION_FOLDER
#
# LOG_FOLDER is the suite's log folder; only regular files below it count (links are not
# followed, nothing outside it is read). START_DATE is "yyyy-MM-dd HH:mm:ss" (local time).
# The archive "Corvane Logs <date and time>.tar.gz" is readable by the user alone and
# appears whole or not at all. What was done goes to standard output; the exit status is 0
# when the logs were packed (or there were none to pack), 1 otherwise.

set -u
umask 077

fail() {
  echo "log collection failed: $*"
  exit 1
}

[ "$#" -eq 3 ] || fail "expected the log folder, the start date and the destination folder"
logs=$1
start=$2
destination=$3

case "$start" in
  [0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]\ [0-2][0-9]:[0-5][0-9]:[0-5][0-9]) ;;
  *) fail "the start date \"$start\" is not yyyy-MM-dd HH:mm:ss" ;;
esac
[ -d "$logs" ] && [ ! -L "$logs" ] || fail "no log folder at $logs"
[ -d "$destination" ] || fail "no destination folder at $destination"

list=$(mktemp) || fail "no temporary file for the list of logs"
archive=$(mktemp "$destination/.corvane-logs.XXXXXX") || { rm -f "$list"; fail "cannot write into $destination"; }
trap 'rm -f "$list" "$archive"' EXIT

# Names relative to the log folder, separated by zero bytes, so any name is taken as it is.
(cd "$logs" && find -P . -type f -newermt "$start" -print0) > "$list" || fail "cannot list $logs"
count=$(tr -cd '\000' < "$list" | wc -c)
if [ "$count" -eq 0 ]; then
  echo "no log files written since $start in $logs"
  exit 0
fi

tar -czf "$archive" -C "$logs" --no-recursion --null -T "$list" || fail "cannot pack the logs of $logs"
name="$destination/Corvane Logs $(date '+%Y-%m-%d %H.%M.%S').tar.gz"
mv -f "$archive" "$name" || fail "cannot name the archive $name"
echo "collected $count log files written since $start into $name"
