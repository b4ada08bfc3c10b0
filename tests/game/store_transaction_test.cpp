// Writes that belong together reach the disk together: at every store write of a purchase
// or a reward claim, what a kill at that moment would leave on disk (the committed state,
// read through a connection of its own) is the state before or the state after, never a
// mix. The store runs on a real file here.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/frontend/bus_selection.h"
#include "tests/game/frontend_fixture.h"

using namespace game;
using testing_support::FrontendTest;

namespace {
namespace fs = std::filesystem;

fs::path MakeDataDir() {
  std::string tmpl = (fs::temp_directory_path() / "store_txn.XXXXXX").string();
  return mkdtemp(tmpl.data());
}

class StoreTransactionTest : public FrontendTest {
protected:
  StoreTransactionTest() {
    app::RuntimeOptions o = testing_support::TestOptions();
    o.inMemoryStore = false;
    o.dataDir = dir_;
    rt = std::make_unique<app::Runtime>(o);
  }
  ~StoreTransactionTest() override {
    rt.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The committed value of an int or text key, as a new process would read it; "-" when
  // the key is absent.
  std::string OnDisk(const std::string& key) {
    sqlite3* db = nullptr;
    std::string out = "?";
    if (sqlite3_open_v2((dir_ / "settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr);
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (rc == SQLITE_DONE) out = "-";
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
  }
  std::vector<std::string> OnDisk(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (const auto& k : keys) out.push_back(OnDisk(k));
    return out;
  }
  // Records the committed state of `keys` at every store write.
  void WatchWrites(const std::vector<std::string>& keys) {
    store().onWrite = [this, keys](std::string_view) { seen.push_back(OnDisk(keys)); };
  }
  void ExpectOnlyBeforeOrAfter(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 0; i < seen.size(); ++i)
      EXPECT_TRUE(seen[i] == before || seen[i] == after)
          << "write " << i << ": " << ::testing::PrintToString(seen[i]) << " is neither "
          << ::testing::PrintToString(before) << " nor " << ::testing::PrintToString(after);
  }

  fs::path dir_ = MakeDataDir();
  std::vector<std::vector<std::string>> seen;
};

TEST_F(StoreTransactionTest, APurchaseStoresTheVehicleAndItsPriceTogether) {
  ReturningPlayer();
  LoadMenu();
  Tap(std::string(kMenu) + "/Garage");
  Frames(1);
  auto& garage = Get<BusSelection>(kGarage);
  while (garage.vehicleID != 1) Tap(std::string(kGarage) + "/Next");
  const int price = garage.players[1].price;
  store().SetInt("TotalCoins", price + 75);
  const std::vector<std::string> keys = {"Car002", "TotalCoins"};
  const std::vector<std::string> before = OnDisk(keys);
  WatchWrites(keys);
  Tap(std::string(kGarage) + "/Card/Buy");
  store().onWrite = nullptr;
  const std::vector<std::string> after = {"1", "75"};
  EXPECT_EQ(OnDisk(keys), after);
  ExpectOnlyBeforeOrAfter(before, after);
  EXPECT_EQ(store().GetInt("TotalCoins"), 75);
}

TEST_F(StoreTransactionTest, ARewardClaimStoresThePaymentAndTheClaimTogether) {
  store().SetInt("FirstTimePrivacy", 1);
  store().SetInt("TotalCoins", 40);
  LoadMenu();
  const std::vector<std::string> keys = {"TotalCoins", "LastReward", "LastRewardTime"};
  const std::vector<std::string> before = OnDisk(keys);
  WatchWrites(keys);
  Tap(std::string(kWindow) + "/Card/Claim");
  store().onWrite = nullptr;
  const std::vector<std::string> after = {"240", "1", "2026-12-23T12:00:00.0000000+00:00"};
  EXPECT_EQ(OnDisk(keys), after);
  ExpectOnlyBeforeOrAfter(before, after);
}

}  // namespace
