#!/usr/bin/env bash
# qmllint finds nothing to report in any QML file of the interface, the built-in effects' editor
# included: any message it prints, warning or information, fails the test.
# Usage: qml_lint_test.sh QMLLINT QT_QML_DIR MODULES_DIR QML_DIR
#   QT_QML_DIR   Qt's own QML modules
#   MODULES_DIR  the build's QML modules (Vexal.ViewModels, Vexal.Views)
#   QML_DIR      app/qml
set -euo pipefail
qmllint=$1 qt_qml=$2 modules=$3 qml=$4

for module in ViewModels Views; do
  [[ -f $modules/Vexal/$module/qmldir ]] || { echo "FAILED: no Vexal.$module in $modules" >&2; exit 1; }
done

# Debian's Qt5Compat.GraphicalEffects names type information for its private module that the
# package does not ship. qmllint 6.4 reports that without a line, so no comment in a file can
# disable it: the files importing the module are checked without import warnings.
files=() without_import_warnings=()
while IFS= read -r file; do
  if grep -q '^import Qt5Compat\.GraphicalEffects$' "$file"; then
    without_import_warnings+=("$file")
  else
    files+=("$file")
  fi
done < <(find "$qml" -name '*.qml' | sort)
((${#files[@]} > 0)) || { echo "FAILED: no QML files in $qml" >&2; exit 1; }

failed=0
# Runs qmllint with the given options over the given files; only the given import paths count,
# neither the working folder nor the user's environment.
lint() {
  local report status=0
  report=$(env -u QML_IMPORT_PATH -u QML2_IMPORT_PATH \
    "$qmllint" --bare -I "$qt_qml" -I "$modules" "$@" 2>&1) || status=$?
  if [[ -n $report || $status -ne 0 ]]; then
    printf '%s\n' "$report"
    echo "FAILED: qmllint reported the above (exit status $status)" >&2
    failed=1
  fi
}
lint "${files[@]}"
((${#without_import_warnings[@]} == 0)) || lint --import disable "${without_import_warnings[@]}"
((failed == 0)) || exit 1
echo "qmllint: $((${#files[@]} + ${#without_import_warnings[@]})) files, nothing to report"
