/*
 * Finds the drawing program, runs it with the encoded job as standard input and returns what it
 * wrote to standard output. RenderWithProgram is the way in: it encodes the job, calls
 * RunRenderProgram and passes on only bytes that IsWholeDrawnFile accepts. RunRenderProgram has
 * two bodies, one for Windows that works through temporary files and one for POSIX that works
 * through two pipes. Both turn a failed start, a passed time or output limit and a nonzero exit
 * status into an Error with a message for the user.
 */
#include "charts/RenderProgram.h"

#include <algorithm>
#include <optional>

#include "charts/DrawnFile.h"
#include "core/Messages.h"
#include "files/FileIO.h"
#include "files/UserFolders.h"

namespace zevo {

namespace {

std::string TimeLimitPassed(const std::string& name, const RenderLimits& limits) {
    return Tr("{0} did not finish within {1} s and was stopped", name,
              std::chrono::duration_cast<std::chrono::seconds>(limits.time).count());
}

std::string OutputLimitPassed(const std::string& name, const RenderLimits& limits) {
    // Shifting by 20 divides by 1,048,576 and drops the remainder, so a limit of 1.5 MiB would be
    // shown as 1.
    return Tr("{0} wrote more than {1} MiB and was stopped", name, limits.outputBytes >> 20);
}

} // namespace

std::filesystem::path FindRenderProgram() {
#ifdef _WIN32
    const std::string name = std::string(RenderProgramName) + ".exe";
#else
    const std::string name(RenderProgramName);
#endif
    const std::filesystem::path folder = RunningProgramFolder();
    const std::filesystem::path beside = folder / name;
    const std::filesystem::path installed = InstalledHelpersFolder(folder) / name;
    std::error_code error;
    // The copy beside the running program wins. When neither exists the path beside is returned
    // all the same, so the caller must check it and can name it in its message. The error_code
    // overloads keep a folder that cannot be read from throwing.
    if (!std::filesystem::is_regular_file(beside, error) &&
        std::filesystem::is_regular_file(installed, error)) {
        return installed;
    }
    return beside;
}

Result<std::string> RenderWithProgram(const RenderJob& job) {
    const std::filesystem::path program = FindRenderProgram();
    std::error_code error;
    // Checked before the start so that a missing program gets its own message rather than a system
    // error.
    if (!std::filesystem::is_regular_file(program, error)) {
        return Error{
            Tr("the drawing program {0} is missing; it comes with zevo-pair.", DisplayPath(program))};
    }
    Result<std::string> drawn = RunRenderProgram(program, EncodeRenderJob(job));
    // Only a whole PNG or PDF replaces the output file: a program that stopped part way gives a file
    // that starts right.
    if (drawn && !IsWholeDrawnFile(drawn.value(), job.output)) {
        return Error{Tr("{0} gave no whole {1}", DisplayPath(program),
                        job.output == RenderJob::Output::Png ? "PNG" : "PDF")};
    }
    return drawn;
}

} // namespace zevo

#ifdef _WIN32

#include <fstream>
#include <iterator>
#include <random>
#include <windows.h>

