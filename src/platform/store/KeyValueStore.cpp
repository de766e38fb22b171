/*
 * Keeps string keys and JSON text in one SQLite table, `kv`, through five statements prepared at
 * opening and reused by later calls. Opening tries the file, moves a damaged one aside and tries
 * once more, and otherwise falls back to a database in memory. Reads and writes borrow a prepared
 * statement through a guard that resets it afterwards, and writes reach the trace after SQLite has
 * accepted them. If even the memory database fails, the statements stay null and each call reports
 * absence or failure instead of touching SQLite.
 */
#include "platform/store/KeyValueStore.hpp"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/log/Log.hpp"
#include "platform/trace/Trace.hpp"

namespace llyfr {

namespace fs = std::filesystem;

namespace {

// The v2 close accepts a connection that still has statements: it lingers until the last one is
// finalized.
struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// Resets a statement when the call using it ends, whatever path it leaves by.
class StmtUse {
public:
    explicit StmtUse(sqlite3_stmt* s) : _s(s) {}
    // The reset ends the read a SELECT keeps open after its row, and makes the statement ready to
    // be bound again. Text handed out by the statement is no longer valid after this.
    ~StmtUse() {
        sqlite3_clear_bindings(_s);
        sqlite3_reset(_s);
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;

private:
    sqlite3_stmt* _s;
};

// Corrupt makes the caller move the file aside; Unavailable leaves it where it is.
enum class OpenFailure { None, Corrupt, Unavailable };

struct OpenResult {
    OpenFailure failure = OpenFailure::None;
    std::string why;
};

bool is_corruption(int code) {
    // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779
    // & 0xff is 11, SQLITE_CORRUPT. Codes such as SQLITE_BUSY or SQLITE_IOERR do not count, so a
    // locked or unreachable store is not moved aside.
    int primary = code & 0xff;
    // SQLITE_ERROR here means our table exists in a shape we cannot use.
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
           primary == SQLITE_ERROR;
}

std::string utc_stamp() {
    auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// File names come from code, not data; still, a name must stay one plain file in the folder.
std::string file_safe(const std::string& name) {
    std::string out;
    // Works byte by byte: "a/b" becomes "a_b", and a letter of two UTF-8 bytes becomes two
    // underscores.
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        out += ok ? c : '_';
    }
    // An empty name becomes "_" and ".." becomes "_..", so the file is neither nameless nor
    // hidden.
    if (out.empty() || out[0] == '.') out = "_" + out;
    return out;
}

}  // namespace

struct KeyValueStore::Impl {
    // Declared before the statements, so it is destroyed after them: members go in reverse order.
    Db db;
    Stmt get, put, del, all_keys, wipe;
    mutable LogOnce log_once;

    // Opens `path` (":memory:" for a store in memory) and makes it ready.
    OpenResult open(const std::string& path) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Taken over before the check, because a failed open usually still yields a handle that
        // must be closed and that holds the error message. It is null when SQLite could not
        // allocate one.
        db.reset(raw);
        if (rc != SQLITE_OK) {
            std::string why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
            db.reset();
            return {OpenFailure::Unavailable, why};
        }
        sqlite3_extended_result_codes(db.get(), 1);
        // Waits up to 5000 ms for another connection's lock before giving SQLITE_BUSY; the calling
        // thread blocks meanwhile.
        sqlite3_busy_timeout(db.get(), 5000);

        // Copies the message first, as it belongs to the connection. The statements go before the
        // connection, so that it really closes and the file is released before the caller renames
        // it.
        auto fail = [&](int code) {
            OpenResult r{is_corruption(code) ? OpenFailure::Corrupt : OpenFailure::Unavailable,
                         sqlite3_errmsg(db.get())};
            get.reset();
            put.reset();
            del.reset();
            all_keys.reset();
            wipe.reset();
            db.reset();
            return r;
        };
        // WAL with a full sync at each commit: a committed write is in the log file on disk.
        if (int c = exec("PRAGMA journal_mode=WAL"); c != SQLITE_OK) return fail(c);
        // Unlike WAL mode, which the file remembers, this setting belongs to the connection and
        // must be made at each opening.
        if (int c = exec("PRAGMA synchronous=FULL"); c != SQLITE_OK) return fail(c);
        std::string check;
        if (int c = pragma_rows("PRAGMA quick_check", check); c != SQLITE_OK) return fail(c);
        if (check != "ok") {
            OpenResult r{OpenFailure::Corrupt, "integrity check failed: " + check};
            db.reset();
            return r;
        }
        if (int c =
                exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
            c != SQLITE_OK)
            return fail(c);
        // Preparing also tests the table's shape. CREATE TABLE IF NOT EXISTS accepts any existing
        // `kv`; one without a `value` column fails here with SQLITE_ERROR, which counts as
        // Corrupt.
        if (int c = prepare(get, "SELECT value FROM kv WHERE key = ?1"); c != SQLITE_OK) return fail(c);
        if (int c = prepare(put,
                            "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
            c != SQLITE_OK)
            return fail(c);
        if (int c = prepare(del, "DELETE FROM kv WHERE key = ?1"); c != SQLITE_OK) return fail(c);
        // Sorted by bytes, SQLite's default for text: "B" comes before "a".
        if (int c = prepare(all_keys, "SELECT key FROM kv ORDER BY key"); c != SQLITE_OK) return fail(c);
        if (int c = prepare(wipe, "DELETE FROM kv"); c != SQLITE_OK) return fail(c);
        return {};
    }

