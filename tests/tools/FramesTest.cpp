// Every presentation as pictures: kesta-replay's --frames images against the screen after each
// presentation in-process, its --animation decoded against those images (WebP with libwebp's own
// decoder, animated PNG with Pillow's, an implementation independent of ours), the delays
// against the recorded times, and the --json modes.

#include <gtest/gtest.h>
#include <webp/demux.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/ImageRead.h"
#include "tools/replay/Frames.h"
#include "tools/replay/Runner.h"
#include "tools/replay/Script.h"
#include "window/ProcessState.h"

using namespace kesta;

namespace {

namespace fs = std::filesystem;

struct CFrame {
    std::vector<std::uint32_t> pixels;
    int durationMs = 0;
};

// The animation's frames as libwebp's animation decoder composes them, with their durations.
bool DecodeAnimation(const std::string& path, int* width, int* height, std::vector<CFrame>* frames)
{
    const std::string bytes = ReadFileBytes(path);
    WebPData data {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    if (bytes.empty() || !WebPAnimDecoderOptionsInit(&options))
        return false;
    options.color_mode = MODE_BGRA; // little-endian 0xAARRGGBB words
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr)
        return false;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    *width = static_cast<int>(info.canvas_width);
    *height = static_cast<int>(info.canvas_height);
    int previous = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* buffer = nullptr;
        int timestamp = 0; // when the frame ends
        if (!WebPAnimDecoderGetNext(decoder, &buffer, &timestamp))
            break;
        CFrame frame;
        frame.pixels.resize(static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height));
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
            frame.pixels[i] = (static_cast<std::uint32_t>(buffer[4 * i + 2]) << 16) |
                (static_cast<std::uint32_t>(buffer[4 * i + 1]) << 8) | buffer[4 * i];
        frame.durationMs = timestamp - previous;
        previous = timestamp;
        frames->push_back(std::move(frame));
    }
    WebPAnimDecoderDelete(decoder);
    return true;
}

// An animated PNG decoded by Pillow (python3-pil): each frame as Pillow composes it, as a binary
// PPM, and its duration. The system's python3, which has the system's Pillow.
bool DecodeApng(const std::string& path, const std::string& dir, int* width, int* height,
                std::vector<CFrame>* frames)
{
    const std::string script = dir + "/decode.py";
    std::ofstream(script) << "import sys\n"
                             "from PIL import Image, ImageSequence\n"
                             "im = Image.open(sys.argv[1])\n"
                             "assert im.format == 'PNG' and im.is_animated and im.info.get('loop') == 0\n"
                             "out = open(sys.argv[2] + '/durations', 'w')\n"
                             "for i, frame in enumerate(ImageSequence.Iterator(im)):\n"
                             "    frame.convert('RGB').save('%s/apng-%06d.ppm' % (sys.argv[2], i))\n"
                             "    out.write('%d\\n' % round(frame.info['duration']))\n";
    const std::string command = "/usr/bin/python3 " + script + " " + path + " " + dir;
    const int raw = std::system(command.c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
        return false;
    std::ifstream durations(dir + "/durations");
    int duration = 0;
    for (int i = 0; durations >> duration; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/apng-%06d.ppm", i);
        CDecodedImage image;
        if (!ReadPpm(dir + name, &image))
            return false;
        *width = image.width;
        *height = image.height;
        frames->push_back(CFrame {std::move(image.pixels), duration});
    }
    return true;
}

class ReplayFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProcessState();
        char pattern[] = "/tmp/kesta-frames-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    int Tool(const std::string& args, const std::string& script, std::string* out = nullptr,
             std::string* err = nullptr)
    {
        std::ofstream(dir / "script.kesta", std::ios::binary) << script;
        const std::string command = std::string(KESTA_REPLAY_EXE) + " " + args + " " +
            (dir / "script.kesta").string() + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
        const int raw = std::system(command.c_str());
        if (out)
            *out = ReadFileBytes((dir / "out").string());
        if (err)
            *err = ReadFileBytes((dir / "err").string());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // The screen after each presentation of `script`, in-process, with the time of the command
    // that made it.
    std::vector<CFrame> Screens(const std::string& script, int width, int height,
                                std::vector<std::int64_t>* times)
    {
        ResetProcessState();
        std::vector<ReplayCommand> commands;
        ReplayError error;
        EXPECT_TRUE(ParseScript(script, &commands, &error)) << error.reason;
        ReplayRunner runner(width, height);
        std::vector<CFrame> screens;
        std::int64_t time = -1;
        runner.ObservePresents([&] {
            screens.push_back(CFrame {runner.ScreenPixels(), 0});
            times->push_back(time);
        });
        for (const ReplayCommand& command : commands) {
            time = command.timeMs;
            runner.Step(command);
        }
        return screens;
    }

    fs::path dir;
};

