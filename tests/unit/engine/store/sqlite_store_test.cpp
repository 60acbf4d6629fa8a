/*
 * Runs the SQLite-backed store against real files in a temporary folder: a test stages values,
 * saves, drops the store and opens the file again to see what lasted. Damage, locks and rival
 * writers are made behind the store's back, with raw bytes or a separate SQLite connection, and
 * results are often read back the same way so that the store does not vouch for itself. Reports
 * collect in one vector per test, which is how "told once" is checked. A store must be destroyed
 * before the same path is reopened for writing, because a second one opened beside it only reads.
 */
#include "engine/store/sqlite_store.h"

#include "apps/common/session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/values.h"

namespace outpost::engine {
namespace {

using testing::Float;
using testing::Int;

namespace fs = std::filesystem;

// Appends to the file name itself, where the / operator would add a folder level: "outpost.db"
// with "-wal" becomes "outpost.db-wal", the name SQLite gives the log.
fs::path WithSuffix(fs::path path, std::string_view suffix) {
  path += suffix;
  return path;
}

// Stream buffer iterators copy the bytes untouched, whitespace included. A file that cannot be
// opened reads as an empty string, so comparing with non-empty bytes also proves that the file
// exists.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream is a temporary, closed at the end of the statement, so the
// bytes are in place before the next step opens the file. The parent folder has to exist already.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

/// Runs SQL on a file through SQLite directly, the way some other program would.
void RunSql(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // A fatal assertion leaves only this helper, not the test that called it, which is why some
  // tests check HasFailure after their setup.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
  sqlite3_free(message);
  // If this was the last connection to a file in WAL mode, closing it folds the log into the file.
  // While a store has the file open, the log stays.
  sqlite3_close(db);
}

struct RawRow {
  std::string key, type, kind;  // kind: the SQLite storage class of the value
  // Integers are read into this as well; a double holds every 32-bit integer exactly, so int and
  // float rows can be compared with one number.
  double value = 0;
};

/// What is in the file, read with SQLite directly: the integrity verdict and every row.
struct RawContent {
  // "ok" for a sound file, otherwise SQLite's findings run together, or the error message if the
  // file could not be opened.
  std::string integrity;
  std::vector<RawRow> rows;
};

RawContent ReadRaw(const fs::path& path) {
  RawContent raw;
  sqlite3* db = nullptr;
  // Without the CREATE flag a missing file is an error instead of a new empty database. Write
  // access lets SQLite recover the log or journal that a killed process left.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    raw.integrity = sqlite3_errmsg(db);
    // SQLite can hand back a connection even when the open fails, and it still has to be closed;
    // its message is copied out first.
    sqlite3_close(db);
    return raw;
  }
  const auto query = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* stmt = nullptr;
    // SQL that cannot be prepared, such as a SELECT on a kv table that was not made yet, yields no
    // rows and no failure. CheckWholeSave relies on this to see a kill before the first save as an
    // empty one.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
    }
    sqlite3_finalize(stmt);
  };
  const auto text = [](sqlite3_stmt* stmt, int col) {
    // SQLite returns a null pointer for a NULL value, and building a std::string from that is
    // undefined.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return t == nullptr ? std::string() : std::string(t);
  };
  query("PRAGMA integrity_check", [&](sqlite3_stmt* s) { raw.integrity += text(s, 0); });
  // typeof shows how the value is really stored, apart from what the type column claims. The order
  // by key is what lets CheckWholeSave match row i with KillKey(i).
  query("SELECT key, type, typeof(value), value FROM kv ORDER BY key", [&](sqlite3_stmt* s) {
    raw.rows.push_back({text(s, 0), text(s, 1), text(s, 2), sqlite3_column_double(s, 3)});
  });
  sqlite3_close(db);
  return raw;
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  /// The store as the game opens it: with the game's own check of each row.
  std::unique_ptr<SqliteStore> Open() {
    return SqliteStore::Open(
        path_, [this](const std::string& message) { reports_.push_back(message); },
        app::SavedRowCheck());
  }

  // Declared before path_, which is built from it, and destroyed after it.
  testing::TempFolder root_{"outpost-store"};
  // The save's own folder does not exist yet: Open makes it.
  fs::path path_ = root_ / "data" / "outpost.db";
  // Collects the reports of every store the test opens through Open, in order. Tests that loop
  // over cases clear it between them, since they compare its exact size.
  std::vector<std::string> reports_;
};

