// kesta-replay: runs the emulated desktop without a display, driven by a script, and prints one
// JSON line per command (or only the last, or none); optionally writes the screen and the back
// buffer as images, every presentation as a numbered image, and all of them as one animation.
//
//   kesta-replay [--size WxH] [--json all|last|none] [--screen FILE] [--buffer FILE]
//                [--frames DIR] [--animation FILE] [SCRIPT]
//   kesta-replay --help | --version
//
// Exit status: 0 done; 1 an output could not be written, memory ran out (no image is written
// then) or the script is too long to hold; 2 bad options or a bad script (then nothing has run).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "surface/PixelTarget.h"
#include "tools/ImageFile.h"
#include "tools/replay/Frames.h"
#include "tools/replay/Runner.h"
#include "tools/replay/Script.h"

using namespace kesta;

namespace {

// Turns the command line into Options, feeds the script through a ScriptReader until it is fully
// checked, then steps a ReplayRunner through the stored commands. Each stage returns -1 to go on
// or an exit status that main returns at once, so no command runs before the options and the whole
// script have passed. While commands run, a callback on the runner hands each presentation to the
// frames folder and the animation, sharing the current command's time and a failure flag with the
// main loop. The screen and back-buffer images are written only after the last command.
constexpr const char* kUsage =
    "usage: kesta-replay [--size WxH] [--json all|last|none] [--screen FILE] [--buffer FILE]\n"
    "                    [--frames DIR] [--animation FILE] [SCRIPT]\n"
    "  --size WxH        screen size, each side 1..10000 (default 1024x768)\n"
    "  --json MODE       JSON lines: all (default, one per command), last (only the last\n"
    "                    command's), none\n"
    "  --screen FILE     write the screen at the end (.png or .ppm)\n"
    "  --buffer FILE     write the back buffer at the end (.png or .ppm)\n"
    "  --frames DIR      write every presentation as DIR/frame-000001.png, ... (DIR is made)\n"
    "  --animation FILE  write every presentation as one lossless animation: animated WebP\n"
    "                    (.webp) or animated PNG (.png)\n"
    "  SCRIPT            commands, one a line; standard input when absent or \"-\"\n"
    "  -h, --help        print this text and exit; --version: print the version and exit\n";

// The help's second part: the script language.
constexpr const char* kCommandsHelp =
    "\n"
    "Commands (X, Y in the view's coordinates; \"#\" starts a comment):\n"
    "  new          the \"New window\" command (the first one makes the desktop)\n"
    "  close        Ctrl+F4: closes the topmost window\n"
    "  paint        a repaint of the view (the pointer is set to 0, 0)\n"
    "  down X Y     a left-button press at X, Y\n"
    "  move X Y     a pointer move to X, Y\n"
    "  up X Y       a left-button release at X, Y\n"
    "  event CODE   a raw desktop event code (0 paint, 1 new window, 2 close, 3 press, 4 move,\n"
    "               5 release)\n"
    "A trailing comment \"# t=SECONDS\" (as kesta --record writes) gives the time at which the\n"
    "command came; --animation shows each frame until the next one's time, else for 100 ms.\n"
    "See kesta-replay(1).\n";

enum class JsonMode { All, Last, None };

// The limit also appears as plain text in kUsage and in the bad-size message, so a change here
// needs both. At the limit one screen takes 10000 * 10000 * 4 = 400000000 bytes, reported as 381
// MB.
constexpr int kMaxSide = 10000;

// An empty file or folder name means that output was not asked for; main and Finish test for
// exactly that. ParseOptions overwrites only what the command line gives, and a repeated option
// keeps its last value.
struct Options {
    int width = 1024;
    int height = 768;
    std::string screenFile;
    std::string bufferFile;
    std::string framesDir;
    std::string animationFile;
    JsonMode json = JsonMode::All;
    std::string script = "-";
};

// Returns the status so that ParseOptions can report and leave in one statement.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "kesta-replay: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// One side of WxH: decimal digits only, 1..kMaxSide.
bool ParseSide(std::string_view text, int* side)
{
    if (text.empty())
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // The check after every digit keeps value at 10000 or less before the next multiplication,
        // so the int cannot overflow however long the text is. "1024" goes 1, 10, 102, 1024;
        // "99999" is refused at its fifth digit.
        value = value * 10 + (c - '0');
        if (value > kMaxSide)
            return false;
    }
    *side = value;
    // Zero passes the loop and is refused only here, after *side has been set; callers must go by
    // the result.
    return value >= 1;
}

bool ParseSize(std::string_view text, int* width, int* height)
{
    // The split is at the first 'x': "1024x768" gives "1024" and "768". In "10x20x30" the second
    // part is "20x30", whose 'x' ParseSide refuses, and "1024x" leaves an empty second part,
    // refused too.
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && ParseSide(text.substr(0, x), width) &&
        ParseSide(text.substr(x + 1), height);
}

