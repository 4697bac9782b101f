#!/usr/bin/env bash
# Proves that the Debian package is complete: lintian finds no error in it, and on a fresh Debian
# 12 (debootstrap --variant=minbase, in a temporary folder) `apt-get install ./tolvera_*.deb`
# brings everything the programs need. There, the installed commands run (a table built by
# tolvera-mktable, checked, and read by tolvera-lookup), `man tolvera-lookup` opens, the Python
# module imports (once the package has one), and the menu entry's command starts the window,
# which shows its map page (on a virtual screen of this machine).
#   package-check.sh BUILD_DIR      (as root, or through sudo; downloads for minutes)
# MIRROR overrides the Debian mirror (default: the one this machine's apt uses).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=MIRROR bash "$0" "$build"
fi

say() { printf '\n== package-check: %s\n' "$*"; }
fail() {
  printf '\npackage-check: FAILED: %s\n' "$*" >&2
  exit 1
}

shopt -s nullglob
debs=("$build"/tolvera_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one tolvera_*.deb in $build (make package), found ${#debs[@]}"
deb=${debs[0]}

say "lintian $(basename "$deb")"
lintian --fail-on error "$deb" || fail "lintian reports errors"

# The mirror this machine's apt uses for bookworm, else Debian's own.
mirror=${MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{ print $2 }' |
    grep -v security | head -n 1 || true)
fi
if [ -z "$mirror" ]; then
  mirror=$(grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
    awk '$3 == "bookworm" { print $2; exit }' || true)
fi
mirror=${mirror:-http://deb.debian.org/debian}

work=$(mktemp -d /var/tmp/tolvera-package-check.XXXXXX)
root=$work/root
mounted=()
cleanup() {
  local m
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" 2>/dev/null || true
  done
  # Only remove the folder once nothing is mounted inside it any more.
  if ! grep -qF " $work/" /proc/mounts; then
    rm -rf "$work"
  else
    echo "package-check: $work still has mounts; left in place" >&2
  fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT

say "debootstrap --variant=minbase bookworm from $mirror (log: $work/debootstrap.log)"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -n 30 "$work/debootstrap.log" >&2
  fail "debootstrap failed"
}

mount -t proc proc "$root/proc" && mounted+=("$root/proc")
# A private terminal instance for apt's log (never the host's).
mkdir -p "$root/dev/pts"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" && mounted+=("$root/dev/pts")
mkdir -p "$root/dev/shm"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm" && mounted+=("$root/dev/shm")
cp /etc/resolv.conf "$root/etc/resolv.conf"
# No service is started inside the chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
cp "$deb" "$root/tmp/"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive HOME=/root "$@"; }

say "apt-get install ./$(basename "$deb")"
in_root apt-get update -q >"$work/apt.log" 2>&1 || {
  tail -n 30 "$work/apt.log" >&2
  fail "apt-get update failed"
}
in_root apt-get install -y -q "./tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1 || {
  tail -n 40 "$work/apt.log" >&2
  fail "apt-get install failed"
}
grep -E '^(The following NEW packages|[0-9]+ upgraded, [0-9]+ newly installed)' "$work/apt.log" |
  tail -n 1
grep -E '^Setting up tolvera ' "$work/apt.log" || fail "apt-get did not set up tolvera"

say "tolvera-lookup 35.6895 139.6917"
lookup=$(in_root tolvera-lookup 35.6895 139.6917) || fail "tolvera-lookup failed"
echo "$lookup"
grep -qx "mesh_code  533945252" <<<"$lookup" || fail "tolvera-lookup did not give 533945252"

# A table from a few 250 m cells of the open data's form: every cell of the tertiary squares
# around the example site, factor 1.2345.
say "tolvera-mktable, tolvera-mktable --check, tolvera-lookup --table"
{
  echo "# CODE, JCODE, AVS, ARV"
  for tertiary in 14 15 16 24 25 26 34 35 36; do
    for half in 1 2 3 4; do
      for quarter in 1 2 3 4; do
        echo "533945${tertiary}${half}${quarter},13101,300.0,1.2345"
      done
    done
  done
} >"$root/tmp/cells.csv"
in_root tolvera-mktable -o /tmp/500Mesh.dat /tmp/cells.csv || fail "tolvera-mktable failed"
in_root tolvera-mktable --check /tmp/500Mesh.dat || fail "tolvera-mktable --check failed"
lookup=$(in_root tolvera-lookup 35.6895 139.6917 --table /tmp/500Mesh.dat) ||
  fail "tolvera-lookup --table failed"
echo "$lookup"
grep -qx "factor     1.2345" <<<"$lookup" || fail "tolvera-lookup did not read 1.2345 from the table"

say "man tolvera-lookup (man-db added to the base system, as a desktop system has it)"
in_root apt-get install -y -q man-db >"$work/man-db.log" 2>&1 || fail "installing man-db failed"
in_root man -P cat tolvera-lookup >"$work/man.txt" 2>&1 || fail "man tolvera-lookup: $(cat "$work/man.txt")"
head -n 8 "$work/man.txt"

say "python3 -c 'import tolvera'"
if in_root dpkg -L tolvera | grep -q '/python3/'; then
  in_root python3 -c 'import tolvera; print("import tolvera: ok,", tolvera.__file__)' ||
    fail "import tolvera failed"
else
  echo "skipped: the package holds no Python module yet"
fi

say "the menu entry's command starts the window with its map page"
desktop=$(in_root dpkg -L tolvera | grep '^/usr/share/applications/.*\.desktop$' | head -n 1)
[ -n "$desktop" ] || fail "the package has no menu entry"
exec_line=$(sed -n 's/^Exec=//p' "$root$desktop" | head -n 1)
in_root useradd --create-home checker
checker=$(in_root id -u checker):$(in_root id -g checker)
# An ordinary user's window (inside a chroot Chromium cannot make its sandbox's namespaces).
# check-window.sh hands it the screen and the remote debugging port through the environment.
bash "$here/tests/install/check-window.sh" /usr/lib/tolvera/Tolvera.html \
  "$root/usr/lib/tolvera/Tolvera.html" \
  chroot --userspec="$checker" "$root" \
  env PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/home/checker QTWEBENGINE_DISABLE_SANDBOX=1 \
  $exec_line || fail "the window did not show its map page"

say "passed: $(basename "$deb") installs on a fresh Debian 12 and its programs run"
