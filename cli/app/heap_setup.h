// How the C library's heap is set up for the tool's large frames.
#pragma once

namespace vasquil_cli {

// Frames, packets and rows of several megabytes are reserved and freed for
// every frame, on several threads. By default the C library hands each such
// block back to the system when it is freed and the next one faults in fresh
// zeroed pages, which costs as much as reading and writing the frame; kept
// in the heap, the blocks are reused. One heap for all threads: a frame's
// block is often freed on another thread than the one that reserved it, and
// with a heap per thread each would keep blocks that the others fault in
// afresh (the threads reserve a few blocks a frame, so they seldom wait
// for each other). Called first, before any thread starts.
void KeepLargeBlocks();

}  // namespace vasquil_cli
