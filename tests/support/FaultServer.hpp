#pragma once
// A server on 127.0.0.1 that misbehaves in every way a download from the app-list server may:
// each row of the fault table is served under its own folder (/<row>/<any file>), so one
// server and one run can try every row at once, and every request is counted per row and
// method. The row "good" serves the good list (for .xml files) or the good image (otherwise).
//
//   down          nothing listens (url() gives a refused port)
//   head_hang     HEAD never answers
//   get_hang      HEAD answers, GET never does
//   missing       404
//   huge_length   a 1 GiB body with its length
//   huge_chunked  a 1 GiB body without a length
//   malformed     bytes that are neither XML nor an image
//   no_root       well-formed XML whose root is not <apps>
//   portal        an HTML page, 200, for every path (a captive portal)
//   trickle       a byte every 500 ms
//   to_file       a redirect to file:///etc/passwd
//   to_ftp        a redirect to ftp://127.0.0.1/
//   loop          a redirect to itself

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/LocalHttpServer.hpp"

namespace llyfr::test {

class FaultServer {
public:
    static const std::vector<std::string>& rows() {
        static const std::vector<std::string> all = {
            "good",      "down",    "head_hang", "get_hang", "missing", "huge_length", "huge_chunked",
            "malformed", "no_root", "portal",    "trickle",  "to_file", "to_ftp",      "loop"};
        return all;
    }

    FaultServer(std::string good_list, std::string good_image)
        : _server(64), _list(std::move(good_list)), _image(std::move(good_image)) {
        _server.server().Get(R"(/([a-z_]+)/(.+))",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 serve(req.matches[1], req.matches[2], req.method == "HEAD", res);
                             });
        _server.start();
        _refused = LocalHttpServer::refused_url();
    }
    ~FaultServer() { stop(); }

    void stop() { _server.stop(); }
    int port() const { return _server.port(); }

    // The address of `file` in a row.
    std::string url(const std::string& row, const std::string& file) const {
        if (row == "down") return _refused.substr(0, _refused.size() - 1) + "/" + row + "/" + file;
        return _server.url("/" + row + "/" + file);
    }
    int heads(const std::string& row) const { return count(row, true); }
    int gets(const std::string& row) const { return count(row, false); }

private:
    static constexpr size_t GIB = size_t{1} << 30;

    int count(const std::string& row, bool head) const {
        std::lock_guard lock(_mutex);
        auto it = _counts.find(row);
        return it == _counts.end() ? 0 : (head ? it->second.first : it->second.second);
    }

    void serve(const std::string& row, const std::string& file, bool head, httplib::Response& res) {
        {
            std::lock_guard lock(_mutex);
            auto& c = _counts[row];
            (head ? c.first : c.second) += 1;
        }
        const bool xml = file.size() > 4 && file.compare(file.size() - 4, 4, ".xml") == 0;
        if (row == "good") {
            res.set_content(xml ? _list : _image, xml ? "text/xml" : "image/png");
        } else if (row == "head_hang" && head) {
            _server.hang();
        } else if (row == "get_hang" && !head) {
            _server.hang();
        } else if (row == "head_hang" || row == "get_hang") {
            res.set_content("", "text/plain");
        } else if (row == "missing") {
            res.status = 404;
            res.set_content("not here", "text/plain");
        } else if (row == "huge_length") {
            res.set_content_provider(GIB, "application/octet-stream",
                                     [](size_t offset, size_t length, httplib::DataSink& sink) {
                                         std::string block(std::min<size_t>(length, 64 * 1024), 'x');
                                         (void)offset;
                                         return sink.write(block.data(), block.size());
                                     });
        } else if (row == "huge_chunked") {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= GIB) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string block(64 * 1024, 'y');
                                                 return sink.write(block.data(), block.size());
                                             });
        } else if (row == "malformed") {
            res.set_content("<apps><timestamp>9</timestamp><app>\x01\xff", "text/xml");
        } else if (row == "no_root") {
            res.set_content("<list><timestamp>9</timestamp></list>", "text/xml");
        } else if (row == "portal") {
            res.set_content("<html><body><p>Sign in to the network</p></body></html>", "text/html");
        } else if (row == "trickle") {
            res.set_chunked_content_provider("text/xml", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 200) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                return sink.write("<", 1);
            });
        } else if (row == "to_file") {
            res.set_redirect("file:///etc/passwd");
        } else if (row == "to_ftp") {
            res.set_redirect("ftp://127.0.0.1/" + file);
        } else if (row == "loop") {
            res.set_redirect("/loop/" + file);
        } else {
            res.status = 500;
        }
    }

    LocalHttpServer _server;
    std::string _list;
    std::string _image;
    std::string _refused;
    mutable std::mutex _mutex;
    std::map<std::string, std::pair<int, int>> _counts;
};

}  // namespace llyfr::test
