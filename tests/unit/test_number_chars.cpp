// The engine's own reading of floating-point text against the standard library's
// std::from_chars (general format): where they end, what they report and the value, for
// float and double.

#include "base/NumberChars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace democore;

namespace {

// Parses one text with both readers over the same range and holds the standard library's result as
// the expected one. The checks are non-fatal, so a mismatch in one still lets the others report,
// and the trace names the text, which the loops calling this would otherwise hide.
template <typename T> void expectSameReading(const std::string& text) {
    SCOPED_TRACE("\"" + text + "\"");
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars leaves its output alone when it fails, so both start from the same marker.
    // On bad or out-of-range text the comparison below then requires that readFloatChars left -42
    // in place too.
    T ours = T(-42), theirs = T(-42);
    const auto a = readFloatChars(first, last, ours);
    const auto b = std::from_chars(first, last, theirs, std::chars_format::general);
    EXPECT_EQ(a.ptr - first, b.ptr - first);
    EXPECT_EQ(static_cast<int>(a.ec), static_cast<int>(b.ec));
    // A NaN can carry differing payload bits, so only its being NaN and its sign are compared.
    if (std::isnan(theirs)) {
        EXPECT_TRUE(std::isnan(ours));
        EXPECT_EQ(std::signbit(ours), std::signbit(theirs));
    } else {
        // Bit for bit: the nearest value, the sign of a zero.
        EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof(T)), 0) << ours << " vs " << theirs;
    }
}

// Each text is read as both types, so 1e39 overflows float but is an ordinary double. 16777217 is
// 2^24 + 1, halfway between two floats, and must round to the even 16777216; 9007199254740993 does
// the same for double.
const std::vector<std::string> kTexts = {
    "0", "-0", "1", "-1", "7.9", "2.5s", ".5", "-.5", "5.", "-5.", ".", "-", "+", "+1", "-+1", " 1",
    "1e3", "1E3", "1e", "1e+", "1e-", "1e+5x", "1.5e2x", "2.5em", "1e-3", "0x1p3", "0x", "00012.50",
    "inf", "-inf", "INF", "infinity", "Infinity!", "infin", "nan", "-nan", "NaN", "nan(123)",
    "nan(abc_9)", "nan(", "nan(1", "nan()", "nanx", "abc", "", "e5", "-e5",
    "1e39", "-1e39", "3.4028235e38", "3.4028236e38", "3.40282357e38", "1e-38", "1e-45", "1.4e-45",
    "7e-46", "1e-46", "1e-50", "0e999999", "1e999999", "1e-999999", "1.17549435e-38",
    "1e308", "1.7976931348623157e308", "1.7976931348623159e308", "4.9e-324", "2.4703282292062328e-324",
    "2.4703282292062327e-324", "1e-330", "0.1", "0.2", "0.3", "123456789012345678901234567890",
    "0.000000000000000000000000000000000000000000001", "16777217", "9007199254740993",
    "3.14159265358979323846264338327950288419716939937510582097494459",
    "1.00000005960464477539062499999", "1.000000059604644775390625", "1.00000005960464477539062500001",
};

} // namespace

TEST(NumberChars, ReadsAsTheStandardLibraryDoes) {
    for (const std::string& text : kTexts) {
        expectSameReading<float>(text);
        expectSameReading<double>(text);
    }
}

TEST(NumberChars, RandomDecimalsReadTheSameBitForBit) {
    // Random mantissas and exponents around float's and double's range ends.
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> digit(0, 9), length(1, 24), exponent(-340, 320), coin(0, 3);
    for (int i = 0; i < 20000; ++i) {
        std::string text = coin(random) == 0 ? "-" : "";
        const int n = length(random);
        // A point equal to n is never reached by the loop, so that text has no dot; 0 gives a
        // leading dot.
        const int point = std::uniform_int_distribution<int>(0, n)(random);
        for (int d = 0; d < n; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + digit(random));
        }
        // Dividing by 8 narrows -340..320 to -42..40, around float's limits; the undivided quarter
        // reaches double's.
        if (coin(random) != 0) text += "e" + std::to_string(exponent(random) / (coin(random) == 0 ? 1 : 8));
        // The trailing x must stay unread, which the end pointer check verifies.
        if (coin(random) == 0) text += "x";
        expectSameReading<float>(text);
        expectSameReading<double>(text);
    }
}
