#pragma once
// Numbers read from text without a locale, as std::from_chars reads them: the floating-
// point std::from_chars where the standard library has it, the engine's own reading where
// it does not (GCC 10's library has only the integer ones).

#include <charconv>
#include <system_error>

namespace democore {

// The longest number at `first` in std::from_chars' general format: an optional minus
// (never a plus, never white space), then digits with an optional point and fraction and
// an optional exponent ("e", optional sign, digits; "1e" reads 1), or "inf", "infinity",
// "nan", "nan(chars)" in any case. No number: invalid_argument, `value` untouched, ptr
// first. A number beyond the type's range, or one that is not zero yet rounds to zero:
// result_out_of_range, `value` untouched, ptr past the number. Otherwise `value` is the
// nearest float (or double) to the decimal, ptr past it. Always compiled, so it can be
// checked against the standard library's reading wherever that exists.
std::from_chars_result readFloatChars(const char* first, const char* last, float& value);
std::from_chars_result readFloatChars(const char* first, const char* last, double& value);

// The reading the engine uses: std::from_chars for floating point where the library has
// it (__cpp_lib_to_chars), else readFloatChars; integers always through std::from_chars.
template <typename T> std::from_chars_result numberFromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::from_chars(first, last, value);
#else
    if constexpr (std::is_floating_point_v<T>)
        return readFloatChars(first, last, value);
    else
        return std::from_chars(first, last, value);
#endif
}

} // namespace democore
