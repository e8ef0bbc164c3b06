#!/usr/bin/env bash
# The package as a user or a distribution gets it: a user build without tests (as the README's
# first command makes it), `cpack -G DEB`, the package's control data and contents, lintian, the
# changelog, the desktop entry, the metainfo, the manual pages and the completions checked with
# the system's own validators, then the package installed with dpkg into a throwaway root and its `lumeko /q`
# printing the sample there. Nothing outside the build folder and a private temporary folder
# changes.
#
#   package-test.sh [BUILD_DIR]     default build-pkg (configured with BUILD_TESTING=OFF)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
BUILD_DIR=${1:-build-pkg}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$src/$BUILD_DIR" ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "package-test: FAILED: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "package-test: ok: $*"; }

version=$(sed -nE 's/^project\(Lumeko VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
id=$(sed -nE 's/^set\(LUMEKO_APP_ID ([^)]+)\)/\1/p' CMakeLists.txt)

# The user build: no tests, no benchmarks, no GoogleTest (the include checks of the folders,
# lumeko_<folder>_folder, still run).
BUILD_DIR=$BUILD_DIR bash scripts/build.sh -DBUILD_TESTING=OFF
if grep -qE '^BUILD_TESTING:BOOL=OFF' "$BUILD_DIR/CMakeCache.txt" &&
  ! ninja -C "$BUILD_DIR" -t targets all | grep -vE '_folder(_layers)?:' | grep -qE '(_tests|_bench|gtest)'; then
  pass "user build without tests or benchmarks"
else
  fail "the user build builds tests or benchmarks"
fi

# The package.
rm -f "$BUILD_DIR"/lumeko_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; exit 1; }
deb=$(ls "$BUILD_DIR"/lumeko_"$version"_*.deb)
pass "cpack -G DEB made $(basename "$deb")"

# Control data: name, version, licence-bearing metadata, and the dependencies: the libraries'
# packages from dpkg-shlibdeps, the fonts and the CUPS client named by the build.
info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == lumeko && $(field Version) == "$version" ]] || fail "Package/Version: $(field Package) $(field Version)"
[[ -n $(field Maintainer) && -n $(field Homepage) && -n $(field Description) ]] || fail "Maintainer, Homepage or Description missing"
depends=$(field Depends)
for dep in 'libc6 (>=' 'libqt6widgets6 (>=' 'libqt6printsupport6 (>=' 'libcups2 (>=' 'libharfbuzz-subset0' \
  'libdeflate0' 'libsqlite3-0' cups-client fonts-ipafont-gothic fonts-ipafont-mincho; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
[[ $(field Recommends) == *xdg-utils* ]] || fail "Recommends lacks xdg-utils"
# Every dependency is one the distribution can satisfy (simulated, nothing is installed).
if apt-get -s -o Debug::NoLocking=1 install "$deb" >"$work/apt.log" 2>&1 && grep -q '^Inst lumeko ' "$work/apt.log"; then
  pass "apt can satisfy the dependencies: $(grep -c '^Inst ' "$work/apt.log") package(s) to install"
else
  cat "$work/apt.log" >&2
  fail "apt cannot satisfy the package's dependencies"
fi
pass "control: $(grep -E '^ (Package|Version|Installed-Size):' <<<"$info" | tr -s ' ' | tr '\n' ' ')"

# Contents: owned by root, everything below /usr, and nothing of the tests or the build.
dpkg-deb -c "$deb" >"$work/contents"
expected=(
  ./usr/bin/lumeko
  ./usr/bin/lumeko-inspect
  "./usr/share/applications/$id.desktop"
  "./usr/share/metainfo/$id.metainfo.xml"
  "./usr/share/icons/hicolor/48x48/apps/$id.png"
  "./usr/share/icons/hicolor/256x256/apps/$id.png"
  "./usr/share/icons/hicolor/scalable/apps/$id.svg"
  ./usr/share/man/man1/lumeko.1.gz
  ./usr/share/man/man1/lumeko-inspect.1.gz
  ./usr/share/bash-completion/completions/lumeko
  ./usr/share/bash-completion/completions/lumeko-inspect
  ./usr/share/doc/lumeko/copyright
  ./usr/share/doc/lumeko/changelog.gz
  ./usr/share/doc/lumeko/help/index.html
)
for path in "${expected[@]}"; do
  grep -qE " ${path//./\\.}$" "$work/contents" || fail "the package lacks $path"
done
awk '{print $2}' "$work/contents" | grep -vx 'root/root' | sed 's/^/owner: /' | grep . && fail "files not owned by root"
awk '{print $6}' "$work/contents" | grep -vE '^\./(usr/?.*)?$' | sed 's/^/outside \/usr: /' | grep . && fail "files outside /usr"
grep -E '_test|_bench|gtest|/include/|\.a$|/local/' "$work/contents" && fail "test, build or development files in the package"
grep -E ' \./usr/bin/.' "$work/contents" | grep -vq '^-rwxr-xr-x' && fail "a program is not mode 0755"
pass "contents: $(wc -l <"$work/contents") entries"

