/*
 * Starts pulseaudio as a child process on a socket in a temporary tree, then steers and observes
 * it through further child processes. The constructor points this process's audio variables at
 * that socket before starting the server, and the destructor ends the server before the tree goes.
 * Spawn starts each child with a private environment. Run waits for one tool and returns its
 * output, which Start, Streams and SinkState parse, while a Recording keeps its own child writing
 * to a file until stopped.
 */
#include "SoundServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

const std::string SinkName = "p1test";

// Waits until the child is gone, so its output file is complete on return. Setting pid to -1 makes
// a second call do nothing; the guard also matters because kill treats 0 and -1 as groups of
// processes.
void EndProcess(pid_t& pid, int signal) {
    if (pid <= 0) return;
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

} // namespace

SoundServer::SoundServer() : socket_(dir_.Path("native")) {
    // Copied before the overwrite below; an empty optional means the variable was unset.
    if (const char* driver = std::getenv("SDL_AUDIODRIVER")) driver_ = driver;
    // This process's clients (SDL's pulseaudio driver, libpulse) find this server only.
    setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    if (!Start() && failure_.empty()) failure_ = "the sound server did not start";
}

SoundServer::~SoundServer() {
    EndProcess(server_, SIGTERM);
    unsetenv("PULSE_SERVER");
    if (driver_)
        setenv("SDL_AUDIODRIVER", driver_->c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// Returns -1 when nothing was started; otherwise the caller must reap the child. The argv and envp
// pointers borrow from arguments and env, so neither may change before the spawn call.
pid_t SoundServer::Spawn(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The server keeps its runtime files and any cookie in the test's folder, not the user's.
    std::vector<std::string> env = {"HOME=" + dir_.Root(), "XDG_RUNTIME_DIR=" + dir_.Root(),
                                    "PULSE_SERVER=unix:" + socket_, "LC_ALL=C",
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Truncated each time, so a shorter output leaves no tail of an earlier one; the error log
    // below is appended to instead.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, dir_.Path("tools.log").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the tool ends. Calls share run.out, so they must not overlap.
std::string SoundServer::Run(const std::vector<std::string>& arguments) {
    const std::string output = dir_.Path("run.out");
    pid_t pid = Spawn(arguments, output);
    if (pid <= 0) return {};
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(output);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool SoundServer::Start() {
    if (server_ > 0) return true;
    // Without daemonizing, the spawned pid is the server itself, which the later kill and waitpid
    // calls rely on.
    server_ = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                     "--use-pid-file=no", "--realtime=no", "--high-priority=no",
                     "--log-target=file:" + dir_.Path("server.log"), "-L",
                     "module-native-protocol-unix auth-anonymous=1 socket=" + socket_, "-L",
                     "module-null-sink sink_name=" + SinkName + " rate=" + std::to_string(Rate) +
                         " channels=" + std::to_string(Channels) + " format=float32le norewinds=1",
                     "-L", "module-suspend-on-idle timeout=1"},
                    dir_.Path("server.out"));
    if (server_ <= 0) {
        failure_ = "pulseaudio is not installed";
        return false;
    }
    // Waits for our sink to be the default, not just for an answer. The pauses alone allow 5
    // seconds (100 times 50 ms).
    for (int i = 0; i < 100; ++i) {
        if (Run({"pactl", "info"}).find("Default Sink: " + SinkName) != std::string::npos)
            return true;
        int status = 0;
        if (::waitpid(server_, &status, WNOHANG) == server_) {
            server_ = -1;
            failure_ = "pulseaudio exited at once (see its log)";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EndProcess(server_, SIGKILL);
    failure_ = "pulseaudio did not answer";
    return false;
}

// A killed server cannot remove its socket file, so it is unlinked here before Start uses the path
// again.
void SoundServer::Kill() {
    EndProcess(server_, SIGKILL);
    ::unlink(socket_.c_str());
}

SoundServer::Recording::Recording(SoundServer& server)
    : file_(server.dir_.Path("recording" + std::to_string(++server.recordings_) + ".raw")) {
    pid_ = server.Spawn({"parec", "-d", SinkName + ".monitor", "--raw", "--format=float32le",
                         "--rate=" + std::to_string(Rate), "--channels=" + std::to_string(Channels),
                         "--latency-msec=10"},
                        file_);
    // The monitor runs while the sink does: the first bytes mean the recording has begun.
    struct stat st{};
    // Gives up silently after about 2 seconds (200 times 10 ms).
    for (int i = 0; i < 200 && (::stat(file_.c_str(), &st) != 0 || st.st_size == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

SoundServer::Recording::~Recording() {
    EndProcess(pid_, SIGINT);
}

std::vector<float> SoundServer::Recording::Stop() {
    EndProcess(pid_, SIGINT);
    std::ifstream in(file_, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Whole samples only: 10 bytes give 2 floats, and the last 2 bytes are dropped.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

std::vector<std::map<std::string, std::string>> SoundServer::Streams() {
    std::vector<std::map<std::string, std::string>> streams;
    std::istringstream lines(Run({"pactl", "list", "sink-inputs"}));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Sink Input #", 0) == 0) streams.emplace_back();
        const auto eq = line.find(" = \"");
        // The npos test comes before back(), which an empty line must not reach.
        if (streams.empty() || eq == std::string::npos || line.back() != '"') continue;
        const auto key = line.find_first_not_of(" \t");
        // For a tab, then application.name = "demo", eq is 17 and the size 26: the key is 16
        // characters from 1, the value 4 from 21.
        streams.back()[line.substr(key, eq - key)] = line.substr(eq + 4, line.size() - eq - 5);
    }
    return streams;
}

std::string SoundServer::SinkState() {
    std::istringstream lines(Run({"pactl", "list", "sinks", "short"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string index, name, module, format, channels, rate, state;
        // The sample format takes three words (such as float32le 2ch 48000Hz), so the state is the
        // seventh.
        fields >> index >> name >> module >> format >> channels >> rate >> state;
        if (name == SinkName) return state;
    }
    return {};
}

} // namespace testsupport
