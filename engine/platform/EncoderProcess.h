#pragma once
// A child program fed through a pipe on its standard input: started with fork and exec
// (EncoderProcessLinux.cpp) or CreateProcessW (EncoderProcessWin32.cpp), with no shell
// between (the arguments reach it as they are), written to, then waited for.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace democore {

// The path exec would run for `program` (a name with a slash is taken as it is, a bare
// name is looked up in PATH), or empty when there is none to run. On Windows a bare name
// is looked for beside the program first, then in PATH, with ".exe" added when it has no
// extension, and either slash makes a path.
std::string findExecutable(const std::string& program);

class EncoderProcess {
  public:
    EncoderProcess() = default;
    ~EncoderProcess(); // kills a child still running
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;

    // Runs args[0] with args. False with the reason when it could not be started (the
    // program missing or not executable included).
    bool start(const std::vector<std::string>& args, std::string& error);
    // Writes every byte. False with the reason when the child stopped reading.
    bool write(const void* data, size_t size, std::string& error);
    // Closes the pipe and waits. False with the reason unless the child exited with 0.
    bool finish(std::string& error);
    // Kills the child and waits for it.
    void abort();

    bool running() const { return pid_ > 0; }

  private:
    // The child and the pipe's writing end: a process id and a file descriptor on Linux,
    // a process handle and a pipe handle on Windows.
    intptr_t pid_ = -1;
    intptr_t pipe_ = -1;
};

} // namespace democore
