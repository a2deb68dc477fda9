/*
 * Picks the database back end from the start of the URL: a path after sqlite: is opened as a file,
 * and a PostgreSQL URL is passed on whole.
 */
#include "PostgresStore.h"
#include "SqliteStore.h"
#include "Store.h"

namespace tapstop::server {

std::unique_ptr<Store> openStore(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) {
        // Seven is the length of "sqlite:", so sqlite:data/a.db opens data/a.db.
        const std::string path = url.substr(7);
        if (path.empty())
            throw StoreError("database sqlite: names no file (write sqlite:PATH)");
        return std::make_unique<SqliteStore>(path);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresStore>(url);
    // Not echoed: a mistyped URL may hold a password.
    throw StoreError(
        "the database URL is neither sqlite:PATH nor postgresql://USER@HOST:PORT/NAME");
}

} // namespace tapstop::server
