#!/usr/bin/env bash
# Installs every Debian package Lumeko needs to build, run and package it; with --test also
# what the test suite and the benchmarks use (GoogleTest, Google Benchmark, CUPS, poppler,
# qpdf, the Japanese manual pages for the corpus, paps, enscript and cups-filters' texttopdf
# for the side-by-side benchmark, valgrind and strace for the start-up benchmark, cairo for
# the PDF writer's comparison, the package test's validators and man). One package a line.
# The font tests print with Noto CJK (OpenType/CFF), Symbola (monochrome symbols) and Noto
# Color Emoji (colour only, never embedded).
set -euo pipefail
packages=(
  g++
  cmake
  ninja-build
  pkg-config
  qt6-base-dev
  qt6-base-dev-tools
  libgl-dev
  libsqlite3-dev
  fonts-ipafont-mincho
  fonts-ipafont-gothic
  fontconfig
  cups-client
  libcups2-dev
  libharfbuzz-dev
  libdeflate-dev
  libuchardet-dev
  qt6-translations-l10n
  # the English catalogue: lrelease at build time, lupdate for scripts/update-translations.sh
  qt6-tools-dev
  qt6-l10n-tools
  xdg-utils
  # cpack -G DEB: the package's library dependencies (dpkg-shlibdeps), the manual pages
  dpkg-dev
  file
  gzip
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(
    libgtest-dev
    libgmock-dev
    googletest
    libbenchmark-dev
    poppler-utils
    cups
    cups-bsd
    cups-filters
    manpages-ja
    paps
    enscript
    valgrind
    strace
    time
    xvfb
    xauth
    qpdf
    libcairo2-dev
    libfreetype-dev
    debian-faq-ja
    clang
    libclang-rt-14-dev
    openbox
    # scripts/package-test.sh: the validators, man to render the manual pages
    appstream
    desktop-file-utils
    man-db
    lintian
    fonts-noto-cjk
    fonts-symbola
    fonts-noto-color-emoji
  )
fi
SUDO=""
if [[ "$(id -u)" != 0 ]]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
