#include "platform/analytics/Outbox.hpp"

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/analytics/SqliteHandles.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {

namespace {

// Of MAX_BYTES, the database file gets this much; the rest is room for the write-ahead log
// (checkpointed every WAL_PAGES pages and cut back to WAL_KEEP bytes) and its index.
constexpr size_t DB_BYTES = Outbox::MAX_BYTES * 5 / 8;
constexpr int WAL_PAGES = 64;
constexpr size_t WAL_KEEP = 256 << 10;

size_t file_size(const std::string& path) {
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<size_t>(n);
}

// A prepared statement in use; reset when done so it holds no read transaction open.
struct InUse {
    sqlite3_stmt* s;
    explicit InUse(sqlite3_stmt* stmt) : s(stmt) {}
    ~InUse() {
        if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;
    explicit operator bool() const { return s != nullptr; }
};
}  // namespace

struct Outbox::Impl {
    sqlite::Db db;
    sqlite::Stmt insert, select, erase, count, get_meta, set_meta;

    sqlite3_stmt* prepare(sqlite::Stmt& s, const char* sql) {
        if (!s) {
            sqlite3_stmt* raw = nullptr;
            if (sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
                log_line(std::string("Outbox: ") + sqlite3_errmsg(db.get()));
                return nullptr;
            }
            s.reset(raw);
        }
        return s.get();
    }

    std::string path;  // empty in memory
    size_t added = 0;

    size_t bytes_on_disk() const {
        if (path.empty()) return 0;
        return file_size(path) + file_size(path + "-wal") + file_size(path + "-shm");
    }

    // Keeps the newest MAX_VIEWS views.
    void prune() {
        std::string sql =
            "DELETE FROM outbox WHERE id <= (SELECT MAX(id) FROM outbox) - " + std::to_string(MAX_VIEWS);
        if (!exec(sql.c_str())) return;
        if (int n = sqlite3_changes(db.get()); n > 0)
            log_line("Outbox: more than " + std::to_string(MAX_VIEWS) + " page views waited; dropped the " +
                     std::to_string(n) + " oldest");
    }

    // Drops the oldest `count` views (at least one) and gives the log's room back. False when
    // there was nothing to drop.
    bool drop_oldest(long long count, const std::string& why) {
        std::string sql = "DELETE FROM outbox WHERE id IN (SELECT id FROM outbox ORDER BY id LIMIT " +
                          std::to_string(std::max(1LL, count)) + ")";
        if (!exec(sql.c_str())) return false;
        int n = sqlite3_changes(db.get());
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
        if (n > 0) log_line("Outbox: " + why + "; dropped the " + std::to_string(n) + " oldest page views");
        return n > 0;
    }

    long long count_views() {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db.get(), "SELECT COUNT(*) FROM outbox", -1, &raw, nullptr) != SQLITE_OK)
            return 0;
        sqlite::Stmt st(raw);
        return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : 0;
    }

    // Steps a write; when the outbox is full, drops the oldest eighth and tries again.
    int step_with_room(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        for (int tries = 0; (rc & 0xff) == SQLITE_FULL && tries < 8; ++tries) {
            sqlite3_reset(s);
            std::string why = path.empty() ? "memory is full"
                                           : "the page views waiting fill the outbox's " +
                                                 std::to_string(MAX_BYTES >> 20) + " MiB on disk";
            if (!drop_oldest(count_views() / 8, why)) break;
            rc = sqlite3_step(s);
        }
        return rc;
    }

    // The database never grows past its share of the bound (in memory too: memory is not free
    // either); an insert that would grow it makes room first. SQLite keeps the limit at no less
    // than the file's present size.
    bool bound_pages() {
        sqlite3_stmt* raw = nullptr;
        long long page = 4096;
        if (sqlite3_prepare_v2(db.get(), "PRAGMA page_size", -1, &raw, nullptr) == SQLITE_OK) {
            sqlite::Stmt st(raw);
            if (sqlite3_step(st.get()) == SQLITE_ROW)
                page = std::max(512LL, sqlite3_column_int64(st.get(), 0));
        }
        std::string sql = "PRAGMA max_page_count=" + std::to_string(static_cast<long long>(DB_BYTES) / page);
        return exec(sql.c_str());
    }

    // A file from a build without the bound may be larger: its oldest views go until it fits.
    void shrink_to_bound() {
        for (int round = 0; round < 4; ++round) {
            size_t now = bytes_on_disk();
            if (now <= MAX_BYTES) break;
            long long views = count_views();
            long long keep = static_cast<long long>(static_cast<double>(views) * 0.9 * DB_BYTES / now);
            if (!drop_oldest(views - keep, "the outbox is larger than its bound")) break;
            exec("VACUUM");
            exec("PRAGMA wal_checkpoint(TRUNCATE)");
            bound_pages();
        }
    }

    bool exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db.get(), sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
        log_line(std::string("Outbox: ") + (err ? err : "unknown error"));
        sqlite3_free(err);
        return false;
    }

    static std::unique_ptr<Impl> open_at(const std::string& path) {
        auto impl = std::make_unique<Impl>();
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        impl->db.reset(raw);
        if (rc != SQLITE_OK) {
            log_line("Outbox: cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
            return nullptr;
        }
        sqlite3_busy_timeout(raw, 2000);
        // WAL with normal sync: a view survives the app being killed; a power cut may cost the
        // last few, which is an acceptable price for not syncing on every page turn.
        if (path != ":memory:") {
            impl->path = path;
            if (!impl->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;")) return nullptr;
            std::string bound = "PRAGMA wal_autocheckpoint=" + std::to_string(WAL_PAGES) +
                                "; PRAGMA journal_size_limit=" + std::to_string(WAL_KEEP) + ";";
            if (!impl->exec(bound.c_str())) return nullptr;
        }
        if (!impl->exec("CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " time REAL NOT NULL, name TEXT NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"))
            return nullptr;
        if (!impl->bound_pages()) return nullptr;
        return impl;
    }
};

Outbox::Outbox(std::unique_ptr<Impl> impl, std::string path)
    : _impl(std::move(impl)), _path(std::move(path)) {}
Outbox::~Outbox() = default;

std::unique_ptr<Outbox> Outbox::open(const std::string& folder) {
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        auto path = (std::filesystem::path(folder) / FILE_NAME).string();
        if (auto impl = Impl::open_at(path)) {
            impl->prune();
            impl->shrink_to_bound();
            return std::unique_ptr<Outbox>(new Outbox(std::move(impl), path));
        }
        log_line("Outbox: page views are kept in memory for this run only");
    }
    auto impl = Impl::open_at(":memory:");
    return std::unique_ptr<Outbox>(new Outbox(std::move(impl), ""));
}

bool Outbox::add(double time, const std::string& name) {
    InUse use(_impl->prepare(_impl->insert, "INSERT INTO outbox(time, name) VALUES(?, ?)"));
    auto* s = use.s;
    if (!s) return false;
    sqlite3_bind_double(s, 1, time);
    sqlite3_bind_text(s, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (_impl->step_with_room(s) != SQLITE_DONE) {
        log_line("Outbox: cannot keep the page view " + name + ": " + sqlite3_errmsg(_impl->db.get()));
        return false;
    }
    // Checked now and then rather than on every view: a cheap bound, not an exact one.
    if (++_impl->added % 1000 == 0) _impl->prune();
    return true;
}

std::vector<PageView> Outbox::oldest(size_t count) const {
    std::vector<PageView> out;
    InUse use(_impl->prepare(_impl->select, "SELECT id, time, name FROM outbox ORDER BY id LIMIT ?"));
    auto* s = use.s;
    if (!s) return out;
    sqlite3_bind_int64(s, 1, count > INT64_MAX ? INT64_MAX : static_cast<int64_t>(count));
    while (sqlite3_step(s) == SQLITE_ROW) {
        PageView v;
        v.id = sqlite3_column_int64(s, 0);
        v.time = sqlite3_column_double(s, 1);
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        v.name = text ? text : "";
        out.push_back(std::move(v));
    }
    return out;
}

bool Outbox::remove(const std::vector<PageView>& views) {
    if (views.empty()) return true;
    if (!_impl->exec("BEGIN")) return false;
    bool ok = true;
    for (auto& v : views) {
        InUse use(_impl->prepare(_impl->erase, "DELETE FROM outbox WHERE id = ?"));
        auto* s = use.s;
        if (!s) {
            ok = false;
            break;
        }
        sqlite3_bind_int64(s, 1, v.id);
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
    }
    ok = _impl->exec(ok ? "COMMIT" : "ROLLBACK") && ok;
    return ok;
}

size_t Outbox::size() const {
    InUse use(_impl->prepare(_impl->count, "SELECT COUNT(*) FROM outbox"));
    auto* s = use.s;
    if (!s || sqlite3_step(s) != SQLITE_ROW) return 0;
    return static_cast<size_t>(sqlite3_column_int64(s, 0));
}

size_t Outbox::bytes_on_disk() const { return _impl->bytes_on_disk(); }

std::string Outbox::visitor_id() {
    {
        InUse use(_impl->prepare(_impl->get_meta, "SELECT value FROM meta WHERE key = 'visitor_id'"));
        if (use && sqlite3_step(use.s) == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.s, 0));
            if (text && *text) return text;
        }
    }
    std::random_device rd;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (int i = 0; i < 16; ++i) id += "0123456789abcdef"[digit(rd)];
    InUse use(
        _impl->prepare(_impl->set_meta, "INSERT OR REPLACE INTO meta(key, value) VALUES('visitor_id', ?)"));
    if (use) {
        sqlite3_bind_text(use.s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        _impl->step_with_room(use.s);
    }
    return id;
}

}  // namespace llyfr
