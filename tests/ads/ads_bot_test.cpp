// End to end through the real binary: `onestroke --headless` spawned with an argument vector,
// spoken to line by line as a QA tool does, with the simulated ad network scripted by option and
// by command. What is checked is what the protocol promises: the toasts, log lines, analytics,
// hub events and completions in order, the "ads" state, the buttons.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; handing it to posix_spawn gives the bot the test's
// own environment.
extern char** environ;

namespace {

using Json = nlohmann::ordered_json;

// One running `onestroke --headless`, spoken to line by line.
class Bot {
 public:
  // Connects two pipes to the child's standard input and output, then blocks until its first line
  // arrives. That greeting is kept in `ready`, so a constructed Bot has already started up and can
  // take commands.
  explicit Bot(const std::vector<std::string>& extraArgs) {
    signal(SIGPIPE, SIG_IGN);  // a bot that died fails the write instead of killing the test
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {ONESTROKE_BINARY, "--headless"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so `args` must not grow or change from here
    // until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Runs in the child after the two dup2 actions, which have made the copies it needs. A
    // leftover copy of in[1] would keep the child's own input open after the test closes its end.
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // With the parent's copy of the write end gone, the bot's death shows up as end of file in
    // ReadLine instead of a 30 s timeout.
    close(out[1]);
    toBot_ = in[1];
    fromBot_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
    ready = ReadLine();
  }
  // Covers a test that leaves before Quit, as a failed ASSERT does: the child is killed and then
  // reaped, so no process stays behind.
  ~Bot() {
    if (toBot_ >= 0) close(toBot_);
    if (fromBot_ >= 0) close(fromBot_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would close the same descriptors and kill the same process a second time.
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // Strict turn-taking: one line out, one line back. The reply's events are also appended to
  // `events`, which grows over several commands until a test clears it, so a test chooses the span
  // its notes cover.
  Json Send(const Json& command) {
    const std::string line = command.dump() + "\n";
    if (write(toBot_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("write to the bot failed");
    Json reply = ReadLine();
    for (auto& e : reply.value("events", Json::array())) events.push_back(e);
    return reply;
  }
  // Returns the bot's exit code, or -1 when a signal ended it. Setting waited_ keeps the
  // destructor from signalling a process id that has been reaped and may belong to another
  // process.
  int Quit() {
    Send({{"cmd", "quit"}});
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  Json ready;
  std::vector<Json> events;

 private:
  // Returns the next whole line as JSON. Bytes read past the newline stay in buffer_ for the next
  // call.
  Json ReadLine() {
    std::string line;
    for (;;) {
      // Looked at before polling, because one read can bring several lines: waiting first could
      // time out on a line that is already here.
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return Json::parse(line);
      }
      pollfd p{fromBot_, POLLIN, 0};
      // The limit is for each wait, so a long reply that keeps arriving in pieces may take longer
      // in total.
      if (poll(&p, 1, 30000) <= 0) throw std::runtime_error("the bot did not answer in 30 s");
      char chunk[65536];
      const ssize_t n = read(fromBot_, chunk, sizeof chunk);
      if (n <= 0) throw std::runtime_error("the bot closed its output");
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int toBot_ = -1;
  int fromBot_ = -1;
  bool waited_ = false;
  std::string buffer_;
};

// What a tool follows, as short notes: toasts, the ad system's log lines, ad analytics, the
// hub's ad reports and completions, the ad network's calls and reports.
std::vector<std::string> Notes(const std::vector<Json>& events) {
  // The order of the events is kept, which Before relies on; whatever matches none of the kinds
  // below is dropped.
  std::vector<std::string> notes;
  for (const Json& e : events) {
    const std::string kind = e.value("kind", "");
    if (kind == "toast") notes.push_back("toast " + e["text"].get<std::string>());
    if (kind == "log") {
      const std::string text = e["text"];
      for (const char* line : {"Call Ads Sub", "Add callback True", "Add callback False"})
        if (text == line) notes.push_back(text);
    }
    // One service stands for all, so an event sent to several services gives one note and the
    // counts stay exact.
    if (kind == "analytics" && e["service"] == "first")
      notes.push_back("analytics " + e["name"].get<std::string>());
    if (kind == "hub" && e["event"] == "completion")
      notes.push_back("completion " + std::to_string(e["args"]["request"].get<int>()) + " " +
                      (e["args"]["result"].get<bool>() ? "true" : "false"));
    if (kind == "hub" && e["event"] == "OnLogEvent") {
      const std::string name = e["args"]["eventName"];
      // rfind from position 0 is a prefix test: "ad_rewarded_shohint" passes, while a name with
      // "ad_" further in does not.
      if (name.rfind("ad_", 0) == 0 || name == "hint_success:") notes.push_back("hub " + name);
    }
    // Calls to the network and reports from it share one form: the call "show" for the unit
    // "rewarded" gives "network show rewarded", and the report "rewarded" for the same unit gives
    // "network rewarded rewarded".
    if (kind == "ad_network")
      notes.push_back(std::string("network ") +
                      (e.contains("call") ? e["call"] : e["report"]).get<std::string>() +
                      (e.contains("unit") ? " " + e["unit"].get<std::string>() : ""));
  }
  return notes;
}

bool Has(const std::vector<std::string>& notes, const std::string& what) {
  return std::find(notes.begin(), notes.end(), what) != notes.end();
}
int Count(const std::vector<std::string>& notes, const std::string& what) {
  return static_cast<int>(std::count(notes.begin(), notes.end(), what));
}
// True when `a` comes before `b`.
bool Before(const std::vector<std::string>& notes, const std::string& a, const std::string& b) {
  auto ia = std::find(notes.begin(), notes.end(), a), ib = std::find(notes.begin(), notes.end(), b);
  // Compares first occurrences only. A missing note makes the result false, so a passing check
  // also proves that both are there.
  return ia != notes.end() && ib != notes.end() && ia < ib;
}

struct HintCase {
  const char* network;  // rewardedShow, or "no_fill"
  bool granted;
};

// Runs a fresh process for each outcome, taps the hint button and follows the request to its
// answer. Whatever the ad does, there must be exactly one answer, and the game must come back to
// its normal running state.
TEST(AdsBot, TheHintWithEachKindOfRewardedAd) {
  const HintCase cases[] = {{"watched", true},
                            {"closed_early", false},
                            {"late_reward", true},
                            {"show_fails", false},
                            {"no_fill", false}};
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.network);
    // A missing ad is a matter of loading, not of showing, so it is scripted by another key:
    // "rewarded=no_fill" against, for instance, "rewardedShow=watched".
    const std::string option = std::string(c.network) == "no_fill"
                                   ? "rewarded=no_fill"
                                   : std::string("rewardedShow=") + c.network;
    Bot bot({"--ad-network", option});
    ASSERT_TRUE(bot.ready["ok"]);
    bot.Send({{"cmd", "wait"}, {"seconds", 1}});
    EXPECT_EQ(bot.Send({{"cmd", "state"}})["ads"]["initialized"], true);
    // Drops the start-up events, so the counts below belong to the tap alone.
    bot.events.clear();
    EXPECT_TRUE(bot.Send({{"cmd", "tap"}, {"button", "hint"}})["clicked"]);
    const Json during = bot.Send({{"cmd", "state"}});
    // Without an ad there is no showing to wait for, so the button's state is left unchecked in
    // that case.
    if (std::string(c.network) != "no_fill") {
      EXPECT_FALSE(during["hud"]["hintInteractable"]) << "waiting for the answer";
    }
    bot.Send({{"cmd", "wait"}, {"seconds", 8}});
    const std::vector<std::string> notes = Notes(bot.events);
    const Json after = bot.Send({{"cmd", "state"}});
    EXPECT_TRUE(Has(notes, "Call Ads Sub"));
    if (std::string(c.network) == "no_fill") {
      EXPECT_TRUE(Has(notes, "toast Sorry! Ads failed to load!\n Check Internet Connection!"));
      EXPECT_FALSE(Has(notes, "toast Ads Break!"));
    } else {
      EXPECT_TRUE(Has(notes, "toast Ads Break!"));
      EXPECT_TRUE(Before(notes, "toast Ads Break!", "network show rewarded"));
    }
    EXPECT_EQ(Count(notes, c.granted ? "Add callback True" : "Add callback False"), 1);
    // Together with the line above this rules out a second answer of the other kind: the expected
    // one counts 1, so the other must count 0.
    EXPECT_EQ(Count(notes, "Add callback True") + Count(notes, "Add callback False"), 1);
    EXPECT_EQ(Has(notes, "hub ad_rewarded_shohint"), c.granted);
    EXPECT_EQ(Has(notes, "hub hint_success:"), c.granted);
    if (c.granted) {
      EXPECT_TRUE(Has(notes, "analytics rewarded_earn"));
    }
    // A grant uses up the offer and makes the markers fully visible; a refusal leaves the button
    // on screen for another try and the markers at alpha 0.
    EXPECT_EQ(after["hud"]["hintShown"], !c.granted);
    EXPECT_TRUE(after["hud"]["hintInteractable"]);
    for (const Json& m : after["markers"]) EXPECT_EQ(m["alpha"], c.granted ? 1.0 : 0.0);
    EXPECT_EQ(after["ads"]["breakOverlay"], false);
    EXPECT_EQ(after["ads"]["demoAd"], false);
    EXPECT_EQ(after["clock"]["timeScale"], 1.0);
    bot.Quit();
  }
}

TEST(AdsBot, TheMusicPausesForTheAdAndResumesAfterIt) {
  Bot bot({});
  bot.Send({{"cmd", "wait"}, {"seconds", 1}});
  bot.events.clear();
  bot.Send({{"cmd", "tap"}, {"button", "hint"}});
  bot.Send({{"cmd", "wait"}, {"seconds", 6}});
  std::vector<std::string> audio;
  for (const Json& e : bot.events)
    if (e.value("kind", "") == "audio" && e.contains("op")) audio.push_back(e["op"]);
  // Both must be found before the order is compared: with no resume its iterator would be end(),
  // and any pause would pass as earlier.
  EXPECT_NE(std::find(audio.begin(), audio.end(), "pause"), audio.end());
  EXPECT_NE(std::find(audio.begin(), audio.end(), "resume"), audio.end());
  EXPECT_LT(std::find(audio.begin(), audio.end(), "pause"),
            std::find(audio.begin(), audio.end(), "resume"));
}

// Draws the level in one stroke through the markers in their listed order, which must therefore be
// a valid solution. The positions are read once, before the pointer goes down.
void SolveLevel(Bot& bot) {
  const Json markers = bot.Send({{"cmd", "state"}})["markers"];
  double x = markers[0]["x"], y = markers[0]["y"];
  bot.Send({{"cmd", "down"}, {"x", x}, {"y", y}});
  for (std::size_t i = 1; i < markers.size(); ++i) {
    const double tx = markers[i]["x"], ty = markers[i]["y"];
    // Moves are at most 0.25 long: a distance of 1.1 gives ceil(4.4) = 5 moves of 0.22. The lower
    // bound of 1 sends a move even when two markers coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(tx - x, ty - y) / 0.25)));
    for (int k = 1; k <= steps; ++k)
      bot.Send({{"cmd", "move"}, {"x", x + (tx - x) * k / steps}, {"y", y + (ty - y) * k / steps}});
    x = tx;
    y = ty;
  }
  bot.Send({{"cmd", "up"}});
}

TEST(AdsBot, TheLevelEndInterstitialIsRefusedInsideTheInitialGapAndShownAfterIt) {
  Bot bot({"--pref", "game_level=3"});
  bot.events.clear();
  SolveLevel(bot);  // level 3 solved: the request is for level 4, 2 s into the run
  bot.Send({{"cmd", "wait"}, {"seconds", 2}});
  std::vector<std::string> notes = Notes(bot.events);
  EXPECT_FALSE(Has(notes, "toast Ads Break!")) << "inside the initial gap of 60 s";
  EXPECT_FALSE(Has(notes, "network show interstitial"));
  EXPECT_TRUE(bot.Send({{"cmd", "tap"}, {"button", "next"}})["clicked"]);
  // Together with the 2 s already waited, this takes the run past the 60 s gap.
  bot.Send({{"cmd", "wait"}, {"seconds", 60}});
  bot.events.clear();
  SolveLevel(bot);  // level 4 solved, past the gap: level 5 gets one
  // Short enough to stop while the ad is still open, so the state below is the one under the ad.
  const Json open = bot.Send({{"cmd", "wait"}, {"seconds", 1.5}});
  const Json state = bot.Send({{"cmd", "state"}});
  EXPECT_TRUE(state["ads"]["fullScreenOpen"]);
  EXPECT_TRUE(state["ads"]["demoAd"]);
  EXPECT_TRUE(state["ads"]["breakOverlay"]);
  EXPECT_EQ(state["clock"]["timeScale"], 0.0);
  EXPECT_FALSE(bot.Send({{"cmd", "tap"}, {"button", "next"}})["clicked"]) << "under the ad";
  // No command closes this ad: it has to end by itself within the 4 s, although the game's time
  // scale is 0.
  bot.Send({{"cmd", "wait"}, {"seconds", 4}});
  notes = Notes(bot.events);
  EXPECT_TRUE(Before(notes, "toast Ads Break!", "network show interstitial"));
  EXPECT_TRUE(Before(notes, "network opened interstitial", "network closed interstitial"));
  EXPECT_EQ(Count(notes, "network impression interstitial"), 1);
  // The level-end report belongs to a finished ad, so it must follow the close and not the
  // opening.
  EXPECT_TRUE(Before(notes, "network closed interstitial", "hub ad_interstitial_levelend"));
  EXPECT_TRUE(Has(notes, "analytics interstitial_closed"));
  EXPECT_EQ(Count(notes, "Add callback True"), 1);
  const Json after = bot.Send({{"cmd", "state"}});
  EXPECT_EQ(after["clock"]["timeScale"], 1.0);
  EXPECT_FALSE(after["ads"]["breakOverlay"]);
  EXPECT_TRUE(bot.Send({{"cmd", "tap"}, {"button", "next"}})["clicked"]);
}

// Follows three numbered requests through a network that at first never initializes and is then
// rescripted while the bot runs.
TEST(AdsBot, HubRequestsCountTheirCompletionsAndTheNetworkIsScriptedByCommand) {
  Bot bot({"--ad-network", "init=never"});
  Json state = bot.Send({{"cmd", "state"}})["ads"];
  EXPECT_EQ(state["initialized"], false);
  EXPECT_EQ(state["serviceStarts"], 1);

  // The lowest int32 value, sent as a double, must still get a normal refusal. The notes come from
  // this reply alone, so the answer arrives with the command, without a wait, and with no toast
  // beside it.
  const Json refused =
      bot.Send({{"cmd", "hub"}, {"raise", "LevelEndAdsShow"}, {"level", -2147483648.0}});
  EXPECT_EQ(refused["request"], 1);
  EXPECT_EQ(Notes(refused["events"].get<std::vector<Json>>()),
            std::vector<std::string>{"completion 1 false"});

  // One unknown key is enough to fail the command, even beside a valid one, and the error has to
  // name it.
  const Json bad = bot.Send({{"cmd", "ad_network"}, {"init", "now"}, {"bogus", 1}});
  EXPECT_FALSE(bad["ok"]);
  EXPECT_NE(bad["error"].get<std::string>().find("bogus"), std::string::npos);
  const Json badValue = bot.Send({{"cmd", "ad_network"}, {"rewardedShow", "sometimes"}});
  EXPECT_FALSE(badValue["ok"]);
  EXPECT_NE(badValue["error"].get<std::string>().find("sometimes"), std::string::npos);

  // "player" leaves the closing to the ad_close button tapped below, which the test may press only
  // once openSeconds have passed.
  EXPECT_TRUE(bot.Send({{"cmd", "ad_network"},
                        {"init", "now"},
                        {"rewardedShow", "player"},
                        {"openSeconds", 2}})["ok"]);
  bot.Send({{"cmd", "wait"}, {"seconds", 31}});  // the recovery start call may come now
  const Json first = bot.Send(
      {{"cmd", "hub"}, {"raise", "ShowAds"}, {"adsType", "REWARDED"}, {"placement", "ShoHint"}});
  EXPECT_EQ(first["request"], 2);
  bot.Send({{"cmd", "wait"}, {"seconds", 1}});
  // Up from 1 at the start of the test. How request 2 itself ends is not checked.
  EXPECT_EQ(bot.Send({{"cmd", "state"}})["ads"]["serviceStarts"], 2);
  bot.events.clear();
  const Json second = bot.Send(
      {{"cmd", "hub"}, {"raise", "ShowAds"}, {"adsType", "REWARDED"}, {"placement", "ShoHint"}});
  EXPECT_EQ(second["request"], 3);
  bot.Send({{"cmd", "wait"}, {"seconds", 1.2}});
  EXPECT_TRUE(bot.Send({{"cmd", "state"}})["ads"]["demoAd"]);
  bot.Send({{"cmd", "wait"}, {"seconds", 2}});  // the countdown of 2 s has run out
  EXPECT_TRUE(bot.Send({{"cmd", "tap"}, {"button", "ad_close"}})["clicked"]);
  EXPECT_FALSE(bot.Send({{"cmd", "tap"}, {"button", "ad_close"}})["clicked"]) << "gone";
  bot.Send({{"cmd", "wait"}, {"seconds", 2}});
  const std::vector<std::string> notes = Notes(bot.events);
  // The double tap on the close button must not produce a second completion, nor a refusal after
  // the grant.
  EXPECT_EQ(Count(notes, "completion 3 true"), 1);
  EXPECT_EQ(Count(notes, "completion 3 false"), 0);
  EXPECT_TRUE(Before(notes, "network rewarded rewarded", "network closed rewarded"));
  EXPECT_TRUE(Has(notes, "hub ad_rewarded_shohint"));
}

}  // namespace
