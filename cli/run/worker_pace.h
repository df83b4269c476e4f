// How many cleaning workers keep up with the reader and the writer. A frame
// is read and written one at a time, so once enough workers clean at once
// that a cleaned frame is always ready when the writer wants one, more
// workers only hold more frames in memory and take processors from the
// decoder and the encoder (which may run threads of their own).
#pragma once

namespace vasquil_cli {

class WorkerPace {
 public:
  // Seconds one step took for one frame, as the steps' threads measured:
  // reading and writing on the wall's clock, cleaning in the processor time
  // of the worker's thread.
  void Read(double seconds) { Add(read_, seconds); }
  void Clean(double seconds) { Add(clean_, seconds); }
  void Write(double seconds) { Add(write_, seconds); }

  // The workers needed, from 1 to `most`: cleaning a frame's time over the
  // slower of reading and writing one, with one more for the frames that
  // take longer than most. Two (or `most`, if fewer) until every step has
  // been timed.
  unsigned Needed(unsigned most) const;

 private:
  struct Average {
    double seconds = 0;
    int samples = 0;
  };
  static void Add(Average& average, double seconds);

  Average read_, clean_, write_;
};

}  // namespace vasquil_cli
