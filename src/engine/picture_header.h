// The format and pixel size of a picture file, read from its first bytes, so a download can be
// refused before anything decodes it: a small file may declare a picture of gigabytes.
// PNG: the signature and the IHDR chunk. JPEG: the start-of-image marker, then the segments up
// to the first start-of-frame, which holds the size; and the count of its scans, since a
// progressive JPEG of a few hundred kilobytes can hold tens of thousands of refinement scans,
// each of which costs a decoder a pass over the whole picture.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  int width = 0;
  int height = 0;
  bool progressive = false;  // JPEG: a progressive frame (SOF2, SOF6, SOF10, SOF14)
  int scans = 0;             // JPEG: start-of-scan markers in the whole file; PNG: 0
};

// Empty when `bytes` is neither a PNG nor a JPEG file with a readable size header.
std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes);

// Start-of-scan markers in a JPEG file, walking its segments and skipping each scan's
// entropy-coded data; stops at the end-of-image marker or the end of `bytes`.
int CountJpegScans(std::string_view bytes);

const char* PictureFormatName(PictureFormat format);  // "PNG", "JPEG"

}  // namespace engine
