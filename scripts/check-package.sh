#!/usr/bin/env bash
# Checks a Debian package of Quorvel: its control data, its file list, stripped
# programs that run, a valid desktop entry and metainfo, and, where the machine
# allows (root), that it installs into a scratch root and is removed from it
# leaving nothing behind.
#   scripts/check-package.sh quorvel_VERSION_ARCH.deb
set -euo pipefail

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
./usr/share/doc/quorvel/copyright
./usr/share/icons/hicolor/64x64/apps/quorvel.png
./usr/share/icons/hicolor/scalable/apps/quorvel.svg
./usr/share/man/man1/quorvel-render.1.gz
./usr/share/man/man1/quorvel.1.gz
./usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml
LIST
[ "$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)" = root/root ] || fail "files not owned by root"

for program in quorvel quorvel-render; do
  ! readelf -S -W "$work/tree/usr/bin/$program" | grep -qE '\.symtab|\.debug_' ||
    fail "$program is not stripped"
done
[ "$("$work/tree/usr/bin/quorvel-render" --linear '(a)/b')" = a/b ] || fail "quorvel-render does not run"
cmp -s "$work/tree/usr/share/doc/quorvel/copyright" "$root/LICENSE" || fail "copyright is not LICENSE"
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
