#!/usr/bin/env bash
# The Debian package as a user gets it: made by cpack from the build's install rules, accepted
# by lintian, unpacked into a temporary root, and its programs run from there.
# Usage: test_package.sh BUILD_DIR WITH_PRINT_SERVICE(ON|OFF)
set -euo pipefail
build=$1
print_service=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not make the package"
fi
debs=("$work"/out/textshell_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single textshell_*.deb"
deb=${debs[0]}

command -v lintian >/dev/null || fail "lintian is missing (scripts/deps.sh test installs it)"
lintian --fail-on error "$deb" || fail "lintian reports errors"

# The libraries the programs link, and those loaded only at run time: the terminfo library,
# libpng and FreeType (shltool render --png) and the print service's library.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libtinfo6 libpng16-16 libfreetype6; do
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
done
if [ "$print_service" = ON ]; then
  grep -Eq "(^|, )libcups2( |,|$)" <<<"$depends" || fail "Depends lacks libcups2"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/textshell usr/bin/shltool usr/share/man/man1/textshell.1.gz usr/share/man/man1/shltool.1.gz \
         usr/share/doc/textshell/copyright usr/lib/textshell/demo/MENU.SHL usr/lib/textshell/demo/LOADSCN.EXE; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
[ ! -e "$root/usr/bin/START" ] || fail "the shell is installed as START, not textshell"
# The licence goes with the package: the MIT (Expat) terms, whole, and whose copyright it is.
copyright=$root/usr/share/doc/textshell/copyright
grep -q '^License: Expat$' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
grep -q '^Copyright: 2026 the textshell developers$' "$copyright" || fail "the copyright file names no holder"
grep -q 'THE SOFTWARE IS PROVIDED "AS IS"' "$copyright" || fail "the copyright file lacks the licence's text"

expected=$'Tamarind Text Shell Program\r\nWritten by the textshell developers.\r\nCopyright (c) Tamarind Publishing. All rights reserved.\r\n\r\nVersion 1.16 [QA 0]\r\n'
got=$("$root/usr/bin/textshell" /VER </dev/null; echo x)
[ "${got%x}" = "$expected" ] || fail "textshell /VER printed: ${got%x}"

# The release is defined once, as the project's version: the package, its changelog's top
# entry, both manual pages' titles and the shell's /VER line all carry it.
version=$(dpkg-deb -f "$deb" Version)
changelog=$(zcat "$root/usr/share/doc/textshell/changelog.gz")
top=${changelog%%$'\n'*}
[[ $top == "textshell ($version) "* ]] || fail "the changelog's top entry is not for $version: $top"
for page in textshell shltool; do
  title=$(zcat "$root/usr/share/man/man1/$page.1.gz" | grep '^\.TH')
  [[ $title == *"\"textshell $version\""* ]] || fail "$page.1 is not titled for $version: $title"
done
grep -q "^Version $version \[QA " <<<"${got%x}" || fail "textshell /VER does not name $version"

help=$("$root/usr/bin/shltool" --help)
grep -q '^usage: shltool COMMAND ARGS' <<<"$help" || fail "shltool --help printed: $help"

check=$("$root/usr/bin/shltool" check "$root/usr/lib/textshell/demo") || fail "shltool check on the installed demo set: $check"
grep -q 'no problems' <<<"$check" || fail "shltool check printed: $check"
# The web edition, and shltool web finding it beside itself: the installed demo published.
web=$root/usr/share/textshell/web
for f in index.html textshell.mjs textshell.wasm vga9.ttf LICENSES.txt emulators/wdosbox.wasm emulators/LICENSE; do
  [ -f "$web/$f" ] || fail "the package lacks the web edition's $f"
done
for f in LANTERN.EXE.mjs LANTERN.EXE.wasm LOADSCN.EXE.mjs LOADSCN.EXE.wasm; do
  [ -f "$root/usr/lib/textshell/demo/$f" ] || fail "the package lacks the demo's $f, built for the web"
done
published=$(env -u SHLTOOL_WEB "$root/usr/bin/shltool" web "$root/usr/lib/textshell/demo" "$work/site") \
  || fail "shltool web on the installed demo set: $published"
for f in index.html textshell.wasm LANTERN.EXE LANTERN.EXE.mjs textshell-files.txt LICENSES.txt; do
  [ -f "$work/site/$f" ] || fail "shltool web wrote no $f: $published"
done
cmp -s "$web/textshell.wasm" "$work/site/textshell.wasm" || fail "shltool web took another web edition than the installed one"
[ ! -e "$work/site/emulators" ] || fail "shltool web put the emulator beside a set without a DOS program"
echo "package: $(basename "$deb") made, lintian clean, installed programs run, the web edition publishes the demo"
