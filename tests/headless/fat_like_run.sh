#!/bin/sh
# fat_like_run.sh LIBRARY COMMAND...: runs COMMAND with LIBRARY (fat_like_file_system) preloaded,
# and fails unless COMMAND passes and was refused unnamed files at least once, so that a run
# where the library did not take hold cannot pass for one where it did.
set -eu
library="$1"
shift
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
LD_PRELOAD="$library" QUARRYMAP_TEST_REFUSALS="$log" "$@"
if ! grep -qx O_TMPFILE "$log"; then
    echo "fat_like_run.sh: no unnamed file was refused; $library did not take hold" >&2
    exit 1
fi
