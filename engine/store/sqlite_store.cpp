#include "engine/store/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace outpost::engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK(type IN ('int','float')), value NOT NULL)";
constexpr const char* kLogPages = "PRAGMA wal_autocheckpoint=16";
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
  bool ok() const { return outcome == Outcome::kOk; }
};

ReadResult Unreadable(std::string text) {
  return {ReadResult::Outcome::kUnreadable, std::move(text)};
}
ReadResult Failed(std::string text) {
  return {ReadResult::Outcome::kFailed, std::move(text)};
}

// A damaged or foreign file is the file's fault and is kept aside; anything else (locked, out of
// memory, an I/O error, a full disk) is not, and moving the player's save away for it would be
// wrong. A plain error while reading a file that opened is the file's too: it is what SQLite says
// of a header it cannot take ("unsupported file format").
ReadResult ReadFailure(sqlite3* db) {
  const int primary = sqlite3_errcode(db) & 0xff;
  auto outcome = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR
                     ? ReadResult::Outcome::kUnreadable
                     : ReadResult::Outcome::kFailed;
  return {outcome, sqlite3_errmsg(db)};
}

/// What a failed write means: the file itself is damaged.
bool Damaged(sqlite3* db) {
  const int primary = sqlite3_errcode(db) & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The full check, not quick_check: only it reads the index against the table, and a flipped key
// name in a damaged index loses a purchase at every start. The save is a few pages, so it costs
// little (bench: "open check").
ReadResult CheckIntegrity(sqlite3* db) {
  Statement check(db, "PRAGMA integrity_check(3)");
  if (!check.prepared()) return ReadFailure(db);
  std::vector<std::string> problems;
  while (check.Step()) problems.push_back(check.Text(0));
  if (check.rc() != SQLITE_DONE) return ReadFailure(db);
  if (problems.size() == 1 && problems[0] == "ok") return {};
  // The verdict lists damaged pages; the player's message needs only its start.
  std::string summary;
  for (std::size_t i = 0; i < problems.size() && i < 2; ++i) {
    std::string_view first(problems[i]);
    first = first.substr(0, first.find('\n'));
    summary += (i == 0 ? "" : "; ") + std::string(first);
  }
  if (problems.size() > 2) summary += "; ...";
  return Unreadable("it is damaged: " + summary);
}

/// Whether our table is there; anything else in the schema means the file is someone else's.
ReadResult CheckSchema(sqlite3* db, bool* has_table) {
  *has_table = false;
  Statement schema(db, "SELECT type, name FROM sqlite_master");
  if (!schema.prepared()) return ReadFailure(db);
  while (schema.Step()) {
    const std::string type = schema.Text(0);
    const std::string name = schema.Text(1);
    if (type == "table" && name == "kv") {
      *has_table = true;
    } else if (!(type == "index" && name.starts_with("sqlite_autoindex_kv_"))) {
      return Unreadable("it holds " + type + " '" + name + "', which is not part of a save");
    }
  }
  if (schema.rc() != SQLITE_DONE) return ReadFailure(db);
  if (!*has_table) return {};

  struct Column {
    std::string_view name, type;
    int pk;
  };
  constexpr Column kColumns[] = {{"key", "TEXT", 1}, {"type", "TEXT", 0}, {"value", "", 0}};
  const ReadResult wrong_shape = Unreadable("table kv does not have the columns of a save");
  Statement info(db, "PRAGMA table_info(kv)");
  if (!info.prepared()) return ReadFailure(db);
  std::size_t seen = 0;
  while (info.Step()) {
    if (seen == std::size(kColumns)) return wrong_shape;
    const Column& want = kColumns[seen++];
    if (info.Text(1) != want.name || info.Text(2) != want.type || info.Int(3) != 1 ||
        info.Int(5) != want.pk) {
      return wrong_shape;
    }
  }
  if (info.rc() != SQLITE_DONE) return ReadFailure(db);
  if (seen != std::size(kColumns)) return wrong_shape;
  return {};
}

/// A row the game cannot take, and why.
struct Refused {
  std::string key, why;
};

/// One row as a stored value, or why it is not one of ours.
std::optional<StoredValue> Decode(const Statement& rows, std::string* why) {
  const std::string type = rows.Text(1);
  if (type == "int") {
    // The kind must be asked before the value: reading converts it.
    const bool whole = rows.Type(2) == SQLITE_INTEGER;
    const std::int64_t i = whole ? rows.Int(2) : 0;
    if (!whole || i < std::numeric_limits<std::int32_t>::min() ||
        i > std::numeric_limits<std::int32_t>::max()) {
      *why = "not a 32-bit integer";
      return std::nullopt;
    }
    return StoredValue{.type = StoredValue::Type::kInt, .i = static_cast<std::int32_t>(i)};
  }
  if (type == "float") {
    std::optional<float> f;
    if (rows.Type(2) == SQLITE_FLOAT) {
      f = ExactFloat(sqlite3_column_double(rows.get(), 2));
    } else if (rows.Type(2) == SQLITE_BLOB) {
      f = DecodeNan(sqlite3_column_blob(rows.get(), 2), sqlite3_column_bytes(rows.get(), 2));
    }
    if (!f) {
      *why = "not a 32-bit float";
      return std::nullopt;
    }
    return StoredValue{.type = StoredValue::Type::kFloat, .f = *f};
  }
  *why = "of the unknown type '" + type + "'";
  return std::nullopt;
}

/// Reads every row; a row that is not a value of ours, or that `check` refuses, goes to
/// `refused` and not into `content`.
ReadResult ReadRows(sqlite3* db, const RowCheck& check, StoreContent& content,
                    std::vector<Refused>& refused) {
  Statement rows(db, "SELECT key, type, value FROM kv");
  if (!rows.prepared()) return ReadFailure(db);
  while (rows.Step()) {
    if (rows.Type(0) != SQLITE_TEXT) return Unreadable("it holds a key that is not text");
    std::string key = rows.Text(0);
    std::string why;
    std::optional<StoredValue> value = Decode(rows, &why);
    if (value && check) {
      if (auto refusal = check(key, *value)) {
        why = std::move(*refusal);
        value.reset();
      }
    }
    if (value) {
      content.insert_or_assign(std::move(key), *value);
    } else {
      refused.push_back({std::move(key), std::move(why)});
    }
  }
  if (rows.rc() != SQLITE_DONE) return ReadFailure(db);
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

/// Runs a statement made once, leaving it ready for the next time, or else `sql` afresh.
bool Run(sqlite3* db, sqlite3_stmt* stmt, const char* sql) {
  if (stmt == nullptr) return Exec(db, sql);
  const bool done = sqlite3_step(stmt) == SQLITE_DONE;
  // Reset after a failure repeats its error, and the message stays for the caller.
  sqlite3_reset(stmt);
  return done;
}

/// The body of one save's transaction. Returns SQLite's message for the first thing that fails.
std::optional<std::string> WriteChanges(sqlite3* db, sqlite3_stmt* stmt,
                                        const StagedChanges& changes) {
  const auto error = [db] { return std::optional<std::string>(sqlite3_errmsg(db)); };
  if (changes.wipe && !Exec(db, "DELETE FROM kv")) return error();
  unsigned char nan[kNanBytes];
  std::optional<std::string> why;
  for (const auto& [key, value] : changes.set) {
    if (BindRow(stmt, key, value, nan) != SQLITE_OK || sqlite3_step(stmt) != SQLITE_DONE) {
      why = error();
    }
    sqlite3_reset(stmt);
    if (why) break;
  }
  // The bound key is the caller's string: nothing is left pointing at it.
  sqlite3_clear_bindings(stmt);
  return why;
}

/// Runs `body` as one transaction; SQLite's message when anything fails (all is undone then),
/// with whether the failure says the file is damaged. `begin` and `commit` are the statements
/// made once for saves, or null.
template <typename Body>
std::optional<std::string> Transaction(sqlite3* db, Body body, bool* damaged = nullptr,
                                       sqlite3_stmt* begin = nullptr,
                                       sqlite3_stmt* commit = nullptr) {
  std::optional<std::string> why;
  if (!Run(db, begin, "BEGIN IMMEDIATE")) {
    why = sqlite3_errmsg(db);
  } else if (why = body(); !why && !Run(db, commit, "COMMIT")) {
    why = sqlite3_errmsg(db);
  }
  if (damaged != nullptr) *damaged = why && Damaged(db);
  if (why && sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
  return why;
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

/// Why SQLite must not be pointed at what is at the path (a folder, a pipe, a device), if so.
/// Nothing there, or a link to nothing, is fine: SQLite makes the file.
std::optional<std::string> NotAFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found || fs::is_regular_file(status)) {
    return std::nullopt;
  }
  if (ec) return ec.message();
  if (fs::is_directory(status)) return "there is a folder at that path";
  return "what is at that path is not a file";
}

struct Opened {
  ReadResult read;           // of the content
  std::string cannot_write;  // set when the content was read but the file cannot take writes
  StoreContent content;
  std::vector<Refused> refused;
};

constexpr int kOpenBusyMs = 1000;

/// Opens the file and reads it whole, then (unless `read_only`) readies it for commits. On
/// success `*db` is open; otherwise it is closed. Everything is read before anything is
/// written, so a file kept aside later is as it was found.
Opened OpenAndRead(const fs::path& path, bool read_only, int busy_ms, const RowCheck& check,
                   sqlite3** db) {
  Opened opened;
  const auto fail = [&](ReadResult result) {
    sqlite3_close_v2(*db);
    *db = nullptr;
    opened.read = std::move(result);
    return std::move(opened);
  };
  *db = nullptr;
  if (!LooksLikeSqlite(path)) return fail(Unreadable("it is not a SQLite database"));
  const int flags = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.c_str(), db, flags, nullptr) != SQLITE_OK) {
    return fail(Failed(*db != nullptr ? sqlite3_errmsg(*db) : "out of memory"));
  }
  // Waiting for another program's lock is fine while the game starts; inside a frame it is not.
  sqlite3_busy_timeout(*db, busy_ms);

  bool has_table = false;
  ReadResult result = CheckIntegrity(*db);
  if (result.ok()) result = CheckSchema(*db, &has_table);
  if (result.ok() && has_table) result = ReadRows(*db, check, opened.content, opened.refused);
  if (!result.ok()) {
    opened.content.clear();
    opened.refused.clear();
    return fail(std::move(result));
  }
  if (read_only) {
    sqlite3_close_v2(*db);
    *db = nullptr;
    return opened;
  }
  // WAL with synchronous=FULL syncs the log at every commit, so a completed save survives a
  // power cut as well as a kill (NORMAL syncs only at checkpoints, which could lose minutes of
  // saves). It costs one fdatasync a save, measured by the bench ("one save tick/sqlite").
  // The log is folded into the file every few saves rather than every thousand pages: it stays
  // a few pages long and each save overwrites pages already there, and a sync that does not grow
  // the file costs the kernel a third of the CPU of one that does (about 55 against 150 us).
  if (!Exec(*db, "PRAGMA journal_mode=WAL") || !Exec(*db, "PRAGMA synchronous=FULL") ||
      !Exec(*db, kLogPages) || !Exec(*db, kCreateTable)) {
    opened.cannot_write = sqlite3_errmsg(*db);
    sqlite3_close_v2(*db);
    *db = nullptr;
    return opened;
  }
  sqlite3_busy_timeout(*db, 0);
  return opened;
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

/// The save and each companion, byte for byte, as they were before SQLite opened them: opening
/// folds a log into the file and rolls a hot journal back.
struct Found {
  std::string_view suffix;
  std::string bytes;
};
using Snapshot = std::vector<Found>;

Snapshot TakeSnapshot(const fs::path& path) {
  Snapshot found;
  const auto take = [&](std::string_view suffix) {
    const fs::path file = WithSuffix(path, suffix);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return;
    std::ifstream in(file, std::ios::binary);
    found.push_back({suffix, {std::istreambuf_iterator<char>(in), {}}});
  };
  take("");
  for (std::string_view companion : kCompanions) take(companion);
  return found;
}

constexpr int kMaxAsideNames = 10000;

/// The first `<name>.unreadable-N` that neither the file nor any of its companions takes.
std::optional<fs::path> FreeAsideName(const fs::path& path, std::string* error) {
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const fs::path kept = WithSuffix(path, ".unreadable-" + std::to_string(n));
    bool free = !Exists(kept);
    for (std::string_view companion : kCompanions) {
      free = free && !Exists(WithSuffix(kept, companion));
    }
    if (free) return kept;
  }
  *error = "every name up to " +
           Quoted(WithSuffix(path, ".unreadable-" + std::to_string(kMaxAsideNames))) + " is taken";
  return std::nullopt;
}