TEST_F(SqliteStoreTest, SavedContentSurvivesAReopenAndUnsavedChangesDoNot) {
  // The extremes of the int range, an empty key, a key full of SQL and one outside ASCII: keys
  // have to reach the file as plain data, whatever they contain.
  const StoreContent saved = {
      {"CASH", Float(1234.5f)},
      {"NEGATIVE", Int(-1)},
      {"LOW", Int(std::numeric_limits<std::int32_t>::min())},
      {"HIGH", Int(std::numeric_limits<std::int32_t>::max())},
      {"", Int(0)},
      {"it's'); DROP TABLE kv; --", Float(-2.0f)},
      {"PRÜFUNG_ключ", Int(42)},
  };
  {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    for (const auto& [key, value] : saved) {
      if (value.type == StoredValue::Type::kInt) {
        store->SetInt(key, value.i);
      } else {
        store->SetFloat(key, value.f);
      }
    }
    store->Save();
    // Staged after the save, then dropped with the store at the end of the block. Comparing the
    // whole content below would show either key if destroying the store saved it.
    store->SetInt("EVENT", 5);
    store->SetFloat("UNSAVED", 1.0f);
  }
  auto reopened = Open();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->committed(), saved);
  EXPECT_TRUE(reports_.empty());

  // The raw rows must have the storage class that fits their type: -2.0 has to stay a real, and
  // not turn into the integer -2 because it has no fraction.
  for (const RawRow& row : ReadRaw(path_).rows) {
    EXPECT_EQ(row.kind, row.type == "int" ? "integer" : "real") << row.key;
  }
}

TEST_F(SqliteStoreTest, TheLogStaysAFewPagesLongHoweverManySavesAreMade) {
  auto store = Open();
  ASSERT_NE(store, nullptr);
  // A save a second for ten minutes, each changing what a second of play changes.
  for (int second = 0; second < 600; ++second) {
    store->SetFloat("CASH", static_cast<float>(second) * 1.5f);
    store->SetFloat("TIMER_SEC", static_cast<float>(59 - second % 60));
    store->Save();
  }
  std::error_code ec;
  // Measured while the store is still open, because closing the last connection folds the log in
  // and removes it.
  const auto log = fs::file_size(WithSuffix(path_, "-wal"), ec);
  ASSERT_FALSE(ec) << ec.message();
  // Folded into the file every 16 pages or so: the default would have let it grow to 600.
  EXPECT_LE(log, 40u * (4096 + 24) + 32);
  EXPECT_EQ(store->committed().at("CASH"), Float(599 * 1.5f));
}

TEST_F(SqliteStoreTest, DeleteAllReachesTheFileOnlyWithTheNextSave) {
  {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    store->SetFloat("CASH", 3.0f);
    store->SetInt("EVENT", 2);
    store->Save();
    // This wipe has no save after it and ends with the store, so the next open must still find
    // both keys. The second block saves its wipe, and there only the key set afterwards remains.
    store->DeleteAll();
  }
  {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->committed(), (StoreContent{{"CASH", Float(3.0f)}, {"EVENT", Int(2)}}));
    store->DeleteAll();
    store->SetInt("LANGUAGE", 1);
    store->Save();
  }
  auto store = Open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->committed(), (StoreContent{{"LANGUAGE", Int(1)}}));
}

TEST_F(SqliteStoreTest, FloatsReadBackBitForBit) {
  // Signed zeros, denormals, infinities and NaNs sit next to ordinary values. SQLite turns a NaN
  // bound as a real into NULL, so those in particular cannot go in as plain numbers.
  const float kFloats[] = {
      16777216.0f,
      16777215.0f,
      999999012864.0f,
      0.1f,
      -0.1f,
      1.0f / 3.0f,
      -0.0f,
      -123456.789f,
      FLT_MIN,
      std::numeric_limits<float>::denorm_min(),
      -std::numeric_limits<float>::denorm_min(),
      std::bit_cast<float>(std::uint32_t{0x00401234}),  // denormal
      FLT_MAX,
      -FLT_MAX,
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(),
      std::bit_cast<float>(std::uint32_t{0xFFC00001}),  // negative NaN with a payload
  };
  {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    for (std::size_t i = 0; i < std::size(kFloats); ++i) {
      store->SetFloat("F" + std::to_string(i), kFloats[i]);
    }
    store->Save();
    // Stops here with the store's own message if the save was refused, instead of failing later on
    // a missing key.
    ASSERT_FALSE(store->failing()) << (reports_.empty() ? "" : reports_[0]);
  }
  auto store = Open();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(reports_.empty());
  for (std::size_t i = 0; i < std::size(kFloats); ++i) {
    const std::string key = "F" + std::to_string(i);
    ASSERT_TRUE(store->HasKey(key)) << key;
    // Compares the bits, since == would take -0.0 for 0.0 and would call a NaN different from
    // itself. The payload of the last value has to survive too.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store->GetFloat(key)),
              std::bit_cast<std::uint32_t>(kFloats[i]))
        << key << " = " << kFloats[i];
  }
}

// The child of the kill test: saves as fast as it can until it is killed, and writes one byte to
// `done_fd` after each completed save. Every save sets all keys to the save's number, counting on
// from what it finds in the file.
constexpr int kKillKeys = 74;

// Long names spread one save over several pages, so a save that is not written as one piece
// shows up as keys with different numbers.
std::string KillKey(int i) {
  // The zero padding makes byte order equal to number order, K09 before K10, which the ORDER BY in
  // ReadRaw needs; it holds up to 99. At 123 characters a key, 74 keys take 9102 bytes, more than
  // two pages of 4096.
  return (i < 10 ? "K0" : "K") + std::to_string(i) + std::string(120, '_');
}
bool KillKeyIsInt(int i) {
  // Every third key from 0 on is a float and the others are ints, so a save mixes both types. Key
  // 1 is an int, and SaveUntilKilled reads its starting number from there.
  return i % 3 != 0;
}

