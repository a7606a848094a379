#!/bin/sh
# Runs a test as the ordinary user nobody when root starts it: root writes
# whatever the file modes say, so a folder or a file it cannot write to exists
# only for an ordinary user.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
fi
exec "$@"