bool WriteNew(const fs::path& path, const std::string& bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  const int saved = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) *error = "cannot write " + Quoted(path) + ": " + std::strerror(saved);
  return ok;
}

/// Writes the files as found under the first free aside name.
std::optional<fs::path> KeepCopy(const fs::path& path, const Snapshot& found, std::string* error) {
  std::optional<fs::path> kept = FreeAsideName(path, error);
  if (!kept) return std::nullopt;
  for (const Found& file : found) {
    if (!WriteNew(WithSuffix(*kept, file.suffix), file.bytes, error)) return std::nullopt;
  }
  return kept;
}

/// Removes the save and its companions, companions first: a kill halfway then leaves the file
/// itself in place to be dealt with again, where a log left behind alone would be thrown away.
bool RemoveSave(const fs::path& path, std::string* error) {
  std::error_code ec;
  for (std::string_view companion : kCompanions) fs::remove(WithSuffix(path, companion), ec);
  if (!ec) fs::remove(path, ec);
  if (ec) *error = "cannot remove " + Quoted(path) + ": " + ec.message();
  return !ec;
}

/// Moves the file and its companions, untouched since they were found, to the first free name.
std::optional<fs::path> MoveAside(const fs::path& path, std::string* error) {
  std::optional<fs::path> kept = FreeAsideName(path, error);
  if (!kept) return std::nullopt;
  std::error_code ec;
  for (std::string_view companion : kCompanions) {
    const fs::path from = WithSuffix(path, companion);
    if (!Exists(from)) continue;
    fs::rename(from, WithSuffix(*kept, companion), ec);
    if (ec) {
      *error = "cannot rename " + Quoted(from) + " next to " + Quoted(*kept) + ": " + ec.message();
      return std::nullopt;
    }
  }
  fs::rename(path, *kept, ec);
  if (ec) {
    *error = "cannot rename it to " + Quoted(*kept) + ": " + ec.message();
    return std::nullopt;
  }
  return kept;
}

}  // namespace

