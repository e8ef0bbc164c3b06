#!/usr/bin/env bash
# Brings i18n/lumeko_en.ts (or the catalogue named as $1) up to date with the texts of the code
# and the dialog forms (lupdate): new texts arrive unfinished, texts gone from the code leave.
# Fill the new ones with Qt Linguist or by hand; the build compiles the catalogue (lrelease)
# into the resources. UiText is the lower layers' spelling of QCoreApplication::translate, LUMEKO_TEXT theirs of
# QT_TRANSLATE_NOOP.
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
mapfile -t sources < <(find app dialogs settings decor job engine platform text resources/ui i18n \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.ui' \) ! -name '*_test.cpp' ! -name '*_test_main.cpp' | sort)
# lupdate notes every class it does not know; they say nothing about the texts.
"$LUPDATE" -silent -locations none -no-obsolete -tr-function-alias translate+=UiText,translate+=UiTextCp932,QT_TRANSLATE_NOOP+=LUMEKO_TEXT \
  -source-language ja -target-language en "${sources[@]}" -ts "${1:-i18n/lumeko_en.ts}" \
  2> >(grep -v 'Ignoring definition of undeclared qualified class' >&2)
