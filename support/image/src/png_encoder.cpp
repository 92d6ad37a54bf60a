#include "support/image/png_encoder.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace support::image {

namespace {

// A screenshot is written once and read once, by a model, so speed comes
// first: zlib's fastest level on rows under the "up" filter (screens repeat
// row after row, so the file stays within a small factor of libpng's default
// size). The image is cut into horizontal strips of about kStripBytes, each
// compressed on its own thread into a piece of one deflate stream that ends
// on a byte boundary (a sync flush), so the pieces simply follow each other.
// The strips depend on the image alone, never on the machine, so the same
// bitmap always gives the same file. Small strips keep every thread busy on a
// loaded machine and cost almost nothing in size.
constexpr int kCompressionLevel = 1;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;
constexpr std::size_t kStripBytes = std::size_t{1} << 19;
constexpr unsigned kMaxThreads = 8;
// Rows are filtered into a small buffer and handed to zlib in batches of
// about this many bytes (at least one row).
constexpr std::size_t kBatchBytes = std::size_t{1} << 17;

constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

// The zlib stream's header for a 32 KiB window and the fastest level.
constexpr std::array<std::uint8_t, 2> kZlibHeader = {0x78, 0x01};
static_assert(((kZlibHeader[0] << 8) | kZlibHeader[1]) % 31 == 0);

// Every chunk length must fit in 31 bits; a strip's compressed piece is at
// most a little larger than the largest bitmap.
static_assert(kMaxBitmapBytes < (std::size_t{1} << 30));

std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
  unsigned v = (c * 255u + a / 2u) / a;
  return static_cast<std::uint8_t>(v > 255u ? 255u : v);
}

// One row in straight alpha (PNG does not premultiply); a fully transparent
// pixel carries no colour.
void straighten(const Pixel* row, std::size_t width, std::uint8_t* out) {
  for (std::size_t x = 0; x < width; ++x, out += 4) {
    const Pixel& p = row[x];
    if (p.a == 255) {
      out[0] = p.r;
      out[1] = p.g;
      out[2] = p.b;
      out[3] = 255;
    } else if (p.a == 0) {
      out[0] = out[1] = out[2] = out[3] = 0;
    } else {
      out[0] = unpremultiply(p.r, p.a);
      out[1] = unpremultiply(p.g, p.a);
      out[2] = unpremultiply(p.b, p.a);
      out[3] = p.a;
    }
  }
}

// Packs an opaque row as RGB: premultiplied opaque pixels are already
// straight.
void pack_rgb(const Pixel* row, std::size_t width, std::uint8_t* out) {
  for (std::size_t x = 0; x < width; ++x, out += 3) {
    out[0] = row[x].r;
    out[1] = row[x].g;
    out[2] = row[x].b;
  }
}

bool all_opaque(std::span<const Pixel> pixels) {
  // Two pixels to a word; every alpha byte must be 0xFF.
  constexpr std::uint64_t kAlphas = 0xFF000000FF000000ULL;
  std::size_t i = 0;
  for (; i + 2 <= pixels.size(); i += 2) {
    std::uint64_t two;
    std::memcpy(&two, &pixels[i], sizeof two);
    if ((two & kAlphas) != kAlphas) return false;
  }
  return i == pixels.size() || pixels[i].a == 255;
}

using PackRow = void (*)(const Pixel*, std::size_t, std::uint8_t*);

// What every strip shares: the pixels and how a row becomes PNG bytes.
struct Layout {
  const Bitmap* bitmap = nullptr;
  PackRow pack = nullptr;
  std::size_t row_bytes = 0;  // packed, without the filter byte
  std::size_t rows_per_strip = 0;
  std::size_t strips = 0;
};

// One strip's compressed piece and the checksum of its uncompressed bytes.
struct Piece {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  std::size_t raw_size = 0;
  uLong adler = 0;
  bool ok = false;
};