// New windows, a click on an inactive window (three presentations in one command), a drag, a
// press that changes nothing on the screen and a collapse.
const char* const kScript = "new # t=0.100\n"
                            "new # t=0.350\n"
                            "down 115 115 # t=1\n"
                            "up 115 115 # t=1.250\n"
                            "down 130 120 # t=1.5\n"
                            "move 200 180 # t=1.516\n"
                            "move 260 200 # t=1.532\n"
                            "up 260 200 # t=2.000\n"
                            "down 5 5 # t=2.1\n"
                            "down 249 117 # t=2.5\n"
                            "up 249 117 # t=2.75\n"
                            "move 1 1 # t=4.000\n";

TEST_F(ReplayFrames, OneImagePerPresentationEqualToTheScreenThen)
{
    std::vector<std::int64_t> times;
    const std::vector<CFrame> screens = Screens(kScript, 640, 480, &times);
    ASSERT_GE(screens.size(), 10u);

    std::string err;
    ASSERT_EQ(
        Tool("--size 640x480 --json none --frames " + (dir / "made/frames").string(), kScript, nullptr, &err),
        0)
        << err;
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir / "made/frames")) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, screens.size()); // and nothing else: no temporary file left
    for (std::size_t i = 0; i < screens.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06zu.png", i + 1);
        CDecodedImage image;
        ASSERT_TRUE(ReadPng((dir / "made/frames" / name).string(), &image)) << name;
        EXPECT_EQ(image.width, 640);
        EXPECT_EQ(image.height, 480);
        EXPECT_EQ(image.pixels, screens[i].pixels) << name;
    }

    // A script that presents nothing makes an empty folder.
    ASSERT_EQ(Tool("--frames " + (dir / "none").string(), "paint\nmove 3 3\n"), 0);
    EXPECT_TRUE(fs::is_empty(dir / "none"));
}

TEST_F(ReplayFrames, AnimationHoldsTheFramesWithTheRecordedDelays)
{
    std::vector<std::int64_t> times;
    const std::vector<CFrame> screens = Screens(kScript, 640, 480, &times);
    ASSERT_FALSE(screens.empty());

    // The frames expected: consecutive equal screens merged, each shown from its command's time
    // to the time of the command of the next presentation (0 ms within one command); the last
    // until the last command, and 100 ms at least. Without times, 100 ms each.
    std::vector<CFrame> expected;
    std::vector<int> untimedDelays;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const std::int64_t until = i + 1 < screens.size() ? times[i + 1] : 4000;
        int delay = static_cast<int>(until - times[i]);
        if (i + 1 == screens.size() && delay == 0)
            delay = 100;
        if (!expected.empty() && expected.back().pixels == screens[i].pixels) {
            expected.back().durationMs += delay;
            untimedDelays.back() += 100;
        } else {
            expected.push_back(CFrame {screens[i].pixels, delay});
            untimedDelays.push_back(100);
        }
    }
    ASSERT_LT(expected.size(), screens.size()) << "the script should hold equal consecutive screens";
    ASSERT_GE(expected.size(), 8u);
    ASSERT_TRUE(std::count_if(expected.begin(), expected.end(), [](const CFrame& f) {
        return f.durationMs == 0;
    })) << "the script should hold a command of several presentations";

    // Without times every presentation is shown for 100 ms.
    std::string untimed = kScript;
    for (std::size_t hash; (hash = untimed.find('#')) != std::string::npos;)
        untimed.erase(hash, untimed.find('\n', hash) - hash);

    for (const char* name : {"run.WebP", "run.png"}) {
        const std::string path = (dir / name).string();
        const bool png = name[4] == 'p';
        for (const bool timed : {true, false}) {
            SCOPED_TRACE(std::string(name) + (timed ? " with times" : " without times"));
            std::string err;
            ASSERT_EQ(Tool("--size 640x480 --json none --animation " + path, timed ? kScript : untimed,
                           nullptr, &err),
                      0)
                << err;
            int width = 0;
            int height = 0;
            std::vector<CFrame> frames;
            ASSERT_TRUE(png ? DecodeApng(path, dir.string(), &width, &height, &frames)
                            : DecodeAnimation(path, &width, &height, &frames));
            EXPECT_EQ(width, 640);
            EXPECT_EQ(height, 480);
            ASSERT_EQ(frames.size(), expected.size());
            for (std::size_t i = 0; i < frames.size(); ++i) {
                EXPECT_EQ(frames[i].pixels, expected[i].pixels) << "frame " << i;
                EXPECT_EQ(frames[i].durationMs, timed ? expected[i].durationMs : untimedDelays[i])
                    << "frame " << i;
            }
        }
    }
}

