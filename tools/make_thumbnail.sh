#!/usr/bin/env bash
# The picture hosts show for the plugin in their effect browser: the performer with
# ten clones in the heat-map look at frame 75, when it stands in the middle,
# rendered through the plugin at 640x360 and scaled down by area to 160x90, so that
# the clones keep their edges at thumbnail size. RGBA, rows from the top, as PAM.
#   tools/make_thumbnail.sh FFGL_HOST OUT.pam [MODULE]
# (./orvan thumbnail writes host/thumbnail.pam, which the module carries.)
set -euo pipefail
host=$1 out=$2
module=("${@:3}")
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
"$host" render "${module[@]}" --size 640x360 --frames 76 --set "Look=Heat Map" \
  --set "Background=Heat Gradient" --set Copies=10 --set Spacing=0.05 --out "$frames/" >/dev/null
ffmpeg -v error -y -i "$frames/frame_0076.png" -vf scale=160:90:flags=area -pix_fmt rgba \
  -c:v pam -f image2 -update 1 "$out"
