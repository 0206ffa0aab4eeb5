#pragma once
// MD5 (RFC 1321) of a byte stream, for checking captured frames without decoding video.
// Not for anything that needs a secure hash.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace democore {

class Md5 {
  public:
    Md5() { reset(); }
    void reset();
    void update(const void* data, size_t size);
    // The digest as 32 lower-case hex digits; the object starts over afterwards.
    std::string hexDigest();

  private:
    void block(const uint8_t* p);

    std::array<uint32_t, 4> state_{};
    std::array<uint8_t, 64> buffer_{};
    uint64_t length_ = 0; // bytes so far
};

std::string md5Hex(const void* data, size_t size);

} // namespace democore
