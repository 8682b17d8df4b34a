#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the system needs.
# This is the one place where a dependency is added. Idempotent: when everything is
# present it only asks dpkg and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev            # libFuzzer for tests/fuzz
  # test and benchmark frameworks; node and npm for bench/speech/compare_sre.sh and the
  # KaTeX oracle of tests/texinterp (installed into the build tree by its CMake)
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nodejs npm
  # the TeX interpreter's documents and oracles: TeX Live's sample2e.tex and small2e.tex,
  # amsmath's testmath.tex (documentation package), pandoc for bench/texinterp/compare_pandoc.sh
  # and for tests/word, which reads the Word documents back
  texlive-latex-base texlive-latex-base-doc pandoc
  default-jre-headless                # the Nu Html Checker (npm vnu-jar) of tests/converter
  chromium                            # pages of the HTML export opened headless for a screenshot
  # the LaTeX export compiled by the converter tests: platex, dvipdfmx, pdflatex, pdftotext
  texlive-lang-japanese texlive-latex-extra texlive-latex-recommended poppler-utils
  # bench/converter/roundtrip_documents.sh: LibreOffice opens the Word export's formulas
  libreoffice-writer-nogui libreoffice-math-nogui
  # Unified English Braille export: liblouis and its tables; lou_translate is the tests' oracle
  liblouis-dev liblouis-bin liblouis-data
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev
  qt6-translations-l10n               # Qt's own texts (the file dialogs' buttons) in Japanese
  libemf2svg-dev                      # enhanced metafiles drawn through SVG (image kit)
  libxml2-dev libicu-dev libboost-dev
  zlib1g-dev unzip                    # the Word writer's ZIP package; unzip checks it in tests/word
  libmecab-dev mecab-naist-jdic mecab-utils   # kanji readings for Japanese braille
  # speech: the screen reader's daemon and its engine, and espeak-ng for WAV output
  speech-dispatcher speech-dispatcher-espeak-ng libspeechd-dev espeak-ng libespeak-ng-dev
  # fonts used for layout and drawing (mathematics, Japanese, everything else)
  fonts-noto-cjk fonts-stix fonts-dejavu-core fontconfig
  # the shell layer: files, folders and links opened with the desktop (xdg-open, xdg-mime)
  xdg-utils
  # "/REG": the MIME database and the desktop entries' cache refreshed after registering
  shared-mime-info desktop-file-utils
  # the real-window test: a virtual X server, keys typed into it, xwd for its screenshot
  xvfb xdotool x11-apps
  # the real-window test of the window's place: a window manager that frames the window
  openbox x11-utils                   # xwininfo and xprop read the window and the manager
  # the accessibility test: a private session bus, the AT-SPI bus and registry, and
  # pyatspi, through which the test reads the document as a screen reader does; Orca,
  # run without sound, whose debug log says what it would speak
  dbus-daemon at-spi2-core python3-pyatspi orca
)

# A package counts as present when an installed package provides it too: a Node.js
# build that bundles npm provides npm and conflicts with the separate npm package.
provided=" $(dpkg-query -W -f='${Status}\t${Provides}\n' 2>/dev/null |
  awk -F'\t' '$1 == "install ok installed" { print $2 }' | sed 's/([^)]*)//g; s/,/ /g' | tr -s ' \n' '  ') "

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && [[ $provided != *" $p "* ]]; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