[[noreturn]] void SaveUntilKilled(const fs::path& path, int done_fd) {
  // If the test process dies first, the kernel kills this endless loop with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Any report at all ends the child. The codes 4, 5 and 6 tell the parent which step went wrong,
  // and _exit skips the exit handlers and buffers inherited from the test process through fork.
  auto store = SqliteStore::Open(path, [](const std::string&) { _exit(5); });
  std::int32_t n = store->GetInt(KillKey(1));
  for (;;) {
    ++n;
    for (int i = 0; i < kKillKeys; ++i) {
      if (KillKeyIsInt(i)) {
        store->SetInt(KillKey(i), n);
      } else {
        // Exact for counts up to 16777216, so float and int keys of one save compare as equal
        // numbers.
        store->SetFloat(KillKey(i), static_cast<float>(n));
      }
    }
    store->Save();
    if (store->failing()) _exit(4);
    // Sent only after Save has returned without failing, so each byte the parent reads stands for
    // a save that must outlive the kill.
    if (write(done_fd, "s", 1) != 1) _exit(6);
  }
}

/// The one number every key holds, or 0 for an empty save; fails the test on anything else.
std::int32_t CheckWholeSave(const fs::path& path) {
  if (!fs::exists(path)) return 0;  // killed before the file was made
  const RawContent raw = ReadRaw(path);
  EXPECT_EQ(raw.integrity, "ok");
  // Covers both a file without the table and a table without rows: the kill came before the first
  // save was complete.
  if (raw.rows.empty()) return 0;
  EXPECT_EQ(raw.rows.size(), std::size_t{kKillKeys});
  const double n = raw.rows.front().value;
  // The size check above does not stop the function, so the loop also keeps within the rows that
  // are there.
  for (int i = 0; i < kKillKeys && i < static_cast<int>(raw.rows.size()); ++i) {
    const RawRow& row = raw.rows[i];
    EXPECT_EQ(row.key, KillKey(i));
    EXPECT_EQ(row.type, KillKeyIsInt(i) ? "int" : "float") << row.key;
    EXPECT_EQ(row.kind, KillKeyIsInt(i) ? "integer" : "real") << row.key;
    // Every row is held against the first one. Numbers from two saves side by side would mean that
    // a save was written in part.
    EXPECT_EQ(row.value, n) << row.key;
  }
  return static_cast<std::int32_t>(n);
}

TEST_F(SqliteStoreTest, AKillAtAnyInstantLeavesExactlyOneCompletedSave) {
  constexpr int kKills = 200;
  // With 200 rounds this gives eight files; within one file the count carries on from round to
  // round.
  constexpr int kKillsPerFile = 25;  // then a new file, so kills while it is made are covered
  // The fixed seed repeats the same waits and pauses in every run. Where the kill lands still
  // depends on the timing of the machine.
  std::mt19937 rng(7411);
  // Waiting for a few completed saves first puts most kills in the middle of a save, however fast
  // the machine; waiting for none puts some in the middle of opening.
  std::uniform_int_distribution<int> saves_to_wait_for(0, 4);
  std::uniform_int_distribution<int> pause_us(0, 2000);
  std::int32_t last = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round % kKillsPerFile == 0) {
      fs::remove_all(path_.parent_path());
      last = 0;
    }
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    // No store is open in the parent here, since the one from the last round ended with the loop
    // body. An SQLite connection must not be carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(done[0]);
      SaveUntilKilled(path_, done[1]);
    }
    // The parent has to drop its own write end. Otherwise the read below would wait forever if the
    // child died early, because the pipe would still have a writer.
    close(done[1]);
    const int wait_for = saves_to_wait_for(rng);
    int completed = 0;
    char byte;
    while (completed < wait_for && read(done[0], &byte, 1) == 1) ++completed;
    usleep(static_cast<useconds_t>(pause_us(rng)));
    // Killed before the read end is closed; the other way round, the child's next write could
    // raise SIGPIPE and end it at that point instead.
    kill(child, SIGKILL);
    close(done[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have died from the signal. A normal exit means that it met an error, and its
    // code says which.
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the saver stopped by itself with code " << WEXITSTATUS(status);

    const std::int32_t n = CheckWholeSave(path_);
    ASSERT_FALSE(HasFailure());
    // With 10 as the last number and three bytes read, the file must hold at least 13. It may hold
    // more, as the child can finish further saves before the kill arrives.
    ASSERT_GE(n, last + completed) << "a completed save was lost";
    last = n;

    auto store = Open();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(reports_.empty()) << reports_[0];
    StoreContent expected;
    // When n is 0 the loop does not run and the expected content stays empty, just as an unsaved
    // file should read.
    for (int i = 0; n > 0 && i < kKillKeys; ++i) {
      expected[KillKey(i)] = KillKeyIsInt(i) ? Int(n) : Float(static_cast<float>(n));
    }
    ASSERT_EQ(store->committed(), expected);
  }
}