SqliteStore::FileId SqliteStore::FileIdOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

namespace {

std::string Listed(const std::vector<Refused>& refused) {
  std::string list;
  for (const Refused& row : refused) {
    list += (list.empty() ? "" : ", ") + row.key + " (" + row.why + ")";
  }
  return list;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& path, StoreReport report,
                                               RowCheck check) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(path, std::move(report), std::move(check)));
  store->Start();
  return store;
}

SqliteStore::SqliteStore(fs::path path, StoreReport report, RowCheck check)
    : StagedStore(std::move(report)), path_(std::move(path)), check_(std::move(check)) {}

SqliteStore::~SqliteStore() {
  Disconnect();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::string SqliteStore::InUseNotice() const {
  return "The save " + Quoted(path_) +
         " is in use by another copy of the game: this copy plays without saving.";
}

void SqliteStore::Start() {
  std::string why;
  const Lock lock = TakeLock(&why);
  if (lock == Lock::kInUse) {
    // The player sees where the other copy's last save stood; nothing here is ever written.
    sqlite3* db = nullptr;
    std::error_code ec;
    if (fs::is_regular_file(path_, ec)) {
      Opened opened = OpenAndRead(path_, /*read_only=*/true, kOpenBusyMs, check_, &db);
      mutable_committed() = std::move(opened.content);
    }
    writer_ = false;
    Report(InUseNotice());
    return;
  }
  std::optional<std::string> cannot;
  if (lock == Lock::kFailed) {
    cannot = why;
  } else {
    cannot = Connect(/*at_start=*/true);
  }
  if (cannot) {
    Report("The game could not be saved and will keep trying: cannot open the save " +
           Quoted(path_) + ": " + *cannot);
    MarkFailing();
  }
}

// One save, one writer. flock and not fcntl: an fcntl lock goes when any descriptor of the file
// in the process closes, and flock locks never meet SQLite's own fcntl locks. Either dies with
// its process, so a crashed game leaves nothing locked. The lock file is never removed: removing
// it would let two copies each lock a file of their own.
SqliteStore::Lock SqliteStore::TakeLock(std::string* why) {
  const fs::path lock_path = WithSuffix(path_, ".lock");
  if (const fs::path folder = path_.parent_path(); !folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      *why = "cannot create the folder " + Quoted(folder) + ": " + ec.message();
      return Lock::kFailed;
    }
  }
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = "cannot make the lock file " + Quoted(lock_path) + ": " + std::strerror(errno);
    return Lock::kFailed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Lock::kInUse;
    *why = "cannot lock " + Quoted(lock_path) + ": " + std::strerror(error);
    return Lock::kFailed;
  }
  lock_fd_ = fd;
  return Lock::kHeld;
}

