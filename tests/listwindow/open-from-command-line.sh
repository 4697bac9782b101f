#!/usr/bin/env bash
# The program started as the desktop starts it for 「Tolvera で開く」: `Tolvera FILE` and
# `Tolvera --open FILE` show the list window titled with the file, beside the main window, for a
# CSV list and for a workbook as openpyxl writes it; an
# option the program does not take is refused with a message and exit status 2.
#   open-from-command-line.sh TOLVERA   (on an X screen: run under xvfb-run)
set -euo pipefail
program=$1
work=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "open-from-command-line: $*" >&2; exit 1; }

export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"
printf '名前,緯度,経度\r\n東京駅,35.681236,139.767125\r\n' | iconv -f UTF-8 -t CP932 >"$work/一覧.csv"
/usr/bin/python3 - "$work/現場.xlsx" <<'PY'
import sys, openpyxl
book = openpyxl.Workbook()
book.active.append(['名前', '緯度', '経度'])
book.active.append(['東京駅', 35.681236, 139.767125])
book.save(sys.argv[1])
PY

# Waits for a window of this exact title; prints its id.
window_named() {
  for _ in $(seq 1 600); do
    if id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "the program ended before showing \"$1\""
    sleep 0.1
  done
  fail "no window \"$1\" within a minute"
}

for form in plain:一覧.csv open:一覧.csv plain:現場.xlsx; do
  list=${form#*:}
  if [ "${form%%:*}" = plain ]; then
    "$program" "$work/$list" >"$work/log" 2>&1 &
  else
    "$program" --open "$work/$list" >"$work/log" 2>&1 &
  fi
  pid=$!
  id=$(window_named "地点一覧 — $list")
  window_named "地盤増幅率の検索" >/dev/null
  xwininfo -id "$id" | grep -q "IsViewable" || fail "the list window is not shown"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
done

status=0
"$program" --bogus >"$work/log" 2>&1 || status=$?
[ $status = 2 ] || fail "--bogus: exit status $status, expected 2"
grep -q -- "--bogus" "$work/log" || fail "--bogus: the message does not name it: $(cat "$work/log")"
echo "open-from-command-line: both forms open the list window, a workbook too; --bogus refused"
