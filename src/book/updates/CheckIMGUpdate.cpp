/*
 * Finds the image for an address and hands it over with an IMG_READY event. loadLatestIMG tries
 * the kept download, then the book's own files, then the network; a failure on the way leads to
 * fallback. Files and downloads alike pass through decode, which reads, decodes and scales in the
 * background. The routes end in deliver, which stores the image and its source before the event
 * goes out. _request holds the pending work, and it is emptied before a result is delivered.
 */
#include "book/updates/CheckIMGUpdate.hpp"

#include <algorithm>

#include "book/files/CachePath.hpp"
#include "platform/Platform.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/DataFiles.hpp"
#include "platform/files/ImageDecoder.hpp"
#include "platform/net/Http.hpp"

namespace llyfr::book {

namespace {
constexpr const char* WHO = "CheckIMGUpdate: ";
}  // namespace

// Each target pixel is the average of the block of source pixels it covers. Going from 5 columns
// to 2, the first takes columns 0 and 1 and the second 2 to 4. When enlarging, a block would be
// empty, so it is held to at least one pixel. A target side of 0 or less returns the image as it
// is.
Image scaled_image(const Image& image, int width, int height) {
    if (width <= 0 || height <= 0 || image.empty() || (image.width() == width && image.height() == height))
        return image;
    Image out(width, height);
    const int sw = image.width(), sh = image.height();
    for (int ty = 0; ty < height; ++ty) {
        // Widened to long long because the product of two image sides can exceed an int.
        const int y0 = static_cast<int>(static_cast<long long>(ty) * sh / height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(ty + 1) * sh / height));
        for (int tx = 0; tx < width; ++tx) {
            const int x0 = static_cast<int>(static_cast<long long>(tx) * sw / width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(tx + 1) * sw / width));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint32_t p = image.pixel(x, y);
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xff;
                }
            const uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
            uint32_t p = 0;
            // Adding n / 2 rounds to nearest: a channel sum of 10 over 4 pixels gives (10 + 2) / 4
            // = 3, not 2.
            for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (8 * c);
            out.set_pixel(tx, ty, p);
        }
    }
    return out;
}

void CheckIMGUpdate::decode(std::shared_ptr<const FileSource> source, std::string path,
                            std::shared_ptr<Bytes> bytes, std::function<void(Result<Image>)> done) {
    // Shared by the two callbacks: the background one fills image on each of its paths, and the
    // second moves it out without a check.
    struct Job {
        std::optional<Result<Image>> image;
    };
    auto job = std::make_shared<Job>();
    // Copied so that the background work does not touch this object.
    const int w = _width, h = _height;
    _request += _platform.scheduler().run_in_background(
        [job, source, path, bytes, w, h] {
            // With bytes in hand nothing is read; the empty success only gets past the check
            // below, and source may then be null.
            Result<Bytes> read = bytes ? Result<Bytes>(Bytes()) : source->read(path, MAX_BYTES);
            if (!read) {
                job->image = Result<Image>::failure(read.error());
                return;
            }
            const Bytes& data = bytes ? *bytes : *read;
            auto image = decode_image(data.data(), data.size(), path);
            job->image = image ? Result<Image>(scaled_image(*image, w, h)) : image;
        },
        [job, done = std::move(done)] { done(std::move(*job->image)); });
}

