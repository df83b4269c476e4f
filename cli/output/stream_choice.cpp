#include "output/stream_choice.h"

#include <cctype>

#include "common/printable_text.h"

namespace vasquil_cli {
namespace {

// One --map taken apart: whether it leaves streams out, whether it may
// match nothing, and the stream specifier without the input's "0:".
struct StreamMap {
  bool negative = false;
  bool optional = false;
  std::string specifier;  // empty: every stream ("0")
};

// The map's parts, or false when it names another input than the one.
bool Split(const std::string& text, StreamMap* map) {
  std::string rest = text;
  if (!rest.empty() && rest.front() == '-') {
    map->negative = true;
    rest.erase(0, 1);
  }
  if (!rest.empty() && rest.back() == '?') {
    map->optional = true;
    rest.pop_back();
  }
  if (rest == "0") {
    map->specifier.clear();
    return true;
  }
  // "N:..." with a number is ffmpeg's input N; there is only input 0.
  const size_t colon = rest.find(':');
  if (colon != std::string::npos && colon > 0) {
    bool number = true;
    for (size_t i = 0; i < colon; ++i) {
      number = number && std::isdigit(static_cast<unsigned char>(rest[i]));
    }
    if (number) {
      if (rest.compare(0, colon, "0") != 0) return false;
      rest.erase(0, colon + 1);
    }
  }
  if (rest.empty()) return false;
  map->specifier = rest;
  return true;
}

Failure BadMap(const std::string& map, const std::string& why) {
  return BadCommandLine("--map " + Printable(map) + ": " + why);
}

}  // namespace

bool IsStreamMap(const std::string& map) {
  StreamMap parts;
  return Split(map, &parts);
}

Result<std::vector<bool>> LeftOutStreams(const AVFormatContext* format, int videoIndex,
                                         const StreamChoice& choice, const std::string& inputName) {
  const unsigned count = format->nb_streams;
  std::vector<bool> taken(count, true);
  bool picked = false;
  for (const std::string& text : choice.maps) {
    StreamMap map;
    if (!Split(text, &map)) {
      return BadMap(text, "expected a stream of the one input, such as a, s:1 or 0:2");
    }
    if (!map.negative && !picked) {
      // The first map that picks streams starts from none, as ffmpeg's do.
      taken.assign(count, false);
      picked = true;
    }
    bool matched = false;
    for (unsigned i = 0; i < count; ++i) {
      int match = 1;
      if (!map.specifier.empty()) {
        match = avformat_match_stream_specifier(const_cast<AVFormatContext*>(format),
                                                format->streams[i], map.specifier.c_str());
      }
      if (match < 0) {
        return BadMap(text, "not a stream specifier (a, v, s, d, t, a:1, m:language:eng, 2, ...)");
      }
      if (match == 0) continue;
      matched = true;
      taken[i] = !map.negative;
    }
    if (!matched && !map.optional) {
      return BadMap(text, "no stream of " + inputName + " matches (a trailing ? allows that)");
    }
  }
  std::vector<bool> leftOut(count, false);
  for (unsigned i = 0; i < count; ++i) {
    const AVMediaType type = format->streams[i]->codecpar->codec_type;
    leftOut[i] = !taken[i] || (choice.noSound && type == AVMEDIA_TYPE_AUDIO) ||
                 (choice.noSubtitles && type == AVMEDIA_TYPE_SUBTITLE) ||
                 (choice.noData && type == AVMEDIA_TYPE_DATA);
  }
  if (videoIndex >= 0 && static_cast<unsigned>(videoIndex) < count) leftOut[videoIndex] = false;
  return leftOut;
}

}  // namespace vasquil_cli