std::optional<std::string> SqliteStore::Connect(bool at_start) {
  if (auto why = NotAFile(path_)) return why;
  Snapshot found = TakeSnapshot(path_);
  const int busy_ms = at_start ? kOpenBusyMs : 0;
  Opened opened = OpenAndRead(path_, /*read_only=*/false, busy_ms, check_, &db_);
  if (opened.read.outcome == ReadResult::Outcome::kUnreadable) {
    std::string error;
    const std::optional<fs::path> kept = KeepCopy(path_, found, &error);
    if (!kept || !RemoveSave(path_, &error)) {
      return "it cannot be read (" + opened.read.text + ") and " + error;
    }
    Report("The save " + Quoted(path_) + " could not be read (" + opened.read.text +
           "); it was kept as " + Quoted(*kept) + " and a new save was started.");
    found.clear();
    opened = OpenAndRead(path_, /*read_only=*/false, busy_ms, check_, &db_);
  }
  if (!opened.read.ok()) return opened.read.text;

  if (at_start) {
    mutable_committed() = std::move(opened.content);
  } else if ((!opened.content.empty() || !opened.refused.empty()) &&
             opened.content != committed()) {
    // What is there now is not the game this copy plays (it was put there, or it could not be
    // read when the game started): it is kept, and the game's own state takes the path.
    Disconnect();
    std::string error;
    const std::optional<fs::path> kept = KeepCopy(path_, found, &error);
    if (!kept || !RemoveSave(path_, &error)) return error;
    Report("The save " + Quoted(path_) + " holds another game than the one being played; it was" +
           " kept as " + Quoted(*kept) + " and this game is saved there.");
    opened = OpenAndRead(path_, /*read_only=*/false, 0, check_, &db_);
    if (!opened.read.ok()) return opened.read.text;
  }
  if (!opened.cannot_write.empty()) return opened.cannot_write;

  if (at_start && !opened.refused.empty()) {
    // The rows go, but not before the file as it was is kept: nothing the player had is lost.
    const std::string list = Listed(opened.refused);
    std::string error;
    const std::optional<fs::path> kept = KeepCopy(path_, found, &error);
    if (!kept) {
      Report("The save " + Quoted(path_) + " holds values the game cannot use, so they start " +
             "from their starting values: " + list + "; the save could not be kept aside (" +
             error + ")");
    } else {
      Transaction(db_, [&]() -> std::optional<std::string> {
        Statement drop(db_, "DELETE FROM kv WHERE key = ?1");
        for (const Refused& row : opened.refused) {
          sqlite3_reset(drop.get());
          sqlite3_bind_text(drop.get(), 1, row.key.data(), static_cast<int>(row.key.size()),
                            SQLITE_STATIC);
          if (drop.Step() || drop.rc() != SQLITE_DONE) return sqlite3_errmsg(db_);
        }
        return std::nullopt;
      });
      Report("The save " + Quoted(path_) + " held values the game cannot use, which start " +
             "again from their starting values: " + list + "; the save as it was is kept as " +
             Quoted(*kept) + ".");
    }
  }

  file_ = FileIdOf(path_);
  log_ = FileIdOf(WithSuffix(path_, "-wal"));
  if (simulate_failure_) Exec(db_, "PRAGMA query_only=1");
  whole_ = !at_start;
  return std::nullopt;
}

