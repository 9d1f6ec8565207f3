// Inflate: zlib's inflate loop, growing the output as the stream produces it, up to a limit.
#include "Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace engine::zip {
namespace {

// The first step of the output; later steps double it, so a large picture takes few passes.
constexpr size_t kFirstStep = 16384;
// zlib counts room in 32 bits.
constexpr size_t kLargestStep = size_t{1} << 30;

int windowBitsFor(Header header) {
  switch (header) {
    case Header::Zlib: return MAX_WBITS;
    case Header::Gzip: return 16 + MAX_WBITS;
    case Header::Either: return 32 + MAX_WBITS;
  }
  return MAX_WBITS;
}

}  // namespace

Inflated inflateStream(const std::vector<uint8_t>& in, Header header, size_t limit, std::vector<uint8_t>& out) {
  out.clear();
  z_stream stream{};
  if (inflateInit2(&stream, windowBitsFor(header)) != Z_OK) return Inflated::CannotStart;
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  // A valid pointer even while no room is left: the stream's trailer needs none.
  out.reserve(std::clamp(limit, size_t{1}, kFirstStep));
  int status = Z_OK;
  size_t produced = 0;
  while (status == Z_OK) {
    const size_t step = std::min({limit - produced, std::max(kFirstStep, produced), kLargestStep});
    out.resize(produced + step);
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(step);
    status = inflate(&stream, Z_NO_FLUSH);
    produced += step - stream.avail_out;
    // No progress with no room left: the stream goes on past the limit.
    if (status == Z_BUF_ERROR && produced == limit) break;
  }
  inflateEnd(&stream);
  out.resize(produced);
  if (status == Z_STREAM_END) return Inflated::Ended;
  return produced == limit ? Inflated::Full : Inflated::Corrupt;
}

}  // namespace engine::zip
