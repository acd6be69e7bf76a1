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
# Pedantic notes are printed but only the stricter issues fail it: the component's ID keeps its
# capital, as the desktop entry's and the icon's names do.
appstreamcli validate --pedantic --strict --no-net \
  "$prefix/share/metainfo/org.halvory.Halvory.metainfo.xml" \
  || fail "the AppStream metadata does not validate"
grep -q '<release version="[0-9.]*" date="[0-9-]*"' \
  "$prefix/share/metainfo/org.halvory.Halvory.metainfo.xml" || fail "no dated release"
grep -q '^Exec=Halvory --new$' "$prefix/share/applications/org.halvory.Halvory.desktop" \
  || fail "the desktop entry has no New Project action"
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
    ./usr/share/metainfo/org.halvory.Halvory.metainfo.xml \
    ./usr/share/doc/halvory/copyright ./usr/share/doc/halvory/changelog.gz \
    ./usr/share/man/man1/Halvory.1.gz ./usr/share/man/man1/halvory-cli.1.gz \
    ./usr/share/bash-completion/completions/halvory-cli; do
  grep -qF " $file" <<< "$contents" || fail "the package lacks $file"
done
dpkg-deb -f "$package" Depends | grep -q "libqt6quick6" \
  || fail "the package's dependencies do not come from the libraries it links"
[ "$(dpkg-deb -f "$package" Description | wc -l)" -ge 4 ] || fail "no extended description"
dpkg-deb -f "$package" Recommends | grep -q "qt6-xdgdesktopportal-platformtheme" \
  || fail "the desktop's file chooser is not recommended"

# What Debian's own checker says: nothing at error or warning level, with no overrides.
lintian --fail-on error,warning --tag-display-limit 0 "$package" > "$work/lintian" 2>&1 \
  || { cat "$work/lintian"; fail "lintian reports errors or warnings"; }
! grep -E '^[EW]: ' "$work/lintian" || fail "lintian reports errors or warnings"
! grep -qF ./usr/share/lintian/overrides <<< "$contents" || fail "the package overrides lintian"

# The packaged pages render without a warning and cover the options and exit codes.
mkdir "$work/extracted"
dpkg-deb -x "$package" "$work/extracted"
for page in "$work"/extracted/usr/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
done
halvory_page=$(MANWIDTH=200 man -l "$work/extracted/usr/share/man/man1/Halvory.1.gz" 2> /dev/null)
cli_page=$(MANWIDTH=200 man -l "$work/extracted/usr/share/man/man1/halvory-cli.1.gz" 2> /dev/null)
for option in $("$prefix/bin/Halvory" --help | grep -oE -- '--[a-z-]+' | sort -u); do
  grep -qF -- "$option" <<< "$halvory_page" || fail "Halvory(1) lacks $option"
done
for option in $("$prefix/bin/halvory-cli" --help | grep -oE -- '--[a-z-]+' | sort -u); do
  grep -qF -- "$option" <<< "$cli_page" || fail "halvory-cli(1) lacks $option"
done
readme=$(dirname "$0")/../../README.md
for code in $(sed -n 's/^| \([0-9]\+\) | .*/\1/p' "$readme"); do
  grep -qE "^ {7}$code\b" <<< "$cli_page" || fail "halvory-cli(1) lacks exit code $code"
done
for file in known_plugins.xml plugins_crashed_during_scan.txt halvory_recent_files.txt \
    "Auto Saves" Recordings .halvory.autosave; do
  grep -qF "$file" <<< "$halvory_page" || fail "Halvory(1) does not name $file"
done
version=$(dpkg-deb -f "$package" Version)
[ "$("$prefix/bin/Halvory" --version | head -1)" = "Halvory $version" ] \
  || fail "Halvory --version does not match the package's version $version"

# The completion, as bash-completion loads it: commands, then projects.
mkdir "$work/completion"
touch "$work/completion/Show.halvory" "$work/completion/notes.txt"
completions=$(cd "$work/completion" && bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  complete_words() {
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _halvory_cli halvory-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    echo "${COMPREPLY[*]}"
  }
  complete_words halvory-cli ""
  complete_words halvory-cli info ""
  complete_words halvory-cli export a.halvory b.mp3 --f' \
  _ "$work/extracted/usr/share/bash-completion/completions/halvory-cli")
[ "$completions" = $'info export recover tighten help\nShow.halvory\n--format' ] \
  || fail "the completion offered: $completions"

# apt would install it: its dependencies are there to be had.
apt-get install --simulate --reinstall "$package" 2>&1 | grep -q '^Inst halvory ' \
  || fail "apt would not install the package"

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