void SqliteStore::Disconnect() {
  for (sqlite3_stmt* stmt : {statements_.begin, statements_.commit, statements_.upsert}) {
    sqlite3_finalize(stmt);
  }
  statements_ = {};
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteStore::StillAtPath() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return errno != ENOENT && errno != ENOTDIR;
  return FileId{st.st_dev, st.st_ino} == file_;
}

bool SqliteStore::StillHolds() const {
  if (!writer_) return true;
  return db_ != nullptr && !whole_ && !simulate_failure_ && StillAtPath();
}

void SqliteStore::DropOwnLog() {
  // SQLite keeps the log of a file that moved away, and would replay it into whatever file
  // takes the path next.
  const fs::path log = WithSuffix(path_, "-wal");
  if (log_.inode != 0 && FileIdOf(log) == log_) {
    std::error_code ec;
    fs::remove(log, ec);
    fs::remove(WithSuffix(path_, "-shm"), ec);
  }
}

void SqliteStore::SimulateWriteFailure(bool fail) {
  simulate_failure_ = fail;
  if (db_ != nullptr) Exec(db_, fail ? "PRAGMA query_only=1" : "PRAGMA query_only=0");
}

std::optional<std::string> SqliteStore::Write(const StagedChanges& changes, bool* damaged) {
  SaveStatements& s = statements_;
  if (s.upsert == nullptr) {
    const auto prepare = [this](const char* sql, sqlite3_stmt** stmt) {
      return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) ==
             SQLITE_OK;
    };
    if (!prepare("BEGIN IMMEDIATE", &s.begin) || !prepare("COMMIT", &s.commit) ||
        !prepare(kUpsert, &s.upsert)) {
      std::string why = sqlite3_errmsg(db_);
      for (sqlite3_stmt* stmt : {s.begin, s.commit, s.upsert}) sqlite3_finalize(stmt);
      s = {};
      if (damaged != nullptr) *damaged = Damaged(db_);
      return why;
    }
  }
  if (!whole_) {
    return Transaction(
        db_, [&] { return WriteChanges(db_, s.upsert, changes); }, damaged, s.begin, s.commit);
  }
  // A new file, or one that never held this game: it gets everything the game holds.
  StagedChanges all{.wipe = true, .set = changes.wipe ? StoreContent{} : committed()};
  for (const auto& [key, value] : changes.set) all.set.insert_or_assign(key, value);
  std::optional<std::string> why = Transaction(
      db_, [&] { return WriteChanges(db_, s.upsert, all); }, damaged, s.begin, s.commit);
  if (!why) whole_ = false;
  return why;
}

