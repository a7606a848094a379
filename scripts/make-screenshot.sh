#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes packaging/screenshot.png, the AppStream description's picture of a
# game in progress: two copies of build/plintra on a private X server, the
# second connected to the first over loopback, a few stones placed by
# clicking, then the first copy's window as the X server shows it. Run as
# root, it runs in a network of its own, where port 15233 is free; otherwise
# that port must be free.
#
# Usage: scripts/make-screenshot.sh [OUTPUT]   (default: packaging/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-packaging/screenshot.png}")
if [ "$(id -u)" -eq 0 ] && [ -z "${PLINTRA_OWN_NETWORK:-}" ]; then
    exec env PLINTRA_OWN_NETWORK=1 unshare --net sh -c 'ip link set lo up && exec "$0" "$1"' "$0" "$output"
fi
program=$PWD/build/plintra

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work

# Each copy in a folder of its own, with a name for the log and the status.
start_copy() {
    local folder=$work/$1
    mkdir -p "$folder"
    cp "$program" build/start.flm "$folder/"
    printf 'NAMN %s\r\nIP \r\n' "$2" > "$folder/config.cfg"
    (cd "$folder" && exec ./plintra) &
    pids+=($!)
}
window_of() {
    xdotool search --all --sync --onlyvisible --pid "$1" --name '^(Plintra|Err .*)$' | head -n1
}

start_copy host Kalle
host_window=$(window_of "${pids[-1]}")
start_copy guest Lisa
guest_window=$(window_of "${pids[-1]}")
sleep 4  # both intros end; each window has centred itself
xdotool windowmove --sync "$host_window" 0 0
xdotool windowmove --sync "$guest_window" 500 400
sleep 0.5

# The guest connects: Meny, Anslut, the address.
xdotool mousemove 779 654 click 1
sleep 0.5
xdotool key a
box=$(xdotool search --sync --name '^Anslut$' | head -n1)
xdotool windowfocus --sync "$box" key ctrl+a type 127.0.0.1
xdotool key Return
sleep 2

# Cells (column, row); each copy clicks its own in turn. A click out of turn
# is ignored, so every cell is clicked on both until one takes it.
moves=(14,14 15,15 15,14 16,13 13,15 16,16 14,13 14,16 16,15)
for move in "${moves[@]}"; do
    x=${move%,*} y=${move#*,}
    for origin in 0,0 500,400; do
        xdotool mousemove $((${origin%,*} + 1 + 8 * x + 4)) $((${origin#*,} + 1 + 8 * y + 4)) click 1
        sleep 0.3
    done
done
sleep 1
import -window "$host_window" "png:$output"
echo "wrote $output"
