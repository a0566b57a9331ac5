#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ (or $QUARRYMAP_FUZZ_BUILD_DIR) and runs one of them for SECONDS (default 180) on
# one core, inside a private network namespace. Its corpus grows in build-fuzz/corpus/NAME,
# seeded by make_seeds.py (and, for the saved-scan harnesses, by saved_scan_seeds, the
# application's writer); a finding is written beside it as NAME-crash-*/leak-*/timeout-*.
# NAME.dict here, or the dictionary of the reader a NAME_model harness goes through, is passed
# to libFuzzer.
#   bash tests/fuzz/run.sh NAME [SECONDS] [libFuzzer options...]
#   bash tests/fuzz/run.sh list
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${QUARRYMAP_FUZZ_BUILD_DIR:-$root/build-fuzz}"
name="${1:?harness name, or list}"
if [ "$name" = list ]; then
    for harness in "$root"/tests/fuzz/*_fuzz.cpp; do basename "$harness" _fuzz.cpp; done
    exit 0
fi
seconds="${2:-180}"
shift $(( $# < 2 ? $# : 2 ))

bash "$root/scripts/setup.sh" fuzz
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUARRYMAP_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target "fuzz_$name"

corpus="$build/corpus/$name"
if [ ! -d "$corpus" ]; then
    seeds="$(mktemp -d)"
    python3 "$root/tests/fuzz/make_seeds.py" "$seeds"
    case "$name" in
    saved_scan | saved_scan_model)
        cmake --build "$build" --target saved_scan_seeds
        ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
            "$build/tests/fuzz/saved_scan_seeds" "$seeds"
        ;;
    esac
    mkdir -p "$build/corpus"
    mv "$seeds/$name" "$corpus"
    rm -rf "$seeds"
fi

dictionary=()
for dict in "$root/tests/fuzz/$name.dict" "$root/tests/fuzz/${name%_model}.dict"; do
    if [ -f "$dict" ]; then
        dictionary=(-dict="$dict")
        break
    fi
done

if [ "$(id -u)" -eq 0 ]; then jail=(unshare --net); else jail=(unshare --map-root-user --net); fi
cd "$corpus/.."
exec "${jail[@]}" -- env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:alloc_dealloc_mismatch=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
    "$build/tests/fuzz/fuzz_$name" -max_len=262144 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$corpus/../$name-" \
    ${dictionary[@]+"${dictionary[@]}"} "$@" "$corpus"
