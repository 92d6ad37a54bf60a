// Screenshot encoding: the project's PNG and JPEG encoders on a synthetic
// 2880 x 1800 desktop image, each against the raw library call on the same
// pixels in the same run: libpng's simplified writer with its default
// settings, writing once into a buffer of the largest possible size, and
// libjpeg-turbo with the encoder's own settings (BGRA input, the preview's
// quality 80) into a memory destination. Prints the times, the paired
// differences and ratios, and the PNG's size against libpng's default size.
//
// usage: image_encoding_bench [rounds]   (default 15)

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "paired_stats.hpp"
#include "support/image/jpeg_encoder.hpp"
#include "support/image/png_encoder.hpp"
#include "synthetic_desktop.hpp"

namespace {

using support::image::Bitmap;

constexpr int kJpegQuality = 80;  // the live preview's 0.8

std::size_t raw_png(const Bitmap& bitmap) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width());
  image.height = static_cast<png_uint_32>(bitmap.height());
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.bytes(),
                                 static_cast<png_int_32>(bitmap.bytesPerRow()), nullptr)) {
    std::fprintf(stderr, "libpng failed: %s\n", image.message);
    std::exit(1);
  }
  return size;
}

std::size_t raw_jpeg(const Bitmap& bitmap) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(bitmap.width());
  info.image_height = static_cast<JDIMENSION>(bitmap.height());
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row =
        const_cast<JSAMPROW>(bitmap.bytes() + static_cast<std::size_t>(info.next_scanline) * bitmap.bytesPerRow());
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::free(out);
  return size;
}

template <class Encode>
double timed_ms(Encode encode, std::size_t& size) {
  const auto start = bench::Clock::now();
  size = encode();
  return bench::milliseconds(start, bench::Clock::now());
}

void report(const char* name, const std::vector<std::vector<double>>& times) {
  std::printf("%s\n", name);
  bench::print("  project encoder", bench::spread(times[0]), "ms");
  bench::print("  raw library call", bench::spread(times[1]), "ms");
  bench::print("  paired difference (project - raw)", bench::spread(bench::differences(times[0], times[1])), "ms");
  bench::print("  paired ratio (project / raw)", bench::spread(bench::ratios(times[0], times[1])), "");
}

}  // namespace

int main(int argc, char** argv) {
  const auto rounds = static_cast<std::size_t>(argc > 1 ? std::max(1, std::atoi(argv[1])) : 15);
  const Bitmap image = bench::synthetic_desktop();

  std::size_t project_png = 0;
  std::size_t library_png = 0;
  const std::vector<std::function<double()>> png = {
      [&] { return timed_ms([&] { return support::image::encodePng(image).value().size(); }, project_png); },
      [&] { return timed_ms([&] { return raw_png(image); }, library_png); },
  };
  std::size_t project_jpeg = 0;
  std::size_t library_jpeg = 0;
  const std::vector<std::function<double()>> jpeg = {
      [&] {
        return timed_ms([&] { return support::image::encodeJpeg(image, kJpegQuality / 100.0).value().size(); },
                        project_jpeg);
      },
      [&] { return timed_ms([&] { return raw_jpeg(image); }, library_jpeg); },
  };

  bench::interleaved(1, png);  // warm up
  bench::interleaved(1, jpeg);
  const auto png_times = bench::interleaved(rounds, png);
  const auto jpeg_times = bench::interleaved(rounds, jpeg);

  std::printf("image: %zu x %zu, rounds: %zu\n", image.width(), image.height(), rounds);
  report("PNG", png_times);
  std::printf("  size: project %zu bytes, libpng defaults %zu bytes, ratio %.3f\n", project_png, library_png,
              static_cast<double>(project_png) / static_cast<double>(library_png));
  report("JPEG (quality 80)", jpeg_times);
  std::printf("  size: project %zu bytes, raw call %zu bytes\n", project_jpeg, library_jpeg);
  return 0;
}
