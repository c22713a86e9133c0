#!/usr/bin/env bash
# The Debian package builds, unpacks with dpkg-deb -x, its programs answer --version from
# there, it names its Debian dependencies, and lintian finds no error in it.
# Arguments: the build folder, the project's version. Exit 77 (skipped) without the tools.
set -uo pipefail
build="$1" version="$2"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
deb="$(ls "$scratch"/out/*.deb)"
[[ -f "$deb" ]] || { echo "FAIL: no .deb in $scratch/out"; exit 1; }

depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libsqlite3 libqt6widgets6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: '$depends'"
done

dpkg-deb -x "$deb" "$scratch/root"
for name in tessmark lorvan; do
  got="$("$scratch/root/usr/bin/$name" --version)" || fail "$name --version from the package"
  [[ "$got" == "$name $version" ]] || fail "$name --version printed '$got'"
done
for file in usr/bin/tessmark-gui usr/bin/lorvan-gui \
            usr/share/man/man1/tessmark.1.gz usr/share/man/man1/lorvan.1.gz \
            usr/share/bash-completion/completions/tessmark \
            usr/share/bash-completion/completions/lorvan \
            usr/share/doc/tessmark-lorvan/copyright usr/share/doc/tessmark-lorvan/changelog.gz; do
  [[ -f "$scratch/root/$file" ]] || fail "the package lacks /$file"
done

lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1
cat "$scratch/lintian.log"
if grep -q '^E: ' "$scratch/lintian.log"; then fail "lintian reports errors"; fi

[[ $failures -eq 0 ]] || { echo "$failures failure(s)"; exit 1; }
echo "the package builds, unpacks, runs and passes lintian"
