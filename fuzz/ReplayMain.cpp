// kesta-fuzz-replay: runs saved fuzz inputs without libFuzzer, so a plain or sanitizer build
// reproduces a finding, and turns inputs into scripts and back.
//
//   kesta-fuzz-replay [--shell] FILE|DIR...           run each input (every file of a
//                                                     directory); a file ending in .kesta or
//                                                     .kshell is read as a script
//   kesta-fuzz-replay [--shell] --print FILE          the input as a script
//   kesta-fuzz-replay [--shell] --encode SCRIPT OUT   the script as an input file
//
// Inputs are the desktop target's, or with --shell the shell target's.
//
// A broken invariant aborts with a message naming the command; exit 0 means all inputs ran.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/DesktopHarness.h"
#include "fuzz/DesktopInput.h"
#include "fuzz/ShellInput.h"
#ifdef KESTA_FUZZ_SHELL
#include "fuzz/ShellHarness.h"
#endif

using namespace kesta;

namespace {

namespace fs = std::filesystem;

bool ReadFile(const fs::path& path, std::string* out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    out->clear();
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        out->append(chunk, n);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool g_shell = false;

const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

std::string PrintBytes(const std::string& bytes)
{
    return g_shell ? ShellInputScript(DecodeShellInput(Bytes(bytes), bytes.size()))
                   : DesktopInputScript(DecodeDesktopInput(Bytes(bytes), bytes.size()));
}

bool EncodeScript(const std::string& text, std::vector<std::uint8_t>* bytes, std::string* error)
{
    if (g_shell) {
        ShellFuzzInput input;
        if (!ParseShellInputScript(text, &input, error))
            return false;
        *error = "size or operand has no byte form";
        return EncodeShellInput(input, bytes);
    }
    DesktopFuzzInput input;
    if (!ParseDesktopInputScript(text, &input, error))
        return false;
    *error = "size or operand has no byte form";
    return EncodeDesktopInput(input, bytes);
}

// Runs bytes, or a script when `script` is set; false with *error for a bad script.
bool RunOne(const std::string& content, bool script, std::string* error)
{
    if (g_shell) {
#ifdef KESTA_FUZZ_SHELL
        ShellFuzzInput input = DecodeShellInput(Bytes(content), content.size());
        if (script && !ParseShellInputScript(content, &input, error))
            return false;
        RunShellInput(input);
        return true;
#else
        *error = "this build has no shell";
        return false;
#endif
    }
    DesktopFuzzInput input = DecodeDesktopInput(Bytes(content), content.size());
    if (script && !ParseDesktopInputScript(content, &input, error))
        return false;
    RunDesktopInput(input);
    return true;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: kesta-fuzz-replay [--shell] FILE|DIR...\n"
                 "       kesta-fuzz-replay [--shell] --print FILE\n"
                 "       kesta-fuzz-replay [--shell] --encode SCRIPT OUT\n");
    return 2;
}

int Print(const char* file)
{
    std::string bytes;
    if (!ReadFile(file, &bytes)) {
        std::fprintf(stderr, "kesta-fuzz-replay: cannot read %s\n", file);
        return 1;
    }
    std::fputs(PrintBytes(bytes).c_str(), stdout);
    return 0;
}

int Encode(const char* script, const char* out)
{
    std::string text;
    if (!ReadFile(script, &text)) {
        std::fprintf(stderr, "kesta-fuzz-replay: cannot read %s\n", script);
        return 1;
    }
    std::string error;
    std::vector<std::uint8_t> bytes;
    if (!EncodeScript(text, &bytes, &error)) {
        std::fprintf(stderr, "kesta-fuzz-replay: %s: %s\n", script, error.c_str());
        return 2;
    }
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        std::fprintf(stderr, "kesta-fuzz-replay: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int Run(const std::vector<std::string_view>& args)
{
    std::vector<fs::path> files;
    for (std::string_view arg : args) {
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            std::vector<fs::path> inside;
            for (const auto& entry : fs::directory_iterator(arg, ec))
                if (entry.is_regular_file())
                    inside.push_back(entry.path());
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else {
            files.emplace_back(arg);
        }
    }
    for (const fs::path& file : files) {
        std::string bytes;
        if (!ReadFile(file, &bytes)) {
            std::fprintf(stderr, "kesta-fuzz-replay: cannot read %s\n", file.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s\n", file.c_str());
        const bool script = file.extension() == ".kesta" || file.extension() == ".kshell";
        std::string error;
        if (!RunOne(bytes, script, &error)) {
            std::fprintf(stderr, "kesta-fuzz-replay: %s: %s\n", file.c_str(), error.c_str());
            return 2;
        }
    }
    std::printf("%zu inputs ran\n", files.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--shell") {
        g_shell = true;
        args.erase(args.begin());
        ++argv;
    }
    if (args.empty())
        return Usage();
    if (args[0] == "--print")
        return args.size() == 2 ? Print(argv[2]) : Usage();
    if (args[0] == "--encode")
        return args.size() == 3 ? Encode(argv[2], argv[3]) : Usage();
    if (args[0].starts_with("-"))
        return Usage();
    return Run(args);
}
