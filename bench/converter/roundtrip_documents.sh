#!/usr/bin/env bash
# Real LaTeX documents imported and exported again, checked with the outside tools. Each
# document goes the user's road (bench_latex_roundtrip: the TeX import, an edit control,
# the LaTeX, XHTML and Word exports); then
#   - the source and the LaTeX export are compiled with their engine (pdflatex, or platex
#     and dvipdfmx), hyphenation off so that words compare: the export may have no more
#     errors than the source, must show every word the source's PDF shows (pdftotext)
#     and keep its page count within 5 %;
#   - pandoc reads the Word export: every formula of the document must be read as math;
#   - LibreOffice opens the Word export: every equation array must come back as one
#     (a stack), none as a matrix with an empty or unreadable cell;
#   - the formulas' TeX runs are listed by command.
# A table of the figures and a verdict per goal are printed.
#
#   bench/converter/roundtrip_documents.sh [BUILD_DIR] [DOCUMENT[:engine] ...]
#
# Without documents it takes the development set (the documents the mends were made
# on) and the held-out set (documents no test or mend was tuned to); KEEP=1 keeps the
# scratch folder and prints it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
shift || true
script=roundtrip_documents.sh
# shellcheck source-path=SCRIPTDIR source=../support/bench_common.sh
source "$root/bench/support/bench_common.sh"

bench_require_tools pdflatex platex dvipdfmx pdftotext pdfinfo pandoc soffice python3 iconv cmake ninja
bench_build_target bench_latex_roundtrip -DSAYVANE_BENCH=ON

