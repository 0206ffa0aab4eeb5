/*
 * Checks MD5 digests against known values, then the text file that pairs frame numbers with
 * digests. The hashing tests compare one-shot md5Hex with fixed strings and with an Md5 object fed
 * in pieces. The file test drives FrameHashFile through open, add and commit in a scratch folder,
 * once abandoned and once completed, and reads the result back.
 */
#include "capture/FrameHashes.h"
#include "capture/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace democore;

// The test suite of RFC 1321, plus lengths around the 56- and 64-byte padding edges
// checked against coreutils' md5sum.
TEST(Md5Test, KnownDigests) {
    // MD5 appends one marker byte and an 8-byte length, so 55 bytes fill one 64-byte block exactly
    // (55 + 1 + 8), while 56 need a second.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(md5Hex(text.data(), text.size()), digest) << text.size() << " bytes";
}

TEST(Md5Test, PiecesGiveTheSameDigestAsTheWhole) {
    std::vector<unsigned char> bytes(1000);
    // The cast wraps modulo 256: byte 37 is 262, stored as 6.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    const std::string whole = md5Hex(bytes.data(), bytes.size());
    // Sizes below, at and above the 64-byte block make updates end inside, on and across block
    // edges. The last piece may be shorter: with 3, it is 1 byte.
    for (size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
        Md5 md5;
        for (size_t at = 0; at < bytes.size(); at += piece)
            md5.update(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(md5.hexDigest(), whole) << "pieces of " << piece;
    }
}

TEST(Md5Test, HashLineIsFrameNumberAndDigest) {
    EXPECT_EQ(FrameHashFile::line(120, "900150983cd24fb0d6963f7d28e17f72"),
              "120 900150983cd24fb0d6963f7d28e17f72\n");
}

TEST(Md5Test, HashFileAppearsOnlyWhenCommitted) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orvi_md5_test";
    // A failed ASSERT returns before the cleanup at the end, so leftovers of an earlier run are
    // cleared here; they would break the is_empty check.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "a.md5").string();
    std::string error;
    // Only the first three bytes are hashed, which gives the digest of "abc".
    const unsigned char frame[4] = {'a', 'b', 'c', 0};
    {
        FrameHashFile file;
        ASSERT_TRUE(file.open(path, error)) << error;
        ASSERT_TRUE(file.add(7, frame, 3, error)) << error;
        EXPECT_TRUE(std::filesystem::exists(dir / ".a.md5.partial"));
        EXPECT_FALSE(std::filesystem::exists(path));
    } // dropped without commit: a failed capture leaves nothing
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    {
        FrameHashFile file;
        ASSERT_TRUE(file.open(path, error)) << error;
        ASSERT_TRUE(file.add(7, frame, 3, error)) << error;
        // A zero-length frame still gets its line, with the digest of empty input.
        ASSERT_TRUE(file.add(8, frame, 0, error)) << error;
        ASSERT_TRUE(file.commit(error)) << error;
    }
    std::string text;
    {
        // Closed before the folder goes: Windows removes no file a reader holds.
        std::ifstream in(path);
        text.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(text, "7 900150983cd24fb0d6963f7d28e17f72\n8 d41d8cd98f00b204e9800998ecf8427e\n");
    EXPECT_FALSE(std::filesystem::exists(dir / ".a.md5.partial"));
    std::filesystem::remove_all(dir);
}
