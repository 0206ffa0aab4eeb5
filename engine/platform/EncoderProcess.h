#pragma once
// A child program fed through a pipe on its standard input: started with fork and exec
// (no shell: the arguments reach it as they are), written to, then waited for.

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace democore {

// The path exec would run for `program` (a name with a slash is taken as it is, a bare
// name is looked up in PATH), or empty when there is none to run.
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
    pid_t pid_ = -1;
    int pipe_ = -1;
};

} // namespace democore