docs=/usr/share/doc/texlive-doc
if (($# > 0)); then
  documents=("$@")
else
  documents=(
    # the development set (documents that compile with the packages installed here)
    "$docs/latex/amsmath/amsldoc.tex.gz:pdflatex"
    "$docs/latex/amsmath/subeqn.tex.gz:pdflatex"
    "$docs/latex/amsmath/testmath.tex.gz:pdflatex"
    "$docs/latex/psnfss/test/mathtest.tex:pdflatex"
    # the held-out set
    "$docs/latex/base/usrguide.tex.gz:pdflatex"
    "$docs/latex/base/fntguide.tex.gz:pdflatex"
    "$docs/latex/platex-tools/plextdelarray.tex.gz:platex"
    "@jlshort-math:platex"
    # documents of the editor's own with equation arrays (Word and LibreOffice)
    "$root/tests/fixtures/roundtrip/matrices-and-arrays.xml:platex"
    "$root/tests/fixtures/roundtrip/more-markup.xml:platex"
  )
fi

work=$(mktemp -d)
if [[ ${KEEP:-0} == 1 ]]; then
  echo "scratch folder: $work"
else
  trap 'rm -rf "$work"' EXIT
fi

# Compiles NAME.tex in FOLDER with ENGINE twice (references settle), going on past
# errors and with hyphenation off; the PDF is NAME.pdf.
compile() {
  local folder=$1 name=$2 engine=$3
  (
    cd "$folder"
    for _ in 1 2; do
      if [[ $engine == platex ]]; then
        timeout 300 platex -interaction=nonstopmode \
          "\\hyphenpenalty=10000 \\exhyphenpenalty=10000 \\input{$name}" >/dev/null 2>&1 </dev/null || true
      else
        timeout 300 pdflatex -interaction=nonstopmode \
          "\\hyphenpenalty=10000 \\exhyphenpenalty=10000 \\input{$name}" >/dev/null 2>&1 </dev/null || true
      fi
    done
    if [[ $engine == platex && -f $name.dvi ]]; then dvipdfmx -q "$name.dvi" >/dev/null 2>&1 || true; fi
  )
}

# "@jlshort-math": the chapter on mathematics of the Japanese "not so short
# introduction" (lshort-japanese, its sources in EUC-JP), made a document of its own in
# UTF-8 with the book's style files beside it.
make_jlshort_math() {
  local folder=$work/jlshort-src
  mkdir -p "$folder/doc"
  tar xzf "$docs/latex/lshort-japanese/jlshort-1.00.src.tar.gz" -C "$folder"
  local src=$folder/jlshort-1.00/src
  for sty in "$src"/*.sty; do iconv -f EUC-JP -t UTF-8 "$sty" >"$folder/doc/$(basename "$sty")"; done
  {
    printf '%s\n' '\documentclass[11pt,a4paper]{jbook}' '\usepackage{jlshort}' \
      '\usepackage{makeidx,shortvrb,latexsym,amsmath,amssymb}' '\begin{document}'
    iconv -f EUC-JP -t UTF-8 "$src/math.tex"
    printf '%s\n' '\end{document}'
  } >"$folder/doc/jlshort-math.tex"
  echo "$folder/doc/jlshort-math.tex"
}

failed=0
report=()
for entry in "${documents[@]}"; do
  path=${entry%:*}
  [[ $path == @jlshort-math ]] && path=$(make_jlshort_math)
  engine=${entry##*:}
  [[ $engine == "$path" ]] && engine=pdflatex
  name=$(basename "$path" .gz)
  name=${name%.tex}
  if [[ $path == *.xml || $path == *.oml ]]; then
    # A document of the editor's own: its LaTeX export alone is compiled.
    name=${name%.*}
    folder=$work/$name
    mkdir -p "$folder"
    if ! "$build/bin/bench_latex_roundtrip" "$path" "$folder" "$engine" >"$folder/runs.txt" 2>"$folder/roundtrip.log"; then
      echo "$name: the round trip failed:" >&2
      cat "$folder/roundtrip.log" >&2
      failed=1
      continue
    fi
    cp "$folder/$name-export.tex" "$folder/$name.tex"
    compile "$folder" "$name" "$engine"
    cp "$folder/$name.log" "$folder/$name-export.log"
    [[ -f $folder/$name.pdf ]] && cp "$folder/$name.pdf" "$folder/$name-export.pdf"
    report+=("$folder|$name|$engine")
    continue
  fi
  folder=$work/$name
  mkdir -p "$folder"
  if [[ $path == *.gz ]]; then zcat "$path" >"$folder/$name.tex"; else cp "$path" "$folder/$name.tex"; fi
  # Files the document reads beside itself (a package of the manual, pictures).
  for extra in "$(dirname "$path")"/*.sty "$(dirname "$path")"/*.sty.gz; do
    [[ -f $extra ]] || continue
    base=$(basename "$extra" .gz)
    if [[ $extra == *.gz ]]; then zcat "$extra" >"$folder/$base"; else cp "$extra" "$folder/$base"; fi
  done
  if ! "$build/bin/bench_latex_roundtrip" "$folder/$name.tex" "$folder" "$engine" >"$folder/runs.txt" 2>"$folder/roundtrip.log"; then
    echo "$name: the round trip failed:" >&2
    cat "$folder/roundtrip.log" >&2
    failed=1
    continue
  fi
  compile "$folder" "$name" "$engine"
  compile "$folder" "$name-export" "$engine"
  report+=("$folder|$name|$engine")
done

python3 - "${report[@]}" <<'PY' || failed=1
import collections, glob, os, re, subprocess, sys, zipfile

def words(pdf):
    if not os.path.exists(pdf):
        return collections.Counter()
    text = subprocess.run(["pdftotext", "-nopgbrk", "-enc", "UTF-8", pdf, "-"], capture_output=True, text=True).stdout
    for lig, letters in (("\ufb00", "ff"), ("\ufb01", "fi"), ("\ufb02", "fl"), ("\ufb03", "ffi"), ("\ufb04", "ffl")):
        text = text.replace(lig, letters)
    # Words of letters (Latin or Japanese); formulas' single letters and digits left out.
    return collections.Counter(w for w in re.findall(r"[A-Za-z\u3040-\u30ff\u4e00-\u9fff]{2,}", text))

def pages(pdf):
    if not os.path.exists(pdf):
        return 0
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    m = re.search(r"^Pages:\s+(\d+)", info, re.M)
    return int(m.group(1)) if m else 0

def errors(log):
    if not os.path.exists(log):
        return -1
    return sum(1 for line in open(log, encoding="latin-1") if line.startswith("!"))

def word_formulas(folder, name):
    docx = os.path.join(folder, name + ".docx")
    with zipfile.ZipFile(docx) as z:
        xml = z.read("word/document.xml").decode("utf-8")
    formulas = xml.count("<m:oMath>") + xml.count("<m:oMath ")
    arrays = xml.count("<m:eqArr>")
    native = subprocess.run(["pandoc", "-f", "docx", "-t", "native", docx], capture_output=True, text=True).stdout
    read = len(re.findall(r"\bMath\s+(InlineMath|DisplayMath)", native))
    return formulas, read, arrays

def libreoffice_arrays(folder, name):
    docx = os.path.join(folder, name + ".docx")
    out = os.path.join(folder, "lo")
    os.makedirs(out, exist_ok=True)
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + out + "/profile",
                    "--convert-to", "odt", "--outdir", out, docx], capture_output=True, timeout=600)
    odt = os.path.join(out, name + ".odt")
    if not os.path.exists(odt):
        return None, None
    stacks = broken = 0
    with zipfile.ZipFile(odt) as z:
        for entry in z.namelist():
            if not entry.endswith("content.xml") or entry == "content.xml":
                continue
            content = z.read(entry).decode("utf-8")
            m = re.search(r'<annotation encoding="StarMath 5.0">(.*?)</annotation>', content, re.S)
            if not m:
                continue
            formula = m.group(1)
            stacks += formula.count("stack{") + formula.count("stack {")
            if "\u00bf" in formula:
                broken += 1
    return stacks, broken

failed = False
print(f"{'document':22} {'engine':8} {'errors':>9} {'pages':>9} {'change':>7} {'lost words':>10} "
      f"{'formulas':>9} {'pandoc':>7} {'eqArr':>6} {'LO stack':>8} {'LO ¿':>5}")
for item in sys.argv[1:]:
    folder, name, engine = item.split("|")
    src_pdf, exp_pdf = os.path.join(folder, name + ".pdf"), os.path.join(folder, name + "-export.pdf")
    e0, e1 = errors(os.path.join(folder, name + ".log")), errors(os.path.join(folder, name + "-export.log"))
    p0, p1 = pages(src_pdf), pages(exp_pdf)
    change = (p1 - p0) / p0 * 100 if p0 else 0.0
    w0, w1 = words(src_pdf), words(exp_pdf)
    lost = {w: c - w1.get(w, 0) for w, c in w0.items() if w1.get(w, 0) < c}
    formulas, read, arrays = word_formulas(folder, name)
    stacks, broken = libreoffice_arrays(folder, name)
    print(f"{name:22} {engine:8} {e0:>4}->{e1:<4} {p0:>4}->{p1:<4} {change:>6.1f}% {sum(lost.values()):>10} "
          f"{formulas:>9} {read:>7} {arrays:>6} {str(stacks):>8} {str(broken):>5}")
    if lost:
        shown = sorted(lost.items(), key=lambda kv: -kv[1])[:12]
        print("    lost: " + ", ".join(f"{w} ({c})" for w, c in shown))
    runs = [l.split(": ", 1)[1].strip() for l in open(os.path.join(folder, "runs.txt")) if l.startswith("tex-run: ")]
    print("    formulas' TeX runs: " + " ".join(runs))
    if e1 > e0 or lost or abs(change) > 5 or read < formulas or (stacks is not None and (stacks < arrays or broken)):
        failed = True
print("goals (no more errors, every word, pages within 5 %, pandoc reads every formula, "
      "LibreOffice opens every equation array): " + ("NOT met" if failed else "met"))
sys.exit(1 if failed else 0)
PY
exit "$failed"
