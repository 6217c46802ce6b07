#!/usr/bin/env bash
# Builds the Debian packages with CPack, checks the installed files and the
# packages as Debian's tools would, and runs the programs from the unpacked
# packages. Usage: scripts/package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:-build}")
out="$build/packages"
rm -rf "$out" && mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "$out"/*.deb; do dpkg-deb -x "$deb" "$root"; done

desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net --explain "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null

# No error from lintian; its warnings are listed.
lintian --tag-display-limit 0 "$out"/*.deb | tee "$out/lintian.txt" || true
if grep -q '^E:' "$out/lintian.txt"; then
    echo "lintian found errors" >&2
    exit 1
fi

"$root/usr/bin/r3lo" --version
"$root/usr/bin/r3lo-service" --help | head -n 1
for file in usr/share/r3lo/Person.jpg usr/share/r3lo/Group.jpg usr/lib/udev/rules.d/69-r3lo.rules \
    usr/share/icons/hicolor/scalable/apps/com.r3lo.Companion.svg usr/lib/systemd/system/r3lo-service.service \
    usr/share/man/man1/r3lo.1.gz usr/share/man/man1/r3lo-service.1.gz usr/share/man/man1/r3lo-demo.1.gz; do
    [[ -e "$root/$file" ]] || { echo "missing from the packages: $file" >&2; exit 1; }
done
echo "packages checked: $out"
