// kesta-replay: runs the emulated desktop without a display, driven by a script, and prints one
// JSON line per command; optionally writes the screen and the back buffer as images.
//
//   kesta-replay [--size WxH] [--screen FILE] [--buffer FILE] [SCRIPT]
//   kesta-replay --help | --version
//
// Exit status: 0 done, 1 an output could not be written, 2 bad options or a bad script (then
// nothing has run).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tools/ImageFile.h"
#include "tools/replay/Runner.h"
#include "tools/replay/Script.h"

namespace {

constexpr const char* kUsage =
    "usage: kesta-replay [--size WxH] [--screen FILE] [--buffer FILE] [SCRIPT]\n"
    "  --size WxH     screen size, each side 1..10000 (default 1024x768)\n"
    "  --screen FILE  write the screen at the end (.png or .ppm)\n"
    "  --buffer FILE  write the back buffer at the end (.png or .ppm)\n"
    "  SCRIPT         commands, one a line; standard input when absent or \"-\"\n"
    "  --help         print this text and exit; --version: print the version and exit\n";

constexpr int kMaxSide = 10000;

struct COptions {
    int width = 1024;
    int height = 768;
    std::string screenFile;
    std::string bufferFile;
    std::string script = "-";
};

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
        value = value * 10 + (c - '0');
        if (value > kMaxSide)
            return false;
    }
    *side = value;
    return value >= 1;
}

bool ParseSize(std::string_view text, int* width, int* height)
{
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && ParseSide(text.substr(0, x), width) &&
           ParseSide(text.substr(x + 1), height);
}

// Returns -1 to go on, or the exit status.
int ParseOptions(int argc, char** argv, COptions* options)
{
    bool haveScript = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsEnded && arg == "--version") {
            std::fputs("kesta-replay " KESTA_VERSION "\n", stdout);
            return 0;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::string name = arg;
            std::string value;
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
            if (name != "--size" && name != "--screen" && name != "--buffer")
                return UsageError("unknown option '" + name + "'");
            if (eq == std::string::npos) {
                if (i + 1 == argc)
                    return UsageError("option '" + name + "' needs a value");
                value = argv[++i];
            }
            if (name == "--size") {
                if (!ParseSize(value, &options->width, &options->height))
                    return UsageError("bad size '" + value + "': expected WxH, each side 1..10000");
            } else {
                if (ImageFormatFromPath(value) == EImageFormat::Unknown)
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

bool ReadAll(const std::string& path, std::string* text, std::string* reason)
{
    const bool useStdin = path == "-";
    std::FILE* file = useStdin ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *reason = std::strerror(errno);
        return false;
    }
    char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text->append(chunk, n);
    const bool ok = std::ferror(file) == 0;
    if (!ok)
        *reason = std::strerror(errno != 0 ? errno : EIO);
    if (!useStdin)
        std::fclose(file);
    return ok;
}

bool WriteOutput(const std::string& path, int width, int height,
                 const std::vector<std::uint32_t>& pixels)
{
    std::string reason;
    if (WriteImageFile(path, width, height, pixels, &reason))
        return true;
    std::fprintf(stderr, "kesta-replay: cannot write '%s': %s\n", path.c_str(), reason.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    COptions options;
    if (const int status = ParseOptions(argc, argv, &options); status >= 0)
        return status;

    std::string text;
    std::string reason;
    if (!ReadAll(options.script, &text, &reason)) {
        const std::string name = options.script == "-" ? "standard input" : options.script;
        std::fprintf(stderr, "kesta-replay: cannot read '%s': %s\n", name.c_str(), reason.c_str());
        return 2;
    }
    std::vector<CReplayCommand> commands;
    CReplayError error;
    if (!ParseScript(text, &commands, &error)) {
        std::fprintf(stderr, "kesta-replay: line %llu: %s\n",
                     static_cast<unsigned long long>(error.line), error.reason.c_str());
        return 2;
    }

    CReplayRunner runner(options.width, options.height);
    for (const CReplayCommand& command : commands) {
        const std::string line = runner.Run(command) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }

    int status = 0;
    if (!options.screenFile.empty() &&
        !WriteOutput(options.screenFile, options.width, options.height, runner.ScreenPixels()))
        status = 1;
    if (!options.bufferFile.empty() &&
        !WriteOutput(options.bufferFile, options.width, options.height, runner.BackBufferPixels()))
        status = 1;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "kesta-replay: cannot write standard output: %s\n",
                     std::strerror(errno));
        status = 1;
    }
    return status;
}
