#!/usr/bin/env bash
# Opening a 500-page PDF to its first page through the whole program, as a person does from the
# console (Files tab, tap the PDF: the viewer opens the document and shows page 1), against
# `qpdf --show-npages` on the same file (the same work: the file parsed and its page tree
# read), and against `pdftoppm` rendering page 1 (what a viewer that draws does). The program's
# own start and the Files tab are taken out by a run that only shows the tab. Best of five runs
# of each, alternating. Checks that the viewer showed the document.
# Usage: bench/pdf_open_bench.sh
set -euo pipefail
source "$(dirname "$0")/lib/prepare.sh"
build_bench corvanella
program="$bench_build/app/corvanella"

make_work_folder
mkdir -p "$work/home/Documents"
python3 - "$work/raw.pdf" <<'PY'
import sys
pages = 500
objects = ["<< /Type /Catalog /Pages 2 0 R >>",
           "<< /Type /Pages /Kids [%s] /Count %d >>" % (
               " ".join("%d 0 R" % (4 + 2 * i) for i in range(pages)), pages),
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
for i in range(pages):
    text = "BT /F1 24 Tf 72 720 Td (Page %d) Tj ET" % (i + 1)
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                   "/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % (5 + 2 * i))
    objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text))
out, offsets = b"%PDF-1.4\n", []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n%s\nendobj\n" % (number, body.encode())
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY
qpdf "$work/raw.pdf" "$work/home/Documents/book.pdf"
echo "test file: $(qpdf --show-npages "$work/home/Documents/book.pdf") pages, $(stat -c %s "$work/home/Documents/book.pdf") bytes"

program_run() {
  printf '%s\n' "$@" >"$work/script"
  local TIMEFORMAT='%R'
  { time "$program" --home "$work/home" --script "$work/script" >"$work/out" 2>&1; } 2>&1
}
seconds() { local TIMEFORMAT='%R'; { time "$@" >/dev/null 2>&1; } 2>&1; }
best() { sort -g | head -1; }

for _ in 1 2 3 4 5; do
  program_run 'tap "Files"' 'tap "book.pdf"' >>"$work/open"
  grep -q 'label "book.pdf"' "$work/out" || { echo "the viewer did not open the PDF" >&2; exit 1; }
  program_run 'tap "Files"' >>"$work/tab"
  seconds qpdf --show-npages "$work/home/Documents/book.pdf" >>"$work/qpdf"
  seconds pdftoppm -f 1 -l 1 -r 72 -png "$work/home/Documents/book.pdf" "$work/page" >>"$work/render"
done
awk -v open="$(best <"$work/open")" -v tab="$(best <"$work/tab")" \
    -v qpdf="$(best <"$work/qpdf")" -v render="$(best <"$work/render")" 'BEGIN {
  printf "500-page PDF to its first page: %.3f s (program run %.3f s less %.3f s for the tab alone)\n",
         open - tab, open, tab
  printf "qpdf --show-npages %.3f s; pdftoppm page 1 %.3f s\n", qpdf, render }'
