// What the game and its picture decoder process (onestroke-picture-decoder, built from
// backends/sdl/decoder_module/) say to each other over one Unix stream socket, the child's
// file descriptor 3. Both sides are built together, so the messages are plain structs in the
// machine's byte order.
//
//   game -> decoder: DecodeRequest, then `nameBytes` of the picture's name (for its errors),
//                    then `pictureBytes` of the file's contents;
//   decoder -> game: DecodeReply, then `width` x `height` x 4 bytes of RGBA pixels when ok,
//                    else `errorBytes` of the reason.
//
// The decoder takes one request after another until the socket closes.
#pragma once

#include <cstdint>

namespace backends::sdl {

inline constexpr const char* kPictureDecoderFile = "onestroke-picture-decoder";
inline constexpr int kPictureDecoderFd = 3;
inline constexpr std::uint32_t kDecodeMagic = 0x4F534431;  // "OSD1"

struct DecodeRequest {
  std::uint32_t magic = kDecodeMagic;
  std::int32_t width = 0;  // the raster size an SVG is drawn at
  std::int32_t height = 0;
  std::uint32_t nameBytes = 0;
  std::uint64_t pictureBytes = 0;
  // The limits the decoder checks again before it decodes (picture_decoder.h).
  std::uint64_t maxFileBytes = 0;
  std::int32_t maxSide = 0;
  std::int32_t maxJpegScans = 0;
  std::uint64_t maxSvgBytes = 0;
  std::int32_t maxSvgElements = 0;
  std::int32_t maxSvgDashes = 0;
};

struct DecodeReply {
  std::uint32_t magic = kDecodeMagic;
  std::uint32_t ok = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t errorBytes = 0;
  std::uint32_t reserved = 0;
};

}  // namespace backends::sdl
