#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole program against two hostile partners, meant for the build with
# AddressSanitizer, in a network of its own (run as root):
#
#   never-reads  sends RestartReady in bursts and never reads the HostHello
#                answers (with a long player name); prints the program's
#                resident memory before, at worst and after, and whether the
#                program let the partner go.
#   reads        the floor under never-reads: the same bursts from a partner
#                that reads every answer, which cost the same work and
#                allocations (AddressSanitizer keeps freed memory a while).
#   vanished     answers the hello, then vanishes: a firewall rule drops every
#                packet of its connection. Prints how long the program takes to
#                let it go and listen again (keepalive at its real times).
#
#   bench/net/hostile_partners.sh PROGRAM [reads|never-reads|vanished]...
set -euo pipefail

program=$(realpath "$1")
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(reads never-reads vanished)

if [ "${HOSTILE_PARTNERS_INSIDE:-}" != 1 ]; then
    exec env HOSTILE_PARTNERS_INSIDE=1 unshare -n "$0" "$program" "${cases[@]}"
fi
ip link set lo up
command -v nft >/dev/null || { echo "SKIP: needs nft"; exit 0; }

port=15233
folder=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$folder"' EXIT
cp "$program" "$folder/plintra"
name=$(printf 'n%.0s' $(seq 1000))
printf 'Plintra\r\nNAMN %s\r\nIP 127.0.0.1\r\n' "$name" >"$folder/config.cfg"
export QT_QPA_PLATFORM=offscreen
"$folder/plintra" >/dev/null 2>&1 &
pid=$!

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
now_ms() { date +%s%3N; }

# Waits until the program greets a new partner on fd 3; gives 0 when it did.
greeted() {
    local byte=""
    exec 3<>"/dev/tcp/127.0.0.1/$port" 2>/dev/null || return 1
    IFS= read -r -t 2 -n 1 byte <&3 || true
    [ "$byte" = 1 ]
}

wait_listening() {
    local tries
    for tries in $(seq 300); do
        if greeted; then
            exec 3>&-
            return 0
        fi
        exec 3>&- 2>/dev/null || true
        sleep 1
    done
    return 1
}

# The same bursts from a partner that reads (`1`) or never reads.
storm_of_restart_ready() {
    local reads=$1
    wait_listening
    sleep 1  # the program closes the probe's connection and listens again
    greeted
    local reader=""
    if [ "$reads" = 1 ]; then
        cat <&3 >/dev/null &
        reader=$!
    fi
    local before worst now sent=0 letgo=no burst
    burst=$(printf '7%.0s' $(seq 50))
    before=$(rss)
    worst=$before
    for _ in $(seq 200); do
        if ! printf '%s' "$burst" >&3 2>/dev/null; then
            letgo=yes
            break
        fi
        sent=$((sent + 50))
        now=$(rss)
        [ "$now" -gt "$worst" ] && worst=$now
        if ss -Htn state established "( sport = :$port )" | grep -q .; then :; else
            letgo=yes
            break
        fi
        sleep 0.01
    done
    exec 3>&- 2>/dev/null || true
    [ -z "$reader" ] || kill "$reader" 2>/dev/null || true
    sleep 1
    echo "  RestartReady sent          $sent"
    echo "  let go                     $letgo"
    echo "  resident before            $before KiB"
    echo "  resident at worst          $worst KiB (+$((worst - before)))"
    echo "  resident after             $(rss) KiB"
    wait_listening && echo "  listening again            yes"
}

vanished() {
    echo "vanished"
    wait_listening
    sleep 1
    greeted
    printf '2Borta' >&3
    sleep 1
    local partner_port start
    partner_port=$(ss -Htn state established "( dport = :$port )" | awk '{ split($3, a, ":"); print a[2] }' | head -1)
    nft add table inet vanish
    nft "add chain inet vanish out { type filter hook output priority 0 ; }"
    nft add rule inet vanish out tcp sport "$partner_port" drop
    nft add rule inet vanish out tcp dport "$partner_port" drop
    start=$(now_ms)
    wait_listening
    echo "  let go and listening after $(( $(now_ms) - start )) ms"
    nft delete table inet vanish
    exec 3>&- 2>/dev/null || true
}

for c in "${cases[@]}"; do
    case "$c" in
        never-reads) echo "never-reads"; storm_of_restart_ready 0 ;;
        reads) echo "reads (the floor: the same bursts, every answer read)"; storm_of_restart_ready 1 ;;
        vanished) vanished ;;
        *) echo "unknown case $c" >&2; exit 2 ;;
    esac
done
