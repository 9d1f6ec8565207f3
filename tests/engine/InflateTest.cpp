// Inflating one zlib or gzip stream under a limit: where it ends, where the limit cuts it, and
// what counts as a broken stream.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Inflate.h"

namespace {

using engine::zip::Header;
using engine::zip::Inflated;

// Bytes that compress a little but not to nothing, so the stream spans several of zlib's blocks.
std::vector<uint8_t> sample(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 12345;
  for (uint8_t& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>((state >> 16) % 7);
  }
  return bytes;
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& plain, bool gzip) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY),
            Z_OK);
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(plain.size())));
  stream.next_in = const_cast<Bytef*>(plain.data());
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

struct InflateCase {
  std::string name;
  size_t plainSize;
  bool gzip;
  Header header;
  size_t limit;
  int dropLastBytes;      // cut off the stream's end
  bool trailingBytes;     // bytes after the stream's end
  Inflated expected;
  size_t expectedSize;    // what came out
};

class InflateTest : public testing::TestWithParam<InflateCase> {};

TEST_P(InflateTest, EndsFillsOrRefusesAsTheStreamAndTheLimitSay) {
  const InflateCase& c = GetParam();
  const std::vector<uint8_t> plain = sample(c.plainSize);
  std::vector<uint8_t> packed = deflated(plain, c.gzip);
  packed.resize(packed.size() - static_cast<size_t>(c.dropLastBytes));
  if (c.trailingBytes) packed.insert(packed.end(), {0xde, 0xad, 0xbe, 0xef});

  std::vector<uint8_t> out;
  EXPECT_EQ(engine::zip::inflateStream(packed, c.header, c.limit, out), c.expected);
  ASSERT_EQ(out.size(), c.expectedSize);
  // Whatever came out is the start of the plain bytes.
  EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, InflateTest,
    testing::Values(
        InflateCase{"zlib_under_the_limit", 324, false, Header::Zlib, 325, 0, false, Inflated::Ended, 324},
        InflateCase{"ends_exactly_at_the_limit", 324, false, Header::Zlib, 324, 0, false, Inflated::Ended, 324},
        InflateCase{"one_byte_past_the_limit", 324, false, Header::Zlib, 323, 0, false, Inflated::Full, 323},
        InflateCase{"gzip", 324, true, Header::Gzip, 1000, 0, false, Inflated::Ended, 324},
        InflateCase{"either_takes_gzip", 324, true, Header::Either, 1000, 0, false, Inflated::Ended, 324},
        InflateCase{"either_takes_zlib", 324, false, Header::Either, 1000, 0, false, Inflated::Ended, 324},
        InflateCase{"gzip_where_zlib_is_wanted", 324, true, Header::Zlib, 1000, 0, false, Inflated::Corrupt, 0},
        InflateCase{"without_its_check_value", 324, false, Header::Zlib, 1000, 4, false, Inflated::Corrupt, 324},
        InflateCase{"bytes_after_the_end_are_not_read", 324, false, Header::Zlib, 1000, 0, true, Inflated::Ended,
                    324},
        // Far more than the first step of the output: the output grows as the stream goes on.
        InflateCase{"many_steps", 1 << 20, true, Header::Either, 8 << 20, 0, false, Inflated::Ended, 1 << 20},
        InflateCase{"many_steps_cut_by_the_limit", 1 << 20, false, Header::Zlib, 100000, 0, false, Inflated::Full,
                    100000}),
    [](const testing::TestParamInfo<InflateCase>& info) { return info.param.name; });

}  // namespace
