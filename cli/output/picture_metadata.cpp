#include "output/picture_metadata.h"

#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <webp/mux.h>
}

#include "common/printable_text.h"
#include "output/file_bytes.h"
#include "output/picture_formats.h"
#include "output/picture_header.h"
#include "output/picture_segments.h"

namespace vasquil_cli {
namespace {

// What Exiv2 says while the source is read, on this thread: it reads a
// block of metadata it cannot decode as none, and says so only here.
thread_local std::vector<std::pair<int, std::string>>* heard = nullptr;

void Hear(int level, const char* text) {
  if (heard == nullptr || text == nullptr) return;
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  heard->emplace_back(level, std::move(line));
}

// Exiv2 prints warnings about the files it reads by itself; the tool keeps
// them, and says only what it could not do.
void QuietExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
    Exiv2::LogMsg::setHandler(Hear);
    Exiv2::XmpParser::initialize();
  });
}

class Listening {
 public:
  explicit Listening(std::vector<std::pair<int, std::string>>* to) : previous_(heard) {
    heard = to;
  }
  ~Listening() { heard = previous_; }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;

 private:
  std::vector<std::pair<int, std::string>>* previous_;
};

// The XMP toolkit takes a time that grows with the square of the properties
// one element holds (60,000 take it 14 s); the tool reads no more than this.
constexpr size_t kWidestXmp = 10000;

bool XmpTooWide(const Bytes& bytes) {
  return WidestXmpElement(bytes.data(), bytes.size()) > kWidestXmp;
}

// The picture at `path` (or in `given`, all of its file, for one that
// cannot be read again) with its metadata read, or null where Exiv2 does
// not know the file or its XMP is too wide to read in good time.
std::unique_ptr<Exiv2::Image> OpenWithMetadata(const std::string& path,
                                               const Bytes* given = nullptr) {
  Bytes bytes;
  if (given != nullptr) {
    bytes = *given;
  } else {
    if (Exiv2::ImageFactory::getType(path) == Exiv2::ImageType::none) return nullptr;
    std::string reason;
    if (!ReadWholeFile(path, &bytes, &reason)) return nullptr;
  }
  if (XmpTooWide(bytes)) return nullptr;
  // A TGA, known by its name alone, holds no XMP.
  const bool byName =
      Exiv2::ImageFactory::getType(bytes.data(), long(bytes.size())) == Exiv2::ImageType::none;
  if (byName && given != nullptr) return nullptr;
  std::unique_ptr<Exiv2::Image> image(
      byName ? Exiv2::ImageFactory::open(path).release()
             : Exiv2::ImageFactory::open(bytes.data(), long(bytes.size())).release());
  std::vector<std::pair<int, std::string>> ignored;
  const Listening listening(&ignored);
  image->readMetadata();
  return image;
}

// The tags that describe how a TIFF stores its pixels: they belong to the
// file written, not to the picture.
bool DescribesStorage(const Exiv2::Exifdatum& tag) {
  if (tag.groupName() != "Image") return false;
  static const uint16_t kStorage[] = {
      0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109,
      0x010a, 0x0111, 0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011c, 0x0122, 0x0123,
      0x0124, 0x0125, 0x013d, 0x0140, 0x0142, 0x0143, 0x0144, 0x0145, 0x014a, 0x0152,
      0x0153, 0x0154, 0x0155, 0x0156, 0x0200, 0x0201, 0x0202, 0x0203, 0x0205, 0x0206,
      0x0207, 0x0208, 0x0209, 0x0211, 0x0212, 0x0213, 0x0214, 0x8773};
  for (uint16_t number : kStorage) {
    if (tag.tag() == number) return true;
  }
  return false;
}

