// Inflate: one zlib or gzip stream into bytes, never more than a limit the caller sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::zip {

// The header the stream must start with; Either takes a zlib or a gzip one.
enum class Header { Zlib, Gzip, Either };

enum class Inflated {
  Ended,       // the stream ended; the output holds all of it
  Full,        // `limit` bytes came out and the stream had not ended by then
  Corrupt,     // bad data, or the input stopped before the stream's end
  CannotStart  // zlib refused to start (no memory)
};

// Inflates the stream at the start of `in` into `out`, writing at most `limit` bytes (a stream
// that inflates without end cannot take the memory with it). Bytes after the stream's end are
// not read. `out` holds what came out, whatever the outcome.
Inflated inflateStream(const std::vector<uint8_t>& in, Header header, size_t limit, std::vector<uint8_t>& out);

}  // namespace engine::zip
