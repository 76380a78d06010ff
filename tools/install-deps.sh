#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running LX40K-D need.
# Runs apt-get update only when something is missing. Needs root (uses sudo when not root).
# Extra package names given as arguments are installed as well.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev libqt5serialport5-dev libqt5charts5-dev
  libqt5svg5 xvfb xauth fonts-noto-cjk dpkg-dev clang-format
  qttools5-dev qttools5-dev-tools qttranslations5-l10n
  python3 # tst_recordformat reads the CSV records with Python's csv module
  poppler-utils # tst_commissioningreport reads the PDF reports back (pdftotext, pdftoppm)
  libmosquitto-dev # publishing to an MQTT broker
  mosquitto mosquitto-clients # the publishing suites start a broker of their own
  openssl # the publishing suites make their TLS certificates with it
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install as root: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
