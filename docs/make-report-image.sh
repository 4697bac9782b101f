#!/usr/bin/env bash
# Makes docs/report-page.png, the report page the README shows: a 3-site report written by
# tolvera-report against the loopback fake hazard service (bench/ReportBench.cpp --sample), its
# first site's page (the PDF's second; the first is the summary) rendered by pdftoppm.
#   make-report-image.sh BUILD_DIR        (or: make report-image)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
docs=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/report-benchmark" "$build/bin/tolvera-report" --sample "$work/sample.pdf"
pdftoppm -png -r 72 -f 2 -l 2 -singlefile "$work/sample.pdf" "$work/page"
cp "$work/page.png" "$docs/report-page.png"
echo "make-report-image: wrote $docs/report-page.png ($(stat -c %s "$docs/report-page.png") bytes)"
