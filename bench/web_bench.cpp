// The web player's targets, in headless Chromium: the demo's page size
// (target <= 1.5 MB), the first frame after load (<= 300 ms, the median of
// several loads), the CPU the browser uses while the show waits (<= 1 % of
// a core), and how long each of the 37 effects lasts on the page, from its
// first picture to the page's next wait for the viewer, against its nominal
// time (the same show headless, whose virtual clock moves only at the
// waits; target within 1 %), with the time from the key to the first
// picture beside it.
//
//   build/textshow_bench_web [loads] [passes]   (first-frame loads, 7; passes of the effects, 3)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/cli.h"
#include "app/demo.h"
#include "app/web_page.h"
#include "app/web_player_files.h"
#include "bench_show.h"
#include "../tests/browser_support.h"

namespace {

using textshow::testing::Browser;
using textshow::testing::Evaluate;

// CPU seconds (user + system) of the process and all its descendants.
double TreeCpuSeconds(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parents;
  std::vector<std::pair<pid_t, double>> cpu;
  long ticks = sysconf(_SC_CLK_TCK);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream in(entry.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    std::string skip;
    for (int i = 0; i < 9; ++i) rest >> skip;
    double utime = 0, stime = 0;
    rest >> utime >> stime;
    pid_t pid = static_cast<pid_t>(std::stol(name));
    parents.emplace_back(pid, static_cast<pid_t>(ppid));
    cpu.emplace_back(pid, (utime + stime) / static_cast<double>(ticks));
  }
  std::vector<pid_t> tree = {root};
  for (bool grew = true; grew;) {
    grew = false;
    for (auto [pid, ppid] : parents)
      if (std::find(tree.begin(), tree.end(), ppid) != tree.end() &&
          std::find(tree.begin(), tree.end(), pid) == tree.end()) {
        tree.push_back(pid);
        grew = true;
      }
  }
  double sum = 0;
  for (auto [pid, seconds] : cpu)
    if (std::find(tree.begin(), tree.end(), pid) != tree.end()) sum += seconds;
  return sum;
}

double Number(Browser& b, const std::string& expression) {
  std::string error;
  auto v = Evaluate(b, expression, error);
  if (!v || v->type != textshow::testing::Json::Type::Number) {
    std::fprintf(stderr, "%s: %s\n", expression.c_str(), error.c_str());
    return NAN;
  }
  return v->number;
}

// The seconds of work the page's main thread has done (TaskDuration).
double TaskSeconds(Browser& b) {
  std::string error;
  auto metrics = textshow::testing::BrowserCall(b, "Performance.getMetrics", "{}", error);
  if (metrics)
    if (const textshow::testing::Json* list = metrics->Get("metrics"))
      for (const textshow::testing::Json& m : list->items)
        if (const auto* name = m.Get("name"); name && name->string == "TaskDuration") return m.Get("value")->number;
  std::fprintf(stderr, "TaskDuration: %s\n", error.c_str());
  return NAN;
}

bool Open(Browser& b, const std::string& page, const char* flags) {
  std::string error;
  std::string url = "file://" + page + "#" + flags;
  if (!textshow::testing::BrowserCall(b, "Page.navigate", "{\"url\": " + textshow::testing::JsonQuote(url) + "}",
                                      error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

std::vector<double> TraceWaitTimes(const std::string& trace) {
  std::vector<double> times;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.find("\"text\": \"WAIT\"") == std::string::npos && line.find("\"text\": \"PAUSE\"") == std::string::npos)
      continue;
    times.push_back(std::stod(line.substr(line.find("\"t\": ") + 5)));
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  int loads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  if (textshow::EmbeddedWebPlayer().playerWasm.empty()) {
    std::fprintf(stderr, "this textshow was built without the web player\n");
    return 1;
  }
  if (textshow::testing::FindChromium().empty()) {
    std::fprintf(stderr, "no chromium\n");
    return 1;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "textshow-web-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  std::filesystem::path dir = tmpl;
  int failures = 0;

  // The demo's page.
  textshow::DemoFolder demo;
  std::string error;
  if (!textshow::MakeDemoFolder(demo, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::ostringstream err;
  textshow::WebPageOptions o;
  o.carrier = demo.path + "/" + textshow::kDemoCarrier;
  o.output = (dir / "demo.html").string();
  if (textshow::WriteWebPage(o, err) != 0) {
    std::fprintf(stderr, "%s", err.str().c_str());
    return 1;
  }
  double size = static_cast<double>(std::filesystem::file_size(o.output));
  bool sizeOk = size <= 1.5e6;
  failures += !sizeOk;
  std::printf("demo page: %.0f bytes (%.2f MB; target <= 1.5 MB) %s\n", size, size / 1e6, sizeOk ? "ok" : "OVER");

  Browser b;
  if (!textshow::testing::StartBrowser(b, error) ||
      !textshow::testing::BrowserCall(b, "Performance.enable", "{}", error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  // The first frame, load after load: from the page's navigation start and
  // from the end of its load.
  std::vector<double> fromStart, fromLoad;
  for (int i = 0; i < loads; ++i) {
    // An empty page between the loads: the same address again would only
    // move to its fragment, not load the page.
    if (!textshow::testing::BrowserCall(b, "Page.navigate", "{\"url\": \"about:blank\"}", error) ||
        !textshow::testing::WaitUntilTrue(b, "location.href === 'about:blank'", std::chrono::seconds(30), error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    if (!Open(b, o.output, "test") ||
        !textshow::testing::WaitUntilTrue(
            b, "window.textshowPage && textshowPage.state().firstFrameMs >= 0 && "
               "performance.getEntriesByType('navigation')[0].loadEventEnd > 0",
            std::chrono::seconds(30), error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    double first = Number(b, "textshowPage.state().firstFrameMs");
    double loaded = Number(b, "performance.getEntriesByType('navigation')[0].responseEnd");
    fromStart.push_back(first);
    fromLoad.push_back(first - loaded);
  }
  std::sort(fromStart.begin(), fromStart.end());
  std::sort(fromLoad.begin(), fromLoad.end());
  double medianLoad = fromLoad[fromLoad.size() / 2];
  bool firstOk = medianLoad <= 300;
  failures += !firstOk;
  std::printf("first frame: %.1f ms after the page's file was read (median of %d; %.1f to %.1f), %.1f ms after "
              "navigation began; target <= 300 ms %s\n",
              medianLoad, loads, fromLoad.front(), fromLoad.back(), fromStart[fromStart.size() / 2],
              firstOk ? "ok" : "OVER");

  // The effects, each started by a key at a WAIT and timed to the next
  // WAIT, then a PAUSE that is left waiting to measure the CPU.
  std::filesystem::path effects = dir / "effects";
  std::filesystem::create_directories(effects);
  std::string script;
  for (int n = 1; n <= bench::kEffects; ++n)
    script += "WAIT\r\nLOAD " + std::string(n % 2 ? "A" : "B") + ".SCR " + std::to_string(n) + "\r\n";
  script += "PAUSE\r\n";
  bench::WriteFile(effects / "A.SCR", bench::ScreenFile(false, true));
  bench::WriteFile(effects / "B.SCR", bench::ScreenFile(true, true));
  std::vector<uint8_t> carrier = textshow::PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  bench::WriteFile(effects / "SHOW.EXE", std::string(carrier.begin(), carrier.end()));
  std::string keys;
  for (int n = 1; n <= bench::kEffects; ++n) keys += (n > 1 ? ",Space" : "Space");
  std::ostringstream out, herr;
  std::string trace = (dir / "trace.jsonl").string();
  textshow::RunTextshow({"--headless", (effects / "SHOW.EXE").string(), "--seed", "1", "--keys", keys, "--trace", trace},
                        out, herr, false);
  std::ifstream traceIn(trace);
  std::stringstream traceText;
  traceText << traceIn.rdbuf();
  std::vector<double> nominal = TraceWaitTimes(traceText.str());
  textshow::WebPageOptions eo;
  eo.carrier = (effects / "SHOW.EXE").string();
  eo.output = (dir / "effects.html").string();
  if (textshow::WriteWebPage(eo, err) != 0) {
    std::fprintf(stderr, "%s", err.str().c_str());
    return 1;
  }
  // Pass after pass of the effects page: each effect from its first
  // picture (the moment the show presented it, which is when its first
  // step's wait began) to the next wait for the viewer, against the sum of
  // its steps' waits; and, for what the viewer feels, the time from the key
  // before it (the key's wait ending, the LOAD reading and decoding its
  // screen file) to that picture. The median of the passes is judged, since
  // one pass on a loaded machine can lose the browser for tens of
  // milliseconds.
  std::vector<std::vector<double>> times(bench::kEffects + 1), fromKey(bench::kEffects + 1);
  std::vector<double> latencies;
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0 && (!textshow::testing::BrowserCall(b, "Page.navigate", "{\"url\": \"about:blank\"}", error) ||
                     !textshow::testing::WaitUntilTrue(b, "location.href === 'about:blank'", std::chrono::seconds(30),
                                                       error))) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    if (!Open(b, eo.output, "test")) return 1;
    for (int n = 1; n <= bench::kEffects; ++n) {
      std::string waiting =
          "textshowPage.state().waitingForViewer && textshowPage.state().viewerWaits >= " + std::to_string(n);
      bool waited = textshow::testing::WaitUntilTrue(b, waiting, std::chrono::seconds(60), error);
      // A key that came within 50 ms of the last step's deadline would let
      // the next effect's steps chain on from it, as a viewer's key never
      // does.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      if (!waited || !textshow::testing::PressKey(b, " ", "Space", " ", 32, error)) {
        std::fprintf(stderr, "effect %d: %s\n", n, error.c_str());
        return 1;
      }
    }
    std::string last = "textshowPage.state().waitingForViewer && textshowPage.state().viewerWaits >= " +
                       std::to_string(bench::kEffects + 1);
    if (!textshow::testing::WaitUntilTrue(b, last, std::chrono::seconds(60), error)) {
      std::fprintf(stderr, "the PAUSE: %s\n", error.c_str());
      return 1;
    }
    for (int n = 1; n <= bench::kEffects && static_cast<size_t>(n) < nominal.size(); ++n) {
      std::string i = std::to_string(n - 1);
      double end = Number(b, "textshowPage.state().viewerWaitTimes[" + std::to_string(n) + "]");
      double key = Number(b, "textshowPage.state().viewerWakeTimes[" + i + "]");
      double first = Number(b, "textshowPage.state().firstPresentTimes[" + i + "]");
      times[static_cast<size_t>(n)].push_back(end - first);
      fromKey[static_cast<size_t>(n)].push_back(end - key);
      latencies.push_back(first - key);
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[v.size() / 2];
  };
  int worst = 0;
  double worstError = 0;
  int over = 0;
  int overInSomePass = 0;
  for (int n = 1; n <= bench::kEffects && static_cast<size_t>(n) < nominal.size(); ++n) {
    double want = nominal[static_cast<size_t>(n)] - nominal[static_cast<size_t>(n - 1)];
    const std::vector<double>& t = times[static_cast<size_t>(n)];
    double got = median(t), keyed = median(fromKey[static_cast<size_t>(n)]);
    if (want <= 0) {
      std::printf("effect %2d: %8.1f ms from the key on the page, no waits (its drawing only)\n", n, keyed);
      continue;
    }
    double e = (got - want) / want * 100;
    double most = (*std::max_element(t.begin(), t.end()) - want) / want * 100;
    bool ok = std::fabs(e) <= 1;
    over += !ok;
    overInSomePass += most > 1;
    std::printf("effect %2d: %8.1f ms on the page, nominal %8.1f ms, %+6.2f %%%s (passes up to %+6.2f %%); "
                "%+6.2f %% from the key\n",
                n, got, want, e, ok ? "" : "  OVER", most, (keyed - want) / want * 100);
    if (std::fabs(e) > std::fabs(worstError)) {
      worstError = e;
      worst = n;
    }
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("from the key to the effect's first picture: median %.1f ms, %.1f to %.1f ms\n",
              latencies[latencies.size() / 2], latencies.front(), latencies.back());
  std::printf("effects over 1 %% in at least one of the %d passes: %d\n", passes, overInSomePass);
  failures += over > 0;
  std::printf("drawing: %.0f pictures, %.2f ms each on average in the page's script (the player's rasterizing "
              "not included)\n",
              Number(b, "textshowPage.state().frames"),
              Number(b, "textshowPage.state().drawMs / textshowPage.state().frames"));
  std::printf("effects: %d of %d outside 1 %% of nominal (median of %d passes); the furthest effect %d at %+.2f %%\n",
              over, bench::kEffects, passes, worst, worstError);

  // The CPU while the PAUSE waits: all of Chromium's processes, the same
  // with an empty page for comparison, and the page's own main thread
  // (the DevTools TaskDuration metric).
  auto measure = [&](double& treePercent, double& taskPercent, double& wakes) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double cpu0 = TreeCpuSeconds(b.pid);
    double task0 = TaskSeconds(b);
    double wakes0 = Number(b, "window.textshowPage ? textshowPage.state().wakes : 0");
    auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    treePercent = (TreeCpuSeconds(b.pid) - cpu0) / wall * 100;
    taskPercent = (TaskSeconds(b) - task0) / wall * 100;
    wakes = Number(b, "window.textshowPage ? textshowPage.state().wakes : 0") - wakes0;
  };
  double tree = 0, task = 0, wakes = 0, blankTree = 0, blankTask = 0, blankWakes = 0;
  measure(tree, task, wakes);
  std::string audioState;
  if (auto v = Evaluate(b, "textshowPage.state().audioState + ', suspended by the page ' + "
                           "textshowPage.state().audioSuspends + ' times'", error))
    audioState = v->string;
  if (!Open(b, "/dev/null", "")) return 1;
  measure(blankTree, blankTask, blankWakes);
  bool cpuOk = task <= 1 && tree - blankTree <= 1;
  failures += !cpuOk;
  std::printf("waiting: the page's main thread %.3f %% of a core (the player woke %.0f times in 10 s); all of "
              "Chromium %.2f %%, with an empty page %.2f %%; target <= 1 %% %s\n",
              task, wakes, tree, blankTree, cpuOk ? "ok" : "OVER");
  std::printf("the page's audio while waiting: %s\n", audioState.c_str());

  textshow::testing::StopBrowser(b);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return failures == 0 ? 0 : 2;
}