/// A small save as the game leaves it: closed, its log folded in.
void MakeSave(const fs::path& path) {
  auto store = SqliteStore::Open(path, {});
  store->SetFloat("CASH", 12.0f);
  store->SetInt("EVENT", 3);
  store->SetFloat("RP", 4.0f);
  store->Save();
}

// Finds the root page of the index SQLite makes for the text primary key. In a save of a few rows
// that page is the whole index. Page 1 holds the schema, so a real result is above 1, and the
// initial 0 fails the check.
int IndexPage(const fs::path& path) {
  int page = 0;
  {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &stmt,
                       nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW) page = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  EXPECT_GT(page, 1);
  return page;
}

/// Changes a key in the key index only, keeping the index in order, as a flipped bit would.
void DamageIndexKey(const fs::path& path, const std::string& from, const std::string& to) {
  const int page = IndexPage(path);
  std::string bytes = ReadBytes(path);
  // Pages count from 1, so page 3 begins at byte 8192.
  const std::size_t begin = static_cast<std::size_t>(page - 1) * 4096;
  const std::size_t at = bytes.find(from, begin);
  // Keeps the change inside the index page, as the table page holds the same key. A key that is
  // not found gives npos, which fails here as well.
  ASSERT_LT(at, begin + 4096);
  bytes.replace(at, to.size(), to);
  WriteBytes(path, bytes);
  // The damage the old check let through.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // quick_check does not compare index content with the table, so it passes this file; that makes
  // the case show that the store looks deeper.
  sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

/// Runs SQL in a child that then dies without closing, leaving its log or journal behind.
void RunSqlAndDie(const fs::path& path, const std::string& sql) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(3);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    // Leaves without sqlite3_close, which would fold in the log or roll back the open transaction.
    // The exec result is not looked at; the caller checks instead that the companion file is
    // there.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A way to spoil the save: make gets a path whose folder exists and has no file in it, and leaves
// there what the store must refuse.
struct NotAStore {
  const char* name;
  std::function<void(const fs::path&)> make;
};

TEST_F(SqliteStoreTest, AFileThatIsNotAStoreIsMovedAsideAndTheGameStartsFresh) {
  const NotAStore kCases[] = {
      {"random bytes",
       [](const fs::path& path) {
         std::mt19937 rng(99);
         std::string bytes(4096, '\0');
         for (char& c : bytes) c = static_cast<char>(rng());
         WriteBytes(path, bytes);
       }},
      {"a few bytes", [](const fs::path& path) { WriteBytes(path, "SQLite"); }},
      {"another table shape",
       [](const fs::path& path) {
         RunSql(path,
                "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER);"
                "INSERT INTO kv VALUES('CASH', 5);");
       }},
      {"another program's tables",
       [](const fs::path& path) {
         RunSql(path, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('keep me');");
       }},
      {"a damaged header byte",
       [](const fs::path& path) {
         MakeSave(path);
         std::string bytes = ReadBytes(path);
         bytes[47] = '\x09';  // the schema format: "unsupported file format"
         WriteBytes(path, bytes);
       }},
      {"a damaged index that passes quick_check",
       [](const fs::path& path) {
         MakeSave(path);
         // EVENU still sorts between CASH and RP, so the index stays in order and disagrees with
         // the table only.
         DamageIndexKey(path, "EVENT", "EVENU");
       }},
      {"damaged pages",
       [](const fs::path& path) {
         {
           auto store = SqliteStore::Open(path, {});
           for (int i = 0; i < 500; ++i) store->SetInt("KEY_" + std::to_string(i), i);
           store->Save();
         }
         std::string bytes = ReadBytes(path);
         ASSERT_GT(bytes.size(), 3u * 4096);
         // Overwrites pages 2 and 3 and leaves page 1 alone, so the header and the schema still
         // read well and the damage shows only further in.
         std::fill(bytes.begin() + 4096, bytes.begin() + 3 * 4096, '\x5a');
         WriteBytes(path, bytes);
       }},
  };
  for (const NotAStore& bad : kCases) {
    SCOPED_TRACE(bad.name);
    fs::remove_all(path_.parent_path());
    fs::create_directories(path_.parent_path());
    bad.make(path_);
    ASSERT_FALSE(HasFailure());
    // Taken before the store touches the file, as the copy kept aside must match it byte for byte.
    const std::string bytes = ReadBytes(path_);
    reports_.clear();

    auto store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->committed().empty());
    const fs::path kept = WithSuffix(path_, ".unreadable-1");
    EXPECT_EQ(ReadBytes(kept), bytes);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(path_.string()), std::string::npos) << reports_[0];
    EXPECT_NE(reports_[0].find(kept.string()), std::string::npos) << reports_[0];

    store->SetInt("EVENT", 1);
    store->Save();
    // The old store has to go first. In a plain assignment Open would run while it still held the
    // save, and the new store would be a second copy that only reads.
    store.reset();
    store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->committed(), (StoreContent{{"EVENT", Int(1)}}));
    // Still one report: the file written in place of the bad one opens without complaint.
    EXPECT_EQ(reports_.size(), 1u);
  }
}