// Exiv2 0.27 writes a WebP's ICC profile into a chunk of the wrong kind,
// which spoils the file; libwebp's own muxer puts it in place instead.
// Empty when done, else why it could not.
std::string AddWebpIccProfile(Bytes* bytes, const Exiv2::DataBuf& profile) {
  const WebPData picture{bytes->data(), bytes->size()};
  WebPMux* mux = WebPMuxCreate(&picture, 1);
  if (mux == nullptr) return "libwebp cannot take it apart";
  const WebPData icc{profile.pData_, static_cast<size_t>(profile.size_)};
  WebPData assembled{};
  const bool done = WebPMuxSetChunk(mux, "ICCP", &icc, 1) == WEBP_MUX_OK &&
                    WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
  WebPMuxDelete(mux);
  if (!done) return "libwebp cannot add the ICC profile";
  bytes->assign(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  return "";
}

// Tags that writers put in every TIFF by themselves (ffmpeg's included):
// copied, but no reason to say that a format without EXIF loses anything.
bool WrittenByAnyWriter(const Exiv2::Exifdatum& tag) {
  return tag.groupName() == "Image" &&
         (tag.tag() == 0x011a || tag.tag() == 0x011b || tag.tag() == 0x0128 || tag.tag() == 0x0131);
}

// Exiv2's words for a failure; some of its errors carry only a code.
std::string ReasonOf(const std::exception& failure) {
  const std::string reason = failure.what();
  const auto* exiv2 = dynamic_cast<const Exiv2::AnyError*>(&failure);
  if (reason.empty() && exiv2 != nullptr) return "Exiv2 error " + std::to_string(exiv2->code());
  return reason;
}

std::string Listed(const std::vector<std::string>& kinds) {
  std::string text;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) text += i + 1 == kinds.size() ? " and " : ", ";
    text += kinds[i];
  }
  return text;
}

// The metadata of the picture at `source` that a copy carries: its EXIF
// without the tags of how the file stores its pixels, XMP, IPTC and ICC.
struct SourceMetadata {
  std::unique_ptr<Exiv2::Image> image;  // null for a file Exiv2 does not know
  Bytes bytes;                          // the file, which `image` reads
  Exiv2::ExifData exif;
  std::vector<std::string> kinds;  // those it has, in words
  bool hasExif = false;
  bool hasIcc = false;
  // Why Exiv2 read the EXIF as none, when it did: the picture is still
  // cleaned, and the output says it goes without it.
  std::string unreadExif;
};

// The line for a block of metadata that Exiv2 read as none, from what it
// said while reading; empty when it read every block it found.
std::string UnreadBlock(const std::vector<std::pair<int, std::string>>& said,
                        const Exiv2::Image& from) {
  for (const auto& [level, line] : said) {
    if (line.rfind("Failed to decode IPTC", 0) == 0) return "IPTC|it cannot be decoded";
    if (line.rfind("Failed to decode XMP", 0) == 0) return "XMP|it cannot be parsed";
    if (line.rfind("Failed to decode Exif", 0) == 0) return "EXIF|it cannot be decoded";
    // A directory it gives up on: the EXIF is lost where none is left.
    if (level >= Exiv2::LogMsg::error && from.exifData().empty()) return "EXIF|" + line;
  }
  return "";
}

Result<SourceMetadata> ReadSourceMetadata(const std::string& source,
                                          const std::vector<uint8_t>* bytes,
                                          const std::string& name) {
  SourceMetadata metadata;
  std::vector<std::pair<int, std::string>> said;
  const std::string what = " of " + Printable(source) + " (";
  try {
    // A file Exiv2 does not know (a video's first frame, a TGA) has no
    // metadata for it to carry.
    // A file that cannot be read again (a pipe) comes as the bytes read.
    if (bytes != nullptr) {
      metadata.bytes = *bytes;
    } else {
      if (Exiv2::ImageFactory::getType(source) == Exiv2::ImageType::none) return metadata;
      std::string reason;
      if (!ReadWholeFile(source, &metadata.bytes, &reason)) {
        return Failed(name + ": cannot read the metadata" + what + reason + ")");
      }
    }
    // A file known by its name alone (a TGA) holds no metadata Exiv2 reads.
    if (Exiv2::ImageFactory::getType(metadata.bytes.data(), long(metadata.bytes.size())) ==
        Exiv2::ImageType::none) {
      return metadata;
    }
    if (XmpTooWide(metadata.bytes)) {
      return Failed(name + ": cannot copy the XMP" + what + "one element holds more than " +
                    std::to_string(kWidestXmp) + " properties)");
    }
    // Exiv2 0.27 hands out std::auto_ptr; each is moved into a unique_ptr.
    metadata.image.reset(
        Exiv2::ImageFactory::open(metadata.bytes.data(), static_cast<long>(metadata.bytes.size()))
            .release());
    const Listening listening(&said);
    metadata.image->readMetadata();
  } catch (const std::exception& failure) {
    return Failed(name + ": cannot read the metadata" + what + Printable(ReasonOf(failure)) + ")");
  }
  Exiv2::Image& from = *metadata.image;
  if (const std::string unread = UnreadBlock(said, from); !unread.empty()) {
    const size_t bar = unread.find('|');
    const std::string kind = unread.substr(0, bar), why = Printable(unread.substr(bar + 1));
    // EXIF that cannot be read is damage in the metadata alone, which says
    // nothing of the pixels; XMP and IPTC that cannot be read refuse the
    // picture, as a copy would have to leave them out.
    if (kind != "EXIF") return Failed(name + ": cannot copy the " + kind + what + why + ")");
    std::string reason = why;
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    metadata.unreadExif =
        "the EXIF of " + Printable(source) + " cannot be read (" + reason + "); left out";
  }
  Exiv2::ExifData& exif = metadata.exif = from.exifData();
  for (auto tag = exif.begin(); tag != exif.end();) {
    tag = DescribesStorage(*tag) ? exif.erase(tag) : std::next(tag);
  }
  metadata.hasIcc = from.iccProfileDefined();
  metadata.hasExif = std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum& tag) {
    return !WrittenByAnyWriter(tag);
  });
  if (metadata.hasExif) metadata.kinds.push_back("EXIF");
  // Exiv2 reads an XMP packet it cannot parse as none, and cannot write
  // it either: the output would lose it.
  if (from.xmpData().empty() && !from.xmpPacket().empty()) {
    return Failed(name + ": cannot copy the XMP" + what + "it cannot be parsed)");
  }
  if (!from.xmpData().empty()) metadata.kinds.push_back("XMP");
  if (!from.iptcData().empty()) metadata.kinds.push_back("IPTC");
  if (metadata.hasIcc) metadata.kinds.push_back("ICC profile");
  return metadata;
}

