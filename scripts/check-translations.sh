#!/usr/bin/env bash
# Fails when a text of the code or of the dialog forms has no English: lupdate over the sources
# into a copy of i18n/lumeko_en.ts must leave the copy as committed (no text new or gone) and
# the catalogue must hold no unfinished translation.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-ts.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp i18n/lumeko_en.ts "$work/lumeko_en.ts"
bash scripts/update-translations.sh "$work/lumeko_en.ts"
status=0
if ! diff -u i18n/lumeko_en.ts "$work/lumeko_en.ts"; then
  echo "i18n/lumeko_en.ts is not up to date with the code: run scripts/update-translations.sh" >&2
  status=1
fi
unfinished=$(grep -c 'type="unfinished"' "$work/lumeko_en.ts" || true)
if ((unfinished)); then
  echo "$unfinished texts have no English yet:" >&2
  grep -B2 'type="unfinished"' "$work/lumeko_en.ts" | grep '<source>' >&2
  status=1
fi
exit $status
