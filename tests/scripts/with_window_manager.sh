#!/bin/sh
# Runs a command on a virtual display of its own under a real window manager
# (openbox), which frames and places windows as a desktop does. The screen is
# VANTOR_SCREEN (width x height x depth), 1280x1024x24 unless set.
set -eu
# Nothing of the caller's own desktop is used: not its Wayland display either.
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_SESSION_TYPE=x11
exec xvfb-run -a -s "-screen 0 ${VANTOR_SCREEN:-1280x1024x24}" sh -c '
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # Ready once it has claimed the screen.
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  rc=0
  "$@" || rc=$?
  kill "$wm" 2>/dev/null || true
  exit "$rc"' sh "$@"