// Returns -1 to go on, or the exit status.
int ParseOptions(int argc, char** argv, Options* options)
{
    bool haveScript = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes effect as soon as it is reached, so a bad option before it still ends with status
        // 2, while anything after it is not looked at.
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            std::fputs(kCommandsHelp, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (!optionsEnded && arg == "--version") {
            std::fputs("kesta-replay " KESTA_VERSION "\n", stdout);
            return 0;
        }
        // Everything after "--" is a script name, which lets a script whose name starts with '-'
        // be given.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" has size 1 and falls through to the script name, where it means standard
        // input.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::string name = arg;
            std::string value;
            // Only the first '=' separates, so "--screen=a=b.png" has the value "a=b.png".
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
            // The name is checked before a value is fetched, so an unknown option at the end of
            // the line is reported as unknown and not as lacking a value.
            if (name != "--size" && name != "--screen" && name != "--buffer" && name != "--json" &&
                name != "--frames" && name != "--animation")
                return UsageError("unknown option '" + name + "'");
            if (eq == std::string::npos) {
                if (i + 1 == argc)
                    return UsageError("option '" + name + "' needs a value");
                // Steps over the next argument whatever it looks like: "--size --help" is a bad
                // size, not a request for help.
                value = argv[++i];
            }
            if (name == "--size") {
                if (!ParseSize(value, &options->width, &options->height))
                    return UsageError("bad size '" + value + "': expected WxH, each side 1..10000");
            } else if (name == "--json") {
                if (value == "all")
                    options->json = JsonMode::All;
                else if (value == "last")
                    options->json = JsonMode::Last;
                else if (value == "none")
                    options->json = JsonMode::None;
                else
                    return UsageError("bad value '" + value + "' for --json: expected all, last or none");
            } else if (name == "--frames") {
                // An empty folder name would later read as "no frames wanted" and the option would
                // be silently ignored.
                if (value.empty())
                    return UsageError("option '--frames' needs a folder");
                options->framesDir = value;
            } else if (name == "--animation") {
                // The ending is judged here so that an unusable name stops the program before the
                // script is read.
                if (AnimationFormatFromPath(value) == AnimationFormat::Unknown)
                    return UsageError("'" + value + "' for --animation must end in .webp or .png");
                options->animationFile = value;
            } else {
                if (ImageFormatFromPath(value) == ImageFormat::Unknown)
                    return UsageError("'" + value + "' for " + name + " must end in .png or .ppm");
                (name == "--screen" ? options->screenFile : options->bufferFile) = value;
            }
            continue;
        }
        if (haveScript)
            return UsageError("more than one script: '" + options->script + "' and '" + arg + "'");
        options->script = arg;
        haveScript = true;
    }
    return -1;
}

// Reads and checks the script piece by piece; the exit status on failure, -1 when it is fine.
int ReadScript(const std::string& path, ScriptReader* reader)
{
    const bool useStdin = path == "-";
    const std::string name = useStdin ? "standard input" : path;
    // Binary mode hands the reader the file's bytes without line-end translation.
    std::FILE* file = useStdin ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "kesta-replay: cannot read '%s': %s\n", name.c_str(), std::strerror(errno));
        return 2;
    }
    char chunk[65536];
    std::size_t n = 0;
    bool fine = true;
    // Chunks may cut a line anywhere, since the reader keeps the line under way between calls. A
    // refused script ends the loop without reading the rest.
    while (fine && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        fine = reader->Feed(std::string_view(chunk, n));
    // A script already refused reports its bad line, even if the stream has an error as well.
    const bool readError = fine && std::ferror(file) != 0;
    // Copied before fclose, which may change errno.
    const int error = errno;
    if (!useStdin)
        std::fclose(file);
    if (readError) {
        std::fprintf(stderr, "kesta-replay: cannot read '%s': %s\n", name.c_str(),
                     std::strerror(error != 0 ? error : EIO));
        return 2;
    }
    // Finish is reached only when every chunk was accepted; it checks a last line that has no line
    // end.
    if (fine && reader->Finish())
        return -1;
    const ReplayError& bad = reader->Error();
    std::fprintf(stderr, "%s:%llu: %s\n", path.c_str(), static_cast<unsigned long long>(bad.line),
                 bad.reason.c_str());
    // A script too long to hold may well be right: that is a failure of the tool, not of the script.
    return bad.tooLong ? 1 : 2;
}

bool WriteOutput(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    std::string reason;
    if (WriteImageFile(path, width, height, pixels, &reason))
        return true;
    std::fprintf(stderr, "kesta-replay: cannot write '%s': %s\n", path.c_str(), reason.c_str());
    return false;
}

// A frame or the animation could not be written: what the run printed so far stays.
int OutputFailed(const std::string& failure)
{
    std::fflush(stdout);
    std::fprintf(stderr, "kesta-replay: %s\n", failure.c_str());
    return 1;
}

