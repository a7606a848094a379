#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang's libFuzzer and runs each of them, side by
# side, for the given time.
#
#   bench/fuzz.sh [SECONDS] [TARGET...]
#
# The default targets: receiver receiver_codec receiver_cuts game window
# settings animation (600 s each).
#
# New inputs collect in build-fuzz/fuzz-work/<target>/, crash inputs in
# build-fuzz/fuzz-crashes/<target>/ and each run's output in
# build-fuzz/fuzz-<target>.log. A crash input worth keeping goes to
# fuzz/regressions/<target>/, which ./test.sh replays on every run.
# FUZZ_FORK=N runs N worker processes per target (libFuzzer's fork mode).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

seconds="${1:-600}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(receiver receiver_codec receiver_cuts game window settings animation)
dir="${FUZZ_BUILD_DIR:-build-fuzz}"

ensure_packages "${BUILD_PACKAGES[@]}" clang-14 libclang-rt-14-dev
if [ ! -f "$dir/CMakeCache.txt" ]; then
    say "Configuring $dir"
    CXX=clang++-14 cmake -S . -B "$dir" -DPLINTRA_FUZZ=ON -DBUILD_TESTING=OFF -DPLINTRA_BENCHMARKS=OFF >/dev/null
fi
say "Building $dir"
cmake --build "$dir" -j "$(jobs_count)" --target "${targets[@]/%/_fuzz}"

max_len() {
    case "$1" in
        animation) echo 12000 ;;  # room for a header and eleven frames
        game) echo 8192 ;;        # room for a partner's name past its bound
        *) echo 4096 ;;
    esac
}

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/fault/lsan_suppressions.txt"
fork=()
[ -z "${FUZZ_FORK:-}" ] || fork=(-fork="$FUZZ_FORK" -ignore_crashes=1)
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$dir/fuzz-work/$target" "$dir/fuzz-crashes/$target"
    say "Fuzzing $target for $seconds s"
    "$dir/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
        -print_final_stats=1 "${fork[@]}" -artifact_prefix="$dir/fuzz-crashes/$target/" \
        "$dir/fuzz-work/$target" "fuzz/corpus/$target" >"$dir/fuzz-$target.log" 2>&1 &
    pids+=($!)
done
# One line per target from the last status line of its log. Fork mode prints
# no stat:: lines, and its status lines read "#N: ... exec/s N ..." (the rate
# of the last job), so the average there is the executions over the run's time.
figure() {
    sed -nE "s|.*[[:space:]]$1:? ?([0-9]+).*|\1|p" <<<"$2"
}
average() {
    local log="$1" runs="$2" stat
    stat=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+).*/\1/p' "$log")
    echo "${stat:-$(( ${runs:-0} / seconds ))}"
}
status=0
for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || status=1
done
for target in "${targets[@]}"; do
    log="$dir/fuzz-$target.log"
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
    runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
    crashes=$(find "$dir/fuzz-crashes/$target" -type f | wc -l)
    say "$target: ${runs:-0} executions, $(average "$log" "$runs") exec/s on average ($(figure 'exec/s' "$last") at the end), cov $(figure cov "$last"), ft $(figure ft "$last"), $crashes crash input(s)"
    grep -E '^stat::peak_rss_mb' "$log" | sed 's/^/    /' || true
    if [ -z "$last" ]; then
        say "$target: no status line in $log"
        status=1
    fi
    if [ "$crashes" -gt 0 ]; then
        say "$target: crash inputs in $dir/fuzz-crashes/$target"
        status=1
    fi
done
exit "$status"
