#!/usr/bin/env bash
# Installs Halvory into a temporary prefix and builds its Debian package, then checks what a
# desktop and a package manager read, and that the installed program finds its scanner and its
# interface. Usage: packaging_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/halvory-packaging-XXXXXX)
# A scan the program started may still be writing its list; it finishes on its own.
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work" 2>/dev/null || true' EXIT
prefix=$work/usr

fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --strip > /dev/null
desktop-file-validate "$prefix/share/applications/org.halvory.Halvory.desktop" \
  || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/org.halvory.Halvory.metainfo.xml" \
  || fail "the AppStream metadata does not validate"
grep -q 'glob pattern="\*.halvory"' "$prefix/share/mime/packages/org.halvory.Halvory.xml" \
  || fail "the project file type is not declared"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > /dev/null)
package=$(ls "$work"/package/halvory_*_amd64.deb)
contents=$(dpkg-deb -c "$package")
for file in ./usr/bin/Halvory ./usr/bin/halvory-cli ./usr/libexec/halvory/HalvoryPluginScanner \
    "./usr/share/halvory/Open Source Licenses.html" \
    ./usr/share/applications/org.halvory.Halvory.desktop \
    ./usr/share/icons/hicolor/scalable/apps/org.halvory.Halvory.svg \
    ./usr/share/mime/packages/org.halvory.Halvory.xml \
    ./usr/share/metainfo/org.halvory.Halvory.metainfo.xml; do
  grep -qF "$file" <<< "$contents" || fail "the package lacks $file"
done
dpkg-deb -f "$package" Depends | grep -q "libqt6quick6" \
  || fail "the package's dependencies do not come from the libraries it links"

# The installed program, started from the prefix: its window loads and its scan starts the
# scanner from the libexec folder.
mkdir -p "$work/home"
HOME=$work/home QT_QPA_PLATFORM=offscreen QT_QUICK_CONTROLS_STYLE=Basic \
  "$prefix/bin/Halvory" > "$work/log" 2>&1 &
pid=$!
scanner="executing IPC command: $prefix/libexec/halvory/HalvoryPluginScanner"
for _ in $(seq 1 300); do
  if grep -q "main window shown" "$work/log" && grep -qF "$scanner" "$work/log"; then
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "main window shown" "$work/log" || { cat "$work/log"; fail "the window did not load"; }
grep -qF "$scanner" "$work/log" || { cat "$work/log"; fail "the scanner was not found"; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the program exited with status $status"
grep -q "application about to exit with status code 0" "$work/log" || fail "no clean exit"
echo "packaging checks passed"