// A failed output does not stop the ones after it; each reports its own message and the status
// becomes 1.
int Finish(const Options& options, const ReplayRunner& runner)
{
    // The back buffer's copy is taken first: memory that runs out for it leaves no image at all.
    const std::vector<std::uint32_t> buffer =
        options.bufferFile.empty() ? std::vector<std::uint32_t>() : runner.BackBufferPixels();
    int status = 0;
    if (!options.screenFile.empty() &&
        !WriteOutput(options.screenFile, options.width, options.height, runner.ScreenPixels()))
        status = 1;
    if (!options.bufferFile.empty() &&
        !WriteOutput(options.bufferFile, options.width, options.height, buffer))
        status = 1;
    // The JSON lines are written without checking each fwrite. The stream's error flag stays set
    // after a failure, so this one test covers them all, and the flush brings out errors still
    // waiting in the buffer.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "kesta-replay: cannot write standard output: %s\n", std::strerror(errno));
        status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int status = ParseOptions(argc, argv, &options); status >= 0)
        return status;

    ScriptReader reader;
    if (const int status = ReadScript(options.script, &reader); status >= 0)
        return status;
    const ReplayScript& script = reader.Script();

    // Memory that runs out leaves the lines printed so far and a message, never an abort; a
    // picture with drawing missing from it is not written.
    try {
        // Built inside the try block, so a std::bad_alloc from setting up the screen reaches the
        // handler below.
        ReplayRunner runner(options.width, options.height);
        FramesFolder frames;
        AnimationWriter animation;
        std::string failure;
        // Both outputs are opened before the first command, so a folder or file that cannot be
        // used stops the run with no command carried out.
        if (!options.framesDir.empty() && !frames.Open(options.framesDir, &failure))
            return OutputFailed(failure);
        if (!options.animationFile.empty() &&
            !animation.Open(options.animationFile, options.width, options.height, &failure))
            return OutputFailed(failure);
        // Each presentation goes to the outputs as it is made, with the time of its command.
        std::int64_t commandTime = -1;
        bool outputFailed = false;
        if (!options.framesDir.empty() || !options.animationFile.empty())
            runner.ObservePresents([&] {
                // After the first failure later presentations are skipped, so the failure text
                // keeps its first reason until the loop below sees the flag. A failed frame also
                // skips the animation for that presentation.
                if (outputFailed)
                    return;
                outputFailed =
                    (!options.framesDir.empty() &&
                     !frames.Write(options.width, options.height, runner.ScreenPixels(), &failure)) ||
                    (!options.animationFile.empty() &&
                     !animation.Add(runner.ScreenPixels(), commandTime, &failure));
            });
        // The baseline for the loop: only failures counted after this point stop the run.
        const std::uint64_t failuresBefore = GetStorageFailures().count;
        std::uint64_t lastPresents = 0;
        for (std::size_t i = 0; i < script.Size(); ++i) {
            const ReplayCommand command = script[i];
            // Must be set before Step, because the callback reads it by reference while Step runs.
            // With "down 5 5 # t=12.5" each frame presented by that command gets 12500.
            commandTime = command.timeMs;
            lastPresents = runner.Step(command);
            // A back buffer that gets no memory is counted, not thrown, so the count is compared
            // after each command. Returning here skips Finish, and the failing command prints no
            // JSON line.
            if (const CStorageFailures failures = GetStorageFailures(); failures.count != failuresBefore) {
                std::fflush(stdout);
                std::fprintf(stderr,
                             "kesta-replay: %s:%llu: no memory for the %dx%d back buffer (%lld MB); "
                             "no image written\n",
                             options.script.c_str(), static_cast<unsigned long long>(command.line),
                             failures.width, failures.height,
                             static_cast<long long>(failures.width) * failures.height * 4 / (1024 * 1024));
                return 1;
            }
            if (outputFailed)
                return OutputFailed(failure);
            if (options.json == JsonMode::All) {
                const std::string line = runner.Describe(command.line, lastPresents) + "\n";
                std::fwrite(line.data(), 1, line.size(), stdout);
            }
        }
        // The size test keeps Size() - 1 from wrapping round on a script without commands, which
        // prints nothing.
        if (options.json == JsonMode::Last && script.Size() > 0) {
            const std::string line = runner.Describe(script[script.Size() - 1].line, lastPresents) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        int status = 0;
        if (!options.animationFile.empty() &&
            !animation.Finish(script.Size() > 0 ? script[script.Size() - 1].timeMs : -1, &failure)) {
            std::fprintf(stderr, "kesta-replay: %s\n", failure.c_str());
            status = 1;
        }
        // Finish runs even when the animation failed, so the requested images are still written;
        // the larger status wins, making either failure 1.
        return std::max(status, Finish(options, runner));
    } catch (const std::bad_alloc&) {
        // The runner and both writers are already destroyed here, so the message takes its size
        // from options. The division rounds down: 1024x768 gives 3 MB, and 100x100 gives 0.
        std::fflush(stdout);
        std::fprintf(stderr, "kesta-replay: no memory for the %dx%d screen (%lld MB); no image written\n",
                     options.width, options.height,
                     static_cast<long long>(options.width) * options.height * 4 / (1024 * 1024));
        return 1;
    }
}
