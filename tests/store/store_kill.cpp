// Kill harness of the settings store: runs the store's work in child processes, kills
// them with SIGKILL at random points, and checks what the next start finds.
//   store_kill play     ROUNDS DIR  writes acknowledged over a pipe: none may be lost
//   store_kill recovery ROUNDS DIR  recovery of a store beside a damaged -wal: no value lost
//   store_kill purchase ROUNDS DIR  garage purchases: coins always match what is owned
//   store_kill reward   ROUNDS DIR  daily-reward claims: coins always match the last claim
// Half the kills of the game modes come from the child itself at a random store write
// (between two writes, where a torn state would show); the rest at a random time.
// Prints one line per mode: kills, acknowledged values checked, lost or torn.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "engine/platform/iso_time.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/bus_selection.h"
#include "game/state/scene_ids.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// The seed is fixed and only the parent draws numbers, so the sequence of delays and kill points
// repeats from run to run. Where a timed kill lands in the child still varies with the machine's
// speed.
std::mt19937 rng(20270104);

int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Seconds on the monotonic clock, so a change of the wall clock during a recovery cannot distort
// the measured span.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Removes the store and every entry whose name starts with its name: the log, the index, set-aside
// copies and half-built files. Leftovers would otherwise pass into the next round and mislead
// StateOf. A folder that cannot be read is treated as empty.
void ClearStore(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind("settings.db", 0) == 0) fs::remove_all(e.path(), ec);
}

// Forks `child`; kills it after `delay` seconds unless it ended first. Returns whether it
// died of SIGKILL.
template <class F>
bool RunAndKill(F child, double delay, int* ackFd = nullptr, std::vector<int>* acks = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(2);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    child(fds[1]);
    _exit(0);
  }
  // The parent has to drop its own write end, or the read loop below would never see end of file
  // after the child dies.
  close(fds[1]);
  // A negative delay means no kill: the read loop then simply waits until the child ends by
  // itself.
  if (delay >= 0) {
    usleep(static_cast<useconds_t>(delay * 1e6));
    // The child has not been waited for yet, so its pid cannot have been reused. If it has already
    // exited, the signal changes nothing and the function returns false.
    kill(pid, SIGKILL);
  }
  int v = 0;
  // Acknowledgements written before the kill stay in the pipe after the child's death, so they are
  // collected here, up to end of file.
  while (read(fds[0], &v, sizeof v) == sizeof v)
    if (acks) acks->push_back(v);
  close(fds[0]);
  (void)ackFd;
  int status = 0;
  waitpid(pid, &status, 0);
  // A nonzero exit is the child's own report of a failed step, not a kill, so the whole run stops
  // instead of counting the round.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "child failed with exit code %d\n", WEXITSTATUS(status));
    std::exit(1);
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Call this only after the writes it vouches for have returned, since the parent counts a missing
// acknowledged value as lost. An int is small enough for a pipe write to be atomic, so a kill
// cannot leave half of one.
void Ack(int fd, int v) {
  if (write(fd, &v, sizeof v) != sizeof v) _exit(3);
}

// The tally of one mode. `acknowledged` counts checks made rather than distinct values, and
// includes the one balance check per round of the game modes.
struct Figures {
  long kills = 0;
  long acknowledged = 0;
  long lost = 0;
  std::map<std::string, long> killedIn;  // what the kill interrupted, where it can be told
};

void Print(const char* mode, const Figures& f) {
  std::printf("%s: %ld kills, %ld acknowledged values checked, %ld lost or torn", mode, f.kills, f.acknowledged, f.lost);
  for (const auto& [where, n] : f.killedIn) std::printf("; %s %ld", where.c_str(), n);
  std::printf("\n");
}

// --- plain writes -----------------------------------------------------------------------

