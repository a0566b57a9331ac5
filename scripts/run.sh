#!/usr/bin/env bash
# Builds Quarrymap and starts it; arguments go to the program (e.g. --scan 127.0.0.1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARRYMAP_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" >&2
exec "$build/src/app/quarrymap" "$@"
