// Where cleaned frames go: each output of a run is a sink with this one
// interface. A sink makes what it needs of a cleaned frame on the worker
// that cleaned it, writes it in frame order on the writer's thread, and
// completes its file after the last frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/av_packet.h"
#include "common/failure.h"
#include "output/encoder_choice.h"
#include "output/frame_slot.h"
#include "output/input_view.h"
#include "output/part_writing.h"
#include "output/pending_output.h"

namespace vasquil_cli {

// Where a sink writes, and what for: the name the user gave the output, the
// input it is written from, the file it writes into (its temporary file),
// what its video encoder is asked for and the workers it makes frames on.
struct SinkTarget {
  const std::string& name;
  const InputView& input;
  const PendingOutput& output;
  const EncoderRequest& encoder;
  unsigned workers;
  const PartWriting* forJoin = nullptr;  // a part cut by --part, written to be joined
};

// A cleaned frame as its worker hands it to the sinks.
struct CleanedFrame {
  int64_t index = 0;
  const AVFrame* decoded = nullptr;
  // The module's source and cleaned rows, top first, `stride` bytes apart.
  const uint8_t* sourceRows = nullptr;
  const uint8_t* cleanedRows = nullptr;
  ptrdiff_t stride = 0;
  const uint8_t* alpha = nullptr;  // the input's, a byte a pixel; null when opaque
  int64_t blended = 0;
  int64_t pts = 0;  // the output's, in the input stream's time base
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;

  // On worker `worker` (never two frames at once for one worker): what
  // this output makes of the frame, into `made`.
  virtual std::optional<Failure> Make(unsigned worker, const CleanedFrame& frame,
                                      SinkFrame& made) = 0;
  // In frame order, on the writer's thread.
  virtual std::optional<Failure> Write(const FrameSlot& slot, SinkFrame& made) = 0;
  // After the last frame; `tail` holds the packets read after it.
  virtual std::optional<Failure> Finish(const std::vector<Packet>& tail) = 0;
  // The last write went to an encoder still filling its look-ahead, which
  // takes frames faster than it will once it is full.
  virtual bool filling() const { return false; }
};

}  // namespace vasquil_cli
