// PngWriter: signature, IHDR, the deflated rows in IDAT chunks, IEND; every chunk with its CRC.
#include "engine/PngWriter.h"

#include <SDL.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {
namespace {

// Deflated data is written out in chunks of this size (any size is valid PNG).
constexpr size_t kChunkBytes = 64 * 1024;
constexpr uint8_t kFilterSub = 1;  // each byte minus the byte one pixel to its left
constexpr int kBytesPerPixel = 4;

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

class PngFile {
 public:
  explicit PngFile(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {}
  ~PngFile() {
    if (m_file) std::fclose(m_file);
  }
  bool isOpen() const { return m_file != nullptr; }

  // One chunk: length, type, data, and the CRC of type and data.
  void writeChunk(const char type[4], const uint8_t* data, size_t size) {
    std::vector<uint8_t> head;
    putBigEndian(head, static_cast<uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    std::vector<uint8_t> tail;
    putBigEndian(tail, static_cast<uint32_t>(crc));
    write(head.data(), head.size());
    if (size > 0) write(data, size);
    write(tail.data(), tail.size());
  }
  void write(const void* data, size_t size) {
    if (m_ok && std::fwrite(data, 1, size, m_file) != size) m_ok = false;
  }
  // Whether every byte reached the file (closing it flushes the last of them).
  bool close() {
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return m_ok && closed;
  }

 private:
  std::FILE* m_file;
  bool m_ok = true;
};

std::vector<uint8_t> headerChunk(int width, int height) {
  std::vector<uint8_t> header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  // 8 bits per channel, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  return header;
}

// Deflates the rows (each behind its filter byte) into IDAT chunks; false when zlib fails.
bool writeImageData(PngFile& file, const SDL_Surface* rgba) {
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return false;
  const size_t rowBytes = static_cast<size_t>(rgba->w) * kBytesPerPixel;
  std::vector<uint8_t> row(rowBytes + 1);
  std::vector<uint8_t> out(kChunkBytes);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  bool ok = true;
  for (int y = 0; y <= rgba->h && ok; ++y) {
    const bool last = y == rgba->h;
    if (!last) {
      const auto* pixels = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
      row[0] = kFilterSub;
      std::memcpy(row.data() + 1, pixels, kBytesPerPixel);
      for (size_t i = kBytesPerPixel; i < rowBytes; ++i)
        row[i + 1] = static_cast<uint8_t>(pixels[i] - pixels[i - kBytesPerPixel]);
      stream.next_in = row.data();
      stream.avail_in = static_cast<uInt>(row.size());
    }
    // Runs until zlib has taken the row (or, at the end, given everything out).
    for (;;) {
      const int rc = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      if (stream.avail_out == 0 || (last && rc == Z_STREAM_END)) {
        file.writeChunk("IDAT", out.data(), out.size() - stream.avail_out);
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
      }
      if (last ? rc == Z_STREAM_END : stream.avail_in == 0) break;
    }
  }
  deflateEnd(&stream);
  return ok;
}

}  // namespace

bool writePng(SDL_Surface* surface, const std::string& path, std::string& error) {
  if (!surface || surface->w <= 0 || surface->h <= 0) {
    error = "no picture to write";
    return false;
  }
  // The bytes R, G, B, A in that order, as PNG stores them (a copy when the surface is otherwise
  // arranged or run-length encoded).
  const bool usable = surface->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(surface);
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> converted(
      usable ? nullptr : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  if (!usable && !converted) {
    error = std::string("cannot convert the picture: ") + SDL_GetError();
    return false;
  }
  const SDL_Surface* pixels = usable ? surface : converted.get();
  PngFile file(path);
  if (!file.isOpen()) {
    error = std::strerror(errno);
    return false;
  }
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  file.write(kSignature, sizeof kSignature);
  const std::vector<uint8_t> header = headerChunk(surface->w, surface->h);
  file.writeChunk("IHDR", header.data(), header.size());
  const bool encoded = writeImageData(file, pixels);
  file.writeChunk("IEND", nullptr, 0);
  const bool written = file.close();
  if (encoded && written) return true;
  error = encoded ? "the file could not be written in full" : "the picture could not be compressed";
  std::remove(path.c_str());
  return false;
}

}  // namespace engine
