// A packet owned by one holder: read from an input, or copied to an output.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/packet.h>
}

namespace vasquil_cli {

struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

}  // namespace vasquil_cli