TEST_F(SqliteStoreTest, MovingAsideNeverTakesANameInUseAndTakesTheCompanionsAlong) {
  fs::create_directories(path_.parent_path());
  WriteBytes(WithSuffix(path_, ".unreadable-1"), "an older unreadable save");
  // Number 2 has a log but no main file. The name still counts as taken, since a file moved there
  // would be paired with a log that is not its own, so the save goes to number 3.
  WriteBytes(WithSuffix(path_, ".unreadable-2-wal"), "its log");
  WriteBytes(path_, std::string(2048, '\x7f'));
  WriteBytes(WithSuffix(path_, "-wal"), "log of the bad file");
  WriteBytes(WithSuffix(path_, "-shm"), "index of the bad file");

  auto store = Open();
  ASSERT_NE(store, nullptr);
  const fs::path kept = WithSuffix(path_, ".unreadable-3");
  EXPECT_EQ(ReadBytes(kept), std::string(2048, '\x7f'));
  EXPECT_EQ(ReadBytes(WithSuffix(kept, "-wal")), "log of the bad file");
  EXPECT_EQ(ReadBytes(WithSuffix(kept, "-shm")), "index of the bad file");
  EXPECT_EQ(ReadBytes(WithSuffix(path_, ".unreadable-1")), "an older unreadable save");
  EXPECT_EQ(ReadBytes(WithSuffix(path_, ".unreadable-2-wal")), "its log");
  EXPECT_FALSE(fs::exists(WithSuffix(path_, ".unreadable-2")));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find(kept.string()), std::string::npos) << reports_[0];
}

TEST_F(SqliteStoreTest, AnEmptyFileIsAnEmptyStore) {
  // What a kill while the file was first being made can leave behind.
  fs::create_directories(path_.parent_path());
  WriteBytes(path_, "");
  auto store = Open();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->committed().empty());
  EXPECT_TRUE(reports_.empty());
  // SQLite takes a file of zero bytes for an empty database, so there is nothing to keep aside or
  // to report.
  EXPECT_FALSE(fs::exists(WithSuffix(path_, ".unreadable-1")));
}

TEST_F(SqliteStoreTest, AFailurePartwayThroughASaveLeavesTheLastSaveWhole) {
  auto store = Open();
  ASSERT_NE(store, nullptr);
  store->SetInt("EVENT", 1);
  store->Save();
  // A trigger added behind the store's back stands in for a disk that fills up mid-save.
  RunSql(path_,
         "CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'TIMER_MIN'"
         " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  store->SetInt("EVENT", 2);  // written before TIMER_MIN, so it has to be undone
  store->SetInt("TIMER_MIN", 3);
  store->Save();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("disk full"), std::string::npos) << reports_[0];
  // Read over a separate connection, which sees committed data only. RAISE(ABORT) undoes just the
  // refused insert, so EVENT is back at 1 only if the store rolled back the rest of the save.
  const RawContent raw = ReadRaw(path_);
  ASSERT_EQ(raw.rows.size(), 1u);
  EXPECT_EQ(raw.rows[0].value, 1.0);

  // Fails as busy if the broken save still holds the file.
  RunSql(path_, "DROP TRIGGER refuse");
  // Nothing is staged anew: the failed save must have kept both changes for this retry.
  store->Save();
  EXPECT_FALSE(store->failing());
  store.reset();
  store = Open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->committed(), (StoreContent{{"EVENT", Int(2)}, {"TIMER_MIN", Int(3)}}));
}

TEST_F(SqliteStoreTest, WhatIsKeptAsideIsTheFileAndItsCompanionsAsFound) {
  struct Case {
    const char* name;
    std::string sql;
    std::string_view companion;  // that the dead program left behind
  };
  // In the second case a cache of one page forces changed pages out to the file before any commit.
  // The 50 rows of 2000 characters far exceed it, and the transaction is left open, so the journal
  // holds what is needed to undo them.
  const Case kCases[] = {
      {"a log not yet folded in",
       "PRAGMA journal_mode=WAL; CREATE TABLE notes(body TEXT);"
       " INSERT INTO notes VALUES('keep me');",
       "-wal"},
      {"a hot journal",
       "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; CREATE TABLE notes(body TEXT);"
       " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)"
       " INSERT INTO notes SELECT hex(randomblob(1000)) FROM n;"
       " BEGIN; UPDATE notes SET body = 'x' || body;",
       "-journal"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path_.parent_path());
    fs::create_directories(path_.parent_path());
    RunSqlAndDie(path_, c.sql);
    // Proves that the setup worked; without a companion file the case would test nothing.
    ASSERT_GT(fs::file_size(WithSuffix(path_, c.companion)), 0u);
    // Snapshots of the files that exist, made before Open, because SQLite itself would fold in the
    // log or roll back the journal on reading and so change what was found.
    std::vector<std::pair<std::string, std::string>> found;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      if (fs::exists(WithSuffix(path_, suffix))) {
        found.emplace_back(suffix, ReadBytes(WithSuffix(path_, suffix)));
      }
    }
    reports_.clear();
    auto store = Open();
    EXPECT_TRUE(store->committed().empty());
    ASSERT_EQ(reports_.size(), 1u);
    const fs::path kept = WithSuffix(path_, ".unreadable-1");
    for (const auto& [suffix, bytes] : found) {
      // Each companion moves under the same new name, so the log ends up as
      // "outpost.db.unreadable-1-wal" and still belongs to its file.
      EXPECT_EQ(ReadBytes(WithSuffix(kept, suffix)), bytes) << "kept" << suffix;
    }
  }
}

