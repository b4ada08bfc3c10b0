/*
 * Drives the daily reward window through the menu scene: which day is on offer, what a claim pays
 * and writes to the store, and when the next day opens. A case fills the store, loads the menu,
 * then checks labels, stored values and log lines; the store comes first because the offer is
 * worked out from it. Time comes from the runtime's device clock, which a case moves with Advance.
 * The last three cases give the timer a list of time servers instead, answered by a small HTTP
 * server on its own thread, and set that list after the scene is built but before it starts.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <thread>

#include "engine/platform/iso_time.h"
#include "game/frontend/daily_rewards.h"
#include "game/frontend/daily_rewards_interface.h"
#include "tests/game/frontend_fixture.h"

using namespace game;
using testing_support::At;
using testing_support::FrontendTest;

namespace {

// A one-answer-per-connection HTTP server on the loopback interface, on a port the
// system picks; each request gets `body` (or a 500 while `failFirst` requests remain).
// A body that starts with "HTTP/" is sent as the whole reply.
class LocalTimeServer {
public:
  // The socket listens before the thread starts, so a client that connects as soon as the
  // constructor returns waits in the backlog instead of being refused. The thread comes last
  // because Serve uses the descriptor and the counters.
  explicit LocalTimeServer(std::string body, int failFirst = 0) : body_(std::move(body)), failLeft_(failFirst) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 8);
    socklen_t len = sizeof a;
    // With port 0 the number is known only after bind, so it is read back here for address().
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalTimeServer() {
    stop_ = true;
    // shutdown wakes a thread blocked in accept, which then fails and lets Serve return. Without
    // it the join below could wait forever, and without the join the destructor of a running
    // std::thread would end the program.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/time"; }
  int requests() const { return requests_; }

private:
  void Serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      // One read is enough: the request's text is not looked at, so whatever path is asked gets
      // the same answer.
      char buf[2048];
      (void)!read(c, buf, sizeof buf);
      // Counted before the reply is written, so a client that holds its answer finds that request
      // already in requests().
      ++requests_;
      bool fail = failLeft_ > 0;
      if (fail) --failLeft_;
      // With failFirst = 2, requests one and two get the 500 and the third gets the body. The
      // rfind from position 0 is a starts-with test.
      std::string reply = fail ? "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                          : body_.rfind("HTTP/", 0) == 0 ? body_
                               : "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                     std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
      (void)!write(c, reply.data(), reply.size());
      close(c);
    }
  }
  std::string body_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> failLeft_;
  // Atomic because the test's thread reads the count while Serve adds to it; stop_ crosses the
  // threads the other way.
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class DailyRewardTest : public FrontendTest {
protected:
  DailyRewards& Timer() { return Get<DailyRewards>("Canvas/DailyReward"); }
  DailyRewardsInterface& Window() { return Get<DailyRewardsInterface>("Canvas/DailyReward"); }
  // Writes the store as a claim of `day` at `when` would have left it, so it has to run before the
  // menu loads. The key spelled "FirestTimeCheckReward" is the one the menu itself sets on a fresh
  // install; a corrected spelling here would no longer match.
  void ClaimedDay(int day, engine::CalendarTime when) {
    ReturningPlayer();
    store().SetInt("LastReward", day);
    store().SetString("LastRewardTime", engine::FormatRoundTripTime(when));
    store().SetInt("FirestTimeCheckReward", 1);
  }
  void Claim() { Tap(std::string(kWindow) + "/Card/Claim"); }
  // The network clock answers from its worker thread: wait for the answer, however slow
  // a busy machine makes it (the bound, minutes, only stops a hang).
  void WaitForTime() {
    // Each turn sleeps at least 1 ms, so the bound is 200 s or more. Running out of turns does not
    // fail the test by itself, which is why callers check timeState() right after.
    for (int i = 0; i < 200000 && Timer().timeState() == DailyRewards::TimeState::Waiting; ++i) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Counts failed attempts of one server by the start of the line, so the reason that follows
  // "Error:" does not matter.
  int ErrorLines(const std::string& server) {
    int n = 0;
    for (const auto& line : logLines)
      if (line.rfind("Error Loading Cloud Clock: " + server + " Error:", 0) == 0) ++n;
    return n;
  }
};

TEST_F(DailyRewardTest, FreshInstallOffersDayOneAndShowsTheTutorialOnce) {
  store().SetInt("FirstTimePrivacy", 1);
  LoadMenu();
  EXPECT_TRUE(Active(kWindow));
  EXPECT_EQ(Timer().availableReward, 1);
  EXPECT_TRUE(Active(std::string(kWindow) + "/Card/Tutorial"));
  EXPECT_EQ(store().GetInt("FirestTimeCheckReward"), 1);
  EXPECT_EQ(Label(std::string(kWindow) + "/Card/TimeDue"), "Claim your reward!!");
  EXPECT_TRUE(Active(std::string(kWindow) + "/Card/Claim"));
  EXPECT_FALSE(Active(std::string(kWindow) + "/Card/Close"));
}

TEST_F(DailyRewardTest, ClaimingDayOnePaysCountsAndStartsTheCountdown) {
  store().SetInt("FirstTimePrivacy", 1);
  store().SetInt("TotalCoins", 40);
  LoadMenu();
  Claim();
  // 40 coins at the start plus 200 for day one.
  EXPECT_EQ(store().GetInt("TotalCoins"), 240);
  EXPECT_EQ(Label(kCoins), "240");
  EXPECT_EQ(store().GetInt("LastReward"), 1);
  EXPECT_EQ(store().GetString("LastRewardTime"), "2026-12-23T12:00:00.0000000+00:00");
  EXPECT_EQ(store().GetInt("Dayz"), 1);
  EXPECT_FALSE(Active(std::string(kWindow) + "/Card/Claim"));
  EXPECT_TRUE(Active(std::string(kWindow) + "/Card/Close"));
  EXPECT_TRUE(Active(std::string(kWindow) + "/Card/DayFrames/Frame1/Claimed"));
  EXPECT_EQ(Label(std::string(kWindow) + "/Prize/Card/Text"), "You got 200 Coins!");
  // One second into the 24 hours leaves 23:59:59; the check also takes one second less.
  rt->deviceClock.Advance(std::chrono::seconds(1));  // the clock moves on
  Frames(1);
  std::string due = Label(std::string(kWindow) + "/Card/TimeDue");
  EXPECT_TRUE(due == "Come back in 23:59:59 for your next reward" || due == "Come back in 23:59:58 for your next reward")
      << due;
  // The prize counter: 10 a step, one step each 0.05 s, 200 coins in a second.
  Run(0.85, 0.01);
  // After 0.85 s about 17 of the 20 steps are done, some 170 coins; the next 0.2 s carries the
  // counter past the full second.
  EXPECT_NE(Label(std::string(kWindow) + "/Prize/Card/Counter/Count"), "200");
  Run(0.2, 0.01);
  EXPECT_EQ(Label(std::string(kWindow) + "/Prize/Card/Counter/Count"), "200");
  EXPECT_FALSE(Active(std::string(kWindow) + "/Prize/Card/Counter/Coin"));
  Tap(std::string(kWindow) + "/Prize/Card/Collect");
  EXPECT_FALSE(Active(kWindow));
}

TEST_F(DailyRewardTest, ADayOpensAfterTwentyFourHoursAndAMissedDayStartsOver) {
  struct Case {
    int hoursAfterDayThree;
    int available;
  };
  // A device clock before the last claim opens nothing, however far back it is set.
  const Case cases[] = {{23, 0}, {24, 4}, {30, 4}, {47, 4}, {48, 1}, {50, 1}, {-1, 0}, {-25, 0}, {-30, 0}, {-50, 0}};
  // The next day is open from 24 h up to, but not including, 48 h; from 48 h the cycle is back at
  // day 1. A negative number puts the claim ahead of the device clock: at -25 and -30 a comparison
  // by distance alone would open day 4, and at -50 it would start over.
  for (const Case& c : cases) {
    ClaimedDay(3, At(2026, 12, 23) - std::chrono::hours(c.hoursAfterDayThree));
    LoadMenu();
    EXPECT_EQ(Timer().availableReward, c.available) << c.hoursAfterDayThree << " h";
    EXPECT_EQ(Active(kWindow), c.available > 0) << c.hoursAfterDayThree << " h";
  }
}

TEST_F(DailyRewardTest, MovingTheClockBackAndForthPaysOnlyTheDaysThatPassed) {
  store().SetInt("FirstTimePrivacy", 1);
  LoadMenu();
  Claim();  // day 1 at the device's time
  ASSERT_EQ(store().GetInt("LastReward"), 1);
  // Back 25 h, forward 25 h, six times over, reopening the menu each time: the clock
  // never gets a day past the claim, so nothing more is paid.
  for (int i = 0; i < 6; ++i) {
    rt->deviceClock.Advance(i % 2 == 0 ? -std::chrono::hours(25) : std::chrono::hours(25));
    LoadMenu();
    EXPECT_EQ(Timer().availableReward, 0) << i;
    // Claims whatever is offered, so a day opened by mistake would also show in the totals below.
    if (Timer().availableReward > 0) Claim();
  }
  EXPECT_EQ(store().GetInt("LastReward"), 1);
  EXPECT_EQ(store().GetInt("TotalCoins"), 200);
}

TEST_F(DailyRewardTest, AClockBeforeTheLastClaimCountsDownTheHoursPart) {
  // Claimed 25 h after the device's time: 49 h to the next day, shown as its hours part.
  ClaimedDay(2, At(2026, 12, 23) + std::chrono::hours(25));
  LoadMenu();
  EXPECT_EQ(Timer().availableReward, 0);
  EXPECT_EQ(Label(std::string(kWindow) + "/Card/TimeDue"), "Come back in 01:00:00 for your next reward");
  // 49 h is two days and one hour: the label shows 01:00:00, while GetTimeDifference keeps the
  // whole span.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::hours>(Timer().GetTimeDifference()).count(), 49);
}

TEST_F(DailyRewardTest, TheCountdownOpensTheNextDayWhenItRunsOut) {
  ClaimedDay(2, At(2026, 12, 23) - std::chrono::hours(23) - std::chrono::minutes(59) - std::chrono::seconds(58));
  LoadMenu();
  EXPECT_EQ(Label(std::string(kWindow) + "/Card/TimeDue"), "Come back in 00:00:02 for your next reward");
  // Two seconds were left and three pass. The menu is not loaded again, so the running frames
  // alone have to open day 3.
  rt->deviceClock.Advance(std::chrono::seconds(3));
  Frames(2);
  EXPECT_EQ(Timer().availableReward, 3);
  EXPECT_EQ(Label(std::string(kWindow) + "/Card/TimeDue"), "Claim your reward!!");
}

TEST_F(DailyRewardTest, APrizeOnAFullPurseStopsAtTheIntMaximum) {
  store().SetInt("FirstTimePrivacy", 1);
  // The 200 coins would go 150 past the largest int, so the sum has to stop at the limit instead
  // of wrapping.
  store().SetInt("TotalCoins", std::numeric_limits<int>::max() - 50);
  LoadMenu();
  Claim();
  EXPECT_EQ(store().GetInt("TotalCoins"), std::numeric_limits<int>::max());
  EXPECT_EQ(Label(kCoins), std::to_string(std::numeric_limits<int>::max()));
}

TEST_F(DailyRewardTest, DaySevenPaysAThousandAndStartsANewCycle) {
  // Claimed exactly 24 h before the device's time, the earliest moment day 7 opens.
  ClaimedDay(6, At(2026, 12, 22));
  store().SetInt("Dayz", 6);
  LoadMenu();
  ASSERT_EQ(Timer().availableReward, 7);
  Claim();
  EXPECT_EQ(store().GetInt("TotalCoins"), 1000);
  // The seventh claim brings the count back to 0 rather than to 7, and the next offer is day 1
  // again.
  EXPECT_EQ(store().GetInt("Dayz"), 0);
  rt->deviceClock.Advance(std::chrono::hours(25));
  LoadMenu();
  EXPECT_EQ(Timer().availableReward, 1);
}

TEST_F(DailyRewardTest, ACycleStartedOverAfterAMissedDayClearsTheOldMarks) {
  ClaimedDay(3, At(2026, 12, 23) - std::chrono::hours(50));
  store().SetInt("Dayz", 3);
  LoadMenu();
  ASSERT_EQ(Timer().availableReward, 1);
  // Checked before the claim: loading the menu already clears the count and the marks, since 50 h
  // is past the 48 h limit.
  EXPECT_EQ(store().GetInt("Dayz"), 0);
  for (int d = 1; d <= 7; ++d)
    EXPECT_FALSE(Active(std::string(kWindow) + "/Card/DayFrames/Frame" + std::to_string(d) + "/Claimed")) << d;
  Claim();
  EXPECT_EQ(store().GetInt("Dayz"), 1);
  EXPECT_TRUE(Active(std::string(kWindow) + "/Card/DayFrames/Frame1/Claimed"));
  EXPECT_FALSE(Active(std::string(kWindow) + "/Card/DayFrames/Frame2/Claimed"));
}

TEST_F(DailyRewardTest, ASecondClaimIsRefusedAndChangesNothing) {
  store().SetInt("FirstTimePrivacy", 1);
  LoadMenu();
  Claim();
  int coins = store().GetInt("TotalCoins");
  std::string time = store().GetString("LastRewardTime");
  // The Claim button is hidden after the first claim, so the second one calls the timer directly.
  Timer().ClaimPrize();
  EXPECT_TRUE(LogHas("Error! The player is trying to claim the same reward twice."));
  EXPECT_EQ(store().GetInt("TotalCoins"), coins);
  EXPECT_EQ(store().GetString("LastRewardTime"), time);
  EXPECT_EQ(store().GetInt("LastReward"), 1);
}

TEST_F(DailyRewardTest, AnUnreadableClaimTimeCountsAsADayAgoAndIsRepairedByTheNextClaim) {
  // The stored form has exactly seven digits after the seconds. These are a plain word, a time
  // with no fraction and one with eight digits; each is read as a claim a day ago, so day 3 is
  // offered after day 2.
  for (const char* bad : {"yesterday", "2026-12-22T12:00:00+00:00", "2026-12-22T12:00:00.12345678+00:00"}) {
    ClaimedDay(2, At(2026, 12, 22));
    store().SetString("LastRewardTime", bad);
    LoadMenu();
    EXPECT_EQ(Timer().availableReward, 3) << bad;
    EXPECT_TRUE(LogHas("LastRewardTime holds '" + std::string(bad) + "'")) << bad;
    EXPECT_EQ(store().GetString("LastRewardTime"), bad);  // kept until a claim replaces it
    Claim();
    EXPECT_EQ(store().GetString("LastRewardTime"), "2026-12-23T12:00:00.0000000+00:00");
    EXPECT_EQ(store().GetInt("LastReward"), 3);
  }
}

TEST_F(DailyRewardTest, AHugeUnreadableClaimTimeIsLoggedShort) {
  // 3 << 20 is 3145728 bytes, the size the shortened log line has to name.
  const std::string huge(3 << 20, '7');
  ClaimedDay(2, At(2026, 12, 22));
  store().SetString("LastRewardTime", huge);
  LoadMenu();
  LoadMenu();
  int lines = 0;
  for (const auto& line : logLines) {
    if (line.rfind("LastRewardTime holds '", 0) != 0) continue;
    ++lines;
    EXPECT_LT(line.size(), 400u);
    EXPECT_NE(line.find("... (3145728 bytes)"), std::string::npos);
  }
  // The loop above checks nothing if no such line was logged, so at least one is required.
  EXPECT_GE(lines, 1);
}

TEST_F(DailyRewardTest, NetworkClockAsksServersInOrderWithBoundedAttempts) {
  // The body ends in a newline that the format "%FT%T%Ez" does not have, and the answer must still
  // be accepted.
  LocalTimeServer server("2026-12-25T12:00:00+00:00\n", 2);
  ClaimedDay(1, At(2026, 12, 24, 6));  // 30 h before the network's time, 18 h after the device's
  world().LoadScene(kMenuScene);
  Frames(1);  // built, not started yet
  // Nothing listens on port 1, so the first server uses up its three attempts before the second is
  // asked. That one fails twice and answers on its third and last attempt.
  Timer().timeServers = {{"closed", "http://127.0.0.1:1/time", "%FT%T%Ez"}, {"local", server.address(), "%FT%T%Ez"}};
  Timer().attemptsPerServer = 3;
  WaitForTime();
  EXPECT_EQ(Timer().timeState(), DailyRewards::TimeState::Ready);
  EXPECT_EQ(server.requests(), 3);  // two failures, then the answer
  EXPECT_EQ(ErrorLines("closed"), 3);
  EXPECT_EQ(ErrorLines("local"), 2);
  // Day 2 shows that the network's time decides: by the device clock the claim lies 18 h ahead and
  // nothing would open.
  EXPECT_EQ(Timer().availableReward, 2);
  EXPECT_TRUE(Active(kWindow));
  // The network time runs on with the device clock.
  rt->deviceClock.Advance(std::chrono::hours(1));
  Frames(1);
  // Sixteen characters reach as far as the minutes, so a few seconds spent in frames do not upset
  // the check.
  EXPECT_EQ(engine::FormatRoundTripTime(Timer().now).substr(0, 16), "2026-12-25T13:00");
}

TEST_F(DailyRewardTest, NetworkTimeComesOverHttpsOnly) {
  // Plain http off this machine is refused before anything is sent; a redirect to plain
  // http is not followed; a server's bytes reach the log escaped, on one line.
  LocalTimeServer redirect("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/time\r\nContent-Length: 0\r\n"
                           "Connection: close\r\n\r\n");
  LocalTimeServer forged("not a time\nerror: forged line");
  store().SetInt("FirstTimePrivacy", 1);
  world().LoadScene(kMenuScene);
  Frames(1);
  Timer().timeServers = {{"plain", "http://time.example.com/now", "%FT%T%Ez"},
                         {"redirect", redirect.address(), "%FT%T%Ez"},
                         {"forged", forged.address(), "%FT%T%Ez"}};
  // One attempt each, so each server leaves a single error to look for.
  Timer().attemptsPerServer = 1;
  WaitForTime();
  EXPECT_EQ(Timer().timeState(), DailyRewards::TimeState::Failed);
  // The loopback servers are plain http too and do get asked, so the refusal depends on the host
  // and not on the scheme alone.
  EXPECT_TRUE(LogHas("Error Loading Cloud Clock: plain Error:not an https address: 'http://time.example.com/now'"));
  EXPECT_EQ(ErrorLines("redirect"), 1);
  EXPECT_EQ(redirect.requests(), 1);
  EXPECT_FALSE(LogHas("Error Loading Cloud Clock: redirect Error:Couldn't connect"));  // never went to port 1
  // The newline in the answer must appear as the four characters \x0a; written raw, it would start
  // a line that looks like a separate log entry.
  EXPECT_TRUE(LogHas("answer 'not a time\\x0aerror: forged line'"));
  for (const auto& line : logLines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_FALSE(Active(kWindow));
}

TEST_F(DailyRewardTest, NoNetworkTimeKeepsTheWindowShut) {
  LocalTimeServer server("not a time at all");
  store().SetInt("FirstTimePrivacy", 1);
  world().LoadScene(kMenuScene);
  Frames(1);  // built, not started yet
  Timer().timeServers = {{"local", server.address(), "%FT%T%Ez"}};
  Timer().attemptsPerServer = 2;
  WaitForTime();
  EXPECT_EQ(Timer().timeState(), DailyRewards::TimeState::Failed);
  // A 200 reply whose text does not parse counts as a failed attempt like a 500, so both attempts
  // are used and logged.
  EXPECT_EQ(ErrorLines("local"), 2);
  EXPECT_TRUE(LogHas("does not match the format"));
  EXPECT_FALSE(Active(kWindow));
  EXPECT_EQ(Timer().availableReward, 0);
}

}  // namespace
