#pragma once
// Events whose types are texts, raised by event sources and, for display objects, travelling
// (bubbling) up through their containers. Book components report upwards with events and are
// driven downwards by calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Connection.hpp"

namespace llyfr {

class EventDispatcher;

class Event {
public:
    explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
        : _type(std::move(type)), _bubbles(bubbles), _cancelable(cancelable) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    const std::string& type() const { return _type; }
    bool bubbles() const { return _bubbles; }
    bool cancelable() const { return _cancelable; }

    // The source the event was raised on, and the one whose listeners run now.
    EventDispatcher* target() const { return _target; }
    EventDispatcher* current_target() const { return _current_target; }

    // Containers above the current one hear nothing more.
    void stop_propagation() { _stopped = true; }
    // As above, and the remaining listeners of the current source are skipped too.
    void stop_immediate_propagation() { _stopped = _stopped_now = true; }
    bool propagation_stopped() const { return _stopped; }
    bool immediate_propagation_stopped() const { return _stopped_now; }

    template <class T>
    T* as() {
        return dynamic_cast<T*>(this);
    }
    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(this);
    }

private:
    friend class EventDispatcher;
    friend class DisplayObject;
    std::string _type;
    bool _bubbles;
    bool _cancelable;
    bool _stopped = false;
    bool _stopped_now = false;
    EventDispatcher* _target = nullptr;
    EventDispatcher* _current_target = nullptr;
};

using Listener = std::function<void(Event&)>;

// A source of events. Listeners run in the order they were added. Adding or removing
// listeners while an event is being delivered is safe: a listener added during delivery is
// not called for that event; one removed during delivery is not called after its removal.
class EventDispatcher {
public:
    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    Connection add_event_listener(std::string type, Listener listener);
    // Removes every listener of one type (a component that stops listening to a kind of event).
    void remove_event_listeners(std::string_view type);
    void remove_all_event_listeners();
    bool has_event_listener(std::string_view type) const;
    size_t event_listener_count() const;

    // Delivers the event to this source's listeners (and, for display objects, its containers
    // when the event bubbles). Returns false when a listener stopped it.
    virtual bool dispatch_event(Event& event);
    bool dispatch_event(Event&& event) { return dispatch_event(event); }

protected:
    // Runs this source's own listeners for `event` with this source as current target.
    void deliver_here(Event& event);

private:
    class Table;
    std::shared_ptr<Table> _table;
};

}  // namespace llyfr