Figures Play(int rounds, const fs::path& dir) {
  Figures f;
  // Cleared once, not per round: each child goes on from the store the previous kill left, so
  // damage that builds up over many kills would show too.
  ClearStore(dir);
  const fs::path file = dir / "settings.db";
  int last = 0;
  for (int r = 0; r < rounds; ++r) {
    std::vector<int> acks;
    const bool killed = RunAndKill(
        [&](int fd) {
          auto store = SettingsStore::Open(file).store;
          // Counting resumes one above the stored coins, so values only grow across rounds. That
          // is what lets the parent compare with "less than" below.
          for (int coins = store->GetInt("TotalCoins") + 1;; ++coins) {
            // Three separate writes without a batch. A kill between them leaves the coins ahead of
            // the rest, which the check accepts because this round was not acknowledged yet.
            if (!store->SetInt("TotalCoins", coins) || !store->SetInt("Level" + std::to_string(coins % 97), coins) ||
                !store->SetString("LastRewardTime", std::to_string(coins)))
              _exit(4);
            Ack(fd, coins);
          }
        },
        Uniform(0, 40000) * 1e-6, nullptr, &acks);
    f.kills += killed;
    // Closed at the end of each round, before the next fork, because an SQLite connection must not
    // be carried into a child process.
    auto store = SettingsStore::Open(file).store;
    const int coins = store->GetInt("TotalCoins");
    for (int a : acks) {
      ++f.acknowledged;
      // Each acknowledged round of writes is stored (a later round may have overwritten it).
      const int level = store->GetInt("Level" + std::to_string(a % 97));
      // Being ahead is fine, being behind is a loss. Level slots are shared: 5 and 102 both use
      // slot 5 (102 % 97), so after 102 is written the slot still satisfies the acknowledgement of
      // 5.
      if (coins < a || level < a || std::stoi(store->GetString("LastRewardTime", "0")) < a) ++f.lost;
    }
    if (!acks.empty() && coins < acks.back()) ++f.lost;
    last = coins;
  }
  (void)last;
  return f;
}

// --- recovery ---------------------------------------------------------------------------

constexpr int kRecoveryValues = 300;

// The inner block ends the batch and then closes the store before the log is replaced; an open
// store would still be using the -wal being overwritten. The junk bytes differ on each call.
void SeedDamaged(const fs::path& file) {
  {
    auto store = SettingsStore::Open(file).store;
    SettingsStore::Batch batch(*store);
    for (int i = 0; i < kRecoveryValues; ++i) store->SetInt("Key" + std::to_string(i), i * 7);
  }
  std::string junk(5000, '\0');
  for (char& c : junk) c = static_cast<char>(Uniform(0, 255));
  std::FILE* w = std::fopen((file.string() + "-wal").c_str(), "wb");
  std::fwrite(junk.data(), 1, junk.size(), w);
  std::fclose(w);
}

// Tells from file names alone how far a killed recovery got, so it must run before the next start
// changes the folder. The order of the tests matters: a file still being built decides first, and
// the finished copy means "before the swap" only while the main file is also there.
std::string StateOf(const fs::path& dir) {
  bool building = false, ready = false, main = false;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    building = building || n == "settings.db.building";
    ready = ready || n == "settings.db.new";
    main = main || n == "settings.db";
  }
  if (building) return "while building";
  if (ready && main) return "built, before the swap";
  if (ready) return "set aside, before the rename";
  return "before or after";
}

Figures Recovery(int rounds, const fs::path& dir) {
  Figures f;
  const fs::path file = dir / "settings.db";
  // How long one recovery takes here: kills are spread over 1.5 times that.
  ClearStore(dir);
  SeedDamaged(file);
  // One undisturbed recovery in a child gives the measure, fork and exit included. If it takes 20
  // ms, kills are spread over 0 to 30 ms, and a child that finishes sooner is not counted as
  // killed.
  double t0 = Now();
  RunAndKill([&](int) { SettingsStore::Open(file); }, -1);
  const double span = (Now() - t0) * 1.5;
  for (int r = 0; r < rounds; ++r) {
    ClearStore(dir);
    SeedDamaged(file);
    // One to three starts killed in a row, then one that runs to the end.
    const int killsInRow = Uniform(1, 3);
    // The folder is not seeded again between these starts, so each one meets whatever the previous
    // kill left half done.
    for (int k = 0; k < killsInRow; ++k) {
      const bool killed = RunAndKill([&](int) { SettingsStore::Open(file); }, Uniform(0, 1000) * 1e-3 * span);
      f.kills += killed;
      if (killed) ++f.killedIn[StateOf(dir)];
    }
    // The start that runs to the end is made here in the parent, and its result is what gets
    // checked.
    auto store = SettingsStore::Open(file).store;
    for (int i = 0; i < kRecoveryValues; ++i) {
      ++f.acknowledged;
      // The default is -1 because no stored value is negative (they run from 0 to 2093). With a
      // default of 0, the loss of Key0 would go unnoticed.
      if (store->GetInt("Key" + std::to_string(i), -1) != i * 7) ++f.lost;
    }
  }
  return f;
}

