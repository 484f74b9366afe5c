#!/bin/sh
# Runs each fuzz target of a fuzz build for a number of seconds, then merges what it
# found into its corpus under tests/fuzz/corpus. The named inputs there (seeds and
# regression inputs) always stay; of the inputs fuzzing found (named by libFuzzer after
# their SHA-1) only those that reach code the rest does not are kept. A target that
# crashes leaves its input in BUILD/fuzz-artifacts and the run ends with status 1: fix
# the reader, then add the input to the corpus under a name that says what it is.
#
# usage: run-fuzzers.sh BUILD SECONDS [TARGET...]   (default: every corpus)
set -u
build=$(cd "$1" && pwd)  # absolute: a target may change its working directory
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=${*:-$(ls "$here/corpus")}
artifacts=$build/fuzz-artifacts
logs=$build/fuzz-logs
mkdir -p "$artifacts" "$logs"

found() { echo "$1" | grep -qE '^[0-9a-f]{40}$'; }

status=0
for t in $targets; do
    fuzzer=$build/bin/fuzz_$t
    corpus=$here/corpus/$t
    if [ ! -x "$fuzzer" ] || [ ! -d "$corpus" ]; then
        echo "no fuzz target or corpus named $t" >&2
        status=1
        continue
    fi
    work=$(mktemp -d)
    mkdir "$work/new" "$work/named" "$work/earlier"
    log=$logs/$t.log
    started=$(date +%s)
    # New inputs go to the first directory; the committed corpus is only read.
    if "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$t-" "$work/new" "$corpus" >"$log" 2>&1; then
        for f in "$corpus"/*; do
            if found "$(basename "$f")"; then cp "$f" "$work/earlier/"; else cp "$f" "$work/named/"; fi
        done
        before=$(ls "$work/earlier" | wc -l)
        # Edges only, not their counts: a small corpus that still reaches every branch.
        "$fuzzer" -merge=1 -use_counters=0 "$work/named" "$work/earlier" "$work/new" >>"$log" 2>&1
        for f in "$corpus"/*; do
            if found "$(basename "$f")"; then rm "$f"; fi
        done
        kept=0
        for f in "$work/named"/*; do
            if found "$(basename "$f")"; then
                cp "$f" "$corpus/"
                kept=$((kept + 1))
            fi
        done
        result="no finding; found inputs in the corpus: $before before, $kept now"
    else
        result="FINDING: see $log and $artifacts"
        status=1
    fi
    took=$(($(date +%s) - started))
    rm -rf "$work"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    echo "fuzz_$t: ${runs:-?} runs in ${took}s, ${speed:-?} per second; $result"
done
exit $status