void CheckIMGUpdate::loadLatestIMG(const std::string& url, const std::string& fallback_path) {
    cleanUp();
    _busy = true;
    _url = url;
    _fallback_path = fallback_path;
    _cache_path.clear();
    auto path = cache_path(url);
    if (!path) {
        _log_once("path:" + url, WHO + shown_url(url) + ": " + path.error() + "; the fallback is shown");
        // Posted and not called directly, so that IMG_READY does not go out from inside
        // loadLatestIMG.
        _request += _platform.scheduler().post([this] { fallback(); });
        return;
    }
    _cache_path = *path;
    const std::string kept = DOWNLOADS + _cache_path;
    auto local = [this](std::shared_ptr<const FileSource> source, std::string file, const char* where) {
        decode(std::move(source), file, nullptr, [this, file, where](Result<Image> image) {
            if (image) return deliver(std::move(*image), where);
            // Kept files are not fetched again, so this says it once per run.
            _log_once("decode:" + file, WHO + image.error() + "; the fallback is shown");
            fallback();
        });
    };
    // The kept download goes before the packaged file of the same relative path, so a fetched
    // image wins over the one shipped with the book. If either exists, the network is not used.
    if (_platform.data_files().is_file(kept)) return local(_platform.data_files().source(), kept, CACHE);
    if (_platform.book_files().is_file(_cache_path))
        return local(_platform.book_files().source(), _cache_path, PACKAGE);
    if (_offline || !Http::allowed_url(url)) {
        _request += _platform.scheduler().post([this] { fallback(); });
        return;
    }
    fetch(
        url, MAX_BYTES, [this](HttpResponse resp) { downloaded(std::move(resp)); }, [this] { fallback(); });
}

void CheckIMGUpdate::downloaded(HttpResponse response) {
    _request.disconnect_all();
    if (!response.ok) {
        log_line(WHO + shown_url(_url) + ": " + response.error + "; the fallback is shown");
        fallback();
        return;
    }
    auto bytes = std::make_shared<Bytes>(response.body.begin(), response.body.end());
    response.body.clear();
    // The callback holds the bytes as well, because they are what gets written: the kept file has
    // the image as downloaded, and each load scales it afresh.
    decode(nullptr, _url, bytes, [this, bytes](Result<Image> image) {
        if (!image) {
            // Not kept: a portal's page or a broken file must not stand in for the icon for good.
            log_line(WHO + image.error() + "; the download is dropped and the fallback shown");
            fallback();
            return;
        }
        const std::string kept = DOWNLOADS + _cache_path;
        auto decoded = std::make_shared<Image>(std::move(*image));
        // The image is delivered only after the write has succeeded, so a DOWNLOAD result has a
        // kept file behind it.
        _request += _platform.data_files().write_atomic_async(
            _platform.scheduler(), kept, std::move(*bytes), [this, kept, decoded](Result<Done> written) {
                _request.disconnect_all();
                if (!written) {
                    log_line(WHO + kept + " could not be kept: " + written.error() +
                             "; the fallback is shown");
                    fallback();
                    return;
                }
                deliver(std::move(*decoded), DOWNLOAD);
            });
    });
}

void CheckIMGUpdate::fallback() {
    _request.disconnect_all();
    // Passes a copy, so the decoded fallback stays here for later failures with the same path.
    if (_fallback_image && _fallback_read_path == _fallback_path) return deliver(*_fallback_image, FALLBACK);
    const std::string path = _fallback_path;
    decode(_platform.book_files().source(), path, nullptr, [this, path](Result<Image> image) {
        _request.disconnect_all();
        if (!image) {
            log_line(std::string(WHO) + "the fallback " + path + " cannot be shown (" + image.error() +
                     "); an empty " + std::to_string(FALLBACK_SIDE) + " x " + std::to_string(FALLBACK_SIDE) +
                     " image stands in for it");
            // The empty image is remembered under this path too, so an unreadable fallback is not
            // read again and logged at every failure.
            image = Image(FALLBACK_SIDE, FALLBACK_SIDE);
        }
        _fallback_read_path = path;
        _fallback_image = std::move(*image);
        deliver(*_fallback_image, FALLBACK);
    });
}

void CheckIMGUpdate::deliver(Image image, std::string source) {
    // Pending work is dropped and the result and _busy are set before the event, so a listener can
    // read the image or start another load at once; clearing _request afterwards would cancel that
    // new load.
    _request.disconnect_all();
    _response = std::make_shared<Image>(std::move(image));
    _source = std::move(source);
    _busy = false;
    dispatch_event(Event(IMG_READY));
}

}  // namespace llyfr::book