    int exec(const char* sql) { return sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr); }

    int prepare(Stmt& out, const char* sql) {
        sqlite3_stmt* s = nullptr;
        // PERSISTENT tells SQLite that the statement will be kept and reused for long. On failure
        // `s` stays null, and so does `out`.
        int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        out.reset(s);
        return rc;
    }

    // Runs a pragma that answers in rows of text; joins them with newlines.
    int pragma_rows(const char* sql, std::string& out) const {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
        Stmt s(raw);
        if (rc != SQLITE_OK) return rc;
        out.clear();
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            if (!out.empty()) out += '\n';
            auto* t = sqlite3_column_text(s.get(), 0);
            out += t ? reinterpret_cast<const char*>(t) : "";
        }
        // SQLITE_DONE is the normal end of the rows; it is mapped so that callers test for
        // SQLITE_OK alone.
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Steps a write statement to its end: the commit (and its sync) happens inside.
    int run(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl, std::string name, std::string path, Trace* trace)
    : _impl(std::move(impl)), _name(std::move(name)), _path(std::move(path)), _trace(trace) {}

KeyValueStore::~KeyValueStore() = default;

std::unique_ptr<KeyValueStore> KeyValueStore::open(const std::string& folder, const std::string& name,
                                                   Trace* trace) {
    auto impl = std::make_unique<Impl>();
    // Moves `impl` away, so its result must be returned at once. The empty path is what makes
    // persistent() false.
    auto in_memory = [&](const std::string& why) {
        log_line("Store: " + why + "; the settings of this run will not be kept");
        auto r = impl->open(":memory:");
        if (r.failure != OpenFailure::None) log_line("Store: even a store in memory failed: " + r.why);
        return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl), name, "", trace));
    };
    if (folder.empty()) return in_memory("no data folder is set for store \"" + name + "\"");

    std::error_code ec;
    // The error is not looked at here: without a folder the open below fails, and that leads to
    // the store in memory.
    fs::create_directories(folder, ec);
    std::string file = file_safe(name);
    if (file != name)
        log_line("Store: the store name \"" + name + "\" is not a plain file name; using " + file);
    std::string path = (fs::path(folder) / (file + ".sqlite")).string();

    auto r = impl->open(path);
    if (r.failure == OpenFailure::Corrupt) {
        // Keep the damaged file (and its log files) for whoever wants to look at it.
        std::string suffix = ".corrupt-" + utc_stamp();
        // A rename would replace an existing file, so a taken name gets a number: the second copy
        // within one second ends in "-2", the next in "-3".
        for (int n = 2; fs::exists(path + suffix, ec); ++n)
            suffix = ".corrupt-" + utc_stamp() + "-" + std::to_string(n);
        fs::rename(path, path + suffix, ec);
        if (ec) return in_memory("cannot move aside the damaged store " + path + " (" + ec.message() + ")");
        // SQLite finds these files by the database's name, so left in place they would lie beside
        // the fresh database as if they were its own.
        for (const char* side : {"-wal", "-shm"}) {
            std::error_code side_ec;
            if (fs::exists(path + side, side_ec)) fs::rename(path + side, path + side + suffix, side_ec);
        }
        log_line("Store: " + path + " is not a readable store (" + r.why + "); kept it as " + path + suffix +
                 " and started a fresh one");
        // One retry only; a second failure of either kind ends in memory.
        r = impl->open(path);
    }
    if (r.failure != OpenFailure::None) return in_memory("cannot open " + path + " (" + r.why + ")");
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl), name, path, trace));
}

std::optional<StoreValue> KeyValueStore::get(std::string_view key) const {
    auto* s = _impl->get.get();
    if (!s) return std::nullopt;
    StmtUse use(s);
    // The length is passed because a string_view need not end in a null byte; SQLITE_TRANSIENT
    // makes SQLite take its own copy.
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(s);
    // Finished without a row: the key is absent, which is no error and is not logged.
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        _impl->log_once("read:" + std::string(key), "Store: cannot read key \"" + std::string(key) +
                                                        "\" of " + _name + ": " +
                                                        sqlite3_errmsg(_impl->db.get()));
        return std::nullopt;
    }
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    // Asked after the text, so it is the length of that UTF-8 form. Parsing happens while `use`
    // still holds the statement, since the reset ends the text's life.
    int len = sqlite3_column_bytes(s, 0);
    auto v = StoreValue::from_json(std::string_view(text ? text : "", static_cast<size_t>(len)));
    if (!v) {
        _impl->log_once("json:" + std::string(key), "Store: the value of key \"" + std::string(key) +
                                                        "\" in " + _name + " is not JSON; read as absent");
    }
    return v;
}

