#!/usr/bin/env python3
"""Each recorded frame's luma against the tool's cleaned frames and the
clip's own: the nearest of the tool's frames within OBS's rendering error,
and the clip's frame of the same index much farther.

    check_recording.py RECORDING TOOL_OUTPUT CLIP
"""
import subprocess
import sys

WIDTH, HEIGHT = 64, 36
SIZE = WIDTH * HEIGHT


def luma_frames(path):
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:v:0", "-vf", "extractplanes=y",
         "-f", "rawvideo", "-pix_fmt", "gray", "-"],
        check=True, capture_output=True).stdout
    return [raw[i:i + SIZE] for i in range(0, len(raw) - SIZE + 1, SIZE)]


def mean_difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / SIZE


recorded = luma_frames(sys.argv[1])
tool = luma_frames(sys.argv[2])
clip = luma_frames(sys.argv[3])
if len(recorded) < 60:
    sys.exit(f"check_recording: {len(recorded)} frames recorded, fewer than 60")
if len(tool) != len(clip):
    sys.exit(f"check_recording: the tool wrote {len(tool)} frames of the clip's {len(clip)}")

# The recording's first frames may show the canvas before the clip's first
# frame; every frame after them must be one of the tool's.
worst_tool, nearest_clip = 0.0, float("inf")
for number, frame in enumerate(recorded[5:], start=5):
    distances = [mean_difference(frame, cleaned) for cleaned in tool]
    index = min(range(len(tool)), key=distances.__getitem__)
    to_tool = distances[index]
    to_clip = mean_difference(frame, clip[index])
    worst_tool = max(worst_tool, to_tool)
    nearest_clip = min(nearest_clip, to_clip)
    if to_tool > 1.0:
        sys.exit(f"check_recording: recorded frame {number} is {to_tool:.2f} from the nearest of "
                 f"the tool's frames (frame {index}), more than OBS's rendering explains")
    if to_clip < 4 * max(to_tool, 0.25):
        sys.exit(f"check_recording: recorded frame {number} is as near to the clip's frame "
                 f"{index} ({to_clip:.2f}) as to the tool's ({to_tool:.2f}): not cleaned")
print(f"{len(recorded)} frames recorded; at most {worst_tool:.2f} from the tool's frames, "
      f"at least {nearest_clip:.2f} from the clip's")
