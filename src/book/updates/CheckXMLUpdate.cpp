/*
 * The local list is settled first, into _local, and the network is asked only afterwards, so every
 * failure has a list ready to hand over. A reachable address leads from fetch to downloaded, which
 * parses on a worker, and then to parsed, which compares timestamps and keeps the body of a newer
 * list. All paths end in deliver, which publishes the list and raises the event. _request holds
 * the pending stage, so cancelling it stops the chain, while _writes lets a save finish on its
 * own.
 */
#include "book/updates/CheckXMLUpdate.hpp"

#include "book/files/CachePath.hpp"
#include "platform/Platform.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/DataFiles.hpp"
#include "platform/log/Log.hpp"
#include "platform/net/Http.hpp"

namespace llyfr::book {

namespace {
constexpr const char* WHO = "CheckXMLUpdate: ";
}  // namespace

void CheckXMLUpdate::loadLatestXML(const std::string& url) {
    // Must come before the flag is set, since cleanUp also clears _busy.
    cleanUp();
    _busy = true;
    _url = url;
    auto path = cache_path(url);
    // With an empty path the request still goes ahead, but read_local finds nothing and parsed
    // writes nothing.
    _cache_path = path ? *path : std::string();
    if (!path) log_line(WHO + shown_url(url) + ": " + path.error() + "; the list is not kept");
    read_local();

    if (!Http::allowed_url(url)) {
        // No server to ask: the local copy, in a later tick like every answer.
        _request += _platform.scheduler().post([this] { deliver(_local, _local_source); });
        return;
    }
    fetch(
        url, MAX_BYTES, [this](HttpResponse resp) { downloaded(std::move(resp)); },
        [this] { deliver(_local, _local_source); });
}

void CheckXMLUpdate::read_local() {
    // Reset first, so a list from an earlier address can't be delivered for this one. With no
    // usable copy, this empty list's timestamp is the one a download has to exceed.
    _local = AppList::empty();
    _local_source = NONE;
    if (_cache_path.empty()) return;
    // A copy that can't be read or parsed becomes nullopt, so one bad copy still leaves the other
    // to be chosen.
    auto read = [&](Result<Bytes> bytes, const std::string& name) -> std::optional<AppList> {
        if (!bytes) return std::nullopt;
        auto list = AppList::parse(as_text(*bytes), name);
        if (!list) {
            log_line(WHO + list.error() + "; that copy is skipped");
            return std::nullopt;
        }
        return std::move(*list);
    };
    const std::string kept = DOWNLOADS + _cache_path;
    std::optional<AppList> cache, package;
    if (_platform.data_files().is_file(kept))
        cache = read(_platform.data_files().read(kept, MAX_BYTES), kept);
    if (_platform.book_files().is_file(_cache_path))
        package = read(_platform.book_files().read(_cache_path, MAX_BYTES), _cache_path);
    // An old kept copy never hides a newer list installed with the book.
    if (cache && (!package || cache->timestamp >= package->timestamp)) {
        // Kept 200 against book 150 or 200 comes here; kept 150 against book 200 takes the branch
        // below.
        _local = std::move(*cache);
        _local_source = CACHE;
    } else if (package) {
        _local = std::move(*package);
        _local_source = PACKAGE;
    }
}

void CheckXMLUpdate::downloaded(HttpResponse response) {
    _request.disconnect_all();
    if (!response.ok) {
        log_line(WHO + shown_url(_url) + ": " + response.error + "; the local list is used");
        deliver(_local, _local_source);
        return;
    }
    // A list of a megabyte takes milliseconds to parse: off the main thread.
    struct Job {
        std::string body;
        std::string name;
        std::optional<Result<AppList>> list;
    };
    // Shared by the worker and the completion. The worker's lambda captures the job alone, not
    // this object, so it can finish harmlessly after the request was abandoned.
    auto job = std::make_shared<Job>();
    job->body = std::move(response.body);
    job->name = _url;
    _request +=
        _platform.scheduler().run_in_background([job] { job->list = AppList::parse(job->body, job->name); },
                                                [this, job] {
                                                    _request.disconnect_all();
                                                    parsed(std::move(*job->list), std::move(job->body));
                                                });
}

void CheckXMLUpdate::parsed(Result<AppList> list, std::string body) {
    if (!list) {
        log_line(WHO + list.error() + "; the download is dropped and the local list is used");
        deliver(_local, _local_source);
        return;
    }
    // With a local list of 200, a download of 200 is dropped unwritten and the source stays local;
    // 201 replaces it.
    if (list->timestamp <= _local.timestamp) {
        deliver(_local, _local_source);
        return;
    }
    if (!_cache_path.empty()) {
        const std::string kept = DOWNLOADS + _cache_path;
        // The body is kept as received, so a later read_local parses the same text. Delivery
        // doesn't wait for the write, and a failed write costs only the kept copy.
        Bytes bytes(body.begin(), body.end());
        _writes += _platform.data_files().write_atomic_async(
            _platform.scheduler(), kept, std::move(bytes), [kept](Result<Done> written) {
                if (!written) log_line(WHO + kept + " could not be kept: " + written.error());
            });
    }
    deliver(std::move(*list), DOWNLOAD);
}

void CheckXMLUpdate::deliver(AppList list, std::string source) {
    for (const AppListNote& note : list.notes) _log_once(WHO + note.where());
    // The notes have been logged by now, so the published list carries none.
    list.notes.clear();
    _latest = std::move(list);
    _source = std::move(source);
    // Cleared before the event is raised: a listener may start the next request from its handler,
    // and that request's flag must stand.
    _busy = false;
    if (_platform.trace().enabled()) {
        std::vector<std::string> names;
        for (const AppEntry& a : _latest.apps) names.push_back(a.app_name);
        _platform.trace().emit("app_list", {{"url", _url},
                                            {"source", _source},
                                            {"timestamp", RawJson{std::to_string(_latest.timestamp)}},
                                            {"apps", std::move(names)}});
    }
    dispatch_event(Event(XML_READY));
}

}  // namespace llyfr::book
