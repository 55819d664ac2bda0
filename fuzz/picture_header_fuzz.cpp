// Picture headers (engine/picture_header.h): the format and size of a downloaded icon are read
// from its first bytes before anything decodes it. Any input gives a header or none, never
// reads past the end, and a header is only given for a file that starts like its format.
#include "engine/picture_header.h"
#include "fuzz_target.h"

ONESTROKE_FUZZ_TARGET(picture_header) {
  const std::string_view bytes = fuzz::Text(data, size);
  if (const auto header = engine::ReadPictureHeader(bytes)) {
    fuzz::Check(header->width >= 0 && header->height >= 0, "a negative size");
    if (header->format == engine::PictureFormat::Png)
      fuzz::Check(bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)),
                  "PNG without signature");
    else
      fuzz::Check(bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                      static_cast<unsigned char>(bytes[1]) == 0xD8,
                  "JPEG without its start-of-image marker");
  }
  return 0;
}
