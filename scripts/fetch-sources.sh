#!/usr/bin/env bash
# Fetches the source packages built with the engine (Lua 5.1, Box2D, the 7z decoder) from Debian,
# extracts them into a cache outside the repository and applies our patches. Prints the cache path.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${ENGINE_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/engine-deps}"
patches="$here/third_party/patches"
# The stamp changes whenever a patch changes, so patched trees are rebuilt from pristine sources.
stamp="$(cat "$patches"/* "$0" | sha1sum | cut -c1-16)"

if [ -f "$cache/ready-$stamp" ]; then echo "$cache"; exit 0; fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# Source entries are derived from the machine's own Debian entries, so no host name is written here.
enable_source_entries() {
  local out=/etc/apt/sources.list.d/engine-deb-src.sources
  [ -f "$out" ] && return 0
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src' /etc/apt/sources.list; then
    return 0
  fi
  local tmp; tmp="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN{RS="";ORS="\n\n"}
         /Signed-By: *\/usr\/share\/keyrings\/debian-archive-keyring.gpg/ && /(^|\n)Types: *deb($|\n)/ {
           sub(/Types: *deb/, "Types: deb-src"); print }' "$f" >> "$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list > "$tmp.list"
    [ -s "$tmp.list" ] && $SUDO cp "$tmp.list" /etc/apt/sources.list.d/engine-deb-src.list
    rm -f "$tmp.list"
  fi
  [ -s "$tmp" ] && $SUDO cp "$tmp" "$out"
  rm -f "$tmp"
  $SUDO apt-get update -qq >&2
}

mkdir -p "$cache/download"
cd "$cache/download"
if ! ls lua5.1_*.orig.tar.* box2d_*.orig.tar.* 7zip_*.orig.tar.* >/dev/null 2>&1; then
  enable_source_entries
  apt-get source --download-only lua5.1 box2d 7zip >&2
fi

rm -rf "$cache/src" "$cache"/ready-*
mkdir -p "$cache/src"
for t in lua5.1_*.orig.tar.* box2d_*.orig.tar.* 7zip_*.orig.tar.*; do
  tar -xf "$t" -C "$cache/src"
done
cd "$cache/src"
lua_dir="$(ls -d lua-5.1*/ | head -n1)"; lua_dir="${lua_dir%/}"
box2d_dir="$(ls -d box2d-*/ | head -n1)"; box2d_dir="${box2d_dir%/}"
sz_dir="$(dirname "$(ls -d */C/7zDec.c | head -n1)")"
ln -sfn "$lua_dir" lua
ln -sfn "$box2d_dir" box2d
ln -sfn "$sz_dir" lzma
patch -s -d lua -p1 < "$patches/lua-float-number.patch" >&2
patch -s -d lua -p1 < "$patches/lua-key-hashes.patch" >&2
patch -s -d box2d -p1 < "$patches/box2d-game-settings.patch" >&2
touch "$cache/ready-$stamp"
echo "$cache"
