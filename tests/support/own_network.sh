#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test that listens on the game's own port in a network namespace of
# its own, with a loopback of its own, where root can make one: a second run
# of the suite on the same machine, or any other program there that holds
# the port, then cannot meet it. Elsewhere the test runs in the machine's
# network, and the CTest lock "port-15233" keeps the tests of one run apart.
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 \
    && unshare -n true 2>/dev/null; then
    exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
