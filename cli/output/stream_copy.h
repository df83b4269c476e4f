// The input's streams other than the cleaned video, carried into a video
// output as they are: sound, subtitles, attachments (fonts) and data, with
// their side data, and the file's chapters.
#pragma once

#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "common/failure.h"
#include "output/subtitle_conversion.h"

namespace vasquil_cli {

// "sound", "subtitles", "attachment", "video" or "data".
std::string StreamKind(AVMediaType type);

// Copies the stream's side data; only what describes the picture when
// `pictureOnly`, and the display matrix only `withRotation`. False when out
// of memory.
bool CopySideData(const AVStream* from, AVStream* to, bool pictureOnly, bool withRotation = true);

// The file's own tags (but the encoder's name, which the muxer writes for
// itself) and its chapters. False when out of memory.
bool CopyFileTags(const AVFormatContext* from, AVFormatContext* to);

// Adds a copy of every stream of `from` but `videoIndex` and those
// `leftOut` marks to `to`, and fills `streamMap` (input stream -> output
// stream, or -1). A data stream that the container cannot hold (a chapter
// text track, a timecode track) is left out with a line in `notices`: its
// chapters are the file's, copied with them. Text subtitles it cannot hold
// are written in a text form it holds, through a conversion added to
// `conversions`, with a line; subtitles it holds in no form are left out
// with a line. A failure when another stream cannot be held. `name` and
// `container` are the output's, for the lines.
std::optional<Failure> AddCopiedStreams(const AVFormatContext* from, int videoIndex,
                                        const std::vector<bool>& leftOut, AVFormatContext* to,
                                        const std::string& name, const std::string& container,
                                        std::vector<int>* streamMap,
                                        SubtitleConversions* conversions,
                                        std::vector<std::string>* notices);

// After the muxer refused the header: the line that names the copied stream
// it refuses, from the muxer's own words in `logged`; empty when none does.
std::string RefusedStreamText(const AVFormatContext* from, int videoIndex,
                              const std::vector<int>& streamMap, const std::string& logged,
                              const std::string& name, const std::string& container);

// Mends a copied packet's decoding time as ffmpeg's command line does
// before it hands a packet to the muxer: a time that does not rise past
// `lastDts` (the stream's last, in its output time base; AV_NOPTS_VALUE at
// first) becomes the next one the container takes, and `lastDts` moves on.
// Files that repeat a time (a fragment's start in an MP4 that overlaps the
// fragment before) are copied instead of refused.
void MendDecodingTime(const AVFormatContext* to, AVPacket* packet, int64_t* lastDts);

// The line for a rotation (or flip) of `video` that the container cannot
// hold: only the QuickTime muxers write one here (Matroska, NUT and AVI
// take none in this ffmpeg); empty where there is none or it is held.
std::string UnheldRotationNotice(const AVStream* video, const AVOutputFormat* format,
                                 const std::string& name, const std::string& container);

}  // namespace vasquil_cli
