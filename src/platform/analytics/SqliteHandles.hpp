#pragma once
// Owners of SQLite handles for the analytics outbox. Internal to platform/analytics.

#include <sqlite3.h>

#include <memory>

namespace llyfr::sqlite {

struct DbDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbDeleter>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

}  // namespace llyfr::sqlite
