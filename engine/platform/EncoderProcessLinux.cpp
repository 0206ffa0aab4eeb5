/*
 * Runs the encoder as a forked child whose standard input is a pipe held by this process. A
 * second, short-lived pipe lets start() tell a failed exec from a running child before it returns.
 * After that pid_ and pipe_ hold the state: write() needs the pipe, finish() closes it and reaps
 * the child, and abort() kills and reaps whatever is left. Both reset the fields to -1, so the
 * destructor's abort() does nothing after either.
 */
#include "platform/EncoderProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace democore {

namespace {

// Directories can pass the X_OK test too, so the regular-file check is what keeps a folder of the
// same name from being picked.
bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("was killed by signal ") + strsignal(WTERMSIG(status));
    return "ended abnormally";
}

} // namespace

std::string findExecutable(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return isExecutableFile(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    // The <= lets a closing empty entry count: "/bin:" has 5 characters, so after "/bin" begin is
    // 5 and one more, empty entry is read. An empty entry stands for the current folder.
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        if (isExecutableFile(candidate)) return candidate;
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
    // A child that stops reading must show up as a failed write, not end this process.
    std::signal(SIGPIPE, SIG_IGN);

    int data[2];
    int status[2]; // carries exec's errno back; closes unread when exec succeeds
    // Close-on-exec keeps the child from inheriting the writing end, which would stop it from ever
    // seeing the end of its input. The copy dup2 makes on standard input does not carry the flag.
    if (pipe2(data, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(status, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(data[0]);
        close(data[1]);
        return false;
    }
    // Built before the fork because allocating is not async-signal-safe. The pointers borrow from
    // args, which outlives the exec.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        for (int fd : {data[0], data[1], status[0], status[1]})
            close(fd);
        return false;
    }
    if (pid == 0) {
        // The child: only async-signal-safe calls from here to exec.
        if (dup2(data[0], STDIN_FILENO) < 0) _exit(127);
        // An ignored signal stays ignored across exec, so the child gets the default back.
        signal(SIGPIPE, SIG_DFL);
        execvp(argv[0], argv.data());
        const int code = errno;
        ssize_t ignored = ::write(status[1], &code, sizeof(code));
        (void)ignored;
        _exit(127);
    }
    close(data[0]);
    // The parent's copy has to go before the read below, or that read would never reach end of
    // file and would wait forever.
    close(status[1]);
    int code = 0;
    ssize_t got;
    do {
        got = read(status[0], &code, sizeof(code));
    } while (got < 0 && errno == EINTR);
    close(status[0]);
    // A whole int is the errno of a failed exec. That child is already exiting, so it is reaped
    // here and the object keeps its idle state.
    if (got == static_cast<ssize_t>(sizeof(code))) {
        close(data[1]);
        int ignored = 0;
        waitpid(pid, &ignored, 0);
        error = "cannot run " + args[0] + ": " + std::strerror(code);
        return false;
    }
    pid_ = pid;
    pipe_ = data[1];
    // A whole frame or more in flight lets drawing and encoding overlap (best effort: the
    // system may keep the default 64 KiB).
    fcntl(static_cast<int>(pipe_), F_SETPIPE_SZ, 1 << 20);
    return true;
}

bool EncoderProcess::write(const void* data, size_t size, std::string& error) {
    if (pipe_ < 0) {
        error = "the encoder is not running";
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // A pipe may take only part of the data, so the loop moves on by what was accepted; a
        // signal before any byte went just repeats the call.
        const ssize_t n = ::write(static_cast<int>(pipe_), bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno == EPIPE ? std::string("the encoder stopped reading")
                                   : std::string("cannot write to the encoder: ") + std::strerror(errno);
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool EncoderProcess::finish(std::string& error) {
    if (pipe_ >= 0) {
        // Closing comes before waiting: a child that reads until end of input would otherwise
        // never exit.
        close(static_cast<int>(pipe_));
        pipe_ = -1;
    }
    if (pid_ <= 0) {
        error = "the encoder is not running";
        return false;
    }
    int status = 0;
    pid_t done;
    do {
        done = waitpid(static_cast<pid_t>(pid_), &status, 0);
    } while (done < 0 && errno == EINTR);
    // Cleared even when the wait failed, so a later abort() cannot signal a process id the system
    // may have given to another process.
    pid_ = -1;
    if (done < 0) {
        error = std::string("cannot wait for the encoder: ") + std::strerror(errno);
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = "the encoder " + describeStatus(status);
    return false;
}

void EncoderProcess::abort() {
    if (pipe_ >= 0) {
        close(static_cast<int>(pipe_));
        pipe_ = -1;
    }
    if (pid_ > 0) {
        kill(static_cast<pid_t>(pid_), SIGKILL);
        int status = 0;
        while (waitpid(static_cast<pid_t>(pid_), &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

} // namespace democore
