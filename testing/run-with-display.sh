#!/usr/bin/env bash
# Runs a test that needs a display. Where Xvfb is installed, on an X server of its own, also where
# a display is there: windows side by side on one screen spoil each other's grabs. Without Xvfb,
# on the display there is, one test at a time (a file lock); with neither, reports a skip (exit 77,
# which CTest counts as skipped). The customizer's GTK window and the editor's SDL window are
# tested through it.
set -u
# GTK: X11 and cairo. No GL in GDK either: its probe loads Mesa's driver and unloads it at exit, and what the driver
# keeps then reads as a leak from an unknown module that no suppression can name.
export GDK_BACKEND=x11 GSK_RENDERER=cairo GTK_A11Y=none GDK_DEBUG=gl-disable
# Listing a test program's cases needs no display.
for argument in "$@"; do
  [[ "$argument" == --gtest_list_tests ]] && exec "$@"
done
# TESSEL_VIRTUAL_SCREEN (WIDTHxHEIGHTxDEPTH) sets the virtual screen's size: a test of how a window
# fits a given screen. By default it is tall enough for the editor's phone window at scale 2
# (640 x 1136 pixels). TESSEL_WINDOW_MANAGER=openbox runs that window manager on the virtual screen
# (title bars, placement) before the test starts; a test asking for one where it is not installed
# is skipped.
if command -v Xvfb > /dev/null 2>&1; then
  work=$(mktemp -d)
  server=
  finish() {
    if [[ -n "$server" ]]; then
      kill "$server" 2> /dev/null
      wait "$server" 2> /dev/null
    fi
    rm -rf "$work"
  }
  trap finish EXIT
  trap 'exit 143' TERM INT
  # The server picks a free display number itself and writes it to the pipe once it accepts
  # clients: no two servers race for one number.
  mkfifo "$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "${TESSEL_VIRTUAL_SCREEN:-1600x1200x24}" \
    3> "$work/display" > "$work/xvfb.log" 2>&1 &
  server=$!
  number=
  read -r number < "$work/display"
  if [[ ! "$number" =~ ^[0-9]+$ ]]; then
    echo "the virtual display did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  if [[ -n "${TESSEL_WINDOW_MANAGER:-}" ]]; then
    if [[ "$TESSEL_WINDOW_MANAGER" != openbox ]] || ! command -v openbox > /dev/null 2>&1; then
      echo "skipped: no window manager \"$TESSEL_WINDOW_MANAGER\" (scripts/install-deps.sh installs openbox)"
      exit 77
    fi
    # Its --startup command runs once it manages the screen.
    mkfifo "$work/managing"
    DISPLAY=":$number" openbox --sm-disable --startup "sh -c 'echo > $work/managing'" \
      > "$work/wm.log" 2>&1 &
    manager=$!
    trap 'kill $manager 2> /dev/null; wait $manager 2> /dev/null; finish' EXIT
    if ! read -r -t 30 _ < "$work/managing"; then
      echo "the window manager did not start:" >&2
      cat "$work/wm.log" >&2
      exit 1
    fi
  fi
  DISPLAY=":$number" "$@"
  exit $?
fi
if [[ -n "${DISPLAY:-}" && -z "${TESSEL_VIRTUAL_SCREEN:-}" ]]; then
  exec 9> "${TMPDIR:-/tmp}/tessel-display-${DISPLAY//[^A-Za-z0-9.]/_}.lock"
  flock 9
  exec "$@"
fi
echo "skipped: no Xvfb, and no display or not one of the size asked for"
exit 77
