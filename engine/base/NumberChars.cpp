#include "base/NumberChars.h"

#include "base/SystemFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace democore {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [p, last) starts with `word` (lower case), in any case.
bool startsWithWord(const char* p, const char* last, const char* word) {
    for (; *word != '\0'; ++p, ++word)
        if (p == last || lower(*p) != *word) return false;
    return true;
}

float toNumber(const std::string& text, float*) { return cLocaleFloat(text); }
double toNumber(const std::string& text, double*) { return cLocaleDouble(text); }

template <typename T> std::from_chars_result readFloat(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    // Words first: infinity and not-a-number.
    if (startsWithWord(p, last, "inf")) {
        p += 3;
        if (startsWithWord(p, last, "inity")) p += 5;
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {p, std::errc()};
    }
    if (startsWithWord(p, last, "nan")) {
        p += 3;
        // "nan(" letters, digits and '_' ")" belongs to the word; an unclosed one does not.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        return {p, std::errc()};
    }
    // Digits, a point, digits: at least one digit in all.
    bool nonZero = false;
    int digits = 0;
    while (p != last && isDigit(*p)) {
        nonZero |= *p != '0';
        ++p;
        ++digits;
    }
    if (p != last && *p == '.') {
        ++p;
        while (p != last && isDigit(*p)) {
            nonZero |= *p != '0';
            ++p;
            ++digits;
        }
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    // The exponent belongs to the number only with a digit in it.
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) ++q;
            p = q;
        }
    }
    // The C library rounds correctly; the text handed to it is exactly what was read, so
    // its own reading can neither stop elsewhere nor see a locale's decimal point.
    const std::string text(first, p);
    const T parsed = toNumber(text, static_cast<T*>(nullptr));
    if (std::isinf(parsed) || (parsed == 0 && nonZero)) return {p, std::errc::result_out_of_range};
    value = parsed;
    return {p, std::errc()};
}

} // namespace

std::from_chars_result readFloatChars(const char* first, const char* last, float& value) {
    return readFloat(first, last, value);
}

std::from_chars_result readFloatChars(const char* first, const char* last, double& value) {
    return readFloat(first, last, value);
}

} // namespace democore