std::vector<std::string> KeyValueStore::keys() const {
    std::vector<std::string> out;
    auto* s = _impl->all_keys.get();
    if (!s) return out;
    StmtUse use(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        out.emplace_back(t ? t : "");
    }
    return out;
}

bool KeyValueStore::set(std::string_view key, const StoreValue& value) {
    auto* s = _impl->put.get();
    if (!s) return false;
    std::string json = value.to_json();
    // Declared outside the block so that the result outlives the guard. With no BEGIN around it,
    // the statement is a transaction of its own, committed when the step returns.
    int rc;
    {
        StmtUse use(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
        rc = _impl->run(s);
    }
    if (rc != SQLITE_OK) {
        log_line("Store: could not write key \"" + std::string(key) + "\" to " + _name + ": " +
                 sqlite3_errmsg(_impl->db.get()));
        return false;
    }
    if (_trace) _trace->emit("store_write", {{"key", key}, {"value", RawJson{json}}});
    return true;
}

bool KeyValueStore::set_many(const std::vector<std::pair<std::string, StoreValue>>& values) {
    auto* s = _impl->put.get();
    if (!s) return false;
    if (values.empty()) return true;
    // All values are turned into JSON before the transaction starts, so the write lock is held for
    // the writes alone.
    std::vector<std::string> json;
    json.reserve(values.size());
    for (auto& [key, value] : values) json.push_back(value.to_json());
    // Logs before rolling back, because ROLLBACK would overwrite the connection's error message.
    // If BEGIN itself failed there is nothing to roll back, and that result is ignored.
    auto fail = [&](const char* what) {
        log_line(std::string("Store: could not ") + what + " " + std::to_string(values.size()) + " keys of " +
                 _name + " together: " + sqlite3_errmsg(_impl->db.get()) + "; none of them is stored");
        _impl->exec("ROLLBACK");
        return false;
    };
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // halfway through the pairs.
    if (_impl->exec("BEGIN IMMEDIATE") != SQLITE_OK) return fail("begin writing");
    // Pairs are written in order, so a repeated key keeps its last value: ("a", 1) then ("a", 2)
    // leaves 2, though both are traced.
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& key = values[i].first;
        StmtUse use(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, json[i].data(), static_cast<int>(json[i].size()), SQLITE_TRANSIENT);
        if (_impl->run(s) != SQLITE_OK) return fail("write");
    }
    if (_impl->exec("COMMIT") != SQLITE_OK) return fail("commit");
    // Traced after the commit, so a batch that was rolled back leaves no writes in the trace.
    if (_trace)
        for (size_t i = 0; i < values.size(); ++i)
            _trace->emit("store_write", {{"key", values[i].first}, {"value", RawJson{json[i]}}});
    return true;
}

// Removing an absent key deletes no rows but still succeeds, and is traced with a null value like
// any other removal.
bool KeyValueStore::remove(std::string_view key) {
    auto* s = _impl->del.get();
    if (!s) return false;
    int rc;
    {
        StmtUse use(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        rc = _impl->run(s);
    }
    if (rc != SQLITE_OK) {
        log_line("Store: could not remove key \"" + std::string(key) + "\" from " + _name + ": " +
                 sqlite3_errmsg(_impl->db.get()));
        return false;
    }
    if (_trace) _trace->emit("store_write", {{"key", key}, {"value", nullptr}});
    return true;
}

bool KeyValueStore::clear() {
    auto* s = _impl->wipe.get();
    if (!s) return false;
    int rc;
    {
        StmtUse use(s);
        // A single DELETE empties the table, so a failure leaves all the rows in place.
        rc = _impl->run(s);
    }
    if (rc != SQLITE_OK) {
        log_line("Store: could not empty " + _name + ": " + sqlite3_errmsg(_impl->db.get()));
        return false;
    }
    if (_trace) _trace->emit("store_clear", {{"store", _name}});
    return true;
}

std::string KeyValueStore::integrity_check() const {
    if (!_impl->db) return "no database";
    std::string out;
    // More thorough and slower than the quick_check at opening: it also compares indexes with
    // their tables.
    int rc = _impl->pragma_rows("PRAGMA integrity_check", out);
    if (rc != SQLITE_OK) return std::string("integrity check could not run: ") + sqlite3_errstr(rc);
    return out;
}

}  // namespace llyfr
