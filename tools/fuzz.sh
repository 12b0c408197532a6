#!/bin/sh
# fuzz.sh SECONDS JOBS: runs every fuzzer for that long, JOBS at a time; 0 seconds only replays the seeds.
# Corpora, logs and findings are kept in build-fuzz/runs.
set -eu

if [ "$1" != --one ]; then
    ls fuzz/*_fuzzer.cpp | sed 's|fuzz/\(.*\)_fuzzer.cpp|\1|' | xargs -P "$2" -n 1 "$0" --one "$1"
    exit
fi

seconds=$2 name=$3 run=build-fuzz/runs/$3
mkdir -p "$run/corpus"
[ "$seconds" = 0 ] && work="-runs=0" || work="-max_total_time=$seconds $run/corpus"
if "build-fuzz/fuzz/${name}_fuzzer" -timeout=25 -artifact_prefix="$run/" $work "fuzz/seeds/$name" >"$run/log" 2>&1; then
    echo "$name: $(tail -n 1 "$run/log")"
else
    tail -n 40 "$run/log"
    echo "$name: FAILED, see $run"
    exit 1
fi
