#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test as an ordinary user when root starts it: root writes whatever
# the file modes say, so a folder or a file it cannot write to exists only for
# an ordinary user. The test runs as the user nobody where nobody can reach
# the test program; otherwise (a build in a folder closed to others, such as
# a clone below /root or in a mode-700 folder) it stays root without the
# rights to ignore file modes (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and
# CAP_FOWNER). Where neither can be done, the test is skipped (exit code 77).
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
if ! command -v setpriv >/dev/null 2>&1; then
    echo "SKIP: root runs this test, and setpriv (util-linux) is not installed to make it an ordinary user"
    exit 77
fi
as_nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups --"
if $as_nobody test -x "$1"; then
    exec $as_nobody "$@"
fi
modes_bind="-dac_override,-dac_read_search,-fowner"
without_override="setpriv --inh-caps=$modes_bind --bounding-set=$modes_bind --"
if $without_override true 2>/dev/null; then
    exec $without_override "$@"
fi
echo "SKIP: the user nobody cannot reach $1, and root cannot give up the rights to ignore file modes here"
exit 77