namespace zevo {
namespace {

// Only makes up a name and creates nothing. Two random numbers make a clash between runs at the
// same time unlikely.
std::filesystem::path TemporaryFile(const char* suffix) {
    std::random_device random;
    std::error_code error;
    return std::filesystem::temp_directory_path(error) /
           ("zevo-pair-render-" + std::to_string(random()) + "-" + std::to_string(random()) + suffix);
}

// Windows has no poll() on pipes: the job goes through a temporary file as standard input, the drawing
// through another as standard output, so neither side can wait on the other.
class HandleOf {
public:
    explicit HandleOf(const std::filesystem::path& path, bool write) {
        // TRUE marks the handle as inheritable; without it the child could not use it as a
        // standard stream.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        handle_ = CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, &inherit,
                              write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    }
    ~HandleOf() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    // Not copyable, since two owners would close the same handle twice.
    HandleOf(const HandleOf&) = delete;
    HandleOf& operator=(const HandleOf&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace

Result<std::string> RunRenderProgram(const std::filesystem::path& program, std::string_view input,
                                     const RenderLimits& limits) {
    const std::string name = DisplayPath(program);
    const std::filesystem::path inputFile = TemporaryFile(".job");
    const std::filesystem::path outputFile = TemporaryFile(".out");
    // Declared before the handles and the reading stream, so it is destroyed after them: Windows
    // does not delete a file while a handle that does not share deletion is open. It also covers
    // each early return, and a file that was never created is ignored.
    struct Cleanup {
        std::filesystem::path a, b;
        ~Cleanup() {
            std::error_code error;
            std::filesystem::remove(a, error);
            std::filesystem::remove(b, error);
        }
    } cleanup{inputFile, outputFile};
    if (Status written = WriteFileAtomically(inputFile, input); !written) {
        return Error{Tr("cannot start {0}: {1}", name, written.error().message)};
    }
    DWORD exitCode = 1;
    {
        // The enclosing block closes both handles before the output is measured and read.
        HandleOf in(inputFile, false);
        HandleOf out(outputFile, true);
        if (in.get() == INVALID_HANDLE_VALUE || out.get() == INVALID_HANDLE_VALUE) {
            return Error{Tr("cannot start {0}: no temporary file", name)};
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.get();
        startup.hStdOutput = out.get();
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        // The quotes keep a path with spaces together as the first argument. The text is a
        // variable of its own because CreateProcessW may write into the buffer it gets.
        std::wstring commandLine = L"\"" + program.wstring() + L"\"";
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                            nullptr, nullptr, &startup, &process)) {
            return Error{
                Tr("cannot start {0} (error {1})", name, static_cast<unsigned long>(GetLastError()))};
        }
        const bool finished =
            WaitForSingleObject(process.hProcess, static_cast<DWORD>(limits.time.count())) == WAIT_OBJECT_0;
        if (!finished) {
            // TerminateProcess only asks for the end and returns; the wait after it makes sure the
            // child is gone and has let go of the temporary files.
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        // exitCode starts at 1, so if this call fails the run still counts as failed. Both process
        // handles are closed before the return for a passed time limit.
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (!finished) {
            return Error{TimeLimitPassed(name, limits)};
        }
    }
    std::error_code sizeError;
    // On failure file_size returns the largest possible value, so without `!sizeError` an unknown
    // size would be reported as too much output.
    if (std::filesystem::file_size(outputFile, sizeError) > limits.outputBytes && !sizeError) {
        return Error{OutputLimitPassed(name, limits)};
    }
    if (exitCode != 0) {
        return Error{Tr("{0} failed (exit status {1})", name, static_cast<unsigned long>(exitCode))};
    }
    // Binary mode matters: text mode would shorten the line ends inside the PNG signature and
    // could stop at its 0x1A byte.
    std::ifstream in(outputFile, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace zevo

#else

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zevo {
namespace {

// Owns both ends of a pipe; -1 marks an end that is closed or was never opened.
class Pipe {
public:
    Pipe() {
        // O_CLOEXEC keeps these descriptors out of the child, which gets only the copies made for
        // its standard streams. If it inherited the write end of its own input, it would never see
        // the end of that input.
        if (pipe2(fds_, O_CLOEXEC) != 0) {
            fds_[0] = fds_[1] = -1;
        }
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return fds_[0] >= 0; }
    int read() const { return fds_[0]; }
    int write() const { return fds_[1]; }
    void CloseRead() { Close(fds_[0]); }
    void CloseWrite() { Close(fds_[1]); }

private:
    static void Close(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            // Marking the end as closed makes a second close harmless and tells Exchange that
            // feeding is over.
            fd = -1;
        }
    }
    int fds_[2];
};

// Writing to a program that has died raises SIGPIPE; this thread holds it back while feeding the
// program, and takes a pending one away before letting signals through again.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeHeld() {
        // The zero timeout makes sigtimedwait return at once when nothing is pending. The old mask
        // comes back last; restored earlier, a pending SIGPIPE would be delivered and by default
        // end this process.
        const timespec none{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t pipe_;
    sigset_t old_;
};

// Feeds `input` and drains the output at once, both ends non-blocking, so that neither side waits on
// a full pipe; stops at the deadline or the output limit. Empty when the program finished its output.
std::string Exchange(Pipe& in, Pipe& out, std::string_view input, std::string& output,
                     const std::string& name, const RenderLimits& limits) {
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    SigpipeHeld held;
    std::size_t written = 0;
    if (input.empty()) {
        in.CloseWrite();
    }
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Checked in every round, so a program that keeps writing is stopped as well as a silent
        // one.
        if (left.count() <= 0) {
            return TimeLimitPassed(name, limits);
        }
        // Output comes first so that the input can be left out just by passing a count of 1 once
        // it is closed.
        pollfd fds[2] = {{out.read(), POLLIN, 0}, {in.write(), POLLOUT, 0}};
        const nfds_t count = in.write() >= 0 ? 2 : 1;
        // The cast above drops fractions of a millisecond, and the 1 added keeps poll from waking
        // just before the deadline. The cap of 60,000 ms keeps the value within int; a longer
        // limit simply takes more rounds.
        if (poll(fds, count, static_cast<int>(std::min<long long>(left.count() + 1, 60'000))) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Tr("cannot wait for {0}: {1}", name, SystemErrorText(errno));
        }
        // POLLERR shows that the program has closed its input. The write then fails and the branch
        // below closes this end, where otherwise poll would report it again and again.
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(in.write(), input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            // Closing after the last byte is how the program learns that the job is complete. A
            // lasting write error ends only the feeding: the output is still read, and the exit
            // status decides later.
            if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) {
                in.CloseWrite();
            }
        }
        // When the program closes its output, poll may report POLLHUP without POLLIN; the read
        // then returns 0, which is the normal way out of this loop.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[65536];
            const ssize_t n = ::read(out.read(), buffer, sizeof buffer);
            if (n > 0) {
                // Tested before appending, so `output` never grows past the limit.
                if (output.size() + static_cast<std::size_t>(n) > limits.outputBytes) {
                    return OutputLimitPassed(name, limits);
                }
                output.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                return {};
            }
        }
    }
}

// The program's exit status, waiting at most until the deadline; nullopt when it ran past it.
std::optional<int> WaitUntil(pid_t child, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child runs. The child is asked before the clock, so one that
        // has already ended is collected even if the deadline has just passed.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            // This is the raw wait status, which the caller takes apart with WIFEXITED and
            // WEXITSTATUS.
            return status;
        }
        if (done < 0 && errno != EINTR) {
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        // 10,000,000 ns, a pause of 10 ms between two looks.
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
}

// SIGKILL cannot be caught or ignored, so the blocking wait ends; it collects the child, which
// would otherwise remain as a zombie.
void Stop(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

bool MakeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    // Adds the flag to those already set. Each end of a pipe has its own flags, so the child's
    // ends stay blocking.
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

Result<std::string> RunRenderProgram(const std::filesystem::path& program, std::string_view input,
                                     const RenderLimits& limits) {
    const std::string name = DisplayPath(program);
    // Set before the start; WaitUntil gets this same moment, so a program that ends its output
    // late has only the remaining time to exit.
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    Pipe in, out;
    if (!in.ok() || !out.ok() || !MakeNonBlocking(in.write()) || !MakeNonBlocking(out.read())) {
        return Error{Tr("cannot start {0}: {1}", name, SystemErrorText(errno))};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write(), STDOUT_FILENO);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = -1;
    // posix_spawn returns the error number itself, which is why the message uses `spawned` and not
    // errno. Starting the child before Exchange blocks SIGPIPE also keeps it from inheriting that
    // blocked signal.
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return Error{Tr("cannot start {0}: {1}", name, SystemErrorText(spawned))};
    }
    // The child has its own copies now. If this process kept the output's write end, the read in
    // Exchange would never return 0; if it kept the input's read end, writing to a dead program
    // would not fail.
    in.CloseRead();
    out.CloseWrite();

    std::string output;
    if (std::string stopped = Exchange(in, out, input, output, name, limits); !stopped.empty()) {
        Stop(child);
        return Error{stopped};
    }
    // The program may finish its output without reading the whole job; closing the input lets it
    // see the end instead of waiting for more.
    in.CloseWrite();
    out.CloseRead();
    const std::optional<int> status = WaitUntil(child, deadline);
    if (!status) {
        // WaitUntil gave up without collecting the child, so it has to be stopped here.
        Stop(child);
        return Error{TimeLimitPassed(name, limits)};
    }
    // A program ended by a signal has no exit status to show, hence the shorter message.
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        return Error{WIFEXITED(*status) ? Tr("{0} failed (exit status {1})", name, WEXITSTATUS(*status))
                                        : Tr("{0} failed", name)};
    }
    return output;
}

} // namespace zevo

#endif
