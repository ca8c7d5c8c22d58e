#!/bin/sh
# Runs a command in a network namespace of its own, where only loopback exists (down until the
# command brings it up): the browser tests reach nothing but 127.0.0.1.
if [ "$(id -u)" -eq 0 ]; then
  exec unshare --net -- "$@"
fi
exec unshare --net --map-root-user -- "$@"
