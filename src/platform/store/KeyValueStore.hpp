#pragma once
// A small persistent key-value store: one SQLite file per store name in the data folder, one
// row per key, values as JSON. Every write is its own transaction with a full sync, so a value
// whose `set` has returned is on disk and survives the process being killed.
//
// Main thread only (the trace is written from here).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/StoreValue.hpp"

namespace llyfr {

class Trace;

class KeyValueStore {
public:
    // Opens or creates `<folder>/<name>.sqlite` (the folder is made when missing). A file that
    // is not a readable store is moved aside as `<file>.corrupt-<UTC time>`, never deleted, and
    // a fresh store is started; both are logged. With an empty folder, or when no file can be
    // opened at all, the store lives in memory for this run only (logged). Never null.
    // Writes are traced as "store_write" when `trace` is given; it must outlive the store.
    static std::unique_ptr<KeyValueStore> open(const std::string& folder, const std::string& name,
                                               Trace* trace = nullptr);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    const std::string& name() const { return _name; }
    // The file; empty for a store in memory.
    const std::string& path() const { return _path; }
    bool persistent() const { return !_path.empty(); }

    // Nothing when the key is absent (or its row cannot be read, which is logged once).
    std::optional<StoreValue> get(std::string_view key) const;
    bool contains(std::string_view key) const { return get(key).has_value(); }
    std::vector<std::string> keys() const;

    // Each returns once the change is durable; false (and a log line) when it could not be made.
    bool set(std::string_view key, const StoreValue& value);
    // Writes every pair in one transaction: after a crash the store holds all of them or none.
    bool set_many(const std::vector<std::pair<std::string, StoreValue>>& values);
    bool remove(std::string_view key);
    bool clear();

    // SQLite's integrity check: "ok", or its findings one per line.
    std::string integrity_check() const;

private:
    struct Impl;
    KeyValueStore(std::unique_ptr<Impl> impl, std::string name, std::string path, Trace* trace);
    std::unique_ptr<Impl> _impl;
    std::string _name;
    std::string _path;
    Trace* _trace;
};

}  // namespace llyfr
