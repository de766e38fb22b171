/*
 * Loads a list of files in one background job and tells listeners about them on the main thread.
 * Adding a file makes an Item, held both in order and by path. start() hands the Items to the
 * worker, which fills them, and report() then walks the same list, sending an event for each and
 * one for the queue. The getters give nothing for an Item until its `reported` flag is set, which
 * keeps the main thread away from fields the worker may still be writing.
 */
#include "platform/files/FileQueue.hpp"

#include "platform/core/Assert.hpp"
#include "platform/files/ImageDecoder.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

struct FileQueue::Item {
    enum Kind { Xml, Picture } kind;
    std::string path;
    // Written by the worker, read on the main thread after the job completes.
    XmlDocument xml;
    std::shared_ptr<Image> image;
    // Empty means the file loaded; report() chooses the event by this alone.
    std::string error;
    bool reported = false;  // main thread only
};

FileQueue::FileQueue(Scheduler& scheduler, FileSourcePtr source)
    : _scheduler(scheduler), _source(std::move(source)) {}

// report() goes on using the queue after each item's event, so the queue must outlive that loop.
FileQueue::~FileQueue() {
    LLYFR_ASSERT(!_reporting,
                 "FileQueue: destroyed by a listener of its own report; let it go on a later tick");
}

void FileQueue::add_xml(std::string path) {
    LLYFR_ASSERT(!_started, "FileQueue: add every file before start(); a started queue reads no more");
    if (_started) return;
    auto item = std::make_shared<Item>(Item{Item::Xml, std::move(path), {}, {}, {}, false});
    // Adding a path twice reads and reports it twice, but the getters see only the Item added
    // last. The map entry is set first, because the next line moves the pointer away.
    _by_path[item->path] = item;
    _items.push_back(std::move(item));
}

void FileQueue::add_image(std::string path) {
    LLYFR_ASSERT(!_started, "FileQueue: add every file before start(); a started queue reads no more");
    if (_started) return;
    auto item = std::make_shared<Item>(Item{Item::Picture, std::move(path), {}, {}, {}, false});
    _by_path[item->path] = item;
    _items.push_back(std::move(item));
}

void FileQueue::start() {
    if (_started) return;
    _started = true;
    auto items = _items;  // the job owns what it fills, so it is safe if this queue goes away
    auto source = _source;
    // The completion uses `this`, so it must not run once the queue is gone; _job holds the
    // connection to it.
    _job = _scheduler.run_in_background(
        [items, source] {
            for (auto& item : items) {
                auto bytes = source->read(item->path);
                if (!bytes) {
                    item->error = bytes.error();
                    // A failure stays with its own Item, and the remaining files are still read.
                    continue;
                }
                if (item->kind == Item::Xml) {
                    auto doc = XmlDocument::parse(as_text(*bytes), item->path);
                    if (doc)
                        item->xml = *doc;
                    else
                        item->error = doc.error().where();
                } else {
                    auto img = decode_image(bytes->data(), bytes->size(), item->path);
                    if (img)
                        item->image = std::make_shared<Image>(std::move(*img));
                    else
                        item->error = img.error();
                }
            }
        },
        [this, items] { report(items); });
}

void FileQueue::report(const std::vector<std::shared_ptr<Item>>& items) {
    _reporting = true;
    for (auto& item : items) {
        // Set just before the Item's event, so a listener can fetch this result at once. With
        // files a and b, image("b") is still null during the event for a.
        item->reported = true;
        if (item->error.empty()) {
            FileQueueEvent ev(ITEM_COMPLETE, item->path);
            dispatch_event(ev);
        } else {
            if (_log_failures) log_line("FileQueue: " + item->error);
            // Recorded before the event, so a listener already finds the path in failures().
            _failures.push_back(item->path);
            FileQueueEvent ev(ITEM_FAILED, item->path, item->error);
            dispatch_event(ev);
        }
    }
    // Set before the last event, so its listeners see finished() as true.
    _finished = true;
    _reporting = false;
    FileQueueEvent done(QUEUE_COMPLETE, {});
    dispatch_event(done);
}

XmlDocument FileQueue::xml(const std::string& path) const {
    auto it = _by_path.find(path);
    return it != _by_path.end() && it->second->reported ? it->second->xml : XmlDocument();
}

std::shared_ptr<const Image> FileQueue::image(const std::string& path) const {
    auto it = _by_path.find(path);
    return it != _by_path.end() && it->second->reported ? it->second->image : nullptr;
}

std::shared_ptr<Image> FileQueue::take_image(const std::string& path) {
    auto it = _by_path.find(path);
    if (it == _by_path.end() || !it->second->reported) return nullptr;
    // Moving empties the Item's pointer, so a second call gives null. Pointers handed out earlier
    // by image() still share the picture.
    return std::move(it->second->image);
}

}  // namespace llyfr
