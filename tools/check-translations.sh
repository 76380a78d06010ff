#!/usr/bin/env bash
# Fails when the committed translation is out of date with the sources (a text was added,
# changed or removed and tools/update-translations.sh was not run) or any entry lacks its
# English, so that a new text without a translation turns CI red.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/translation-sources.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fresh="$work/$(basename "$translation_file")"
cp "$translation_file" "$fresh"
lupdate -silent "${lupdate_options[@]}" "${translation_sources[@]}" -ts "$fresh"
failed=0
if ! diff -u "$translation_file" "$fresh"; then
  echo "check-translations: $translation_file is out of date; run tools/update-translations.sh" >&2
  failed=1
fi
# Unfinished, empty or left-over entries, with the line of each.
if grep -n -E 'type="(unfinished|vanished|obsolete)"|<translation>\s*</translation>|<numerusform>\s*</numerusform>|<translation/>|<numerusform/>' "$fresh"; then
  echo "check-translations: the entries above have no finished English" >&2
  failed=1
fi
report=$(lrelease "$fresh" -qm "$work/check.qm")
echo "$report"
if ! grep -q ' 0 unfinished)' <<<"$report" || grep -q 'Ignored' <<<"$report"; then
  echo "check-translations: lrelease reports unfinished or untranslated entries" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "check-translations: $translation_file complete and up to date"
exit "$failed"
