#!/usr/bin/env bash
# The Debian package on a clean system:
#   clean_root_test.sh BUILD_FOLDER
# Makes BUILD_FOLDER/zumirel_<version>_amd64.deb with CPack and has lintian look at it
# (no error allowed); makes (or reuses) a minimal
# root of this machine's Debian release with mmdebstrap or debootstrap, from the mirrors
# of this machine's own apt configuration; installs the package there with
# `apt-get install --no-install-recommends ./zumirel_...deb`, so that every package the
# programs need must come from its Depends; runs learn on Qt's offscreen platform until
# the main menu is drawn, zumirel-check on the installed content and one aya of the
# recitation on the null output; purges the package and checks that none of its files is
# left.
#
# The root lies in BUILD_FOLDER/package-root/, named by a hash of the package's Depends
# line and the mirrors: it is made once (about a minute, and the dependencies' download
# on the first install) and reused while they stay the same; the packages the first
# install brought stay in it. Ends with 0 when all passed, 1 on a failure and 77 (a
# skip, with the reason) when this machine cannot make or enter such a root.
set -euo pipefail
build=$(cd "${1:?usage: clean_root_test.sh BUILD_FOLDER}" && pwd)
skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  exit 1
}
step() { echo "== $*"; }

[[ $(id -u) -eq 0 ]] || skip "making a Debian root and entering it with chroot needs root"
[[ -r /etc/os-release ]] || skip "no /etc/os-release: not a Debian system"
# shellcheck disable=SC1091
. /etc/os-release
[[ ${ID:-} == debian && -n ${VERSION_CODENAME:-} ]] || skip "this machine is not Debian (${ID:-unknown})"
suite=$VERSION_CODENAME
maker=
if command -v mmdebstrap >/dev/null; then
  maker=mmdebstrap
elif command -v debootstrap >/dev/null; then
  maker=debootstrap
else
  skip "neither mmdebstrap nor debootstrap is installed (scripts/setup.sh installs mmdebstrap)"
