#!/usr/bin/env bash
# Starts the window on a virtual screen of its own and proves that it shows its map page with the
# map library drawn:
#   check-window.sh PAGE_PATH PAGE_FILE COMMAND [ARG...]
# PAGE_PATH is the page file as the window sees it, PAGE_FILE the same file as this script sees
# it (they differ when COMMAND runs the window in a chroot); COMMAND starts the window.
#
# Proof: Chromium's own list of pages (its remote debugging port on 127.0.0.1) shows the page at
# file://PAGE_PATH with the title written in PAGE_FILE, so that file was found and parsed; and a
# screenshot of the window shows Leaflet's zoom control (a white box at the map's top left), so
# the page's scripts and styles loaded from beside it. The window reaches the screen through the
# X server's abstract socket, which a chroot shares.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 PAGE_PATH PAGE_FILE COMMAND [ARG...]" >&2
  exit 2
fi
page_path=$1
page_file=$2
shift 2

window_title="地盤増幅率の検索"
load_seconds=${TOLVERA_WINDOW_WAIT:-120}
# Leaflet's zoom control in window coordinates: the browser area starts at (1, 154) inside its
# border; the control's two buttons lie 10 px in. A strip down their left side, clear of the
# "+" and "-" glyphs, is white but for the line between the buttons.
control_strip=6x56+16+170

fail() {
  echo "check-window: $*" >&2
  if [ -s "$work/window.log" ]; then
    echo "--- the window's output (last lines) ---" >&2
    tail -n 30 "$work/window.log" >&2
  fi
  exit 1
}

title=$(sed -n 's:.*<title>\(.*\)</title>.*:\1:p' "$page_file" | head -n 1)
[ -n "$title" ] || { echo "check-window: $page_file has no <title>" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
window_pid=""
cleanup() {
  if [ -n "$window_pid" ]; then
    kill -- "-$window_pid" 2>/dev/null || true
    wait "$window_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# A display number the server picks itself, so that runs side by side never collide.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
display=":$(tr -d '[:space:]' <"$work/display")"
[ "$display" != ":" ] || fail "Xvfb named no display"

port=""
for _ in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 40000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || fail "no free port for the remote debugging server"

# setsid: the window and Chromium's helper processes form one group, ended together.
DISPLAY=$display QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$port \
  QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" \
  setsid "$@" >"$work/window.log" 2>&1 &
window_pid=$!

# Chromium's list of pages, or nothing while its server is not up.
pages() {
  curl -s --max-time 5 "http://127.0.0.1:$port/json/list"
}

loaded=""
for _ in $(seq 1 $((load_seconds * 2))); do
  kill -0 "$window_pid" 2>/dev/null || fail "the window ended before its page loaded"
  list=$(pages 2>/dev/null) || list=""
  if grep -qF "\"url\": \"file://$page_path\"" <<<"$list" &&
     grep -qF "\"title\": \"$title\"" <<<"$list"; then
    loaded=yes
    break
  fi
  sleep 0.5
done
[ -n "$loaded" ] || fail "no page file://$page_path titled \"$title\" within ${load_seconds} s; the browser shows:
$list"

window_id=$(DISPLAY=$display xdotool search --name "^${window_title}\$" | head -n 1)
[ -n "$window_id" ] || fail "no window titled $window_title"

# Leaflet draws its control once its script has run; give it a moment after the load.
white=0
for _ in $(seq 1 20); do
  DISPLAY=$display import -window "$window_id" "$work/window.png"
  white=$(convert "$work/window.png" -crop "$control_strip" +repage -fill black +opaque white \
    -format "%[fx:mean]" info:)
  awk -v w="$white" 'BEGIN { exit !(w >= 0.9) }' && break
  sleep 0.5
done
if ! awk -v w="$white" 'BEGIN { exit !(w >= 0.9) }'; then
  cp "$work/window.png" "${TMPDIR:-/tmp}/tolvera-window-check.png" 2>/dev/null || true
  fail "the map shows no Leaflet zoom control (white share $white of the strip $control_strip; screenshot kept in ${TMPDIR:-/tmp}/tolvera-window-check.png)"
fi

echo "check-window: the window \"$window_title\" shows file://$page_path (\"$title\") with Leaflet's controls"
