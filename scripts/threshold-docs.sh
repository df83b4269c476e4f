#!/usr/bin/env bash
# Makes the README's "Choosing the threshold" material from the demo photo
# with noise added exactly as `make demo` adds it:
#   docs/threshold-crops.png   one detail at 4x zoom, noisy and cleaned at
#                              thresholds 500, 900, 950 and 990
#   docs/demo-side-by-side.png a zoomed part of the demo picture, noisy and
#                              cleaned with the demo's settings
#   README.md, section threshold-table: pixels changed, PSNR and SSIM against
#                              the clean photo, beside ffmpeg's denoisers
# Run by `make docs`, which passes the demo's photo, noise and settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
: "${DEMO_PHOTO:?}" "${DEMO_PICTURE_FILTER:?}" "${DEMO_SETTINGS:?}" "${DEMO_ZOOM_CROP:?}"
tool=$root/build/native/vasquil
work=$root/build/docs
ffmpeg=(ffmpeg -hide_banner -nostdin -v error -y)
[ -x "$tool" ] || { echo "threshold-docs: $tool is missing; build the native preset first" >&2; exit 1; }
[ -f "$DEMO_PHOTO" ] || { echo "threshold-docs: $DEMO_PHOTO is missing (mate-backgrounds)" >&2; exit 1; }
mkdir -p "$work"

# The clean photo at the demo's size, and the same with the demo's noise.
scale=${DEMO_PICTURE_FILTER%%,*}
"${ffmpeg[@]}" -i "$DEMO_PHOTO" -vf "$scale" -frames:v 1 "$work/clean.png"
"${ffmpeg[@]}" -i "$DEMO_PHOTO" -vf "$DEMO_PICTURE_FILTER" -frames:v 1 "$work/noisy.png"

thresholds=(500 900 950 990)
for t in "${thresholds[@]}"; do
  "$tool" -y "$work/noisy.png" "$work/vasquil-$t.png" --threshold "$t" --spacing 4
done
# ffmpeg's single-picture denoisers at their usual settings: hqdn3d at its
# defaults, removegrain's mode 4 (a 3x3 median) on every plane, median 3x3.
declare -A ffmpeg_filters=(
  [hqdn3d]=hqdn3d
  [removegrain]=removegrain=m0=4:m1=4:m2=4
  [median]=median
)
for name in hqdn3d removegrain median; do
  "${ffmpeg[@]}" -i "$work/noisy.png" -vf "${ffmpeg_filters[$name]}" "$work/$name.png"
done

# Against the clean photo, in RGB, as the pictures are stored.
psnr() {
  ffmpeg -hide_banner -nostdin -i "$1" -i "$work/clean.png" -lavfi "[0][1]psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR.* average:\([0-9.]*\).*/\1/p' | awk '{ printf "%.2f", $1 }'
}
ssim() {
  ffmpeg -hide_banner -nostdin -i "$1" -i "$work/clean.png" -lavfi "[0][1]ssim" -f null - 2>&1 |
    sed -n 's/.*SSIM.* All:\([0-9.]*\).*/\1/p' | awk '{ printf "%.3f", $1 }'
}
# Pixels that differ in any channel from the noisy input: for Vasquil, the
# pixels it blended.
changed() {
  local count total
  count=$(compare -metric AE "$1" "$work/noisy.png" null: 2>&1 >/dev/null || true)
  total=$(identify -format '%[fx:w*h]' "$work/noisy.png")
  awk -v c="$count" -v t="$total" 'BEGIN { if (c !~ /^[0-9.e+]+$/) exit 1; printf "%.1f %%", 100 * c / t }'
}
row() {  # picture, what, settings
  local p s c
  p=$(psnr "$1") s=$(ssim "$1") c=$(changed "$1")
  [ -n "$p" ] && [ -n "$s" ] || { echo "threshold-docs: no PSNR or SSIM for $1" >&2; exit 1; }
  echo "| $2 | $3 | $c | $p | $s |"
}

size=$(identify -format '%wx%h' "$work/noisy.png")
{
  echo
  echo "The demo photo at $size with the demo's noise, against the photo without noise"
  echo "(ffmpeg's \`psnr\` and \`ssim\` filters, in RGB); \"pixels changed\" counts the pixels"
  echo "that differ from the noisy input, which for Vasquil are the pixels it blended."
  echo "Made by \`make docs\`."
  echo
  echo "| picture | settings | pixels changed | PSNR (dB) | SSIM |"
  echo "|---|---|---|---|---|"
  row "$work/noisy.png" "noisy input" "\`noise=alls=40:allf=u\`"
  for t in "${thresholds[@]}"; do
    settings="\`--threshold $t --spacing 4\`"
    [ "$t" = 500 ] && settings+=" (the defaults)"
    row "$work/vasquil-$t.png" "Vasquil" "$settings"
  done
  for name in hqdn3d removegrain median; do
    row "$work/$name.png" "ffmpeg $name" "\`${ffmpeg_filters[$name]}\`"
  done
  echo
} >"$work/threshold-table.md"

args=("$work/noisy.png" "noisy input")
for t in "${thresholds[@]}"; do args+=("$work/vasquil-$t.png" "threshold $t"); done
# The ladybird's back: smooth colour, sharp edges and fine detail in 72x64 pixels.
bash "$root/scripts/zoomed-crops.sh" "$root/docs/threshold-crops.png" 72x64+524+218 4 "${args[@]}"

# shellcheck disable=SC2086 # the settings are words of the command line
"$tool" -y "$work/noisy.png" "$work/demo-after.png" $DEMO_SETTINGS
bash "$root/scripts/zoomed-crops.sh" "$root/docs/demo-side-by-side.png" "$DEMO_ZOOM_CROP" 4 \
  "$work/noisy.png" "noisy input" "$work/demo-after.png" "Vasquil, $DEMO_SETTINGS"

bash "$root/bench/doc-section.sh" "$root/README.md" threshold-table <"$work/threshold-table.md"
echo "threshold-docs: wrote docs/threshold-crops.png, docs/demo-side-by-side.png and the table in README.md"
cat "$work/threshold-table.md"
