#pragma once
// The queued loader: reads a list of XML and image files in the background and reports once
// for the whole queue. Each file that cannot be read, parsed or decoded is reported on its own
// ("item_failed", logged) and the queue goes on; "queue_complete" always follows, in a later
// tick than `start`. Reports arrive on the main thread in the order the files were added.
// A listener must not destroy the queue while it reports: let it go on a later tick.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Image.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr {

class Scheduler;

class FileQueueEvent : public Event {
public:
    FileQueueEvent(std::string type, std::string path, std::string reason = {})
        : Event(std::move(type)), path(std::move(path)), reason(std::move(reason)) {}
    std::string path;
    std::string reason;  // why the item failed; empty otherwise
};

class FileQueue : public EventDispatcher {
public:
    static constexpr const char* ITEM_COMPLETE = "item_complete";
    static constexpr const char* ITEM_FAILED = "item_failed";
    static constexpr const char* QUEUE_COMPLETE = "queue_complete";

    FileQueue(Scheduler& scheduler, FileSourcePtr source);
    ~FileQueue() override;

    void add_xml(std::string path);
    void add_image(std::string path);
    // Starts the reads; adding after this is not allowed.
    void start();
    bool started() const { return _started; }
    // Off: failures are still reported as "item_failed" but not logged (an owner that logs
    // them itself, with its own context).
    void set_log_failures(bool on) { _log_failures = on; }
    bool finished() const { return _finished; }

    // Results, valid once the item's report has arrived; empty for failed or unknown paths.
    XmlDocument xml(const std::string& path) const;
    std::shared_ptr<const Image> image(const std::string& path) const;
    // The picture itself, for an owner that keeps it: the queue holds it no more (image()
    // then gives null), so a kept picture costs no copy.
    std::shared_ptr<Image> take_image(const std::string& path);
    const std::vector<std::string>& failures() const { return _failures; }

private:
    struct Item;
    void report(const std::vector<std::shared_ptr<Item>>& items);

    Scheduler& _scheduler;
    FileSourcePtr _source;
    std::vector<std::shared_ptr<Item>> _items;
    std::map<std::string, std::shared_ptr<Item>> _by_path;
    std::vector<std::string> _failures;
    ScopedConnection _job;  // the report still to come
    bool _reporting = false;
    bool _started = false;
    bool _finished = false;
    bool _log_failures = true;
};

}  // namespace llyfr
