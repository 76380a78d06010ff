#!/usr/bin/env bash
# Refreshes translations/lx40k-d_en.ts from the sources and forms: new texts come in unfinished,
# texts gone from the sources go. Fill in the English of the new entries (Qt Linguist or any
# editor) and commit the .ts; tools/check-translations.sh fails until every entry is done.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/translation-sources.sh
lupdate "${lupdate_options[@]}" "${translation_sources[@]}" -ts "$translation_file"
