#!/usr/bin/env bash
# Installs the build tree into a temporary root through DESTDIR and checks
# the installed commands as a user meets them: every file where it belongs
# and nothing outside the prefix; --version as CMake's project() says; the
# installed programs, run from another working directory, writing and
# answering exactly as the build tree's; `man` finding each page from PATH
# and rendering it without a warning; each program's bash completion
# offering its options, the same as its --help lists; each page listing
# the messages that the programs write; and every transcript that the
# installed README, docs/ and man pages and the source tree's HACKING.md
# show, replayed word for word.
#
# Usage: check_install.sh BUILD_DIR VERSION PROGRAM...
# BUILD_DIR holds the built moonrise and moongen; VERSION is PROJECT_VERSION;
# each PROGRAM is installed as bin/NAME with its page NAME.1.gz.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
shift 2
pages=("$@")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/moon-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "check_install: $*" >&2
  failures=$((failures + 1))
}

# The install itself, as `cmake --install` runs it, but with a manifest of
# its own: cmake --install writes BUILD_DIR/install_manifest.txt, which the
# README's uninstall recipe reads, so the build tree's install script is
# run from a copy that writes the manifest under $tmp instead. The user's
# manifest, or its absence, must be as the user's last install left it.
prefix=/opt/moonrise
manifest=$build/install_manifest.txt
if [ -e "$manifest" ]; then cp -p "$manifest" "$tmp/user_manifest"; fi
sed "s|file(WRITE \"[^\"]*/\${CMAKE_INSTALL_MANIFEST}\"|file(WRITE \"$tmp/\${CMAKE_INSTALL_MANIFEST}\"|" \
  "$build/cmake_install.cmake" >"$tmp/cmake_install.cmake"
grep -qF "file(WRITE \"$tmp/" "$tmp/cmake_install.cmake" ||
  { echo "check_install: $build/cmake_install.cmake writes its manifest elsewhere than expected" >&2; exit 1; }
DESTDIR="$tmp/root" cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$tmp/cmake_install.cmake" >"$tmp/install.log" ||
  { cat "$tmp/install.log" >&2; exit 1; }
root=$tmp/root$prefix
[ -s "$tmp/install_manifest.txt" ] || fail "the install wrote no manifest of its own"
if [ -e "$tmp/user_manifest" ]; then
  cmp -s "$tmp/user_manifest" "$manifest" || fail "the install test changed $manifest"
else
  [ ! -e "$manifest" ] || fail "the install test wrote $manifest"
fi

expected=(share/bash-completion/completions/moongen
  share/doc/moonrise/README.md share/doc/moonrise/copyright share/doc/moonrise/changelog.gz
  share/doc/moonrise/docs/year-file.md share/doc/moonrise/docs/accuracy.md
  share/doc/moonrise/docs/performance.md share/doc/moonrise/docs/moonplot-example.svg)
for page in "${pages[@]}"; do expected+=("bin/$page" "share/man/man1/$page.1.gz"); done
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "not installed: $prefix/$f"
done
for page in "${pages[@]}"; do
  [ -x "$root/bin/$page" ] || fail "not executable: $prefix/bin/$page"
