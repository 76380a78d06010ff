#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, unpacks it into a scratch root and
# runs the installed programs' --help (lx40k-d's, and a refused option, with no display), and the
# installed lx40k against the installed simulator. Usage: tools/package-check.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/lx40k-d_*.deb | head -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
echo "package: $deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends"
# Publishing links Debian's MQTT client library.
grep -q 'libmosquitto1' <<<"$depends" || { echo "the package does not depend on libmosquitto1" >&2; exit 1; }
for f in usr/bin/lx40k-d usr/bin/lx40k usr/bin/lx40k-sim usr/share/applications/lx40k-d.desktop \
         usr/share/icons/hicolor/scalable/apps/lx40k-d.svg; do
  [ -e "$root/$f" ] || { echo "missing from the package: /$f" >&2; exit 1; }
done
"$root/usr/bin/lx40k-sim" --help >/dev/null
echo "installed lx40k-sim --help: ok"

# The window's options are answered before the window system starts: no display needed.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
help=$("${nodisplay[@]}" "$root/usr/bin/lx40k-d" --help) || {
  echo "installed lx40k-d --help with no display: status $?" >&2; exit 1; }
grep -q -- '--autosave' <<<"$help" || { echo "installed lx40k-d --help: no options listed" >&2; exit 1; }
echo "installed lx40k-d --help, no display: ok"
status=0
"${nodisplay[@]}" "$root/usr/bin/lx40k-d" --bogus >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "installed lx40k-d --bogus with no display: status $status, not 2" >&2; exit 1; }
echo "installed lx40k-d --bogus, no display: status 2"
# The command line needs no display either; it answers the simulated sensor.
cli=("${nodisplay[@]}" "$root/usr/bin/lx40k")
"${cli[@]}" --help | grep -q 'Exit status' || { echo "installed lx40k --help: no exit status listed" >&2; exit 1; }
status=0
"${cli[@]}" record --bogus >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "installed lx40k record --bogus: status $status, not 2" >&2; exit 1; }
"${cli[@]}" ports >/dev/null
link="$root/sensor"
"$root/usr/bin/lx40k-sim" --link "$link" >/dev/null 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -rf "$root"' EXIT
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done
serial=$("${cli[@]}" get serial --port "$link") || { echo "installed lx40k get serial: status $?" >&2; exit 1; }
[ "$serial" = S00042 ] || { echo "installed lx40k get serial: '$serial', not S00042" >&2; exit 1; }
kill $sim
echo "installed lx40k: --help, a refused option (2), ports, get serial from the simulator: ok"
for f in usr/bin/lx40k-d usr/bin/lx40k usr/bin/lx40k-sim; do
  # Stripped: no symbol table left (readelf comes with the compiler's binutils).
  ! readelf -S "$root/$f" | grep -q '\.symtab' || { echo "not stripped in the package: /$f" >&2; exit 1; }
  echo "/$f: stripped, $(stat -c %s "$root/$f") bytes"
done
