#!/bin/sh
# fuzz.sh SECONDS JOBS [NAME...]: runs every fuzzer, or those named, for that long, JOBS at a time; 0 seconds only
# replays the seeds. Each corpus, log and finding is kept in $FUZZ_RUNS/NAME (build-fuzz/runs by default), so that
# a later run goes on from the corpus of the last. A run ends with its count of runs and seconds.
set -eu
runs=${FUZZ_RUNS:-build-fuzz/runs}

if [ "$1" != --one ]; then
    seconds=$1 jobs=$2
    shift 2
    [ $# -gt 0 ] || set -- $(ls fuzz/*_fuzzer.cpp | sed 's|fuzz/\(.*\)_fuzzer.cpp|\1|')
    printf '%s\n' "$@" | xargs -P "$jobs" -n 1 "$0" --one "$seconds"
    exit
fi

seconds=$2 name=$3 run=$runs/$3
mkdir -p "$run/corpus"
[ "$seconds" = 0 ] && work="-runs=0" || work="-max_total_time=$seconds $run/corpus"
export LSAN_OPTIONS="suppressions=$(pwd)/cmake/lsan-suppressions.txt"
if "build-fuzz/fuzz/${name}_fuzzer" -timeout=25 -rss_limit_mb=4096 -artifact_prefix="$run/" $work "fuzz/seeds/$name" \
    >"$run/log" 2>&1; then
    echo "$name: $(grep "^Done " "$run/log" | tail -n 1)"
else
    tail -n 40 "$run/log"
    echo "$name: FAILED, see $run"
    exit 1
fi
