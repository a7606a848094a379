#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds one commit twice, from two folders of different names, and compares
# the Debian package and the release archive byte for byte. Exits non-zero
# when they differ.
#
# Usage: scripts/check-reproducible.sh [COMMIT]     (default: HEAD)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
umask 022

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_in() {
    local top="$1"
    mkdir -p "$top/source"
    git archive "$commit" | tar -x -C "$top/source"
    say "Building $commit in $top"
    # Only what the packages hold: no tests, no benchmarks.
    cmake -S "$top/source" -B "$top/build" -DBUILD_TESTING=OFF -DPLINTRA_BENCHMARKS=OFF >/dev/null
    cmake --build "$top/build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(jobs_count)}" >/dev/null
    (cd "$top/build" && cpack -G DEB >/dev/null && cpack -G TGZ >/dev/null)
}

build_in "$work/a"
build_in "$work/second-copy-of-plintra"

status=0
for package in "$work"/a/build/*.deb "$work"/a/build/*.tar.gz; do
    name=$(basename "$package")
    other="$work/second-copy-of-plintra/build/$name"
    first_hash=$(sha256sum "$package" | cut -d' ' -f1)
    second_hash=$(sha256sum "$other" 2>/dev/null | cut -d' ' -f1 || true)
    if [ "$first_hash" = "$second_hash" ]; then
        echo "same:    $name $first_hash"
    else
        echo "DIFFERS: $name $first_hash ${second_hash:-missing}"
        status=1
    fi
done
exit $status
