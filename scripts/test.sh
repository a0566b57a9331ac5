#!/usr/bin/env bash
# Builds everything, then runs every test inside a private network namespace that holds only
# loopback (plus the lab namespaces the tests create), so no test can reach the real network.
# Extra arguments go to ctest (e.g. -L unit, -R Pinger).
#
# The whole suite (no arguments) is followed by the unit and view tests built again with
# AddressSanitizer, UndefinedBehaviorSanitizer and the standard library's assertions, in
# build-asan/ (or $QUARRYMAP_ASAN_BUILD_DIR), inside the same namespace.
# QUARRYMAP_SANITIZE_TESTS=1 adds them to a run with arguments too; QUARRYMAP_SANITIZE_TESTS=0
# leaves them out.
# A run that fails ends with the failed tests of every stage, each with the first lines it printed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARRYMAP_BUILD_DIR:-$root/build}"
asan="${QUARRYMAP_ASAN_BUILD_DIR:-$root/build-asan}"
if [ "$#" -eq 0 ]; then sanitize="${QUARRYMAP_SANITIZE_TESTS:-1}"; else sanitize="${QUARRYMAP_SANITIZE_TESTS:-0}"; fi

bash "$root/scripts/build.sh"
if [ "$sanitize" = 1 ]; then
    if [ ! -f "$asan/build.ninja" ]; then
        cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DQUARRYMAP_SANITIZE=ON >/dev/null
    fi
    # The unit and view tests only: the lab runs the normal build.
    cmake --build "$asan" --target unit_tests view_tests
fi

if [ "$(id -u)" -eq 0 ]; then jail=(unshare --net); else jail=(unshare --map-root-user --net); fi
exec "${jail[@]}" -- bash -c '
    ip link set lo up
    sysctl -qw net.ipv4.ping_group_range="0 2147483647" 2>/dev/null || true
    root="$1" build="$2" asan="$3" sanitize="$4"
    shift 4
    outputs="$(mktemp -d)"
    trap "rm -rf \"$outputs\"" EXIT
    stages=() # title, build dir, ctest output, status
    # run_stage TITLE DIR COMMAND...: runs a ctest COMMAND in DIR and keeps what it printed, so
    # that the end of the log can name the failed tests of every stage, not only the last one.
    run_stage() {
        local title="$1" dir="$2" output="$outputs/${#stages[@]}.out"
        shift 2
        (cd "$dir" && "$@") | tee "$output"
        stages+=("$title" "$dir" "$output" "${PIPESTATUS[0]}")
    }
    run_stage "tests" "$build" ctest --output-on-failure --timeout 600 "$@"
    if [ "$sanitize" = 1 ]; then
        title="unit and view tests under AddressSanitizer and UndefinedBehaviorSanitizer"
        echo "== $title =="
        # A test binary that is missing leaves only an unlabelled placeholder, which -L unit
        # would pass over without a word.
        if (cd "$asan" && ctest -N) | grep -Eq "(unit|view)_tests_NOT_BUILT"; then
            echo "unit or view tests missing from $asan" | tee "$outputs/missing.out" >&2
            stages+=("$title" "$asan" "$outputs/missing.out" 1)
        fi
        # Each test is a process of its own: one per core at a time.
        # Asio 1.22 frees some coroutine frames it took from aligned_alloc with operator delete
        # (g++ 12 picks the unsized global delete for them): harmless with glibc, so that one
        # check is off.
        run_stage "$title" "$asan" env \
            ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:alloc_dealloc_mismatch=0 \
            UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
            ctest --output-on-failure --timeout 600 -j"$(nproc)" -L unit
    fi
    # The status of the last stage that failed, as each stage ran.
    status=0
    for ((i = 0; i < ${#stages[@]}; i += 4)); do
        if [ "${stages[i + 3]}" != 0 ]; then
            echo
            bash "$root/scripts/failed_tests.sh" "${stages[@]:i:4}"
            status="${stages[i + 3]}"
        fi
    done
    exit "$status"' jail "$root" "$build" "$asan" "$sanitize" "$@"
