#pragma once
// Handles for registrations (listeners, per-tick callbacks, timers). A handle does not own
// what it points at; disconnecting a handle whose registry is gone is harmless.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace llyfr {

// Something that can forget one of its registrations by id.
class Registry {
public:
    virtual ~Registry() = default;
    virtual void unregister(uint64_t id) = 0;
    virtual bool is_registered(uint64_t id) const = 0;
};

// Copyable, non-owning handle. `disconnect()` removes the registration if it still exists.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<Registry> registry, uint64_t id) : _registry(std::move(registry)), _id(id) {}

    void disconnect() {
        if (auto r = _registry.lock()) r->unregister(_id);
        _registry.reset();
        _id = 0;
    }
    bool connected() const {
        auto r = _registry.lock();
        return r && r->is_registered(_id);
    }
    uint64_t id() const { return _id; }

private:
    std::weak_ptr<Registry> _registry;
    uint64_t _id = 0;
};

// Move-only owner that disconnects when it goes away.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : _c(std::move(c)) {}  // NOLINT: implicit on purpose
    ScopedConnection(ScopedConnection&& o) noexcept : _c(std::exchange(o._c, Connection{})) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            _c.disconnect();
            _c = std::exchange(o._c, Connection{});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { _c.disconnect(); }

    void disconnect() { _c.disconnect(); }
    bool connected() const { return _c.connected(); }
    Connection release() { return std::exchange(_c, Connection{}); }

private:
    Connection _c;
};

// A bag of connections dropped together: what a component registered, undone in cleanUp.
class ConnectionSet {
public:
    void add(Connection c) { _items.push_back(std::move(c)); }
    ConnectionSet& operator+=(Connection c) {
        add(std::move(c));
        return *this;
    }
    void disconnect_all() {
        auto items = std::move(_items);
        _items.clear();
        for (auto& c : items) c.disconnect();
    }
    // Registrations still alive (tests assert 0 after cleanUp).
    size_t live_count() const {
        size_t n = 0;
        for (auto& c : _items) n += c.connected() ? 1 : 0;
        return n;
    }
    ~ConnectionSet() { disconnect_all(); }

private:
    std::vector<Connection> _items;
};

}  // namespace llyfr
