#include "engine/store/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace outpost::engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK(type IN ('int','float')), value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepared() const { return rc_ == SQLITE_OK; }
  /// True while there is a row; afterwards rc() tells a clean end from an error.
  bool Step() {
    rc_ = sqlite3_step(stmt_);
    return rc_ == SQLITE_ROW;
  }
  int rc() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

  int Type(int col) const { return sqlite3_column_type(stmt_, col); }
  std::string Text(int col) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(stmt_, col));
  }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// SQLite has no NaN: it turns one into NULL. A NaN amount is still the game's state, so it is kept
// bit for bit as four bytes.
constexpr int kNanBytes = 4;

void EncodeNan(float f, unsigned char (&bytes)[kNanBytes]) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  for (int i = 0; i < kNanBytes; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::optional<float> DecodeNan(const void* blob, int size) {
  if (blob == nullptr || size != kNanBytes) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(blob);
  std::uint32_t bits = 0;
  for (int i = 0; i < kNanBytes; ++i) bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  const auto f = std::bit_cast<float>(bits);
  if (!std::isnan(f)) return std::nullopt;
  return f;
}

/// A double that came from a float, or nothing: anything else was not written by us.
std::optional<float> ExactFloat(double d) {
  if (std::isinf(d)) return static_cast<float>(d);
  if (!(std::fabs(d) <= FLT_MAX)) return std::nullopt;
  const auto f = static_cast<float>(d);
  if (static_cast<double>(f) != d) return std::nullopt;
  return f;
}

struct ReadResult {
  enum class Outcome { kOk, kUnreadable, kFailed };
  Outcome outcome = Outcome::kOk;
  std::string text;
};

ReadResult Unreadable(std::string text) {
  return {ReadResult::Outcome::kUnreadable, std::move(text)};
}

// A damaged or foreign file is the file's fault and is moved aside; anything else (locked, out of
// memory, an I/O error) is not, and moving the player's save away for it would be wrong.
ReadResult SqliteFailure(sqlite3* db) {
  const int primary = sqlite3_errcode(db) & 0xff;
  auto outcome = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT
                     ? ReadResult::Outcome::kUnreadable
                     : ReadResult::Outcome::kFailed;
  return {outcome, sqlite3_errmsg(db)};
}

ReadResult CheckIntegrity(sqlite3* db) {
  Statement check(db, "PRAGMA quick_check");
  if (!check.prepared()) return SqliteFailure(db);
  if (!check.Step()) return SqliteFailure(db);
  std::string verdict = check.Text(0);
  if (verdict == "ok") return {};
  // The verdict lists every damaged page; the player's message needs only its start.
  std::string summary;
  std::size_t begin = 0;
  for (int lines = 0; begin < verdict.size() && lines < 2;) {
    const std::size_t end = std::min(verdict.find('\n', begin), verdict.size());
    const std::string_view line(verdict.data() + begin, end - begin);
    if (!line.empty() && !line.starts_with("***")) {
      summary += (lines++ == 0 ? "" : "; ") + std::string(line);
    }
    begin = end + 1;
  }
  if (begin < verdict.size()) summary += "; ...";
  return Unreadable("it is damaged: " + summary);
}

/// Whether our table is there; anything else in the schema means the file is someone else's.
ReadResult CheckSchema(sqlite3* db, bool* has_table) {
  *has_table = false;
  Statement schema(db, "SELECT type, name FROM sqlite_master");
  if (!schema.prepared()) return SqliteFailure(db);
  while (schema.Step()) {
    const std::string type = schema.Text(0);
    const std::string name = schema.Text(1);
    if (type == "table" && name == "kv") {
      *has_table = true;
    } else if (!(type == "index" && name.starts_with("sqlite_autoindex_kv_"))) {
      return Unreadable("it holds " + type + " '" + name + "', which is not part of a save");
    }
  }
  if (schema.rc() != SQLITE_DONE) return SqliteFailure(db);
  if (!*has_table) return {};

  struct Column {
    std::string_view name, type;
    int pk;
  };
  constexpr Column kColumns[] = {{"key", "TEXT", 1}, {"type", "TEXT", 0}, {"value", "", 0}};
  const ReadResult wrong_shape = Unreadable("table kv does not have the columns of a save");
  Statement info(db, "PRAGMA table_info(kv)");
  if (!info.prepared()) return SqliteFailure(db);
  std::size_t seen = 0;
  while (info.Step()) {
    if (seen == std::size(kColumns)) return wrong_shape;
    const Column& want = kColumns[seen++];
    if (info.Text(1) != want.name || info.Text(2) != want.type || info.Int(3) != 1 ||
        info.Int(5) != want.pk) {
      return wrong_shape;
    }
  }
  if (info.rc() != SQLITE_DONE) return SqliteFailure(db);
  if (seen != std::size(kColumns)) return wrong_shape;
  return {};
}

ReadResult ReadRows(sqlite3* db, StoreContent& content) {
  Statement rows(db, "SELECT key, type, value FROM kv");
  if (!rows.prepared()) return SqliteFailure(db);
  while (rows.Step()) {
    if (rows.Type(0) != SQLITE_TEXT) return Unreadable("it holds a key that is not text");
    std::string key = rows.Text(0);
    const std::string type = rows.Text(1);
    const auto wrong_kind = [&] {
      return Unreadable("key '" + key + "' of type " + type + " holds a value of the wrong kind");
    };
    StoredValue value;
    if (type == "int") {
      // The kind must be asked before the value: reading converts it.
      if (rows.Type(2) != SQLITE_INTEGER) return wrong_kind();
      const std::int64_t i = rows.Int(2);
      if (i < std::numeric_limits<std::int32_t>::min() ||
          i > std::numeric_limits<std::int32_t>::max()) {
        return wrong_kind();
      }
      value = {.type = StoredValue::Type::kInt, .i = static_cast<std::int32_t>(i)};
    } else if (type == "float") {
      std::optional<float> f;
      if (rows.Type(2) == SQLITE_FLOAT) {
        f = ExactFloat(sqlite3_column_double(rows.get(), 2));
      } else if (rows.Type(2) == SQLITE_BLOB) {
        f = DecodeNan(sqlite3_column_blob(rows.get(), 2), sqlite3_column_bytes(rows.get(), 2));
      }
      if (!f) return wrong_kind();
      value = {.type = StoredValue::Type::kFloat, .f = *f};
    } else {
      return Unreadable("key '" + key + "' has the unknown type '" + type + "'");
    }
    content.insert_or_assign(std::move(key), value);
  }
  if (rows.rc() != SQLITE_DONE) return SqliteFailure(db);
  return {};
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int BindRow(sqlite3_stmt* stmt, const std::string& key, const StoredValue& value,
            unsigned char (&nan)[kNanBytes]) {
  int rc = sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) return rc;
  if (value.type == StoredValue::Type::kInt) {
    rc = sqlite3_bind_text(stmt, 2, "int", -1, SQLITE_STATIC);
    return rc != SQLITE_OK ? rc : sqlite3_bind_int(stmt, 3, value.i);
  }
  rc = sqlite3_bind_text(stmt, 2, "float", -1, SQLITE_STATIC);
  if (rc != SQLITE_OK) return rc;
  if (std::isnan(value.f)) {
    EncodeNan(value.f, nan);
    return sqlite3_bind_blob(stmt, 3, nan, kNanBytes, SQLITE_STATIC);
  }
  return sqlite3_bind_double(stmt, 3, static_cast<double>(value.f));
}

/// The body of one save's transaction. Returns SQLite's message for the first thing that fails.
std::optional<std::string> WriteChanges(sqlite3* db, const StagedChanges& changes) {
  const auto error = [db] { return std::optional<std::string>(sqlite3_errmsg(db)); };
  if (changes.wipe && !Exec(db, "DELETE FROM kv")) return error();
  Statement upsert(db, kUpsert);
  if (!upsert.prepared()) return error();
  sqlite3_stmt* stmt = upsert.get();
  unsigned char nan[kNanBytes];
  for (const auto& [key, value] : changes.set) {
    sqlite3_reset(stmt);
    if (BindRow(stmt, key, value, nan) != SQLITE_OK || upsert.Step() ||
        upsert.rc() != SQLITE_DONE) {
      return error();
    }
  }
  return std::nullopt;
}

/// Catches most foreign files before SQLite sees them, so it never touches their companions.
bool LooksLikeSqlite(const fs::path& path) {
  std::error_code ec;
  if (fs::file_size(path, ec) == 0 || ec) return true;
  static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
  char header[sizeof kMagic] = {};
  std::ifstream file(path, std::ios::binary);
  file.read(header, sizeof header);
  return file.gcount() == sizeof header && std::equal(header, header + sizeof header, kMagic);
}

/// Opens the file and reads it whole. On kOk `*db` is ready for commits; otherwise it is closed.
ReadResult OpenAndRead(const fs::path& path, sqlite3** db, StoreContent& content) {
  const auto fail = [&](ReadResult result) {
    sqlite3_close_v2(*db);
    *db = nullptr;
    content.clear();
    return result;
  };
  *db = nullptr;
  if (!LooksLikeSqlite(path)) return fail(Unreadable("it is not a SQLite database"));
  if (sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    return fail(
        {ReadResult::Outcome::kFailed, *db != nullptr ? sqlite3_errmsg(*db) : "out of memory"});
  }
  // Only another copy of the game can hold the lock, and its saves take milliseconds.
  sqlite3_busy_timeout(*db, 1000);

  // Everything is read before anything is written, so a file we end up moving aside keeps its
  // exact bytes.
  bool has_table = false;
  ReadResult result = CheckIntegrity(*db);
  if (result.outcome == ReadResult::Outcome::kOk) result = CheckSchema(*db, &has_table);
  if (result.outcome == ReadResult::Outcome::kOk && has_table) result = ReadRows(*db, content);
  if (result.outcome != ReadResult::Outcome::kOk) return fail(std::move(result));
  // WAL with synchronous=NORMAL keeps every completed save through a kill of the process; only a
  // power cut can cost the last save, which is the trade we want for a save every few seconds.
  if (!Exec(*db, "PRAGMA journal_mode=WAL") || !Exec(*db, "PRAGMA synchronous=NORMAL") ||
      !Exec(*db, kCreateTable)) {
    return fail({ReadResult::Outcome::kFailed, sqlite3_errmsg(*db)});
  }
  return {};
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  // A dangling link still occupies the name.
  return fs::exists(fs::symlink_status(path, ec)) ||
         (ec && ec != std::errc::no_such_file_or_directory);
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
  path += suffix;
  return path;
}

constexpr std::string_view kCompanions[] = {"-wal", "-shm", "-journal"};

/// Moves the file and its companions to the first free `<name>.unreadable-N`.
std::optional<fs::path> MoveAside(const fs::path& path, std::string* error) {
  constexpr int kMaxAttempts = 10000;
  for (int n = 1; n <= kMaxAttempts; ++n) {
    const fs::path kept = WithSuffix(path, ".unreadable-" + std::to_string(n));
    bool free = !Exists(kept);
    for (std::string_view companion : kCompanions) {
      free = free && !Exists(WithSuffix(kept, companion));
    }
    if (!free) continue;
    // Companions first: a kill halfway then leaves the file itself in place to be moved again,
    // where a log left behind alone would be thrown away by SQLite at the next open.
    std::error_code ec;
    for (std::string_view companion : kCompanions) {
      const fs::path from = WithSuffix(path, companion);
      if (!Exists(from)) continue;
      fs::rename(from, WithSuffix(kept, companion), ec);
      if (ec) {
        *error = "cannot rename " + Quoted(from) + " next to " + Quoted(kept) + ": " + ec.message();
        return std::nullopt;
      }
    }
    fs::rename(path, kept, ec);
    if (ec) {
      *error = "cannot rename it to " + Quoted(kept) + ": " + ec.message();
      return std::nullopt;
    }
    return kept;
  }
  *error = "every name up to " +
           Quoted(WithSuffix(path, ".unreadable-" + std::to_string(kMaxAttempts))) + " is taken";
  return std::nullopt;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& path, StoreReport report,
                                               std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = "cannot open the save " + Quoted(path) + ": " + why;
    return nullptr;
  };
  if (const fs::path folder = path.parent_path(); !folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("cannot create the folder " + Quoted(folder) + ": " + ec.message());
  }

  sqlite3* db = nullptr;
  StoreContent content;
  ReadResult read = OpenAndRead(path, &db, content);
  std::string notice;
  if (read.outcome == ReadResult::Outcome::kUnreadable) {
    std::string move_error;
    const std::optional<fs::path> kept = MoveAside(path, &move_error);
    if (!kept) return fail("it cannot be read (" + read.text + ") and " + move_error);
    notice = "The save " + Quoted(path) + " could not be read (" + read.text +
             "); it was kept as " + Quoted(*kept) + " and a new save was started.";
    read = OpenAndRead(path, &db, content);
    if (read.outcome != ReadResult::Outcome::kOk) {
      return fail(read.text + " (the unreadable save was kept as " + Quoted(*kept) + ")");
    }
  }
  if (read.outcome != ReadResult::Outcome::kOk) return fail(read.text);

  std::unique_ptr<SqliteStore> store(new SqliteStore(path, db, std::move(report)));
  store->mutable_committed() = std::move(content);
  if (!notice.empty()) store->Report(notice);
  return store;
}

SqliteStore::SqliteStore(fs::path path, sqlite3* db, StoreReport report)
    : StagedStore(std::move(report)), path_(std::move(path)), db_(db) {}

SqliteStore::~SqliteStore() {
  sqlite3_close_v2(db_);
}

void SqliteStore::SimulateWriteFailure(bool fail) {
  Exec(db_, fail ? "PRAGMA query_only=1" : "PRAGMA query_only=0");
}

std::optional<std::string> SqliteStore::Commit(const StagedChanges& changes) {
  std::optional<std::string> why;
  if (!Exec(db_, "BEGIN IMMEDIATE")) {
    why = sqlite3_errmsg(db_);
  } else if (why = WriteChanges(db_, changes); !why && !Exec(db_, "COMMIT")) {
    why = sqlite3_errmsg(db_);
  }
  if (!why) return std::nullopt;
  if (sqlite3_get_autocommit(db_) == 0) Exec(db_, "ROLLBACK");
  return "cannot write the save " + Quoted(path_) + ": " + *why;
}

}  // namespace outpost::engine
