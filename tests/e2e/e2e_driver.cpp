/*
 * Runs programs as child processes and follows them through three channels: waitpid for their end,
 * a log file for their output and /proc for their threads. Waiting goes through pollUntil, which
 * asks its condition again and again, so a condition must stand being repeated. running() reaps
 * the child and keeps its exit code; signal, waitForExit and the destructor ask it before they use
 * the process id. A program's folder must exist before it is started, which makeFolder sees to.
 */
#include "tests/e2e/e2e_driver.h"

#include "tests/platform/avifile/avi_index_reader.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace e2e {

namespace {

fs::path binFolder()
{
    const char* bin = std::getenv("TRELVIK_BIN_DIR");
    return bin ? fs::path(bin) : fs::current_path();
}

std::string readFile(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, as when output() is asked before the
    // child has created its log.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The name of a thread from /proc/<pid>/task/<tid>/comm, empty when the
// thread has ended meanwhile: a read of an ended thread's file fails with
// ESRCH, which a stream would throw as an exception.
std::string threadName(const fs::path& task)
{
    const int file = open((task / "comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    // Linux keeps a thread's name to 15 characters and adds a newline here, so one read holds it
    // whole, and hasThread cannot match a longer name.
    char name[64];
    const ssize_t length = read(file, name, sizeof name);
    close(file);
    if (length <= 0)
        return {};
    std::string comm(name, static_cast<size_t>(length));
    if (comm.back() == '\n')
        comm.pop_back();
    return comm;
}

} // namespace

bool pollUntil(const std::function<bool()>& condition)
{
    // 3000 rounds of 20 ms make 60 s, plus the time the condition itself takes.
    for (int round = 0; round < 3000; ++round) {
        if (condition())
            return true;
        usleep(20000);
    }
    // One more look, so that a condition met during the last sleep still counts.
    return condition();
}

fs::path makeFolder(const std::string& name, bool withCodec)
{
    const char* harness = std::getenv("HARNESS_DIR");
    const fs::path folder = fs::path(harness ? harness : "/tmp") / name;
    // Recordings left by an earlier run would be counted by aviFiles. The codec's link is removed
    // as a link; the library it points to stays.
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (withCodec)
        fs::create_symlink(binFolder() / "x264vfw.dll", folder / "x264vfw.dll");
    return folder;
}

AlsaConfiguration::AlsaConfiguration(const std::string& sourceFile)
{
    const char* source = std::getenv("TRELVIK_SOURCE_DIR");
    setenv("ALSA_CONFIG_PATH", (fs::path(source ? source : ".") / sourceFile).c_str(), 1);
}

AlsaConfiguration::~AlsaConfiguration()
{
    unsetenv("ALSA_CONFIG_PATH");
}

std::vector<fs::path> aviFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".avi")
            files.push_back(entry.path());
    }
    // A directory is listed in no particular order; waitForAviFile picks by position and needs
    // this sort.
    std::sort(files.begin(), files.end());
    return files;
}

bool waitForChunks(const fs::path& file, int stream, std::size_t count)
{
    return pollUntil([&] { return avi_test::standardIndex(file, stream).size() >= count; });
}

fs::path waitForAviFile(const fs::path& folder, std::size_t count)
{
    if (!pollUntil([&] { return aviFiles(folder).size() >= count; }))
        return {};
    // count is one-based and must be at least 1: 2 gives the second name, even if the folder holds
    // three by now.
    return aviFiles(folder)[count - 1];
}

Program::Program(const fs::path& folder, const std::string& program,
                 const std::vector<std::string>& arguments)
{
    const fs::path path = program.find('/') == std::string::npos ? binFolder() / program : fs::path(program);
    log_ = folder / (path.filename().string() + ".log");
    std::vector<std::string> words{path.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into words, which must neither grow nor go away before execv.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // Opened before chdir, so that a relative log_ means the same file here as in the parent's
        // output().
        const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        if (chdir(folder.c_str()) == 0)
            execv(argv[0], argv.data());
        // Reached when chdir or execv fails. _exit leaves alone the stream buffers and exit
        // handlers copied from the parent; waitForExit then gives 127.
        _exit(127);
    }
}

Program::~Program()
{
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Program::running()
{
    // Once reaped, the id may belong to another process. After a failed fork it is -1, which
    // waitpid and kill would take as any child and every process.
    if (exitCode_ != notEnded || pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    // A child ended by SIGKILL (9) gives 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

int Program::waitForExit()
{
    pollUntil([this] { return !running(); });
    return running() ? -1 : exitCode_;
}

void Program::signal(int number)
{
    if (running())
        kill(pid_, number);
}

std::string Program::output() const
{
    return readFile(log_);
}

bool Program::hasThread(const std::string& name) const
{
    // Threads come and go while the folder is read (the process may end too),
    // so every step takes an error code instead of throwing.
    std::error_code error;
    fs::directory_iterator task("/proc/" + std::to_string(pid_) + "/task", error);
    for (; !error && task != fs::directory_iterator(); task.increment(error)) {
        if (threadName(task->path()) == name)
            return true;
    }
    return false;
}

MovingContent::MovingContent(Screen& screen, bool still)
    : program_(makeFolder(still ? "still-content" : "moving-content", false), "moving_content",
               still ? std::vector<std::string>{"--still"} : std::vector<std::string>{})
{
    window_ = screen.waitForWindow("moving-content", "MovingContent");
}

} // namespace e2e