// Sets in `to` what its format holds of `from`, and lists what it does not.
// `exifAsBytes`: the EXIF is carried whole afterwards, not through Exiv2.
std::vector<std::string> SetMetadata(const SourceMetadata& from, Exiv2::Image& to, bool holdsIcc,
                                     bool exifAsBytes) {
  Exiv2::Image& source = *from.image;
  const auto holds = [&](Exiv2::MetadataId kind) {
    return (to.checkMode(kind) & Exiv2::amWrite) != 0;
  };
  std::vector<std::string> lost;
  if (exifAsBytes) {
    // Put in place whole once Exiv2 is done.
  } else if (holds(Exiv2::mdExif)) {
    to.setExifData(from.exif);
  } else if (from.hasExif) {
    lost.push_back("EXIF");
  }
  if (holds(Exiv2::mdXmp)) {
    to.setXmpData(source.xmpData());
  } else if (!source.xmpData().empty()) {
    lost.push_back("XMP");
  }
  if (holds(Exiv2::mdIptc)) {
    to.setIptcData(source.iptcData());
  } else if (!source.iptcData().empty()) {
    lost.push_back("IPTC");
  }
  // A WebP's profile is added by libwebp once Exiv2 is done.
  if (from.hasIcc && holdsIcc && to.imageType() != Exiv2::ImageType::webp) {
    to.setIccProfile(*source.iccProfile(), false);
  } else if (from.hasIcc && !holdsIcc) {
    lost.push_back("ICC profile");
  }
  return lost;
}

}  // namespace

namespace {

// The bytes of an image Exiv2 wrote in memory.
Bytes WrittenBytes(Exiv2::Image& image) {
  Exiv2::BasicIo& io = image.io();
  io.open();
  io.seek(0, Exiv2::BasicIo::beg);
  const Exiv2::DataBuf data = io.read(static_cast<long>(io.size()));
  io.close();
  return Bytes(data.pData_, data.pData_ + data.size_);
}

// Writes what `written`'s format holds of `from` into `bytes` (the picture
// as encoded); returns the line of what it cannot hold.
std::string SetInBytes(const SourceMetadata& from, bool holdsIcc, bool exifAsBytes, Bytes* bytes) {
  const std::unique_ptr<Exiv2::Image> to(
      Exiv2::ImageFactory::open(bytes->data(), static_cast<long>(bytes->size())).release());
  to->readMetadata();
  const std::vector<std::string> lost = SetMetadata(from, *to, holdsIcc, exifAsBytes);
  const size_t carried = from.kinds.size() - (exifAsBytes && from.hasExif ? 1 : 0);
  if (lost.size() < carried) {
    to->writeMetadata();
    *bytes = WrittenBytes(*to);
  }
  return lost.empty() ? "" : "its format holds no " + Listed(lost) + "; left out";
}

}  // namespace

