#pragma once
// Durability tests: one disabled test of this very test program runs in a child process that
// writes and says "W <n>\n" on stdout after each write has returned, and is killed with SIGKILL
// at a chosen moment; the parent then looks at what the child left on disk.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace llyfr::test {

struct KilledChild {
    // The child's test, e.g. "Suite.DISABLED_WriterLoop", and one variable added to its
    // environment ("NAME=value"), which tells it where to write.
    std::string test;
    std::string env;

    // Starts the child and kills it `delay` after its start or, with `after_first_write`, after
    // its first whole "W" line (or ten silent seconds). `out` gets all it wrote on stdout.
    void run(std::chrono::microseconds delay, bool after_first_write, std::string& out) const {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::vector<std::string> env_store;
        for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
        env_store.push_back(env);
        std::vector<char*> envp;
        for (auto& e : env_store) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string a0 = self, a1 = "--gtest_also_run_disabled_tests", a2 = "--gtest_filter=" + test;
        char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid;
        const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) close(fds[0]);
        ASSERT_EQ(spawned, 0);

        out.clear();
        char buf[4096];
        ssize_t got;
        if (after_first_write) {
            pollfd pfd{fds[0], POLLIN, 0};
            // A read may stop in the middle of a line: wait for a whole one.
            auto whole_write = [&] {
                size_t w = out.find("W ");
                return w != std::string::npos && out.find('\n', w) != std::string::npos;
            };
            while (!whole_write() && poll(&pfd, 1, 10000) > 0 && (got = read(fds[0], buf, sizeof buf)) > 0)
                out.append(buf, static_cast<size_t>(got));
        }
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        while ((got = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
        close(fds[0]);
    }
};

}  // namespace llyfr::test
