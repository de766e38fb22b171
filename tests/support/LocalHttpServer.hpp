#pragma once
// A real HTTP server on 127.0.0.1 at a free port, run on its own thread for one test.
// Handlers that should hang call hang(): they wait until the server stops (or a bound runs out),
// so the test can end without waiting for a sleeping handler.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace llyfr::test {

class LocalHttpServer {
public:
    // `threads`: handlers that may run at once (0: the library's default); tests whose handlers
    // hang while others answer need more.
    explicit LocalHttpServer(int threads = 0) {
        if (threads > 0)
            _server.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
        // One request per connection: a client's idle kept-alive socket would hold stop() for
        // the keep-alive timeout.
        _server.set_keep_alive_max_count(1);
        _port = _server.bind_to_any_port("127.0.0.1");
    }
    ~LocalHttpServer() { stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return _server; }
    // Starts serving (register handlers first).
    void start() {
        _thread = std::thread([this] { _server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        {
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _cv.notify_all();
        if (_thread.joinable()) {
            _server.stop();
            _thread.join();
        }
    }
    int port() const { return _port; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    // Blocks a handler until the server stops, at most `max_seconds`.
    void hang(double max_seconds = 20) {
        std::unique_lock lock(_mutex);
        _cv.wait_for(lock, std::chrono::duration<double>(max_seconds), [this] { return _released; });
    }

    // An address on 127.0.0.1 where nothing listens (connections are refused).
    static std::string refused_url(const std::string& path = "/") {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + path;
    }

private:
    httplib::Server _server;
    int _port = -1;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _released = false;
};

}  // namespace llyfr::test
