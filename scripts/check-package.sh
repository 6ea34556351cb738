#!/usr/bin/env bash
# Checks a Debian package of Quorvel: its control data, its file list, its changelog,
# hardened and stripped programs that run, manual pages that read without a warning
# in the C locale, a valid desktop entry and metainfo, lintian's verdict where lintian
# is installed, and, where the machine allows (root), that it installs into a scratch
# root and is removed from it leaving nothing behind.
#   scripts/check-package.sh quorvel_VERSION_ARCH.deb
set -euo pipefail

# The lintian tags the package may carry, each with the reason it is kept; any other
# tag fails the check. None today.
lintian_allowed=(
)

deb=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }

dpkg-deb -x "$deb" "$work/tree"
version=$("$work/tree/usr/bin/quorvel-render" --version)
[ "$(field Package)" = quorvel ] || fail "Package is $(field Package)"
[ "quorvel-render $(field Version)" = "$version" ] || fail "Version $(field Version), program: $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture $(field Architecture)"
depends=$(field Depends)
for wanted in fonts-ipafont-gothic qt6-qpa-plugins 'libc6 (>=' 'libstdc++6 (>=' \
              'libqt6core6 (>=' 'libqt6gui6 (>=' 'libqt6widgets6 (>='; do
  grep -qF -- "$wanted" <<<"$depends" || fail "Depends lacks $wanted: $depends"
done
[ "$(field Recommends)" = "qt6-translations-l10n, qt6-wayland" ] ||
  fail "Recommends is $(field Recommends)"

# Every file the package holds, and nothing else; all owned by root.
diff -u - <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort) <<'LIST' || fail "file list"
./usr/bin/quorvel
./usr/bin/quorvel-render
./usr/share/applications/org.quorvel.Quorvel.desktop
./usr/share/doc/quorvel/changelog.gz
./usr/share/doc/quorvel/copyright
./usr/share/icons/hicolor/64x64/apps/quorvel.png
./usr/share/icons/hicolor/scalable/apps/quorvel.svg
./usr/share/man/man1/quorvel-render.1.gz
./usr/share/man/man1/quorvel.1.gz
./usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml
LIST
[ "$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)" = root/root ] || fail "files not owned by root"

# Stripped as Debian strips, and built with its hardening flags: position-independent,
# full RELRO with immediate binding, a stack protector and fortified functions.
for program in quorvel quorvel-render; do
  file=$work/tree/usr/bin/$program
  sections=$(readelf -S -W "$file") dynamic=$(readelf -d "$file")
  segments=$(readelf -l -W "$file") symbols=$(readelf --dyn-syms -W "$file")
  ! grep -qE '\.symtab|\.debug_|\.comment|\.note ' <<<"$sections" || fail "$program is not stripped"
  grep -qE 'FLAGS_1.*\<NOW\>.*\<PIE\>' <<<"$dynamic" || fail "$program: not PIE with immediate binding"
  grep -q GNU_RELRO <<<"$segments" || fail "$program: no RELRO"
  grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$program: no stack protector"
  grep -qE ' __[a-z_]+_chk\>' <<<"$symbols" || fail "$program: no fortified functions"
done
[ "$("$work/tree/usr/bin/quorvel-render" --linear '(a)/b')" = a/b ] || fail "quorvel-render does not run"
cmp -s "$work/tree/usr/share/doc/quorvel/copyright" "$root/LICENSE" || fail "copyright is not LICENSE"
zcat "$work/tree/usr/share/doc/quorvel/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$(field Version)" ] ||
  fail "the changelog's newest entry is not version $(field Version)"

# The manual pages read without a troff warning on a UTF-8 terminal and in the C
# locale of a minimal system, where the Japanese labels have no glyphs.
for page in "$work"/tree/usr/share/man/man1/*.1.gz; do
  for device in utf8 ascii; do
    zcat "$page" | preconv -e UTF-8 | LC_ALL=C groff -ww -b -z -man -T"$device" 2>"$work/groff.log" ||
      { cat "$work/groff.log"; fail "$(basename "$page"): groff -T$device failed"; }
    [ ! -s "$work/groff.log" ] || { cat "$work/groff.log"; fail "$(basename "$page"): warnings with -T$device"; }
  done
  if command -v man >/dev/null; then
    for locale in C C.UTF-8; do
      LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.log" >/dev/null ||
        { cat "$work/man.log"; fail "$(basename "$page"): man failed in $locale"; }
      [ ! -s "$work/man.log" ] || { cat "$work/man.log"; fail "$(basename "$page"): warnings in $locale"; }
    done
  fi
done

if command -v lintian >/dev/null; then
  lintian --pedantic -I --fail-on none --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian did not run"; }
  unexpected=$(awk -v allowed="${lintian_allowed[*]}" '
    BEGIN { n = split(allowed, tag, " "); for (i = 1; i <= n; i++) kept[tag[i]] = 1 }
    /^[A-Z]: / && !($3 in kept)' "$work/lintian.log")
  [ -z "$unexpected" ] || { echo "$unexpected"; fail "lintian tags"; }
else
  echo "check-package: lintian is not installed, its check skipped"
fi
desktop-file-validate "$work/tree/usr/share/applications/org.quorvel.Quorvel.desktop" ||
  fail "desktop entry"
appstreamcli validate --no-net "$work/tree/usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml" \
  >"$work/appstream.log" || { cat "$work/appstream.log"; fail "metainfo"; }

if [ "$(id -u)" -ne 0 ]; then
  echo "check-package: not root, install and removal in a scratch root skipped"
  exit 0
fi
scratch=$work/root
mkdir -p "$scratch"/var/lib/dpkg/{info,updates,triggers}
touch "$scratch"/var/lib/dpkg/{status,available}
# The libraries it depends on are the host's, not the scratch root's.
dpkg --root="$scratch" --log=/dev/null --force-depends -i "$deb" >/dev/null 2>"$work/dpkg.log" ||
  { cat "$work/dpkg.log"; fail "dpkg -i"; }
[ -x "$scratch/usr/bin/quorvel" ] || fail "dpkg -i installed no quorvel"

# Run as root from the package, the program keeps its settings in the user's folder,
# never beside itself in a folder that the package owns.
home=$work/home
mkdir -p "$home/run" && chmod 700 "$home/run"
(cd "$home" && exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" \
   XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
   "$scratch/usr/bin/quorvel" 2>"$work/quorvel.log") &
pid=$!
for _ in $(seq 500); do  # until it catches SIGTERM, that is until its window is up
  caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  (( (16#${caught:-0} >> 14) & 1 )) && break
  sleep 0.02
done
kill -TERM "$pid"
wait "$pid" || { cat "$work/quorvel.log"; fail "quorvel ended with status $?"; }
[ -f "$home/config/quorvel/quorvel.ini" ] || fail "no settings in \$XDG_CONFIG_HOME/quorvel"
[ ! -e "$scratch/usr/bin/quorvel.ini" ] || fail "the installed program wrote usr/bin/quorvel.ini"
dpkg --root="$scratch" --log=/dev/null --purge quorvel >/dev/null || fail "dpkg --purge"
left=$(cd "$scratch" && find . -mindepth 1 -not -path './var' -not -path './var/lib' \
         -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
[ -z "$left" ] || fail "left behind after removal: $left"
echo "check-package: $(basename "$deb") is sound; it installs and is removed cleanly"