// Filters and compresses one strip of rows into `piece`; the last strip
// finishes the deflate stream. Never throws: it runs on a worker thread.
void compress_strip(const Layout& layout, std::size_t strip, Piece& piece) noexcept {
  const Bitmap& bitmap = *layout.bitmap;
  const std::size_t first = strip * layout.rows_per_strip;
  const std::size_t end = std::min(first + layout.rows_per_strip, bitmap.height());
  const bool last = end == bitmap.height();
  const std::size_t stride = layout.row_bytes + 1;
  const std::size_t batch_rows = std::max<std::size_t>(1, kBatchBytes / stride);
  const Pixel* pixels = bitmap.pixels().data();

  z_stream stream{};
  if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    return;
  }
  // The bound covers one finished stream; a sync flush adds an empty stored
  // block and the bits before it.
  const std::size_t capacity = deflateBound(&stream, static_cast<uLong>((end - first) * stride)) + 16;
  std::unique_ptr<std::uint8_t[]> previous(new (std::nothrow) std::uint8_t[layout.row_bytes]);
  std::unique_ptr<std::uint8_t[]> current(new (std::nothrow) std::uint8_t[layout.row_bytes]);
  std::unique_ptr<std::uint8_t[]> batch(new (std::nothrow) std::uint8_t[stride * batch_rows]);
  piece.bytes.reset(new (std::nothrow) std::uint8_t[capacity]);
  if (!previous || !current || !batch || !piece.bytes) {
    deflateEnd(&stream);
    return;
  }
  if (first > 0) layout.pack(pixels + (first - 1) * bitmap.width(), bitmap.width(), previous.get());
  stream.next_out = piece.bytes.get();
  stream.avail_out = static_cast<uInt>(capacity);
  piece.adler = adler32_z(0, nullptr, 0);
  bool ok = true;
  for (std::size_t y = first; y < end && ok;) {
    std::uint8_t* out = batch.get();
    for (const std::size_t stop = std::min(y + batch_rows, end); y < stop; ++y, out += stride) {
      layout.pack(pixels + y * bitmap.width(), bitmap.width(), current.get());
      if (y == 0) {
        out[0] = kFilterNone;
        std::memcpy(out + 1, current.get(), layout.row_bytes);
      } else {
        out[0] = kFilterUp;
        for (std::size_t i = 0; i < layout.row_bytes; ++i) {
          out[i + 1] = static_cast<std::uint8_t>(current[i] - previous[i]);
        }
      }
      std::swap(previous, current);
    }
    const std::size_t length = static_cast<std::size_t>(out - batch.get());
    piece.adler = adler32_z(piece.adler, batch.get(), length);
    piece.raw_size += length;
    stream.next_in = batch.get();
    stream.avail_in = static_cast<uInt>(length);
    const int flush = y < end ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
    const int status = deflate(&stream, flush);
    // With room for the whole piece, every call takes all its input.
    ok = stream.avail_in == 0 && stream.avail_out > 0 && (flush == Z_FINISH ? status == Z_STREAM_END : status == Z_OK);
  }
  piece.size = capacity - stream.avail_out;
  piece.ok = ok;
  deflateEnd(&stream);
}

// Calls `task(i)` for every i below `count`, on up to kMaxThreads threads
// (the caller's among them); a thread that cannot be started leaves its share
// to the others. `task` must not throw.
template <class Task>
void for_each_in_parallel(std::size_t count, const Task& task) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) task(i);
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min<std::size_t>({cores, kMaxThreads, count});
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (std::size_t t = 0; t + 1 < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();  // never throws, so every started helper is joined
  for (std::thread& helper : helpers) helper.join();
}

// Whether every pixel is opaque, checked a strip of rows at a time.
bool opaque_image(const Bitmap& bitmap) {
  const std::size_t rows = std::max<std::size_t>(1, kStripBytes / bitmap.bytesPerRow());
  const std::size_t strips = (bitmap.height() + rows - 1) / rows;
  std::atomic<bool> translucent{false};
  for_each_in_parallel(strips, [&](std::size_t strip) {
    const std::size_t first = strip * rows * bitmap.width();
    const std::size_t count = std::min(rows * bitmap.width(), bitmap.pixels().size() - first);
    if (!translucent.load(std::memory_order_relaxed) && !all_opaque(bitmap.pixels().subspan(first, count))) {
      translucent.store(true, std::memory_order_relaxed);
    }
  });
  return !translucent.load(std::memory_order_relaxed);
}