TEST_F(SqliteStoreTest, ARowTheGameCannotTakeIsResetAndTheFileKeptAsItWasOnce) {
  struct Case {
    const char* name;
    const char* row;  // key, type, value
    const char* key;
  };
  // Each row goes wrong in one way. The blobs are the four bytes of a float, lowest first, so
  // x'0000c07f' is 0x7FC00000, a NaN; 9e999 overflows to infinity; 4294967296 is 2^32, which would
  // become 0 if cut to 32 bits; and 0.1 as a double matches no float.
  const Case kCases[] = {
      {"an amount stored as an integer", "'CASH', 'int', 100", "CASH"},
      {"a level stored as a float", "'PISTOL_LVL', 'float', 2.0", "PISTOL_LVL"},
      {"a NaN amount", "'RP', 'float', x'0000c07f'", "RP"},
      {"an infinite amount", "'CASH_SEC', 'float', 9e999", "CASH_SEC"},
      {"a NaN timer", "'TIMER_SEC', 'float', x'0000c0ff'", "TIMER_SEC"},
      {"a negative price", "'TOOL_KIT_COST', 'float', -250.0", "TOOL_KIT_COST"},
      {"a level above the top", "'TOOL_KIT_LVL', 'int', 11", "TOOL_KIT_LVL"},
      {"a level below 0", "'PISTOL_LVL', 'int', -1", "PISTOL_LVL"},
      {"an unlock state of a locked upgrade", "'FIGHTER_PLANE_LOCKED', 'int', 2",
       "FIGHTER_PLANE_LOCKED"},
      {"a state of a two-step research", "'ISS_LOCKED', 'int', 3", "ISS_LOCKED"},
      {"an event step past the chain", "'EVENT', 'int', 1000", "EVENT"},
      {"a timer that is neither stopped nor running", "'TIMER_STOP', 'int', 2", "TIMER_STOP"},
      {"a language that is not one", "'LANGUAGE', 'int', 0", "LANGUAGE"},
      {"an int that is text", "'EVENT', 'int', 'lots'", "EVENT"},
      {"an int beyond 32 bits", "'TIMER_MIN', 'int', 4294967296", "TIMER_MIN"},
      {"a float no float can be", "'CASH', 'float', 0.1", "CASH"},
      {"an unknown type", "'CASH', 'bool', 1", "CASH"},
  };
  // The rows that stay, exactly: edge values the game does write, and a key it does not know.
  const StoreContent kGood = {
      {"CASH", Float(-5.5f)},        {"EVENT", Int(39)},         {"TOOL_KIT_LVL", Int(10)},
      {"ISS_LOCKED", Int(2)},        {"TIMER_MIN", Int(-10)},    {"PISTOL_COST", Float(0.0f)},
      {"TIMER_EVENT", Float(-0.5f)}, {"NOT_A_KEY", Float(2.5f)},
  };
  // Builds the list of SQL rows, such as ('CASH', 'float', -5.500000). to_string writes six
  // decimals, which is exact for the floats chosen above; a value like 0.1 would not read back as
  // a float.
  std::string good_rows;
  for (const auto& [key, value] : kGood) {
    good_rows += (good_rows.empty() ? "('" : ", ('") + key + "', " +
                 (value.type == StoredValue::Type::kInt
                      ? "'int', " + std::to_string(value.i)
                      : "'float', " + std::to_string(static_cast<double>(value.f))) +
                 ")";
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path_.parent_path());
    fs::create_directories(path_.parent_path());
    RunSql(path_,
           "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);"
           " INSERT INTO kv VALUES " +
               good_rows + "; INSERT OR REPLACE INTO kv VALUES(" + c.row + ");");
    ASSERT_FALSE(HasFailure());
    const std::string bytes = ReadBytes(path_);
    StoreContent expected = kGood;
    // Where the bad row has the key of a good one, OR REPLACE took the good one's place, so that
    // key is gone altogether. For a key that is not among the good ones, such as RP, this removes
    // nothing.
    expected.erase(c.key);
    reports_.clear();

    auto store = Open();
    EXPECT_EQ(store->committed(), expected);
    const fs::path kept = WithSuffix(path_, ".unreadable-1");
    EXPECT_EQ(ReadBytes(kept), bytes);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(std::string(c.key) + " ("), std::string::npos) << reports_[0];
    EXPECT_NE(reports_[0].find(kept.string()), std::string::npos) << reports_[0];
    store.reset();

    // The test never calls Save, yet the second open finds no bad row: the file was put right
    // without it. Otherwise there would be another report and a second copy.
    store = Open();
    EXPECT_EQ(store->committed(), expected);
    EXPECT_EQ(reports_.size(), 1u);
    EXPECT_FALSE(fs::exists(WithSuffix(path_, ".unreadable-2")));
  }
}

