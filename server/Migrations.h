#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tapstop::server {

enum class Dialect { Sqlite, Postgres };

struct Migration {
    int version;
    // Statements, run in one transaction with the version's record.
    std::vector<std::string> statements;
};

// Every schema change in order, written for the dialect: both get the same tables and columns.
// A database records the versions it has in schema_migrations; a server applies the rest at
// start. Versions are only ever added, never changed.
std::vector<Migration> migrations(Dialect dialect);
// Raises StoreError when the database has a version this server does not know: a newer server
// made it, and an older one must not write to it.
void refuseNewerSchema(const std::set<std::int64_t>& applied, const std::vector<Migration>& known);

} // namespace tapstop::server
