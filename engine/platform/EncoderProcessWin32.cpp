/*
 * Runs the encoder with CreateProcessW and feeds it through an anonymous pipe. start() resolves
 * the program with findExecutable, joins the arguments into the one command line Windows takes,
 * and keeps the process handle and the pipe's writing end in pid_ and pipe_. write() fills the
 * pipe, finish() closes it and waits for the exit code, and abort() terminates the child. The last
 * two close the handles and set the fields to -1, so the destructor can call abort() at any point.
 */
#include "platform/EncoderProcess.h"

#include "platform/DataFolder.h"
#include "platform/WideText.h"

#include <cstdlib>

namespace democore {

namespace {

// Only existence is tested, with folders ruled out; whether the file is a program shows when
// CreateProcessW tries it.
bool isRunnableFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool hasExtension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot in a folder name does not count: "tools.v2/enc" has no extension, while
    // "tools.v2/enc.exe" has one.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// `name` in `folder`, as given and, without an extension, with ".exe".
std::string runnableIn(const std::string& folder, const std::string& name) {
    const std::string base = folder.empty() ? name : folder + "/" + name;
    if (isRunnableFile(base)) return base;
    if (!hasExtension(name) && isRunnableFile(base + ".exe")) return base + ".exe";
    return {};
}

// One argument as the C runtime's command-line parser reads it back: quoted when it holds
// a space, a tab or a quote, or is empty; backslashes doubled only before a quote.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"') {
            // Doubling keeps the backslashes literal and the extra one escapes the quote: one
            // backslash and a quote become three backslashes and a quote.
            line.append(backslashes * 2 + 1, L'\\');
            line += L'"';
        } else {
            line.append(backslashes, L'\\');
            line += arg[i];
        }
    }
    line += L'"';
}

HANDLE asHandle(intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

} // namespace

std::string findExecutable(const std::string& program) {
    if (program.empty()) return {};
    // A colon in second place marks a drive, so "C:enc" is taken as a path and not looked up in
    // PATH.
    if (program.find_first_of("/\\") != std::string::npos || (program.size() > 1 && program[1] == ':'))
        return runnableIn("", program);
    // A release ships its tools beside the program.
    if (std::string beside = runnableIn(programFolder(), program); !beside.empty()) return beside;
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "";
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(';', begin);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        // PATH entries may be wrapped in quotes, which are not part of the folder's name.
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        if (!dir.empty())
            if (std::string found = runnableIn(forwardSlashed(dir), program); !found.empty()) return found;
        begin = end + 1;
    }
    return {};
}

EncoderProcess::~EncoderProcess() {
    abort();
}

bool EncoderProcess::start(const std::vector<std::string>& args, std::string& error) {
    if (args.empty()) {
        error = "no program to run";
        return false;
    }
    // Resolved here so that the file found by the rules above is the one started, with ".exe"
    // already added where needed.
    const std::string program = findExecutable(args[0]);
    if (program.empty()) {
        error = "cannot run " + args[0] + ": " + win32ErrorText(ERROR_FILE_NOT_FOUND);
        return false;
    }
    // TRUE makes both pipe ends inheritable at creation.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    // A whole frame or more in flight lets drawing and encoding overlap.
    if (!CreatePipe(&reading, &writing, &inherit, 1 << 20)) {
        error = "cannot make a pipe: " + win32ErrorText(GetLastError());
        return false;
    }
    // Only the reading end goes to the child: a child holding the writing end would never
    // see the end of its input.
    SetHandleInformation(writing, HANDLE_FLAG_INHERIT, 0);

    std::wstring line;
    // The child sees the resolved path as its argument 0, not the name in args[0].
    appendQuoted(line, widen(program));
    for (size_t i = 1; i < args.size(); ++i) {
        line += L' ';
        appendQuoted(line, widen(args[i]));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = reading;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    const std::wstring exe = widen(program);
    // The command line must be a writable buffer, since CreateProcessW may modify it. Handle
    // inheritance has to be on for the child to receive its standard input.
    const BOOL started = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &child);
    // Read at once, because the CloseHandle below may overwrite the last error.
    const DWORD code = GetLastError();
    // With the parent's copy gone the child holds the reading end, so a write fails once the child
    // exits instead of blocking on a full pipe.
    CloseHandle(reading);
    if (!started) {
        CloseHandle(writing);
        error = "cannot run " + args[0] + ": " + win32ErrorText(code);
        return false;
    }
    // Only the process handle is needed for waiting and terminating.
    CloseHandle(child.hThread);
    pid_ = reinterpret_cast<intptr_t>(child.hProcess);
    pipe_ = reinterpret_cast<intptr_t>(writing);
    return true;
}

bool EncoderProcess::write(const void* data, size_t size, std::string& error) {
    if (pipe_ < 0) {
        error = "the encoder is not running";
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // WriteFile counts in 32 bits, so larger sizes go in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(asHandle(pipe_), bytes, chunk, &written, nullptr)) {
            const DWORD code = GetLastError();
            error = code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE
                        ? std::string("the encoder stopped reading")
                        : "cannot write to the encoder: " + win32ErrorText(code);
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

bool EncoderProcess::finish(std::string& error) {
    if (pipe_ >= 0) {
        // This is the child's end of input; waiting first would hang on a child that reads to the
        // end.
        CloseHandle(asHandle(pipe_));
        pipe_ = -1;
    }
    if (pid_ <= 0) {
        error = "the encoder is not running";
        return false;
    }
    const HANDLE process = asHandle(pid_);
    // The handle moves to a local that is closed below, so a later abort() cannot use it again.
    pid_ = -1;
    DWORD code = 0;
    const bool waited = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (!waited) {
        error = "cannot wait for the encoder: " + win32ErrorText(GetLastError());
        return false;
    }
    if (code == 0) return true;
    error = "the encoder exited with code " + std::to_string(code);
    return false;
}

void EncoderProcess::abort() {
    if (pipe_ >= 0) {
        CloseHandle(asHandle(pipe_));
        pipe_ = -1;
    }
    if (pid_ > 0) {
        const HANDLE process = asHandle(pid_);
        TerminateProcess(process, 1);
        // TerminateProcess only requests the end; the wait makes sure the child is gone before
        // abort() returns.
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
        pid_ = -1;
    }
}

} // namespace democore