TEST_F(SqliteStoreTest, ASaveThatCannotBeWrittenYetIsToldOnceAndGetsEverythingOnceItCan) {
  struct Case {
    // block puts the obstacle in place before the store opens, and clear removes it while the
    // store is running.
    const char* name;
    std::function<void()> block, clear;
  };
  const fs::path folder = path_.parent_path();
  const fs::path target = root_ / "elsewhere" / "outpost.db";
  const Case kCases[] = {
      {"a folder at the path", [&] { fs::create_directories(path_); }, [&] { fs::remove(path_); }},
      {"a folder that cannot be made", [&] { WriteBytes(folder, "a file, not a folder"); },
       [&] { fs::remove(folder); }},
      {"a device at the path",
       [&] {
         fs::create_directories(folder);
         fs::create_symlink("/dev/null", path_);
       },
       [&] { fs::remove(path_); }},
      {"a link to a folder not there yet",
       [&] {
         fs::create_directories(folder);
         fs::create_symlink(target, path_);
       },
       [&] { fs::create_directories(target.parent_path()); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Works whatever the last case left here, a folder or a plain file. A symlink is removed
    // itself, without following it to the target.
    fs::remove_all(folder);
    fs::remove_all(target.parent_path());
    c.block();
    reports_.clear();
    // Open gives a usable store even though nothing can be written. Its report opens the outage,
    // so the two failing saves below add none.
    auto store = Open();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(path_.string()), std::string::npos) << reports_[0];
    EXPECT_NE(reports_[0].find("keep trying"), std::string::npos) << reports_[0];
    store->SetFloat("CASH", 1.0f);
    store->Save();
    store->SetInt("EVENT", 2);
    store->Save();
    EXPECT_TRUE(store->failing());
    EXPECT_EQ(reports_.size(), 1u);

    c.clear();
    store->SetFloat("RP", 3.0f);
    // Brings over everything since the start, not only RP. Nothing unreadable stood in the way, so
    // there is no second report, unlike when a file has to be kept aside.
    store->Save();
    EXPECT_FALSE(store->failing());
    EXPECT_EQ(reports_.size(), 1u) << reports_.back();
    store.reset();
    store = Open();
    EXPECT_EQ(store->committed(),
              (StoreContent{{"CASH", Float(1.0f)}, {"EVENT", Int(2)}, {"RP", Float(3.0f)}}));
    EXPECT_EQ(reports_.size(), 1u) << reports_.back();
  }
}

TEST_F(SqliteStoreTest, AFileLockedByAnotherProgramAtStartIsKeptOnceItCanBeWritten) {
  fs::create_directories(path_.parent_path());
  // With a rollback journal an exclusive lock shuts out readers as well, so the store cannot even
  // read the file when it opens.
  RunSql(path_,
         "PRAGMA journal_mode=DELETE;"
         " CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);"
         " INSERT INTO kv VALUES('CASH', 'float', 50.0);");
  const std::string bytes = ReadBytes(path_);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  auto store = Open();  // could not read it: the game starts fresh
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(store->committed().empty());
  store->SetFloat("CASH", 7.0f);
  store->Save();
  EXPECT_TRUE(store->failing());
  // Comes after the save that has to meet the lock: closing this stream drops the POSIX locks that
  // the process holds on the file, those of the other connection included.
  EXPECT_EQ(ReadBytes(path_), bytes);

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The file can be written now but holds a save the game never read, with CASH at 50. It is kept
  // aside and reported, and the new file gets CASH 7 from the running game.
  store->Save();
  EXPECT_FALSE(store->failing());
  ASSERT_EQ(reports_.size(), 2u);
  const fs::path kept = WithSuffix(path_, ".unreadable-1");
  EXPECT_NE(reports_[1].find(kept.string()), std::string::npos) << reports_[1];
  EXPECT_EQ(ReadBytes(kept), bytes);
  store.reset();
  EXPECT_EQ(Open()->committed(), (StoreContent{{"CASH", Float(7.0f)}}));
}

TEST_F(SqliteStoreTest, ALockOfAnotherProgramDuringTheGameFailsTheSaveAtOnceAndItIsRetried) {
  auto store = Open();
  store->SetFloat("CASH", 1.0f);
  store->Save();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // Takes the write lock without changing anything, so the store's next write is refused until the
  // rollback.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetFloat("CASH", 2.0f);
  store->Save();
  EXPECT_TRUE(store->failing());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("locked"), std::string::npos) << reports_[0];
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // No value is set again; CASH 2 is still staged from the refused save.
  store->Save();
  EXPECT_FALSE(store->failing());
  store.reset();
  EXPECT_EQ(Open()->committed(), (StoreContent{{"CASH", Float(2.0f)}}));
}