// Long pauses: WebP keeps every millisecond; APNG keeps them up to 65535 ms, then hundredths.
TEST_F(ReplayFrames, LongDelays)
{
    const std::string script = "new # t=0\nnew # t=70.004\nnew # t=70.100\n";
    for (const char* name : {"long.webp", "long.png"}) {
        const std::string path = (dir / name).string();
        ASSERT_EQ(Tool("--size 640x480 --json none --animation " + path, script), 0) << name;
        int width = 0;
        int height = 0;
        std::vector<CFrame> frames;
        ASSERT_TRUE(name[5] == 'p' ? DecodeApng(path, dir.string(), &width, &height, &frames)
                                   : DecodeAnimation(path, &width, &height, &frames));
        int total = 0;
        for (const CFrame& frame : frames)
            total += frame.durationMs;
        // 70.1 s to the last command, and the last frame's 100 ms.
        EXPECT_EQ(total, name[5] == 'p' ? 70000 + 96 + 100 : 70200) << name;
    }
}

TEST_F(ReplayFrames, FailedOutputsLeaveNothingBehind)
{
    std::string err;
    // Nothing presented: no animation, and the old file stays.
    std::ofstream(dir / "old.webp") << "old";
    EXPECT_EQ(Tool("--animation " + (dir / "old.webp").string(), "paint\n", nullptr, &err), 1);
    EXPECT_EQ(err,
              "kesta-replay: cannot write '" + (dir / "old.webp").string() +
                  "': the script presented nothing\n");
    EXPECT_EQ(ReadFileBytes((dir / "old.webp").string()), "old");

    // A full device: a message and status 1; no temporary file beside it.
    for (const char* name : {"full.webp", "full.png"}) {
        fs::create_symlink("/dev/full", dir / name);
        EXPECT_EQ(Tool("--animation " + (dir / name).string(), "new\n", nullptr, &err), 1);
        EXPECT_EQ(err,
                  "kesta-replay: cannot write '" + (dir / name).string() + "': No space left on device\n");
    }

    // A folder that cannot be made, and a frame that cannot be written.
    std::ofstream(dir / "file") << "x";
    EXPECT_EQ(Tool("--frames " + (dir / "file/sub").string(), "new\n", nullptr, &err), 1);
    EXPECT_EQ(err.rfind("kesta-replay: cannot make the folder '" + (dir / "file/sub").string() + "': ", 0),
              0u)
        << err;
    fs::create_directory(dir / "frames");
    fs::create_symlink("/dev/full", dir / "frames/frame-000002.png");
    std::string out;
    EXPECT_EQ(Tool("--frames " + (dir / "frames").string(), "new\nnew\n", &out, &err), 1);
    EXPECT_EQ(err,
              "kesta-replay: cannot write '" + (dir / "frames/frame-000002.png").string() +
                  "': No space left on device\n");
    EXPECT_EQ(out, ""); // the first command's line waits for its presentations to be written
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir / "frames"))
        count += entry.path().filename().string()[0] == '.' ? 100 : 1;
    EXPECT_EQ(count, 2u); // frame-000001.png and the link
}

TEST_F(ReplayFrames, JsonModes)
{
    const std::string script = "new\nnew\n\ndown 170 170\nmove 5 5\n";
    std::string all;
    ASSERT_EQ(Tool("", script, &all), 0);
    ASSERT_EQ(std::count(all.begin(), all.end(), '\n'), 4);
    std::string out;
    ASSERT_EQ(Tool("--json all", script, &out), 0);
    EXPECT_EQ(out, all);
    ASSERT_EQ(Tool("--json=last", script, &out), 0);
    EXPECT_EQ(out, all.substr(all.rfind('\n', all.size() - 2) + 1));
    ASSERT_EQ(Tool("--json none", script, &out), 0);
    EXPECT_EQ(out, "");
    ASSERT_EQ(Tool("--json last", "# nothing\n", &out), 0);
    EXPECT_EQ(out, "");
}

} // namespace