done
outside=$(cd "$tmp/root" && find . -type f ! -path ".$prefix/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

# Every program carries the project's version.
for prog in "${pages[@]}"; do
  got=$("$root/bin/$prog" --version) || fail "$prog --version exited $?"
  [ "$got" = "$prog $version" ] || fail "$prog --version says '$got', the project is $version"
done

# The installed programs, found by PATH in a directory of the user's
# choosing, against the build tree's: the same year file, the same standard
# output, standard error and exit status, for an answer and for a failure.
# run_in DIR LABEL PROGRAM ARGS... runs with standard input from $tmp/stdin
# and leaves DIR/LABEL.out, .err and .status.
run_in() {
  local dir=$1 label=$2
  shift 2
  local status=0
  (cd "$dir" && "$@" <"$tmp/stdin" >"$label.out" 2>"$label.err") || status=$?
  echo "$status" >"$dir/$label.status"
}
mkdir -p "$tmp/installed" "$tmp/built"
: >"$tmp/stdin"
run_in "$tmp/installed" gen env PATH="$root/bin:/usr/bin:/bin" moongen --step 3600 2026
run_in "$tmp/built" gen "$build/moongen" --step 3600 2026
for date in "2026 12 22" "2026 1 1" "2027 1 1" "2026 13 1"; do
  echo "$date" >"$tmp/stdin"
  run_in "$tmp/installed" query env PATH="$root/bin:/usr/bin:/bin" moonrise
  run_in "$tmp/built" query "$build/moonrise"
  for part in out err status; do
    cmp -s "$tmp/installed/query.$part" "$tmp/built/query.$part" ||
      fail "installed moonrise differs from the build tree's in its $part for '$date'"
  done
done
for part in err status; do
  cmp -s "$tmp/installed/gen.$part" "$tmp/built/gen.$part" ||
    fail "installed moongen differs from the build tree's in its $part"
done
[ "$(cat "$tmp/built/gen.status")" = 0 ] || fail "moongen --step 3600 2026 failed: $(cat "$tmp/built/gen.err")"
cmp -s "$tmp/installed/Moon/moon2026.dat" "$tmp/built/Moon/moon2026.dat" ||
  fail "installed moongen wrote another year file than the build tree's"

# Each page: found by `man` from PATH alone (as after an install under
# ~/.local), rendered at a fixed width with every groff warning on and none
# given, and linted by groff and mandoc.
for page in "${pages[@]}"; do
  file=$root/share/man/man1/$page.1.gz
  found=$(env -u MANPATH PATH="$root/bin:/usr/bin:/bin" man -w "$page" 2>&1) || true
  [ "$found" = "$file" ] || fail "man -w $page finds '$found', not the installed page"
  MANWIDTH=80 MAN_KEEP_FORMATTING=0 man --warnings=w -l "$file" >"$tmp/$page.txt" 2>"$tmp/$page.warn" ||
    fail "man -l $page.1.gz exited $?"
  [ -s "$tmp/$page.warn" ] && fail "man -l $page.1.gz warns: $(cat "$tmp/$page.warn")"
  grep -Eq "^ +$page +- " "$tmp/$page.txt" || fail "$page.1: no NAME line for $page"
  grep -q "moonrise $version" "$tmp/$page.txt" || fail "$page.1: the header line lacks 'moonrise $version'"
  zcat "$file" >"$tmp/$page.1"
  warnings=$(groff -man -ww -z "$tmp/$page.1" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $page.1: $warnings"
  if command -v mandoc >/dev/null; then
    warnings=$(mandoc -T lint -W style "$tmp/$page.1" 2>&1) || true
    [ -z "$warnings" ] || fail "mandoc lint on $page.1: $warnings"
  fi
done

# Each page's DIAGNOSTICS shows the messages as the programs write them:
# every failure provoked here must write a line that its page lists word
# for word (the pages' example values are the ones used here).
# says PAGE DIR STDIN PROGRAM ARGS...: runs the installed PROGRAM in DIR and
# checks its one line on standard error against the page.
says() {
  local page=$1 dir=$2 input=$3 msg
  shift 3
  msg=$(cd "$dir" && printf '%s' "$input" | PATH="$root/bin:/usr/bin:/bin" "$@" 2>&1 >/dev/null) || true
  [ -n "$msg" ] || { fail "$* with input '$input' wrote no message"; return; }
  MANWIDTH=200 man -l "$root/share/man/man1/$page.1.gz" 2>/dev/null | grep -qF -- "$msg" ||
    fail "$page.1 does not list the message '$msg'"
}
diag=$tmp/diagnostics
mkdir -p "$diag/none" "$diag/dir/Moon/moon2026.dat" "$diag/empty/Moon" "$diag/nolf/Moon" "$diag/short/Moon"
: >"$diag/empty/Moon/moon2026.dat"
printf 'header' >"$diag/nolf/Moon/moon2026.dat"
printf 'header\n20251231 0 0 0 -1 0 0 0\n' >"$diag/short/Moon/moon2026.dat"
says moonrise "$diag/none" "2026 13 1" moonrise
says moonrise "$diag/none" "10000 1 1" moonrise
says moonrise "$diag/none" "2026 12" moonrise
says moonrise "$diag/none" "" moonrise 2026
says moonrise "$diag/none" "2026 1 1" moonrise
says moonrise "$diag/dir" "2026 1 1" moonrise
says moonrise "$diag/empty" "2026 1 1" moonrise
says moonrise "$diag/nolf" "2026 1 1" moonrise
says moonrise "$diag/short" "2026 1 1" moonrise
says moonrise "$tmp/installed" "2026 12 66" moonrise
msg=$(cd "$tmp/installed" && echo "2026 12 22" | PATH="$root/bin:/usr/bin:/bin" moonrise 2>&1 >/dev/full) || true
MANWIDTH=200 man -l "$root/share/man/man1/moonrise.1.gz" 2>/dev/null | grep -qF -- "$msg" ||
  fail "moonrise.1 does not list the message '$msg' (standard output on /dev/full)"
says moongen "$diag/none" "" moongen
says moongen "$diag/none" "" moongen x
says moongen "$diag/none" "" moongen 1959
says moongen "$diag/none" "" moongen --latitude 51 2026
says moongen "$diag/none" "" moongen 2026 --lat
says moongen "$diag/none" "" moongen --lat x 2026
says moongen "$diag/none" "" moongen --lat 91 2026
says moongen "$diag/none" "" moongen --step 7 2026
says moongen "$diag/none" "" moongen --threads x 2026
says moongen "$diag/none" "" moongen --utc-offset 5 2026
says moongen "$diag/none" "" moongen --force=1 2026
says moongen "$diag/none" "" moongen --step x 2026
says moongen "$diag/none" "" moongen --dir out 2026
mkdir -p "$diag/other/Moon" "$diag/junk/Moon"
echo "not a year file" >"$diag/junk/Moon/moon2026.dat"
(cd "$diag/other" && PATH="$root/bin:/usr/bin:/bin" moongen --step 43200 2026 2>/dev/null) || fail "moongen --step 43200 2026 failed"
says moongen "$diag/other" "" moongen --step 86400 2026
says moongen "$diag/junk" "" moongen 2026
says moongen "$diag/other" "" moongen --step 86400 2027
says moongen "$diag/none" "" moongen --tz Mars/Olympus 2026
says moongen "$diag/none" "" moongen --tz Paris 2026
says moongen "$diag/none" "" moongen --lat 48,8566 2026
says moongen "$diag/none" "" moongen --lat 48.8566 2026
says moongen "$diag/none" "" moongen --tz Asia/Tokyo --utc-offset +09:00 2026
says moongen "$diag/none" "" moongen --tz Europe/Moscow 2011
says moongen "$diag/none" "" moongen --tz Pacific/Apia 2010 2012
# obs is there, new is not: the hint makes it first.
mkdir -p "$diag/none/obs"
for page in moontable moonplot; do
  says $page "$diag/none" "" $page 2026 $([ $page = moonplot ] && echo 1 1)
  says $page "$diag/none" "" $page --dir obs 2026 $([ $page = moonplot ] && echo 1 1)
  says $page "$diag/none" "" $page --dir new 2026 $([ $page = moonplot ] && echo 1 1)
done
for page in moontable moonplot; do
  says $page "$diag/none" "" $page --tz sydney 2026 $([ $page = moonplot ] && echo 1 1)
  says $page "$diag/none" "" env MOONRISE_NOW=tomorrow $page
  says $page "$diag/none" "" $page --tz Europe/Paris --file-offset 2026 $([ $page = moonplot ] && echo 1 1)
done
# moonplot with standard output on a terminal: script(1) makes a
# pseudo-terminal of its own for it (and gives back what it wrote there).
if command -v script >/dev/null; then
  msg=$(cd "$diag/none" && PATH="$root/bin:/usr/bin:/bin" script -qec "moonplot 2026 1 1" "$tmp/typescript" </dev/null |
    tr -d '\r') || true
  MANWIDTH=200 man -l "$root/share/man/man1/moonplot.1.gz" 2>/dev/null | grep -qF -- "$msg" ||
    fail "moonplot.1 does not list the message '$msg' (standard output on a terminal)"
fi
says moontable "$diag/none" "" moontable --ics --with rise,moon 2026
says moontable "$diag/none" "" env SOURCE_DATE_EPOCH=soon moontable --ics 2026
msg=$(PATH="$root/bin:/usr/bin:/bin" moongen --version 2>&1 >/dev/full) || true
MANWIDTH=200 man -l "$root/share/man/man1/moongen.1.gz" 2>/dev/null | grep -qF -- "$msg" ||
  fail "moongen.1 does not list the message '$msg' (standard output on /dev/full)"

# Each program's bash completion: installed, offering exactly the options
# that its --help lists (the lines that start with "  -"), completing one
# from its prefix, and completing what an option takes: directories after
# --dir (also as --dir=), zone names after --tz, SVG and PNG files after -o, and
# nothing for numbers.
# completes PROGRAM DIR WORD...: in DIR, what the completion offers for the
# last WORD of the command line "PROGRAM WORD...", one a line, sorted.
completes() {
  local prog=$1 dir=$2
  shift 2
  (cd "$dir" && bash -c 'source "$1"; prog=$2; shift 2; COMP_WORDS=("$prog" "$@"); COMP_CWORD=$#; "_$prog"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$root/share/bash-completion/completions/$prog" "$prog" "$@") | sort
}
# expect_completion WANT PROGRAM WORD...: the completion in $tmp/dirs.
expect_completion() {
  local want=$1 got
  shift
  got=$(completes "$1" "$tmp/dirs" "${@:2}")
  [ "$got" = "$want" ] || fail "completing '$*' gives '$(echo $got)', not '$(echo $want)'"
}
mkdir -p "$tmp/dirs/observatory" "$tmp/dirs/pictures"
: >"$tmp/dirs/pic.svg"
: >"$tmp/dirs/pic.txt"
: >"$tmp/dirs/pic.png"
for prog in "${pages[@]}"; do
  [ -f "$root/share/bash-completion/completions/$prog" ] || { fail "no bash completion for $prog"; continue; }
  options_of_help=$("$root/bin/$prog" --help | grep -E '^  -' | sed -E 's/^  //; s/  .*//; s/, /\n/g' |
    sed -E 's/ .*//' | sort -u)
  options_completed=$(completes "$prog" "$tmp" -)
  [ -n "$options_of_help" ] && [ "$options_of_help" = "$options_completed" ] ||
    fail "the completion offers $(echo $options_completed), $prog --help lists $(echo $options_of_help)"
done
expect_completion --threads moongen --step 60 --thr
expect_completion --version moonrise --v
expect_completion "" moonrise 2026
expect_completion --tsv moontable --ts
expect_completion "" moontable 2026
for prog in moongen moontable moonplot; do
  expect_completion observatory "$prog" --dir obs
  expect_completion observatory "$prog" --dir = obs
done
expect_completion "" moongen --lat 5
expect_completion Australia/Sydney moongen --tz Australia/Syd
expect_completion Australia/Sydney moongen --tz = Australia/Syd
expect_completion Australia/ moongen --tz Australi
expect_completion "" moongen --tz pos
expect_completion "$(printf 'pic.png\npic.svg\npictures')" moonplot 2026 12 22 -o pic
for prog in moontable moonplot; do
  expect_completion Australia/Sydney "$prog" --tz Australia/Syd
done

# Every transcript that the installed README and man pages show (each
# "$ " command followed by what it prints; in the README, the ```console
# blocks) is replayed, a document's
# transcripts in order in one shell that starts in a fresh home, with only
# the installed programs and the system on PATH; the replay must print
# exactly what the document shows.
# replay FILE prints each command of the transcripts in FILE as written
# (with its continuation lines) and then what it writes to standard output
# and standard error; a cd holds for the commands after it.
replay() {
  local lines=() line cmd i=0 status=0
  mapfile -t lines <"$1"
  while [ "$i" -lt "${#lines[@]}" ]; do
    line=${lines[i]}
    i=$((i + 1))
    [[ $line == '$ '* ]] || continue
    printf '%s\n' "$line"
    cmd=${line#'$ '}
    while [[ $cmd == *\\ ]] && [ "$i" -lt "${#lines[@]}" ]; do
      printf '%s\n' "${lines[i]}"
      cmd=${cmd%\\}${lines[i]}
      i=$((i + 1))
    done
    (exit "$status")
    eval "$cmd" 2>&1
    status=$?
  done
}
# The documents' transcripts were run at this moment (18:00 in Paris):
# moontable and moonplot without a date show that day, whatever today is.
documents_now=2027-01-22T17:00:00Z
# check_transcripts NAME FILE: replays FILE, the transcripts of document NAME.
check_transcripts() {
  local name=$1 file=$2 home got
  [ -s "$file" ] || { fail "$name shows no transcript to replay"; return; }
  home=$tmp/home-$name
  mkdir -p "$home"
  got=$(cd "$home" && HOME=$home PATH="$root/bin:/usr/bin:/bin" MOONRISE_NOW=$documents_now replay "$file" </dev/null)
  [ "$got" = "$(cat "$file")" ] ||
    fail "a transcript in $name gives another output:
$(diff "$file" <(printf '%s\n' "$got") | head -n 20)"
}
# The Markdown documents': blocks fenced as ```console, which hold whole
# sessions (other fenced blocks may show excerpts, lines left out). The
# installed README and docs/, and HACKING.md of the source tree, which is
# not installed; a document without such a block has nothing to replay.
# console_blocks FILE: the console blocks of FILE.
console_blocks() {
  awk '
    /^```/ { if (state) state = 0; else { state = 1; keep = /^```console$/ } next }
    state && keep' "$1"
}
console_blocks "$root/share/doc/moonrise/README.md" >"$tmp/README.transcripts"
check_transcripts README.md "$tmp/README.transcripts"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for doc in "$root"/share/doc/moonrise/docs/*.md "$source_dir/HACKING.md"; do
  name=$(basename "$doc")
  console_blocks "$doc" >"$tmp/$name.transcripts"
  if [ -s "$tmp/$name.transcripts" ]; then check_transcripts "$name" "$tmp/$name.transcripts"; fi
done
for doc in "$source_dir"/docs/*.md; do
  cmp -s "$doc" "$root/share/doc/moonrise/docs/$(basename "$doc")" ||
    fail "docs/$(basename "$doc") is not installed as it is in the source"
done
# A man page's: in the rendered page, a line indented and starting with
# "$ " and the lines after it that keep at least its indent. These pages'
# examples are whole sessions from an empty home; a page whose examples
# are excerpts (output cut short, a year file assumed) is not replayed.
transcript_pages=(moonrise moongen)
for page in "${transcript_pages[@]}"; do
  [ -s "$tmp/$page.txt" ] || continue
  MANWIDTH=200 man -l "$root/share/man/man1/$page.1.gz" 2>/dev/null | awk '
    indent != "" && index($0, indent) == 1 && length($0) > length(indent) { print substr($0, length(indent) + 1); next }
    { indent = "" }
    match($0, /^ +\$ /) { indent = substr($0, 1, RLENGTH - 2); print substr($0, RLENGTH - 1) }' >"$tmp/$page.transcripts"
  check_transcripts "$page.1" "$tmp/$page.transcripts"
done

[ "$failures" -eq 0 ] || exit 1
echo "check_install: all installed files, versions, outputs, man pages and the completion agree"
