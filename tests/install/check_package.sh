#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package installed into a temporary root: it holds what an
# installation should, its dependencies were found, and its kwel-decode runs,
# decodes a capture as the tested build does, and finds its network part.
#
#   check_package.sh PACKAGE_DIR VERSION DESKTOP_ID CAPTURE CSV_LINES REFERENCE_DECODER
set -euo pipefail
package_dir=$1 version=$2 id=$3 capture=$4 csv_lines=$5 reference=$6

fail() {
  echo "check_package: $*" >&2
  exit 1
}

deb="$package_dir/kwel-viewer_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package $deb: run 'make package' first"

depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libqt6core6 libqt6widgets6 libqt6network6 libqt6serialport6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

for file in usr/bin/kwel-viewer usr/bin/kwel-decode usr/libexec/kwel-viewer/kwel-decode-network \
    usr/share/man/man1/kwel-decode.1.gz usr/share/man/man1/kwel-viewer.1.gz \
    "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
    "usr/share/mime/packages/$id.xml" "usr/share/icons/hicolor/scalable/apps/$id.svg" \
    "usr/share/icons/hicolor/48x48/apps/$id.png" "usr/share/icons/hicolor/128x128/apps/$id.png" \
    "usr/share/icons/hicolor/256x256/apps/$id.png" \
    usr/share/doc/kwel-viewer/copyright usr/share/doc/kwel-viewer/changelog.gz \
    usr/share/doc/kwel-viewer/examples/limits.example.csv; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done

decoder="$root/usr/bin/kwel-decode"
[ "$("$decoder" --version)" = "kwel-decode $version" ] || fail "kwel-decode --version: $("$decoder" --version)"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/kwel-viewer" --version | grep -qF " $version" ||
  fail "kwel-viewer --version does not show $version"

export LC_ALL=C
"$decoder" --csv "$root/installed.csv" "$capture" || fail "kwel-decode exited with $?"
lines=$(wc -l <"$root/installed.csv")
[ "$lines" -eq "$csv_lines" ] || fail "the CSV has $lines lines, not $csv_lines"
"$reference" --csv "$root/built.csv" "$capture" 2>/dev/null || fail "the tested build's kwel-decode failed"
cmp -s "$root/installed.csv" "$root/built.csv" || fail "the installed kwel-decode writes another CSV"

# --live runs in the installed kwel-decode-network: against a loopback port
# that nothing listens on it says so, rather than that it is missing.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
live_log=$("$decoder" --live "127.0.0.1:$port" 2>&1 >/dev/null) && fail "kwel-decode --live to a closed port exited with 0"
[[ $live_log == *"Could not connect to 127.0.0.1:$port: Connection refused"* ]] ||
  fail "the installed kwel-decode --live: $live_log"

command -v appstreamcli >/dev/null || fail "appstreamcli is not installed: scripts/install-deps installs it"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree failed"

# Debian's own checks of a package: no error. Warnings kept on purpose are
# named in the README.
command -v lintian >/dev/null || fail "lintian is not installed: scripts/install-deps installs it"
lintian --fail-on error --no-tag-display-limit "$deb" || fail "lintian found errors in $deb"
echo "check_package: $deb is good"
