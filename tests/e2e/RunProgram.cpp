/*
 * Starts programs with posix_spawn and reaps them, either collecting their output under a time
 * limit or leaving them running behind a handle. Both routes go through spawn, which builds the
 * argument and environment arrays and gives back a pid, or -1 on failure. Callers prepare the file
 * actions that decide where the child's standard streams lead. The virtual display builds on the
 * handle: it finds the server on PATH, starts it and reads the display number back through a pipe.
 */
#include "e2e/RunProgram.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace llyfr::test {

namespace {

std::vector<std::string> make_env(const std::map<std::string, std::optional<std::string>>& changes) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        auto eq = kv.find('=');
        // Splits at the first '=', so a value may hold more of them: "A=b=c" gives A the value
        // "b=c".
        if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (auto& [k, v] : changes) {
        if (v)
            vars[k] = *v;
        else
            vars.erase(k);
    }
    std::vector<std::string> out;
    for (auto& [k, v] : vars) out.push_back(k + "=" + v);
    return out;
}

// The pointers lead into the strings of v, which must stay alive and unchanged while the array is
// in use. The closing null marks the end for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

pid_t spawn(const std::string& path, const std::vector<std::string>& args,
            const std::map<std::string, std::optional<std::string>>& env,
            posix_spawn_file_actions_t* actions) {
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    auto envs = make_env(env);
    auto pa = pointers(argv), pe = pointers(envs);
    // Children start as from a terminal, with the stop signals at their defaults, whatever the
    // test runner inherited (a background job ignores SIGINT).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without this flag the signal set above is ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.c_str(), actions, &attr, pa.data(), pe.data());
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns an error number and does not set errno; pid means nothing after a
    // failure.
    return rc == 0 ? pid : -1;
}

}  // namespace

ProgramResult run_program(const std::string& path, const std::vector<std::string>& args,
                          const std::map<std::string, std::optional<std::string>>& env,
                          std::chrono::milliseconds limit) {
    ProgramResult r;
    int out[2], err[2];
    // Close-on-exec keeps the pipe ends out of the child; the dup2 copies at 1 and 2 do not carry
    // the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0) return r;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]), close(out[1]);
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    pid_t pid = spawn(path, args, env, &fa);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write ends, or the reads below would never see end of file.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]), close(err[0]);
        return r;
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open_fds = 2;
    char buf[8192];
    while (open_fds > 0) {
        // Worked out afresh each round, so steady output cannot stretch the limit. A poll that
        // times out leaves revents at 0 and comes back here to kill the child.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up can arrive with data still in the pipe, so it is read like input until
            // read returns 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips a negative descriptor, and the cleanup after the loop does not close
                // it twice.
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // After a timeout kill, signal is SIGKILL and exit_code keeps its -1.
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

Child::Child(const std::string& path, const std::vector<std::string>& args,
             const std::map<std::string, std::optional<std::string>>& env) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    _pid = spawn(path, args, env, &fa);
    posix_spawn_file_actions_destroy(&fa);
}

int Child::stop(std::chrono::milliseconds grace, int sig) {
    // Covers a child that never started, was moved from or is already stopped, so the destructor
    // may follow an explicit stop.
    if (_pid <= 0) return 0;
    int status = 0;
    kill(_pid, sig);
    auto deadline = std::chrono::steady_clock::now() + grace;
    // WNOHANG gives 0 while the child still runs.
    while (waitpid(_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(_pid, SIGKILL);
            waitpid(_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Once reaped, the pid may be reused by the system and must not be signalled again.
    _pid = -1;
    return status;
}

VirtualDisplay::VirtualDisplay(const std::string& screen) {
    std::string xvfb = find_on_path("Xvfb");
    if (xvfb.empty()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    // Only the read end is closed on exec: the server must inherit the write end, whose number it
    // gets as -displayfd.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    _server.emplace(xvfb, std::vector<std::string>{"-displayfd", std::to_string(fds[1]), "-screen", "0",
                                                   screen, "-nolisten", "tcp", "-wr", "-noreset"});
    // With this copy closed, a server that exits early ends the read at once.
    close(fds[1]);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    // Read byte by byte up to the newline, waiting up to 10 s for each; "99" becomes ":99".
    char c;
    while (poll(&pfd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) _name = ":" + number;
}

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With "/usr/bin:/bin" the entries start at 0 and 9, then start is 14, past the size of 13. An
    // empty entry gives the bare name, looked up in the current directory.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::filesystem::path candidate = std::filesystem::path(p.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

}  // namespace llyfr::test
