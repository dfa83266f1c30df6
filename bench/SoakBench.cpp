// A shoot day through the real MIDI callback and controller, in virtual time, a picture per log,
// saved every so many logs: every log must end in the file with its own picture, and memory
// may grow by no more than the log holds. GLIMMARK_SOAK_HOURS: hours of timecode (default 1).
// Counters: logs taken, the resident memory's growth and what the pictures account for.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/fake/FakePlatform.h"
#include "platform/plist/PropertyListFileStore.h"
#include "vexasim/SimulatedInterface.h"

namespace {

// 2,000 logs in twelve hours at 30 fps: one every 21.6 s, each running 10 s.
constexpr int kLogEveryFrames = 648;
constexpr std::size_t kPictureBytes = 60 * 1024;

long residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

std::string labelOf(int n) {
    return std::string(kPictureBytes, static_cast<char>('a' + n % 26)) + "#" + std::to_string(n);
}

// What is wrong with the day's file, or "".
std::string aDayOfLogs(double hours, benchmark::State& state) {
    const long long quarterFrames = static_cast<long long>(hours * 3600 * 30 * 4);
    const int expectedLogs = static_cast<int>(quarterFrames / 4 / kLogEveryFrames);
    const int saveEvery = std::max(1, std::min(200, expectedLogs / 10));  // ten saves a run

    std::string folder = std::filesystem::temp_directory_path() / "glimmark-soak-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr)
        return "no folder for the day's file";
    const std::unique_ptr<std::string, void (*)(std::string*)> removed(
        &folder, [](std::string* f) { std::filesystem::remove_all(*f); });
    const std::string path = folder + "/day.vlg";
    platform::plist::PropertyListFileStore store;
    fake::App app;
    vexasim::SimulatedInterface sim([](auto list) { myReadProc(list, nullptr, nullptr); });
    const auto showFrameForNextLog = [&] {
        app.app->captureOutputDidOutputVideoFrame(
            std::make_shared<fake::VideoFrame>(labelOf(sim.logsStarted() + 1)));
    };
    app.app->captureActive = 1;
    showFrameForNextLog();
    sim.setFrameRate(vexasim::FrameRate::fps30);
    sim.locate({8, 0, 0, 0});
    sim.setAutoLogTiming(kLogEveryFrames, 300);
    sim.receive(platform::makeMidiPacketList(app.app->messages.sysexLogAktivOn));
    sim.play();
    app.mainThread.drain();
    showFrameForNextLog();  // the first log may have begun with the timecode

    const LogList& list = app.app->logStartArray;
    const long rssStart = residentBytes();
    long rssPeak = rssStart;
    for (long long done = 0, savedAt = 0; done < quarterFrames; ++done) {
        const int logsBefore = sim.logsStarted();
        sim.advanceQuarterFrames(1);
        app.mainThread.drain();
        if (sim.logsStarted() != logsBefore)
            showFrameForNextLog();
        if (list.recordCount() >= savedAt + saveEvery && !sim.logOpen()) {
            app.app->waitForPictures();
            if (const std::string error = store.writeArray(path, list); !error.empty())
                return error;
            savedAt = list.recordCount();
            rssPeak = std::max(rssPeak, residentBytes());
        }
    }
    sim.stop();
    app.mainThread.drain();
    app.app->waitForPictures();
    if (const std::string error = store.writeArray(path, list); !error.empty())
        return error;
    rssPeak = std::max(rssPeak, residentBytes());
    state.counters["logs"] = list.recordCount();
    state.counters["rss_growth_MB"] = static_cast<double>(rssPeak - rssStart) / (1 << 20);
    state.counters["pictures_MB"] =
        static_cast<double>(kPictureBytes) * list.recordCount() / (1 << 20);
    if (list.recordCount() < expectedLogs - 1 || list.recordCount() != sim.logsStarted())
        return "logs lost: " + std::to_string(list.recordCount()) + " of " +
               std::to_string(sim.logsStarted());

    const auto read = store.readArray(path);
    bool same = read.error.empty() && read.entries.size() == list.count();
    for (std::size_t i = 0; same && i < list.count(); ++i) same = read.entries[i] == list.value(i);
    if (!same)
        return "the file differs from the log: " + read.error;
    for (int r = 1; r <= list.recordCount(); ++r) {
        const Picture& picture = list.picture(LogList::indexOf(r, kFieldPicture));
        if (list.text(LogList::indexOf(r, kFieldNumber)) != std::to_string(r) ||
            std::string(picture.begin(), picture.end()) != "JPEG" + labelOf(r) + "@0.50")
            return "record " + std::to_string(r) + " lacks its number or its own picture";
    }
    return "";
}

void BM_ShootDay(benchmark::State& state) {
    const char* env = std::getenv("GLIMMARK_SOAK_HOURS");
    const double hours = env != nullptr && std::atof(env) > 0 ? std::atof(env) : 1;
    for (auto _ : state) {
        if (const std::string fault = aDayOfLogs(hours, state); !fault.empty())
            state.SkipWithError(fault.c_str());
    }
}
BENCHMARK(BM_ShootDay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
