#!/usr/bin/env bash
# The program as installed: `cmake --install` into a temporary prefix, then
#   - the layout: program, page and commands in lib/tolvera, links in bin/;
#   - the installed tolvera-lookup, started through its link, gives the known half-mesh code;
#   - the menu entry and the AppStream metadata validate, and the entry's icon is there at every
#     size of the icon theme;
#   - each command's manual page renders without warnings and says what its --help says;
#   - the menu entry's command starts the window, which shows its map page from lib/tolvera.
#   install-test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "install-test: $*" >&2
  exit 1
}

# Nothing of the user's (settings, a table in the data folder) takes part.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
cd "$work"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"

# Layout: the commands and the page beside the program, reached through links in bin/.
program_dir=$prefix/lib/tolvera
for file in Tolvera Tolvera.html leaflet.js leaflet.css tolvera-lookup tolvera-mktable tolvera-report; do
  [ -f "$program_dir/$file" ] || fail "missing: lib/tolvera/$file"
done
for pair in tolvera:Tolvera tolvera-lookup:tolvera-lookup tolvera-mktable:tolvera-mktable \
  tolvera-report:tolvera-report; do
  link=$prefix/bin/${pair%%:*}
  [ -L "$link" ] || fail "bin/${pair%%:*} is not a link"
  [ "$(readlink -f "$link")" = "$(readlink -f "$program_dir/${pair#*:}")" ] ||
    fail "bin/${pair%%:*} leads to $(readlink -f "$link"), not lib/tolvera/${pair#*:}"
done

# The installed command, through its link.
lookup=$("$prefix/bin/tolvera-lookup" 35.6895 139.6917) || fail "tolvera-lookup failed: $lookup"
grep -qx "mesh_code  533945252" <<<"$lookup" ||
  fail "tolvera-lookup 35.6895 139.6917 did not give 533945252:
$lookup"

# Menu entry, metadata, icons.
desktop=$(find "$prefix/share/applications" -name '*.desktop')
[ "$(wc -l <<<"$desktop")" = 1 ] && [ -n "$desktop" ] || fail "not one desktop entry: $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate failed on $desktop"
entry_value() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
# The command without its field codes (%F: the files the desktop hands over; none here).
exec_line=$(entry_value Exec | sed 's/ %[fFuU]//g')
icon=$(entry_value Icon)
for mime in text/csv application/vnd.openxmlformats-officedocument.spreadsheetml.sheet \
  application/vnd.oasis.opendocument.spreadsheet; do
  [[ ";$(entry_value MimeType)" == *";$mime;"* ]] || fail "the entry does not open $mime files"
done
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "the entry's Exec ($exec_line) is not in bin/"
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no icon $png"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done
metainfo=$(find "$prefix/share/metainfo" -name '*.metainfo.xml')
[ "$(basename "$metainfo" .metainfo.xml).desktop" = "$(basename "$desktop")" ] ||
  fail "the metadata ($metainfo) and the entry ($desktop) are not named alike"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate failed: $(cat "$work/appstream.log")"

# Manual pages: rendered without a warning; a command's page holds every line of its --help, in
# order (blanks and the indentation aside).
render() {
  MANWIDTH=250 LC_ALL=C.UTF-8 man --warnings -l -P cat "$1" 2>"$work/man-warnings" |
    sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$'
  [ ! -s "$work/man-warnings" ] || fail "$1: $(cat "$work/man-warnings")"
}
for name in tolvera tolvera-lookup tolvera-mktable tolvera-report; do
  page=$prefix/share/man/man1/$name.1.gz
  [ -f "$page" ] || fail "no manual page $name.1.gz"
  render "$page" >"$work/$name.man"
  [ "$name" = tolvera ] && continue
  "$prefix/bin/$name" --help | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' |
    grep -v -e '^$' -e '^Usage:$' >"$work/$name.help"
  awk 'NR == FNR { page[++n] = $0; next }
       { while (i < n && page[++i] != $0) {}
         if (page[i] != $0) { print "not in the manual page (in this order): " $0; bad = 1; exit } }
       END { exit bad }' "$work/$name.man" "$work/$name.help" ||
    fail "the manual page of $name does not match its --help"
done

# The window, started as the menu starts it, shows its page from the installed folder.
PATH=$prefix/bin:$PATH bash "$here/check-window.sh" "$program_dir/Tolvera.html" \
  "$program_dir/Tolvera.html" $exec_line ||
  fail "the installed window did not show its map page"

echo "install-test: installed in $prefix and checked"
