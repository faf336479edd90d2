#!/bin/sh
# Builds the image generator and redraws the mall web view's PNGs into
# Resources/res/tov/webView/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-"$root/Resources/res/tov/webView"}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra -o "$tmp/make_mall_images" "$here/make_mall_images.cpp" \
    $(pkg-config --cflags --libs cairo pangocairo)
"$tmp/make_mall_images" "$out"
