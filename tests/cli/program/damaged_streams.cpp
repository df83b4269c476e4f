/*
 * Splits an H.264 byte stream at its start codes, passes most units through and rebuilds each
 * parameter set with a new picture size. A rebuilt set goes from bytes to a list of bits without
 * escapes, then to a second list with the size replaced, and back to escaped bytes. The picture
 * data keeps its old size.
 */
#include "damaged_streams.h"

#include <bit>
#include <vector>

namespace vasquil_test {

std::string H264WithSide(const std::string& stream, uint32_t side) {
  std::string out;
  size_t at = stream.find(std::string("\0\0\1", 3));
  while (at != std::string::npos) {
    const size_t start = at + 3;
    const size_t next = stream.find(std::string("\0\0\1", 3), start);
    std::string unit =
        stream.substr(start, next == std::string::npos ? std::string::npos : next - start);
    while (!unit.empty() && unit.back() == '\0') unit.pop_back();  // the next start code's
    if ((unit[0] & 31) == 7) {
      std::vector<int> bits;  // the payload's bits, without emulation prevention
      int zeros = 0;
      for (size_t i = 1; i < unit.size(); ++i) {
        const auto byte = static_cast<uint8_t>(unit[i]);
        if (zeros >= 2 && byte == 3) {
          zeros = 0;
          continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        for (int b = 7; b >= 0; --b) bits.push_back((byte >> b) & 1);
      }
      size_t read = 0;
      std::vector<int> written;
      auto copy = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) written.push_back(bits[read++]);
      };
      // The leading zeros count the digits after the first 1: 00101 has two, so the digits 101
      // make 5 and the result is 4.
      auto readNumber = [&] {
        int length = 0;
        while (bits[read++] == 0) ++length;
        uint32_t value = 1;
        for (int i = 0; i < length; ++i) value = value << 1 | uint32_t(bits[read++]);
        return value - 1;
      };
      auto writeNumber = [&](uint32_t value) {
        const int length = std::bit_width(value + 1);
        for (int i = length - 1; i >= 0; --i) written.push_back(int((value + 1) >> i) & 1);
        // The zeros go in front of the digits just written: 4 gives 101, then 00101.
        written.insert(written.end() - length, size_t(length - 1), 0);
      };
      copy(24);  // profile (baseline), constraints, level
      for (int field = 0; field < 2; ++field) writeNumber(readNumber());  // id, frame numbers
      const uint32_t order = readNumber();
      writeNumber(order);
      if (order == 0) writeNumber(readNumber());
      writeNumber(readNumber());  // reference frames
      copy(1);
      // The old width and height are read only to move past them.
      readNumber();
      readNumber();
      // Stored in blocks of 16 pixels, less one: 6144 becomes 383. A side that is no multiple of
      // 16 is rounded down.
      writeNumber(side / 16 - 1);
      writeNumber(side / 16 - 1);
      copy(bits.size() - read);
      while (written.size() % 8 != 0) written.push_back(0);
      std::string payload(1, unit[0]);
      zeros = 0;
      for (size_t i = 0; i < written.size(); i += 8) {
        uint8_t byte = 0;
        for (int b = 0; b < 8; ++b) byte = uint8_t(byte << 1 | written[i + b]);
        // The shifted bits can form new start codes, so escapes are worked out afresh: 0 0 1
        // becomes 0 0 3 1.
        if (zeros >= 2 && byte <= 3) {
          payload.push_back('\3');
          zeros = 0;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        payload.push_back(static_cast<char>(byte));
      }
      unit = payload;
    }
    out += std::string("\0\0\0\1", 4) + unit;
    at = next;
  }
  return out;
}

}  // namespace vasquil_test