// --- the game's purchases and rewards ----------------------------------------------------

std::unique_ptr<app::Runtime> GameIn(const fs::path& dir) {
  app::RuntimeOptions o;
  o.dataDir = dir;
  o.audio = app::AudioOutput::None;
  o.seed = 1234;
  o.writeLogFile = false;
  return std::make_unique<app::Runtime>(o);
}

void Frames(app::Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.world.Frame(1.0 / 60.0);
}

// A failed tap ends the child with code 5, which the parent reports as a failed run, not as a
// kill.
void Tap(app::Runtime& rt, const std::string& path) {
  engine::UiDriver driver(*rt.ui);
  if (const std::string error = driver.Tap(path); !error.empty()) {
    std::fprintf(stderr, "tap %s: %s\n", path.c_str(), error.c_str());
    _exit(5);
  }
  Frames(rt, 1);
}

// timegm reads the fields as UTC, so the machine's time zone has no effect, and tm_mon counts from
// 0, making 11 December. Reward relies on parent and child getting the same instant from here.
engine::CalendarTime Start() {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 23;
  tm.tm_hour = 12;
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

// Writes the starting state before any kill is armed. With `rewardClaimed`, the last claim lies at
// the very instant the device clock is fixed to; Reward passes false so that its first claim is
// still open. No coins are set.
void ReturningPlayer(SettingsStore& s, bool rewardClaimed) {
  s.SetInt("FirstTimeLoaded", 1);
  s.SetInt("Car001", 1);
  s.SetInt("FirstTimePrivacy", 1);
  s.SetInt("FirstLoad", 1);
  s.SetInt("FirestTimeCheckReward", 1);
  if (rewardClaimed) {
    s.SetString("LastRewardTime", engine::FormatRoundTripTime(Start()));
    s.SetInt("LastReward", 1);
  }
}

// Arms a kill at the n-th store write from now (0: none).
void KillAtWrite(SettingsStore& s, int n) {
  if (n <= 0) return;
  // Static so that the lambda can reach it without a capture; each forked child counts in its own
  // copy. With n = 3 the count goes 2, 1, 0 and the third call kills.
  static int left;
  left = n;
  s.onWrite = [](std::string_view) {
    if (--left == 0) raise(SIGKILL);
  };
}

// The index is the vehicle's position in the garage. Entry 0 is the car ReturningPlayer gives
// away, so purchases and their checks start at 1.
const char* const kCars[] = {"Car001", "Car002", "Car003", "Car004", "Car005", "Car006", "Car007"};

// Each round plays the real garage screen in a child, kills it, then reopens the store in the
// parent and checks one balance: coins equal everything granted minus the prices of the vehicles
// owned. It forks by hand instead of using RunAndKill because the delay must count from the moment
// the garage is ready, not from the fork.
Figures Purchase(int rounds, const fs::path& dir) {
  Figures f;
  const fs::path file = dir / "settings.db";
  for (int r = 0; r < rounds; ++r) {
    ClearStore(dir);
    std::vector<int> acks;
    // Even rounds kill themselves at a chosen store write; odd rounds are killed by the parent 0
    // to 80 ms after the ready message.
    const bool selfKill = r % 2 == 0;
    const int killWrite = selfKill ? Uniform(1, 40) : 0;
    const double delay = selfKill ? -1 : Uniform(0, 1000) * 1e-3 * 0.08;
    int readyFds[2];
    if (pipe(readyFds) != 0) std::exit(2);
    const pid_t pid = fork();
    if (pid == 0) {
      close(readyFds[0]);
      auto rt = GameIn(dir);
      rt->deviceClock.FixAt(Start());
      SettingsStore& s = *rt->store;
      ReturningPlayer(s, true);
      rt->world.LoadScene(game::kMenuScene);
      Frames(*rt, 2);
      Tap(*rt, "Canvas/Safe/Area/Menu/Garage");
      Frames(*rt, 1);
      auto* garage = rt->world.Find("Canvas/Safe/Area/Garage")->GetComponent<game::BusSelection>();
      // The parent has no garage to ask after the kill, so the prices go into the store. This must
      // come before the ready message, while no kill can strike.
      for (int v = 1; v < static_cast<int>(garage->players.size()); ++v)
        s.SetInt("Price" + std::to_string(v), garage->players[static_cast<std::size_t>(v)].price);
      const int ready = 1;
      if (write(readyFds[1], &ready, sizeof ready) != sizeof ready) _exit(3);
      KillAtWrite(s, killWrite);
      for (int v = 1; v < static_cast<int>(garage->players.size()); ++v) {
        while (garage->vehicleID != v) Tap(*rt, "Canvas/Safe/Area/Garage/Next");
        {
          // The harness's grant: the coins and their record in one batch.
          SettingsStore::Batch grant(s);
          // The grant covers the price plus 10, so every purchase can be paid: a price of 500 adds
          // 510 and leaves 10 after buying. If the two writes were not in one batch, a kill
          // between them would look like a torn purchase.
          const int price = garage->players[static_cast<std::size_t>(v)].price;
          s.SetInt("TotalCoins", s.GetInt("TotalCoins") + price + 10);
          s.SetInt("Granted", s.GetInt("Granted") + price + 10);
        }
        Tap(*rt, "Canvas/Safe/Area/Garage/Card/Buy");
        // Ownership is confirmed before the acknowledgement goes out, so the parent never expects
        // a purchase that did not happen.
        if (s.GetInt(kCars[v]) != 1) _exit(6);
        if (write(readyFds[1], &v, sizeof v) != sizeof v) _exit(3);
      }
      raise(SIGKILL);  // as a kill after the last purchase: nothing closes cleanly
    }
    close(readyFds[1]);
    int v = 0;
    bool started = false;
    // Blocks until the garage is ready or the child dies. The first message is only the ready
    // signal and its value is not used; the later ones are vehicle numbers.
    if (read(readyFds[0], &v, sizeof v) == sizeof v) started = true;
    if (started && delay >= 0) {
      usleep(static_cast<useconds_t>(delay * 1e6));
      kill(pid, SIGKILL);
    }
    while (read(readyFds[0], &v, sizeof v) == sizeof v) acks.push_back(v);
    close(readyFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Every round has to end by SIGKILL, since a child that outlives its chosen write kills itself
    // after the last purchase. Any other ending is a failure of the harness or the game and stops
    // the run.
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
      std::fprintf(stderr, "purchase child ended with status %d\n", status);
      std::exit(1);
    }
    if (!started) continue;
    ++f.kills;
    engine::log::SetQuiet(true);
    auto store = SettingsStore::Open(file).store;
    engine::log::SetQuiet(false);
    int spent = 0;
    for (int car = 1; car < 7; ++car)
      if (store->GetInt(kCars[car]) == 1) spent += store->GetInt("Price" + std::to_string(car));
    ++f.acknowledged;  // the coins-against-vehicles balance
    // With a price of 500, a kill after the grant leaves 510 = 510 - 0, and a kill after the
    // purchase 10 = 510 - 500. Coins taken without the vehicle would give 10 against 510, which
    // counts as torn.
    if (store->GetInt("TotalCoins") != store->GetInt("Granted") - spent) {
      ++f.lost;
      std::fprintf(stderr, "round %d torn: coins %d, granted %d, spent %d\n", r, store->GetInt("TotalCoins"),
                   store->GetInt("Granted"), spent);
    }
    for (int a : acks) {
      ++f.acknowledged;
      if (store->GetInt(kCars[a]) != 1) ++f.lost;
    }
    ++f.killedIn[selfKill ? "at a store write" : "at a random time"];
  }
  return f;
}

// `day` must be 1 to 7; it is not checked. The harness has its own table, so the parent can work
// out the expected coins without running the game.
int DayCoins(int day) {
  static const int coins[] = {200, 350, 500, 750, 800, 950, 1000};
  return coins[day - 1];
}

Figures Reward(int rounds, const fs::path& dir) {
  Figures f;
  const fs::path file = dir / "settings.db";
  // Nine claims go past the end of the seven-day cycle: claim 8 pays day 1 again and claim 9 pays
  // day 2.
  constexpr int kClaims = 9;
  for (int r = 0; r < rounds; ++r) {
    ClearStore(dir);
    std::vector<int> acks;
    const bool selfKill = r % 2 == 0;
    const int killWrite = selfKill ? Uniform(1, 6 * kClaims) : 0;
    const double delay = selfKill ? -1 : Uniform(0, 1000) * 1e-3 * 0.15;
    int fds[2];
    if (pipe(fds) != 0) std::exit(2);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      auto rt = GameIn(dir);
      rt->deviceClock.FixAt(Start());
      SettingsStore& s = *rt->store;
      ReturningPlayer(s, false);
      rt->world.LoadScene(game::kMenuScene);
      Frames(*rt, 2);
      const int ready = 0;
      if (write(fds[1], &ready, sizeof ready) != sizeof ready) _exit(3);
      KillAtWrite(s, killWrite);
      // A claim every 25 hours: days 1 to 7, then 1 again.
      for (int claim = 1; claim <= kClaims; ++claim) {
        Tap(*rt, "Canvas/DailyReward/Window/Card/Claim");
        // Acknowledged before the prize is collected, so the claim itself must already be stored
        // when its tap returns.
        if (write(fds[1], &claim, sizeof claim) != sizeof claim) _exit(3);
        Tap(*rt, "Canvas/DailyReward/Window/Prize/Card/Collect");
        // The fixed clock moves only here, so claim c happens exactly 25 * (c - 1) hours after
        // Start(). The parent depends on that to recognise the stored time.
        rt->deviceClock.Advance(std::chrono::hours(25));
        Frames(*rt, 2);
        if (!rt->world.Find("Canvas/DailyReward/Window") ||
            !rt->world.Find("Canvas/DailyReward/Window")->activeInHierarchy())
          Tap(*rt, "Canvas/Safe/Area/Menu/DailyReward");
      }
      raise(SIGKILL);
    }
    close(fds[1]);
    int v = 0;
    const bool started = read(fds[0], &v, sizeof v) == sizeof v;
    if (started && delay >= 0) {
      usleep(static_cast<useconds_t>(delay * 1e6));
      kill(pid, SIGKILL);
    }
    while (read(fds[0], &v, sizeof v) == sizeof v) acks.push_back(v);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
      std::fprintf(stderr, "reward child ended with status %d\n", status);
      std::exit(1);
    }
    if (!started) continue;
    ++f.kills;
    engine::log::SetQuiet(true);
    auto store = SettingsStore::Open(file).store;
    engine::log::SetQuiet(false);
    // Which claim the stored time belongs to, and the coins all claims up to it pay.
    const std::string when = store->GetString("LastRewardTime");
    // Finds the claim by comparing the stored text with the exact time of each possible claim: a
    // time 50 hours after the start means claim 3. It stays 0 when no claim was stored.
    int claims = 0;
    for (int c = 1; c <= kClaims; ++c)
      if (when == engine::FormatRoundTripTime(Start() + std::chrono::hours(25) * (c - 1))) claims = c;
    if (!when.empty() && claims == 0) std::fprintf(stderr, "round %d: unknown claim time %s\n", r, when.c_str());
    int expected = 0;
    // All nine claims give 4550 for the full week plus 200 and 350, so 5100.
    for (int c = 1; c <= claims; ++c) expected += DayCoins((c - 1) % 7 + 1);
    ++f.acknowledged;  // the coins against the claims
    // Time, coins and last day must all tell of the same claim, so a store holding only some of a
    // claim's writes fails here. After 9 claims the last day is 8 % 7 + 1 = 2; with none it is 0.
    if (store->GetInt("TotalCoins") != expected || store->GetInt("LastReward") != (claims ? (claims - 1) % 7 + 1 : 0)) {
      ++f.lost;
      std::fprintf(stderr, "round %d torn: coins %d for %d claims (expected %d), last day %d\n", r,
                   store->GetInt("TotalCoins"), claims, expected, store->GetInt("LastReward"));
    }
    for (int a : acks) {
      ++f.acknowledged;
      // A stored claim newer than the last acknowledgement is fine, because the kill may fall
      // between the tap and the message.
      if (a > claims) ++f.lost;
    }
    ++f.killedIn[selfKill ? "at a store write" : "at a random time"];
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: store_kill play|recovery|purchase|reward ROUNDS DIR\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int rounds = std::atoi(argv[2]);
  const fs::path dir = argv[3];
  fs::create_directories(dir);
  // Set before any fork, so the children start with the log quiet as well; recoveries are expected
  // here and would otherwise fill the output.
  engine::log::SetQuiet(true);
  Figures f;
  if (mode == "play") f = Play(rounds, dir);
  else if (mode == "recovery") f = Recovery(rounds, dir);
  else if (mode == "purchase") f = Purchase(rounds, dir);
  else if (mode == "reward") f = Reward(rounds, dir);
  else return 2;
  Print(mode.c_str(), f);
  // Exit code 0 means nothing was lost or torn, 1 a loss or a failed child, and 2 wrong arguments
  // or a pipe that could not be made.
  return f.lost == 0 ? 0 : 1;
}
