#!/bin/sh
# A stand-in for the plug-in installer: reads its command line as the real one does and
# prints result lines as FAKE_PLUGSETTER_MODE says:
#   each       one success line per plug-in (the default)
#   foreign    a line under another name and one for a plug-in not asked for, then "each"
#   long       the first plug-in's result line padded past 4 KiB, nothing else
#   first-dies the first plug-in's line, then the installer is killed
#   silent     nothing; a clean exit
#   crash      nothing; killed
#   fail       one line per plug-in with the result 1
# Its arguments go to FAKE_PLUGSETTER_ARGS, one a line, when that is set.
if [ -n "$FAKE_PLUGSETTER_ARGS" ]; then printf '%s\n' "$@" > "$FAKE_PLUGSETTER_ARGS"; fi
guids=""
model=0
name="com.corvane.manager.brivel.plugin_install_notification"
while [ $# -gt 0 ]; do
  case "$1" in
    --install) guids="$guids $2"; shift 2 ;;
    --modelId) model=$(printf '%d' "$2"); shift 2 ;;
    --notificationName) name="$2"; shift 2 ;;
    *) shift ;;
  esac
done
line() { printf 'notification = {"name":"%s","userInfo":{"PlugInGuid":"%s","PlugsetterResult":%s,"modelId":%s}}\n' "$1" "$2" "$3" "$model"; }
mode="${FAKE_PLUGSETTER_MODE:-each}"
case "$mode" in
  silent) exit 0 ;;
  crash) kill -9 $$ ;;
  first-dies)
    for g in $guids; do line "$name" "$g" 0; kill -9 $$; done ;;
  foreign)
    for g in $guids; do line "com.example.other" "$g" 0; done
    line "$name" "00000000-1111-4222-8333-444444444444" 0 ;;
  long)
    # A well-formed result for the first plug-in, padded past 4 KiB: no result.
    for g in $guids; do
      printf 'notification = {"name":"%s","padding":"' "$name"
      i=0; while [ $i -lt 70 ]; do printf '0123456789012345678901234567890123456789012345678901234567890123'; i=$((i+1)); done
      printf '","userInfo":{"PlugInGuid":"%s","PlugsetterResult":0,"modelId":%s}}\n' "$g" "$model"
      exit 0
    done ;;
esac
result=0
[ "$mode" = fail ] && result=1
echo "installing"
for g in $guids; do line "$name" "$g" "$result"; done
exit 0
