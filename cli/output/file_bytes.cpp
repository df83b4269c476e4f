/*
 * Loads a file into a byte vector, and overwrites an existing file from one, on plain POSIX
 * descriptors. The two functions share no state; both resume interrupted calls and hand back
 * strerror's text when the system refuses.
 */
#include "output/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vasquil_cli {

bool ReadWholeFile(const std::string& path, Bytes* bytes, std::string* reason) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  struct stat status {};
  // The size only serves to reserve memory: a pipe may report 0, and the loop reads to the end of
  // the file whatever fstat said.
  if (fstat(file, &status) == 0 && status.st_size > 0) {
    bytes->reserve(static_cast<size_t>(status.st_size));
  }
  bytes->clear();
  uint8_t block[1 << 16];
  for (;;) {
    const ssize_t got = read(file, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *reason = std::strerror(errno);
      close(file);
      return false;
    }
    if (got == 0) break;
    bytes->insert(bytes->end(), block, block + got);
  }
  close(file);
  return true;
}

std::string WriteWholeFile(const std::string& path, const Bytes& bytes) {
  // Without O_CREAT the file must already exist, and O_TRUNC empties it before the first byte is
  // written.
  const int file = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (file < 0) return std::strerror(errno);
  int failure = 0;
  for (size_t done = 0; done < bytes.size() && failure == 0;) {
    const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      failure = wrote < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  // Some file systems report a full disk only when the data reaches it.
  if (failure == 0 && fsync(file) != 0 && errno != EINVAL) failure = errno;
  if (close(file) != 0 && failure == 0) failure = errno;
  return failure == 0 ? "" : std::strerror(failure);
}

}  // namespace vasquil_cli
