#pragma once
// An icon for an address: the copy kept in the data folder's downloads/ or, failing that, the
// one installed with the book at the same cache path; otherwise it is downloaded, decoded and
// only then kept (bytes that do not decode, such as a captive portal's page, are dropped and
// asked for again next time). A kept or installed copy is never asked for again, even one that
// does not decode. Whatever fails gives the fallback image from the book; a fallback that does
// not decode gives an empty image of FALLBACK_SIDE pixels, said once and never read again.
// "img_ready" comes once per request, in a later tick. Reading and decoding run on a worker.
//
// A new request abandons the one before it: its checks and download are cancelled and it
// raises nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "book/updates/UpdateFetcher.hpp"
#include "platform/core/Result.hpp"
#include "platform/display/Image.hpp"
#include "platform/files/FileSource.hpp"

namespace llyfr::book {

class CheckIMGUpdate : public UpdateFetcher {
public:
    static constexpr const char* IMG_READY = "img_ready";
    static constexpr const char* DEFAULT_FALLBACK = "img/img_default.jpg";
    static constexpr int FALLBACK_SIDE = 72;
    // The download's largest body; its other limits are UpdateFetcher's.
    static constexpr size_t MAX_BYTES = size_t{4} << 20;
    // Where the last response came from, besides UpdateFetcher's.
    static constexpr const char* FALLBACK = "fallback";

    explicit CheckIMGUpdate(Platform& platform) : UpdateFetcher(platform) {}

    void loadLatestIMG(const std::string& url, const std::string& fallback = DEFAULT_FALLBACK);

    // Responses are scaled to this size on the worker (an icon is shown small; a large picture
    // is not kept whole). 0: as decoded.
    void set_response_size(int width, int height) {
        _width = width;
        _height = height;
    }

    // Offline, nothing is asked of the network: an icon not on the device is the fallback (the
    // panel is offline when no app-list server is set).
    void set_offline(bool offline) { _offline = offline; }

    // The image of the last request (valid once "img_ready" was raised).
    const std::shared_ptr<Image>& response() const { return _response; }
    const std::string& source() const { return _source; }

private:
    // Reads (when `bytes` is null) and decodes on a worker, then `done` on the main thread.
    void decode(std::shared_ptr<const FileSource> source, std::string path, std::shared_ptr<Bytes> bytes,
                std::function<void(Result<Image>)> done);
    void downloaded(HttpResponse response);
    void fallback();
    void deliver(Image image, std::string source);

    std::string _url;
    std::string _cache_path;
    std::string _fallback_path;
    // The fallback as decoded once (the empty image when it does not decode), per path.
    std::string _fallback_read_path;
    std::optional<Image> _fallback_image;
    int _width = 0, _height = 0;
    bool _offline = false;
    std::shared_ptr<Image> _response;
    std::string _source;
};

// `image` scaled to width x height by averaging the pixels each target pixel covers (the
// image as it is when the size is its own or either side is 0).
Image scaled_image(const Image& image, int width, int height);

}  // namespace llyfr::book
