#!/usr/bin/env bash
# Names the tests that failed in one ctest run, each with why ctest counts it as failed and the
# first lines of what it printed, so that the end of a long log says what went wrong.
# Usage: failed_tests.sh TITLE BUILD_DIR CTEST_OUTPUT STATUS
#   TITLE        what the run was, for the heading
#   BUILD_DIR    where ctest ran (its Testing/Temporary/LastTest.log holds every test's output)
#   CTEST_OUTPUT what the run printed on its standard output (with ctest's list of failed tests)
#   STATUS       the run's exit status
set -uo pipefail
title="$1" build="$2" printed="$3" status="$4"
lines=15
log="$build/Testing/Temporary/LastTest.log"

echo "== failed: $title (exit status $status) =="
# ctest's own list: "<tab>  12 - Suite.Name (Failed)", "(Timeout)", "(Subprocess aborted)", …
failed="$(sed -n '/^The following tests FAILED:$/,/^[^\t]/s/^\t *[0-9]* - //p' "$printed" 2>/dev/null)"
if [ -z "$failed" ]; then
    echo "no test named as failed; the run ended with:"
    tail -n 5 "$printed" 2>/dev/null | sed 's/^/    /'
    exit 0
fi
while IFS= read -r entry; do
    name="${entry% (*)}"
    echo "$entry"
    # The test's output in ctest's log, without Google Test's progress lines and blank lines.
    output="$(awk -v name="$name" '
        /^[0-9]+\/[0-9]+ Test: / {
            current = $0
            sub(/^[0-9]+\/[0-9]+ Test: /, "", current)
            state = (current == name) ? "header" : ""
            next
        }
        state == "header" && /^Output:$/ { state = "rule"; next }
        state == "rule" { state = "output"; next }
        state == "output" && /^<end of output>$/ { state = ""; next }
        state == "output" && !/^(Running main\(\) from |Note: Google Test filter|\[(=+|-+| *[A-Z]+ *)\]| [0-9]+ FAILED TESTS?$|$)/ {
            print "    " $0
        }' "$log" 2>/dev/null | head -n "$lines")"
    if [ -n "$output" ]; then
        echo "$output"
    else
        echo "    (no output)"
    fi
done <<<"$failed"
