#include "support/image/jpeg_encoder.hpp"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cmath>
#include <csetjmp>
#include <cstdlib>

namespace support::image {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return;
// jumping back to the encoder keeps the process alive. Nothing with a
// destructor lives between setjmp and the jump.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf back;
};

[[noreturn]] void onError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(manager->back, 1);
}

void silence(j_common_ptr, int) {}

// Plain C-style so that the jump crosses no C++ object. The library keeps
// `*out` pointing at its current buffer, which the caller frees in every case.
bool compress(const std::uint8_t* pixels, JDIMENSION width, JDIMENSION height, std::size_t stride, int quality,
              unsigned char** out, unsigned long* size) {
  jpeg_compress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onError;
  errors.base.emit_message = silence;
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(info.next_scanline) * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

support::Result<std::vector<std::uint8_t>, EncodeError> encodeJpeg(const Bitmap& bitmap, double quality) {
  if (!std::isfinite(quality)) return support::Unexpected(EncodeError::Failed);
  double clamped = quality < 0 ? 0 : (quality > 1 ? 1 : quality);
  int q = static_cast<int>(std::lround(clamped * 100));
  if (q < 1) q = 1;
  unsigned long size = 0;
  unsigned char* out = nullptr;
  bool done = compress(bitmap.bytes(), static_cast<JDIMENSION>(bitmap.width()),
                       static_cast<JDIMENSION>(bitmap.height()), bitmap.bytesPerRow(), q, &out, &size);
  if (!done || !out) {
    std::free(out);
    return support::Unexpected(EncodeError::Failed);
  }
  try {
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
  } catch (...) {
    std::free(out);
    return support::Unexpected(EncodeError::Failed);
  }
}

}  // namespace support::image
