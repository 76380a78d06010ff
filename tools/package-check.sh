#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, unpacks it into a scratch root and
# runs the installed simulator's --help. Usage: tools/package-check.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/lx40k-d_*.deb | head -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
echo "package: $deb"
dpkg-deb -f "$deb" Depends
for f in usr/bin/lx40k-d usr/bin/lx40k-sim usr/share/applications/lx40k-d.desktop \
         usr/share/icons/hicolor/scalable/apps/lx40k-d.svg; do
  [ -e "$root/$f" ] || { echo "missing from the package: /$f" >&2; exit 1; }
done
"$root/usr/bin/lx40k-sim" --help >/dev/null
echo "installed lx40k-sim --help: ok"
