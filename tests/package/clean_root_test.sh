#!/usr/bin/env bash
# The Debian package on a clean system:
#   clean_root_test.sh BUILD_FOLDER
# Makes BUILD_FOLDER/zumirel_<version>_amd64.deb (the programs) and
# BUILD_FOLDER/zumirel-data_<version>_all.deb (the sample content) with CPack, checks
# their control fields and that no program keeps a .comment section, and has lintian
# look at both (`lintian --pedantic --fail-on warning`: no error and no warning allowed);
# makes (or reuses) a minimal root of this machine's Debian release with mmdebstrap or
# debootstrap, from the mirrors of this machine's own apt configuration; installs both
# there with `apt-get install --no-install-recommends ./zumirel_...deb ./zumirel-data_...deb`,
# so that every package the programs need must come from their Depends; runs learn on
# Qt's offscreen platform until the main menu is drawn, the Flash player program until
# its player is ready, zumirel-check on the installed content and one aya of the
# recitation on the null output; purges both packages and checks that none of their
# files is left.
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
for tool in cpack dpkg-deb chroot mount umount sha256sum readelf; do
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

step "making the packages with CPack"
started=$SECONDS
rm -f "$build"/zumirel_*_amd64.deb "$build"/zumirel-data_*_all.deb
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 || {
  tail -20 "$work/cpack.log"
  fail "CPack could not make the packages"
}
debs=("$build"/zumirel_*_amd64.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || fail "CPack made no single zumirel_<version>_amd64.deb in $build"
deb=${debs[0]}
debs=("$build"/zumirel-data_*_all.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || fail "CPack made no single zumirel-data_<version>_all.deb in $build"
datadeb=${debs[0]}
echo "$(basename "$deb") ($(stat -c %s "$deb") bytes), $(basename "$datadeb") ($(stat -c %s "$datadeb") bytes) in $((SECONDS - started)) s"
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"

step "the control fields"
[[ $(dpkg-deb -f "$datadeb" Package Architecture Multi-Arch Version) == "Package: zumirel-data"$'\n'"Architecture: all"$'\n'"Multi-Arch: foreign"$'\n'"Version: $version" ]] ||
  fail "zumirel-data is not \"Architecture: all\", \"Multi-Arch: foreign\" at version $version: $(dpkg-deb -f "$datadeb" Architecture Multi-Arch Version | tr '\n' ' ')"
[[ ", $depends," == *", zumirel-data (= $version),"* ]] || fail "zumirel does not depend on zumirel-data (= $version)"
twice=$(printf '%s\n' "${depends//, /$'\n'}" | sed 's/[ (].*//' | sort | uniq -d | tr '\n' ' ')
[[ -z $twice ]] || fail "the Depends of zumirel name these packages more than once: $twice"
for d in "$deb" "$datadeb"; do
  [[ $(ar t "$d" | tr '\n' ' ') == "debian-binary control.tar.xz data.tar.xz " ]] ||
    fail "$(basename "$d") is not packed with xz: $(ar t "$d" | tr '\n' ' ')"
done
echo "zumirel-data: Architecture: all, Multi-Arch: foreign; zumirel depends on it once; both packed with xz"

step "the programs as a Debian build leaves them"
unpacked=$work/unpacked
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
elves=0
while IFS= read -r -d '' f; do
  [[ $(head -c 4 "$f" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]] || continue
  elves=$((elves + 1))
  # (Each readelf output is read whole: grep -q would end the pipe early.)
  sections=$(readelf -SW "$f")
  dynamic=$(readelf -dW "$f")
  segments=$(readelf -lW "$f")
  symbols=$(readelf -W --dyn-syms "$f")
  ! grep -qE ' \.(comment|symtab|debug_info) ' <<<"$sections" || fail "${f#"$unpacked"} keeps a .comment, .symtab or .debug_info section"
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "${f#"$unpacked"} is not linked with -z now"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "${f#"$unpacked"} is not linked with -z relro"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "${f#"$unpacked"} has no stack protector"
done < <(find "$unpacked" -type f -print0)
rm -rf "$unpacked"
((elves >= 8)) || fail "only $elves ELF files in $(basename "$deb")"
echo "$elves ELF files: stripped, no .comment, relro, bind-now, stack protector"
if command -v lintian >/dev/null; then
  step "lintian --pedantic (no error and no warning allowed)"
  lintian --no-cfg --pedantic --display-info --fail-on warning "$deb" "$datadeb" >"$work/lintian.log" 2>&1 && linted=0 || linted=$?
  grep -v "running with root privileges" "$work/lintian.log" || true
  ((linted == 0)) || fail "lintian reports errors or warnings on $(basename "$deb") or $(basename "$datadeb")"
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
for package in zumirel zumirel-data; do
  in_root dpkg-query -W "$package" >/dev/null 2>&1 && in_root apt-get remove --purge -y -qq "$package" >/dev/null
done

step "installing both packages with apt-get"
started=$SECONDS
debname=$(basename "$deb")
datadebname=$(basename "$datadeb")
cp "$deb" "$datadeb" "$root/tmp/"
if ! in_root /bin/sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$debname ./$datadebname" \
  >"$work/install.log" 2>&1; then
  tail -30 "$work/install.log"
  if grep -qE "^(E: Failed to fetch|Err:[0-9]+ )" "$work/install.log"; then
    skip "the mirror could not be reached for the package's dependencies: see $work/install.log"
  fi
  fail "apt-get could not install $debname and $datadebname in the clean root"
fi
rm -f "$root/tmp/$debname" "$root/tmp/$datadebname"
grep -E "^(The following NEW packages|Setting up zumirel)" "$work/install.log" || true
echo "installed in $((SECONDS - started)) s"
files=()
for package in zumirel zumirel-data; do
  in_root dpkg-query -W -f='${db:Status-Status}' "$package" | grep -qx installed || fail "dpkg does not list $package as installed"
  mapfile -t listed < <(in_root dpkg-query -L "$package")
  ((${#listed[@]} > 20)) || fail "dpkg lists only ${#listed[@]} files of $package"
  files+=("${listed[@]}")
done
[[ $(in_root dpkg-query -S /usr/lib/zumirel/data) == "zumirel: /usr/lib/zumirel/data" ]] ||
  fail "the link /usr/lib/zumirel/data is not zumirel's: $(in_root dpkg-query -S /usr/lib/zumirel/data 2>&1)"
[[ $(in_root dpkg-query -S /usr/share/zumirel/data/SOURCES.txt) == "zumirel-data: /usr/share/zumirel/data/SOURCES.txt" ]] ||
  fail "the sample content is not zumirel-data's"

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

step "the Flash player program until its player is ready"
# It loads its module from beside its program file and says "ready"; without the module
# it says "error the Flash player cannot be started" first.
coproc flash { in_root timeout 120 /usr/lib/zumirel/zumirel-flash --games /usr/share/zumirel/data 2>"$work/flash.err"; }
flashpid=$!
said=
read -r -t 110 said <&"${flash[0]}" || true
echo quit >&"${flash[1]}" || true
wait "$flashpid" || true
echo "$said"
[[ $said == ready ]] || {
  tail -20 "$work/flash.err"
  fail "the Flash player program did not start its player (said: $said)"
}

step "zumirel-check on the installed content"
in_root zumirel-check /usr/share/zumirel/data </dev/null >"$work/check.log" 2>&1 || {
  tail -30 "$work/check.log"
  fail "zumirel-check found the installed content wanting"
}
tail -3 "$work/check.log"

step "one aya of the recitation on the null output"
in_root zumirel-recitation try /usr/share/zumirel/data </dev/null || fail "the recitation did not play in the clean root"

step "purging both packages"
in_root apt-get remove --purge -y -q zumirel zumirel-data >"$work/purge.log" 2>&1 || {
  tail -20 "$work/purge.log"
  fail "apt-get could not purge zumirel and zumirel-data"
}
for package in zumirel zumirel-data; do
  status=$(in_root dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ -z $status || $status == not-installed ]] || fail "dpkg still knows $package as \"$status\""
done
left=()
for f in "${files[@]}"; do
  # Folders that other packages share (/usr/bin, /usr/share/icons/...) stay; every file
  # and link of the packages, and every folder of their own, must be gone.
  if [[ -L $root$f || (-e $root$f && ! -d $root$f) ]]; then
    left+=("$f")
  elif [[ -d $root$f && ($f == /usr/lib/zumirel* || $f == /usr/share/zumirel* || $f == /usr/share/doc/zumirel*) ]]; then
    left+=("$f/")
  fi
done
if ((${#left[@]})); then
  printf '  left: %s\n' "${left[@]}" | head -20
  fail "${#left[@]} of the packages' ${#files[@]} paths are left after the purge"
fi
echo "all ${#files[@]} paths of the two packages are gone"
echo "PASS: installed, drawn, played, checked, recited and purged in the clean $suite root"
