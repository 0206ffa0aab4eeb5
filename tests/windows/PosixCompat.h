#pragma once
// The few POSIX calls the tests use for their own set-up, in Windows's terms; given to
// every test file of a Windows build (-include). The engine itself needs none of them.

#ifdef _WIN32
#include <cstdlib>
#include <ctime>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name) != nullptr) return 0;
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}

inline std::time_t timegm(std::tm* tm) {
    return _mkgmtime(tm);
}
#endif