using Bytes = std::span<const std::uint8_t>;

void put32(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 24);
  at[1] = static_cast<std::uint8_t>(v >> 16);
  at[2] = static_cast<std::uint8_t>(v >> 8);
  at[3] = static_cast<std::uint8_t>(v);
}

// Appends one chunk whose data is the given parts one after another.
void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::initializer_list<Bytes> parts) {
  std::size_t length = 0;
  for (const auto& part : parts) length += part.size();
  const std::size_t at = out.size();
  out.resize(at + 8);
  put32(out.data() + at, static_cast<std::uint32_t>(length));
  std::memcpy(out.data() + at + 4, type, 4);
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  std::array<std::uint8_t, 4> crc{};
  put32(crc.data(), static_cast<std::uint32_t>(crc32_z(0, out.data() + at + 4, length + 4)));
  out.insert(out.end(), crc.begin(), crc.end());
}

}  // namespace

support::Result<std::vector<std::uint8_t>, EncodeError> encodePng(const Bitmap& bitmap) {
  // An opaque image is written without its alpha channel; decoders read it
  // back as fully opaque.
  const bool without_alpha = opaque_image(bitmap);
  Layout layout;
  layout.bitmap = &bitmap;
  layout.pack = without_alpha ? pack_rgb : straighten;
  layout.row_bytes = bitmap.width() * (without_alpha ? 3 : 4);
  layout.rows_per_strip = std::max<std::size_t>(1, kStripBytes / (layout.row_bytes + 1));
  layout.strips = (bitmap.height() + layout.rows_per_strip - 1) / layout.rows_per_strip;
  try {
    std::vector<Piece> pieces(layout.strips);
    for_each_in_parallel(layout.strips, [&](std::size_t strip) { compress_strip(layout, strip, pieces[strip]); });
    std::size_t compressed = 0;
    uLong adler = adler32_z(0, nullptr, 0);
    for (const Piece& piece : pieces) {
      if (!piece.ok) return std::unexpected(EncodeError::Failed);
      compressed += piece.size;
      adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.raw_size));
    }

    constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::array<std::uint8_t, 13> header{};
    put32(header.data(), static_cast<std::uint32_t>(bitmap.width()));
    put32(header.data() + 4, static_cast<std::uint32_t>(bitmap.height()));
    header[8] = 8;                      // bits per channel
    header[9] = without_alpha ? 2 : 6;  // RGB or RGBA
    // Compression, filter method and interlacing: the only defined ones, none.
    std::array<std::uint8_t, 4> trailer{};
    put32(trailer.data(), static_cast<std::uint32_t>(adler));
    // The capture is composed in sRGB; saying so keeps colour-managed viewers
    // from guessing. Perceptual intent, as usual for screen content.
    constexpr std::array<std::uint8_t, 1> kSrgbPerceptual = {0};

    std::vector<std::uint8_t> out;
    constexpr std::size_t kChunkFrame = 12;  // length, type and checksum
    out.reserve(kSignature.size() + kChunkFrame + header.size() + kChunkFrame + kSrgbPerceptual.size() +
                kZlibHeader.size() + compressed + trailer.size() + kChunkFrame * (pieces.size() + 1));
    out.insert(out.end(), kSignature.begin(), kSignature.end());
    put_chunk(out, "IHDR", {header});
    put_chunk(out, "sRGB", {kSrgbPerceptual});
    // One chunk a strip: the stream's header before the first piece, its
    // checksum after the last.
    for (std::size_t s = 0; s < pieces.size(); ++s) {
      const Bytes before = s == 0 ? Bytes(kZlibHeader) : Bytes();
      const Bytes after = s + 1 == pieces.size() ? Bytes(trailer) : Bytes();
      put_chunk(out, "IDAT", {before, Bytes(pieces[s].bytes.get(), pieces[s].size), after});
    }
    put_chunk(out, "IEND", {});
    return out;
  } catch (const std::bad_alloc&) {
    return std::unexpected(EncodeError::Failed);
  }
}

}  // namespace support::image
