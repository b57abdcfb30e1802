#!/bin/sh
# A stand-in for pkexec: records the command line it was given (FAKE_ELEVATION_ARGS) and
# runs it, without asking anyone.
if [ -n "$FAKE_ELEVATION_ARGS" ]; then printf '%s\n' "$@" > "$FAKE_ELEVATION_ARGS"; fi
exec "$@"
