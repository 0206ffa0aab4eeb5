# A private X server for tests: sourced by the end-to-end scripts and by on_xvfb.sh.
# Tests never draw on the user's screen, and every screen they draw on is the same: one
# size, only the server's built-in core fonts (as on a fresh machine, whatever font
# packages this one has), and no key auto-repeat: a key held for half a second is one
# press however late a loaded machine lets it go (a repeat would answer the next window),
# and no server reset when the last client leaves: a test's short xdotool calls would
# otherwise reset it again and again, and a program connecting during a reset is refused
# ("cannot open the display", about one connection in fifty beside a polling search).

XVFB_SCREEN="${XVFB_SCREEN:-1280x1024x24}"
XVFB_PID=""

# xvfb_start [Xvfb options...]: starts Xvfb on a free display number, sets DISPLAY and
# XVFB_PID. Returns non-zero when no server could be started. Runs started at the same
# time may try the same number: the display is ours only when its lock file names our
# server's process.
xvfb_start() {
  local n i first
  first=$(( 140 + RANDOM % 80 ))
  for i in $(seq 0 99); do
    n=$(( 140 + (first - 140 + i) % 100 ))
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "$XVFB_SCREEN" -nolisten tcp -fp built-ins -r -noreset "$@" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 200); do
      if ! kill -0 "$XVFB_PID" 2>/dev/null; then
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
        break
      fi
      if [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ]; then
        export DISPLAY=":$n"
        unset WAYLAND_DISPLAY
        return 0
      fi
      sleep 0.05
    done
    if [ -n "$XVFB_PID" ]; then
      kill "$XVFB_PID" 2>/dev/null
      wait "$XVFB_PID" 2>/dev/null
      XVFB_PID=""
    fi
  done
  return 1
}

# xvfb_stop: ends the server xvfb_start started.
xvfb_stop() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  fi
  return 0
}
