#!/bin/sh
# Builds the image generator and redraws the payment screens' PNGs into Resources/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-"$root/Resources"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra -o "$tmp/make_payment_images" "$here/make_payment_images.cpp" \
    $(pkg-config --cflags --libs cairo pangocairo)
"$tmp/make_payment_images" "$out"