fi
for tool in cpack dpkg-deb chroot mount umount sha256sum; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# The mirrors, as this machine's apt configuration names them: the one-line form of
# every "deb" source of this release (sources.list and sources.list.d/*.list, and the
# deb822 stanzas of sources.list.d/*.sources).
work=$build/package-root
mkdir -p "$work"
sources=$work/sources.list.new
{
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $list ]] || continue
    awk -v suite="$suite" '$1 == "deb" && $0 !~ /^[[:space:]]*#/ {
      i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      if ($(i + 1) ~ "^" suite "([-/]|$)") print "deb", $i, $(i + 1), substr($0, index($0, $(i + 2)))
    }' "$list"
  done
  for list in /etc/apt/sources.list.d/*.sources; do
    [[ -f $list ]] || continue
    awk -v suite="$suite" '
      function flush(   n, u, s, k, j) {
        if (types ~ /(^| )deb( |$)/ && enabled != "no") {
          n = split(uris, u, " "); split(suites, s, " ")
          for (k = 1; k <= n; k++) for (j in s) if (s[j] ~ "^" suite "([-/]|$)") print "deb", u[k], s[j], comps
        }
        types = uris = suites = comps = enabled = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ /, "")
        if (key == "types") types = $0; else if (key == "uris") uris = $0
        else if (key == "suites") suites = $0; else if (key == "components") comps = $0
        else if (key == "enabled") enabled = tolower($0) }
      END { flush() }' "$list"
  done
} | sort -u >"$sources"
[[ -s $sources ]] || skip "this machine's apt configuration names no Debian mirror for $suite"
mv "$sources" "$work/sources.list"
sources=$work/sources.list
mirror=$(awk 'NR == 1 { print $2 }' "$sources")
echo "mirrors (from this machine's apt configuration):"
sed 's/^/  /' "$sources"

step "making the package with CPack"
started=$SECONDS
rm -f "$build"/zumirel_*_amd64.deb
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 || {
  tail -20 "$work/cpack.log"
  fail "CPack could not make the package"
}
debs=("$build"/zumirel_*_amd64.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || fail "CPack made no single zumirel_<version>_amd64.deb in $build"
deb=${debs[0]}
echo "$deb ($((SECONDS - started)) s)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
if command -v lintian >/dev/null; then
  step "lintian (no error allowed)"
  lintian --no-cfg --fail-on error "$deb" 2>&1 | grep -v "running with root privileges" || true
  lintian --no-cfg --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors on $(basename "$deb")"
fi
key=$(printf '%s\n%s\n%s\n' "$suite" "$depends" "$(cat "$sources")" | sha256sum | cut -c1-16)
root=$work/root-$key

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true; done
  mounted=()
}
trap cleanup EXIT
trap 'cleanup; exit 1' INT TERM

if [[ ! -f $root/.zumirel-root-made ]]; then
  step "making a minimal $suite root with $maker in $root"
  started=$SECONDS
  # Roots of other Depends lines are of no more use.
  for old in "$work"/root-*; do
    [[ -e $old ]] || continue
    if grep -qs " ${old}/" /proc/mounts; then fail "$old still has mounts; not removing it"; fi
    rm -rf --one-file-system "$old"
  done
  rm -rf --one-file-system "$root.part"
  if [[ $maker == mmdebstrap ]]; then
    made=(mmdebstrap --variant=apt --format=directory "$suite" "$root.part" "$sources")
  else
    made=(debootstrap --variant=minbase "$suite" "$root.part" "$mirror")
  fi
  if ! "${made[@]}" >"$work/make-root.log" 2>&1; then
    tail -15 "$work/make-root.log"
    rm -rf --one-file-system "$root.part"
    skip "$maker could not make a $suite root here (no network to the mirror, or no right to make device files): see $work/make-root.log"
  fi
  cp "$sources" "$root.part/etc/apt/sources.list"
  rm -f "$root.part/etc/apt/sources.list.d/"*
  touch "$root.part/.zumirel-root-made"
  mv "$root.part" "$root"
  echo "made in $((SECONDS - started)) s"
else
  step "reusing the root $root (same Depends and mirrors)"
fi

for fs in proc dev; do
  mkdir -p "$root/$fs"
  if [[ $fs == proc ]]; then
    mount -t proc proc "$root/proc" || skip "cannot mount /proc in the root (no right to mount here)"
  else
    mount --bind /dev "$root/dev" || skip "cannot bind /dev into the root (no right to mount here)"
  fi
  mounted+=("$root/$fs")
done
# Inside the root: a clean environment, the offscreen platform, no sound system.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/zumirel-run "$@"
}
in_root /bin/sh -c 'mkdir -p -m 0700 /tmp/zumirel-run' || fail "cannot run a program in the root"
# The package lists, fetched once per root (the root makers leave none behind).
if [[ ! -f $root/.zumirel-lists-fetched ]]; then
  in_root apt-get update -q >"$work/update.log" 2>&1 || {
    tail -10 "$work/update.log"
    skip "apt-get update could not reach the mirror from the root: see $work/update.log"
  }
  touch "$root/.zumirel-lists-fetched"
fi
in_root dpkg-query -W zumirel >/dev/null 2>&1 && in_root apt-get remove --purge -y -qq zumirel >/dev/null

step "installing the package with apt-get"
started=$SECONDS
cp "$deb" "$root/tmp/"
debname=$(basename "$deb")
if ! in_root apt-get install -y -q --no-install-recommends "/tmp/$debname" >"$work/install.log" 2>&1; then
  tail -30 "$work/install.log"
  if grep -qE "^(E: Failed to fetch|Err:[0-9]+ )" "$work/install.log"; then
    skip "the mirror could not be reached for the package's dependencies: see $work/install.log"
  fi
  fail "apt-get could not install $debname in the clean root"
fi
rm -f "$root/tmp/$debname"
grep -E "^(The following NEW packages|Setting up zumirel)" "$work/install.log" || true
echo "installed in $((SECONDS - started)) s"
in_root dpkg-query -W -f='${db:Status-Status}' zumirel | grep -qx installed || fail "dpkg does not list zumirel as installed"
mapfile -t files < <(in_root dpkg-query -L zumirel)
((${#files[@]} > 50)) || fail "dpkg lists only ${#files[@]} files of zumirel"

step "learn until the main menu is drawn"
rm -f "$root/tmp/menu.png"
set +e
said=$(in_root /usr/bin/env ZUMIREL_REPORT_MAIN_MENU=/tmp/menu.png timeout 120 zumirel 2>"$work/learn.err" </dev/null)
code=$?
set -e
echo "$said"
[[ $code -eq 0 && $said == *"main menu drawn: /tmp/menu.png"* ]] || {
  cat "$work/learn.err"
  fail "learn did not draw its main menu (exit code $code)"
}
picture=$(file -b "$root/tmp/menu.png")
echo "$picture"
[[ $picture == "PNG image data, 800 x 600,"* ]] || fail "the main menu's picture is not an 800 x 600 PNG"
cp "$root/tmp/menu.png" "$work/menu.png"

step "zumirel-check on the installed content"
in_root zumirel-check /usr/share/zumirel/data </dev/null >"$work/check.log" 2>&1 || {
  tail -30 "$work/check.log"
  fail "zumirel-check found the installed content wanting"
}
tail -3 "$work/check.log"

step "one aya of the recitation on the null output"
in_root zumirel-recitation try /usr/share/zumirel/data </dev/null || fail "the recitation did not play in the clean root"

step "purging the package"
in_root apt-get remove --purge -y -q zumirel >"$work/purge.log" 2>&1 || {
  tail -20 "$work/purge.log"
  fail "apt-get could not purge zumirel"
}
status=$(in_root dpkg-query -W -f='${db:Status-Status}' zumirel 2>/dev/null || true)
[[ -z $status || $status == not-installed ]] || fail "dpkg still knows zumirel as \"$status\""
left=()
for f in "${files[@]}"; do
  # Folders that other packages share (/usr/bin, /usr/share/icons/...) stay; every file
  # and link of the package, and every folder of its own, must be gone.
  if [[ -L $root$f || (-e $root$f && ! -d $root$f) ]]; then
    left+=("$f")
  elif [[ -d $root$f && ($f == /usr/lib/zumirel* || $f == /usr/share/zumirel* || $f == /usr/share/doc/zumirel*) ]]; then
    left+=("$f/")
  fi
done
if ((${#left[@]})); then
  printf '  left: %s\n' "${left[@]}" | head -20
  fail "${#left[@]} of the package's ${#files[@]} paths are left after the purge"
fi
echo "all ${#files[@]} paths of the package are gone"
echo "PASS: installed, drawn, checked, recited and purged in the clean $suite root"