# Installed with dpkg into a throwaway root (as root; else unpacked as dpkg would). The root
# holds only this package, so its dependencies are those of the machine.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
if [[ $(id -u) == 0 ]]; then
  dpkg --root="$root" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }
  status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status} ${Version}' lumeko)
  [[ $status == "install ok installed $version" ]] || fail "dpkg status: $status"
  pass "dpkg -i into a throwaway root: $status"
else
  dpkg-deb -x "$deb" "$root"
  pass "dpkg-deb -x into a throwaway root (not root: dpkg -i needs it)"
fi

# Debian's own checks of the package, and its changelog's newest entry is this version.
if lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
  pass "lintian: $(grep -cE "^[EWIPX]: " "$work/lintian.log" || true) tag(s)"
else
  cat "$work/lintian.log" >&2
  fail "lintian"
fi
zcat "$root/usr/share/doc/lumeko/changelog.gz" >"$work/changelog"
[[ $(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) == "$version" ]] || fail "the changelog's version: $(dpkg-parsechangelog -l "$work/changelog" 2>&1)"

# The system's validators on the installed files.
appstreamcli validate --no-net --strict "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 &&
  pass "appstreamcli validate" || { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
appstreamcli validate-tree --no-net "$root/usr" >"$work/astree.log" 2>&1 &&
  pass "appstreamcli validate-tree (metainfo, desktop entry and icons together)" || { cat "$work/astree.log" >&2; fail "appstreamcli validate-tree"; }
desktop-file-validate "$root/usr/share/applications/$id.desktop" >"$work/desktop.log" 2>&1 && [[ ! -s $work/desktop.log ]] &&
  pass "desktop-file-validate" || { cat "$work/desktop.log" >&2; fail "desktop-file-validate"; }
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "the desktop entry's icon is not $id"
[[ $(sed -n 's/^Categories=//p' "$root/usr/share/applications/$id.desktop" | tr ';' '\n' |
  grep -cxE '(AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility)') == 1 ]] ||
  fail "the desktop entry has not exactly one main category"

# The manual pages render without a warning, and man finds them by name.
for page in lumeko lumeko-inspect; do
  text=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>"$work/man.err" | col -b)
  if [[ -s $work/man.err ]] || ! grep -q '^NAME' <<<"$text" || ! grep -q "Lumeko $version" <<<"$text"; then
    cat "$work/man.err" >&2
    fail "man $page"
  fi
done
[[ $(MANPATH="$root/usr/share/man" man -w lumeko) == "$root/usr/share/man/man1/lumeko.1.gz" ]] || fail "man -w lumeko"
MANPATH="$root/usr/share/man" MANWIDTH=80 man lumeko 2>/dev/null | col -b | grep -q 'LUMEKO_HOME' || fail "man lumeko"
pass "man lumeko, man lumeko-inspect"

# The completions: each defines its command's completion, and the inspector's completes an
# option's name and the encodings.
complete_words() {
  bash -c '_filedir() { :; }; source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    "$(complete -p "$1" | sed -E "s/.*-F ([^ ]+) .*/\1/")"; echo "${COMPREPLY[*]}"' _ \
    "$root/usr/share/bash-completion/completions/$1" "${@:2}"
}
[[ $(complete_words lumeko lumeko --he) == --help ]] || fail "completion of lumeko --he"
[[ $(complete_words lumeko-inspect lumeko-inspect co) == count ]] || fail "completion of lumeko-inspect co"
[[ $(complete_words lumeko-inspect lumeko-inspect rows --enc) == --encoding ]] || fail "completion of --enc"
[[ $(complete_words lumeko-inspect lumeko-inspect rows --encoding u) == "utf-8 utf8" ]] || fail "completion of the encodings"
pass "bash completion"

# The installed programs run from the throwaway root: the versions, then the main job on the
# sample with a fresh configuration and no printer (no scheduler), so on the PDF printer.
[[ $("$root/usr/bin/lumeko" --version) == "lumeko $version" ]] || fail "lumeko --version"
[[ $("$root/usr/bin/lumeko-inspect" --version) == "lumeko-inspect $version" ]] || fail "lumeko-inspect --version"
mkdir "$work/home" "$work/out"
cp samples/sample-sjis.txt "$work/out/"
if (cd "$work/out" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LUMEKO_HOME="$work/home" \
  CUPS_SERVER="$work/no-scheduler.sock" "$root/usr/bin/lumeko" /q sample-sjis.txt) 2>"$work/q.err" &&
  [[ $(head -c 5 "$work/out/sample-sjis.txt.pdf" 2>/dev/null) == %PDF- ]]; then
  pages=$(pdfinfo "$work/out/sample-sjis.txt.pdf" 2>/dev/null | sed -nE 's/^Pages: +//p' || true)
  pass "the installed lumeko /q printed the sample: sample-sjis.txt.pdf${pages:+, $pages page(s)}"
else
  cat "$work/q.err" >&2
  fail "the installed lumeko /q on the sample"
fi

if ((failures)); then
  echo "package-test: $failures check(s) failed" >&2
  exit 1
fi
echo "package-test: all checks passed"
