/*
 * Keeps listeners in a shared table and calls those whose type matches an event, in the order they
 * were added. Removal only empties an entry's function; the entry itself is erased once no
 * delivery is running. Connections hold the table weakly, so they may outlive the dispatcher.
 */
#include "platform/core/Event.hpp"

#include <algorithm>
#include <exception>

#include "platform/log/Log.hpp"

namespace llyfr {

class EventDispatcher::Table : public Registry {
public:
    struct Entry {
        uint64_t id;
        std::string type;
        std::shared_ptr<Listener> fn;  // null once removed
    };

    void unregister(uint64_t id) override {
        for (auto& e : entries)
            if (e.id == id) e.fn.reset();
        compact();
    }
    bool is_registered(uint64_t id) const override {
        for (auto& e : entries)
            if (e.id == id && e.fn) return true;
        return false;
    }
    void compact() {
        // Erasing now would shift the indices that a running deliver_here is stepping through; it
        // compacts again when it finishes.
        if (delivering > 0) return;
        std::erase_if(entries, [](const Entry& e) { return !e.fn; });
    }

    std::vector<Entry> entries;
    uint64_t next_id = 1;
    // A counter, not a flag, because a listener may dispatch another event on the same source.
    int delivering = 0;
};

EventDispatcher::EventDispatcher() : _table(std::make_shared<Table>()) {}
EventDispatcher::~EventDispatcher() = default;

Connection EventDispatcher::add_event_listener(std::string type, Listener listener) {
    uint64_t id = _table->next_id++;
    _table->entries.push_back({id, std::move(type), std::make_shared<Listener>(std::move(listener))});
    return Connection(_table, id);
}

void EventDispatcher::remove_event_listeners(std::string_view type) {
    for (auto& e : _table->entries)
        if (e.type == type) e.fn.reset();
    _table->compact();
}

void EventDispatcher::remove_all_event_listeners() {
    for (auto& e : _table->entries) e.fn.reset();
    _table->compact();
}

bool EventDispatcher::has_event_listener(std::string_view type) const {
    for (auto& e : _table->entries)
        if (e.fn && e.type == type) return true;
    return false;
}

size_t EventDispatcher::event_listener_count() const {
    size_t n = 0;
    for (auto& e : _table->entries) n += e.fn ? 1 : 0;
    return n;
}

void EventDispatcher::deliver_here(Event& event) {
    // Keep the table alive even if a listener destroys this dispatcher.
    auto table = _table;
    event._current_target = this;
    size_t count = table->entries.size();  // listeners added now wait for the next event
    table->delivering++;
    for (size_t i = 0; i < count && i < table->entries.size(); ++i) {
        // Checked before each listener, so an immediate stop takes effect right after the one that
        // asked for it.
        if (event._stopped_now) break;
        auto& entry = table->entries[i];
        if (!entry.fn || entry.type != event.type()) continue;
        // This copy keeps the function alive while it runs. The entry reference must not be used
        // after the call, as a listener that adds another may reallocate the vector.
        auto fn = entry.fn;  // the listener may remove itself
        try {
            (*fn)(event);
        } catch (const std::exception& ex) {
            // One listener's exception is logged and the remaining listeners still run.
            log_line("EventDispatcher: a listener for \"" + event.type() + "\" failed: " + ex.what());
        }
    }
    table->delivering--;
    table->compact();
}

bool EventDispatcher::dispatch_event(Event& event) {
    event._target = this;
    deliver_here(event);
    return !event._stopped;
}

}  // namespace llyfr
