// The format and pixel size of a picture file, read from its first bytes, so a download can be
// refused before anything decodes it: a small file may declare a picture of gigabytes.
// PNG: the signature and the IHDR chunk. JPEG: the start-of-image marker, then the segments up
// to the first start-of-frame, which holds the size.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  int width = 0;
  int height = 0;
};

// Empty when `bytes` is neither a PNG nor a JPEG file with a readable size header.
std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes);

const char* PictureFormatName(PictureFormat format);  // "PNG", "JPEG"

}  // namespace engine