TEST_F(SqliteStoreTest, ASaveDeletedOrReplacedWhileTheGameRunsGetsTheWholeGameAgain) {
  // Runs all four combinations of how the file goes away and whether the next save has anything
  // new in it.
  for (const auto& [replaced, unchanged] :
       {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    SCOPED_TRACE(replaced ? "replaced" : "deleted");
    // The next save sets only what the file held, and still brings the game back.
    SCOPED_TRACE(unchanged ? "the next save changes nothing" : "the next save changes a key");
    fs::remove_all(path_.parent_path());
    reports_.clear();
    auto store = Open();
    store->SetFloat("CASH", 1.0f);
    store->SetInt("EVENT", 2);
    store->Save();
    std::string other_bytes;
    if (replaced) {
      const fs::path other = root_ / "other.db";
      MakeSave(other);
      other_bytes = ReadBytes(other);
      // The rename puts a different file under the same name, while the store's connection still
      // has the old one open. The path alone would not show the change.
      fs::rename(other, path_);
    } else {
      fs::remove(path_);
    }
    // In the unchanged cases this is the value already saved, so a store that compared only values
    // would find nothing to write and leave the file missing or foreign.
    store->SetFloat("CASH", unchanged ? 1.0f : 5.0f);
    store->Save();
    // One report tells that the file was deleted or replaced; a second one follows only when there
    // is a foreign file to keep aside.
    ASSERT_EQ(reports_.size(), replaced ? 2u : 1u);
    store->SetFloat("CASH", 5.0f);
    store->SetFloat("RP", 6.0f);
    store->Save();
    EXPECT_FALSE(store->failing());
    EXPECT_NE(reports_[0].find("deleted or replaced"), std::string::npos) << reports_[0];
    if (replaced) {
      EXPECT_EQ(ReadBytes(WithSuffix(path_, ".unreadable-1")), other_bytes);
    }
    store.reset();
    // EVENT was not set again, so its 2 comes from what the store holds in memory. The replacing
    // file had 3, which must not get in.
    EXPECT_EQ(Open()->committed(),
              (StoreContent{{"CASH", Float(5.0f)}, {"EVENT", Int(2)}, {"RP", Float(6.0f)}}));
  }
}

TEST_F(SqliteStoreTest, ASecondCopyOnTheSaveReadsItAndNeverWritesIt) {
  auto first = Open();
  first->SetFloat("CASH", 10.0f);
  first->Save();
  ASSERT_TRUE(reports_.empty());

  auto second = Open();
  EXPECT_FALSE(second->writer());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("in use by another copy"), std::string::npos) << reports_[0];
  EXPECT_EQ(second->committed(), first->committed());
  second->SetFloat("CASH", 99.0f);
  second->Save();
  // A store that is not the writer drops the save without counting it as an outage, so the player
  // is not told about failed saves.
  EXPECT_FALSE(second->failing());

  first->SetInt("SECURITY_GUARD_LVL", 1);
  first->Save();
  EXPECT_FALSE(first->failing());
  first.reset();
  second->Save();  // not even with the first copy gone: it never read what that one saved last
  EXPECT_EQ(reports_.size(), 1u);
  second.reset();
  // The 99 of the second copy is nowhere, and what the first copy saved last is intact.
  EXPECT_EQ(Open()->committed(),
            (StoreContent{{"CASH", Float(10.0f)}, {"SECURITY_GUARD_LVL", Int(1)}}));
  EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(SqliteStoreTest, AFileFoundDamagedAtASaveIsKeptAsideAndGetsTheWholeGame) {
  auto store = Open();
  store->SetFloat("CASH", 12.0f);
  store->SetInt("EVENT", 3);
  store->SetFloat("RP", 4.0f);
  store->Save();
  // Another program folds the log in; then the key index is damaged, and a write of the other
  // program's own makes the store read the file again.
  RunSql(path_, "PRAGMA wal_checkpoint(TRUNCATE)");
  std::string bytes = ReadBytes(path_);
  bytes[static_cast<std::size_t>(IndexPage(path_) - 1) * 4096] = '\x07';  // no kind of page
  WriteBytes(path_, bytes);
  // Setting user_version writes only the first page, so it gets past the broken index and still
  // marks the file as changed.
  RunSql(path_, "PRAGMA user_version = 1");

  store->SetInt("EVENT", 4);
  store->Save();
  // The same save that met the damage also moved the file aside and wrote a new one; no retry is
  // needed.
  EXPECT_FALSE(store->failing());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("damaged"), std::string::npos) << reports_[0];
  EXPECT_TRUE(fs::exists(WithSuffix(path_, ".unreadable-1")));
  store.reset();
  // Only EVENT was staged, so CASH and RP can have come only from the content held in memory, not
  // from the damaged file.
  EXPECT_EQ(Open()->committed(),
            (StoreContent{{"CASH", Float(12.0f)}, {"EVENT", Int(4)}, {"RP", Float(4.0f)}}));
  EXPECT_EQ(reports_.size(), 1u);
}

}  // namespace
}  // namespace outpost::engine
