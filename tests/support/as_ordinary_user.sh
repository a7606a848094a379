#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test as the ordinary user nobody when root starts it: root writes
# whatever the file modes say, so a folder or a file it cannot write to exists
# only for an ordinary user. Where nobody cannot reach the test program (a
# build below /root, say), it runs as root, and the cases that need an
# ordinary user say so and are skipped.
as_nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups --"
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1 && $as_nobody test -x "$1"; then
    exec $as_nobody "$@"
fi
exec "$@"
