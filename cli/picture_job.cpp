/*
 * Cleans one picture file: it is read, filtered into a copy, and written to a temporary file, with
 * an optional second picture showing source and result together. Both pictures are written before
 * either is committed, so a failed write returns before any target is replaced.
 */
#include "cleaning_jobs.h"
#include "frame_cleaner.h"
#include "frame_layout.h"
#include "pending_output.h"
#include "picture_file.h"
#include "side_by_side.h"

namespace vasquil_cli {

bool CleanPictureFile(const CommandLine& commandLine, vhost::FilterInstance& instance,
                      std::string* error) {
  Picture source;
  if (!ReadPicture(commandLine.input, &source, error)) return false;
  // The copy gives the result the same size, alpha flag and buffer length before the cleaner fills
  // it.
  Picture cleaned = source;
  FrameCleaner(instance).Clean(source.bgra.data(), cleaned.bgra.data(), source.width,
                               source.height);

  PendingOutput output(commandLine.output);
  if (!WritePicture(output.temporary(), output.target(), cleaned, error)) return false;
  std::unique_ptr<PendingOutput> sideBySide;
  if (!commandLine.sideBySide.empty()) {
    // Twice the width needs twice the bytes: 100 by 50 becomes 200 by 50, and 20000 bytes become
    // 40000.
    Picture both{source.width * 2, source.height, source.hasAlpha,
                 std::vector<uint8_t>(source.bgra.size() * 2)};
    PlaceSideBySide(source.bgra.data(), cleaned.bgra.data(), source.width, source.height,
                    both.bgra.data());
    sideBySide = std::make_unique<PendingOutput>(commandLine.sideBySide);
    if (!WritePicture(sideBySide->temporary(), sideBySide->target(), both, error)) return false;
  }
  if (!output.Commit(error)) return false;
  return !sideBySide || sideBySide->Commit(error);
}

}  // namespace vasquil_cli