std::optional<std::string> SqliteStore::Commit(const StagedChanges& changes) {
  // Told once at start: a second copy keeps its game in memory only.
  if (!writer_) return std::nullopt;
  const auto failed = [&](const std::string& why) {
    return "cannot write the save " + Quoted(path_) + ": " + why;
  };
  if (db_ != nullptr && !StillAtPath()) {
    Disconnect();
    DropOwnLog();
    Report("The save " + Quoted(path_) + " was deleted or replaced while the game was running;" +
           " the whole game is saved to a new file there.");
  }
  if (db_ == nullptr) {
    if (lock_fd_ < 0) {
      std::string why;
      const Lock lock = TakeLock(&why);
      if (lock == Lock::kInUse) {
        writer_ = false;
        Report(InUseNotice());
        return std::nullopt;
      }
      if (lock == Lock::kFailed) return failed(why);
    }
    if (auto why = Connect(/*at_start=*/false)) return failed(*why);
  }
  bool damaged = false;
  std::optional<std::string> why = Write(changes, &damaged);
  if (damaged) {
    const std::string damage = *why;
    Disconnect();
    std::string error;
    const std::optional<fs::path> kept = MoveAside(path_, &error);
    if (!kept) return failed(damage + "; " + error);
    Report("The save " + Quoted(path_) + " is damaged (" + damage + "); it was kept as " +
           Quoted(*kept) + " and the whole game is saved to a new file.");
    if (auto cannot = Connect(/*at_start=*/false)) return failed(*cannot);
    why = Write(changes, &damaged);
  }
  if (why) return failed(*why);
  return std::nullopt;
}

}  // namespace outpost::engine