Result<std::string> CopyPictureMetadata(const std::string& source,
                                        const std::vector<uint8_t>* sourceBytes,
                                        const std::string& written, const std::string& target) {
  QuietExiv2();
  const std::string name = Printable(target);
  Result<SourceMetadata> from = ReadSourceMetadata(source, sourceBytes, name);
  if (!from) return from.failure();
  Bytes bytes;
  std::string reason;
  if (!ReadWholeFile(written, &bytes, &reason)) {
    return Failed(name + ": cannot read the picture written (" + reason + ")");
  }
  // A JPEG from a JPEG keeps its JFIF and EXIF segments as they were, so
  // that a MakerNote's offsets still point at what they did.
  const bool segmentsAsBytes =
      from->image != nullptr && from->image->imageType() == Exiv2::ImageType::jpeg &&
      Exiv2::ImageFactory::getType(bytes.data(), long(bytes.size())) == Exiv2::ImageType::jpeg &&
      HasJpegHeadSegments(from->bytes);
  // A PNG from a PNG keeps its resolution (pHYs), which ffmpeg keeps only
  // as an aspect.
  Bytes resolution = bytes;
  const bool keepsResolution =
      CarryPngChunk(from->bytes, "pHYs", &resolution) && resolution != bytes;
  if (keepsResolution) bytes.swap(resolution);
  // A JPEG's EXIF segment carried whole goes with the picture even where
  // Exiv2 cannot read it.
  std::string notice = segmentsAsBytes ? std::string() : from->unreadExif;
  if (from->kinds.empty() && !segmentsAsBytes) {
    if (keepsResolution) {
      reason = WriteWholeFile(written, bytes);
      if (!reason.empty()) return Failed(name + ": cannot write (" + reason + ")");
    }
    return notice.empty() ? std::string() : name + ": " + notice;
  }
  // Exiv2 writes an ICC profile into the formats that hold one, though its
  // table of what each format holds does not list it.
  const PictureFormat* format = PictureFormatOf(target);
  const bool holdsIcc = format != nullptr && format->holdsIcc;
  // A MakerNote Exiv2 does not know is moved as one block, and the offsets
  // in it (a preview's, most often) would point at the wrong bytes.
  const auto makerNote = from->exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
  if (!segmentsAsBytes && makerNote != from->exif.end()) {
    from->exif.erase(makerNote);
    const std::string makerNoteLost = "the MakerNote cannot be moved whole into it; left out";
    notice = notice.empty() ? makerNoteLost : notice + "; " + makerNoteLost;
  }
  try {
    const std::string lost = SetInBytes(*from, holdsIcc, segmentsAsBytes, &bytes);
    if (!lost.empty()) notice = notice.empty() ? lost : lost + "; " + notice;
  } catch (const std::exception& failure) {
    return Failed(name + ": cannot copy the " + Listed(from->kinds) + " of " + Printable(source) +
                  " (" + Printable(ReasonOf(failure)) + ")");
  }
  if (segmentsAsBytes) CarryJpegHeadSegments(from->bytes, &bytes);
  if (from->hasIcc && holdsIcc &&
      Exiv2::ImageFactory::getType(bytes.data(), long(bytes.size())) == Exiv2::ImageType::webp) {
    const std::string failure = AddWebpIccProfile(&bytes, *from->image->iccProfile());
    if (!failure.empty()) {
      return Failed(name + ": cannot copy the ICC profile of " + Printable(source) + " (" +
                    failure + ")");
    }
  }
  if (from->hasIcc && holdsIcc) {
    // A PNG's profile keeps the name it had, else gets a plain one.
    const std::string own = PngIccName(from->bytes);
    NamePngIccProfile(ValidPngKeyword(own) ? own : "ICC Profile", &bytes);
  }
  reason = WriteWholeFile(written, bytes);
  if (!reason.empty()) return Failed(name + ": cannot write (" + reason + ")");
  return notice.empty() ? std::string() : name + ": " + notice;
}

int PictureOrientation(const std::string& path, const std::vector<uint8_t>* bytes) {
  QuietExiv2();
  try {
    const std::unique_ptr<Exiv2::Image> image = OpenWithMetadata(path, bytes);
    if (image == nullptr) return 1;
    const auto tag = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (tag == image->exifData().end() || tag->count() != 1) return 1;
    const long orientation = tag->toLong();
    return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 1;
  } catch (const std::exception&) {
    return 1;
  }
}

bool PictureSize(const std::string& path, int* width, int* height) {
  if (HeaderPictureSize(path, width, height)) return true;
  QuietExiv2();
  try {
    const std::unique_ptr<Exiv2::Image> image = OpenWithMetadata(path);
    if (image == nullptr) return false;
    *width = image->pixelWidth();
    *height = image->pixelHeight();
    return *width > 0 && *height > 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace vasquil_cli
