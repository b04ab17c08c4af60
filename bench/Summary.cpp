// The summary table: for each goal, the two medians, their ratio and whether the goal holds.

#include "bench/Summary.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kesta::bench {
namespace {

struct Comparison {
    std::string name;
    std::string reference;
    double goal; // the ratio may not exceed this; 0 for a ratio that is only shown
    // Where the reference's median is found when it was timed inside the benchmark itself
    // (a counter, "name:counter"); empty when the reference is a benchmark of its own.
    std::string referenceKey = {};
};

std::vector<Comparison> Comparisons()
{
    std::vector<Comparison> list;
    for (const char* size : {"1920x1080", "200x150", "16x16"}) {
        const std::string s = size;
        if (s != "16x16") {
            list.push_back({"BM_FillRect/" + s, "BM_Memset/" + s, 1.10});
        }
        list.push_back({"BM_FillRect/" + s, "BM_PixmanFill/" + s, 1.00});
    }
    for (const char* size : {"1920x1080", "3840x2160", "215x187"}) {
        const std::string s = size;
        list.push_back(
            {"BM_BitBlt/" + s, "BM_Memcpy/" + s + " (paired)", 1.10, "BM_BitBlt/" + s + ":memcpy_ns"});
        list.push_back(
            {"BM_BitBlt/" + s, "BM_PixmanBlt/" + s + " (paired)", 1.00, "BM_BitBlt/" + s + ":pixman_ns"});
    }
    for (const char* n : {"1", "10", "100"}) {
        list.push_back({std::string("BM_RepaintAll/") + n, std::string("BM_RepaintLimit/") + n + " (paired)",
                        1.25, std::string("BM_RepaintAll/") + n + ":limit_ns"});
    }
    for (const char* size : {"1920x1080", "3840x2160", "7680x4320"}) {
        const std::string s = size;
        list.push_back({"BM_DragStep/" + s, "BM_DragLimit/" + s, 1.50, "BM_DragStep/" + s + ":limit_ns"});
    }
    list.push_back({"BM_DragStep/7680x4320", "BM_DragStep/1920x1080", 1.25});
    for (const char* scale : {"2", "3"}) {
        const std::string s = std::string("BM_PresentScaled/") + scale;
        list.push_back({s, "memcpy of the frame (paired)", 1.30, s + ":memcpy_ns"});
        list.push_back({s, "pixman nearest (paired)", 0, s + ":pixman_ns"});
    }
    list.push_back({"BM_DragStepScaled/2", "BM_DragLimit, screen copy x4 (paired)", 1.50,
                    "BM_DragStepScaled/2:limit_ns"});
    list.push_back(
        {"BM_DragStepLarge/1920x1080", "BM_DragLimit (large)", 1.15, "BM_DragStepLarge/1920x1080:limit_ns"});
    for (const char* size : {"1920x1080", "3840x2160"}) {
        const std::string s = size;
        list.push_back({"BM_DragStepSDL/" + s, "BM_PresentSDL/" + s, s == "1920x1080" ? 0.15 : 0.05});
        list.push_back({"BM_DragStepSDL/" + s, "BM_PresentRectSDL/" + s, 0});
        list.push_back({"BM_DragStepWayland/" + s, "BM_PresentWayland/" + s, s == "1920x1080" ? 0.10 : 0.05});
    }
    // Wayland on shared memory against X11 through SDL, both whole windows.
    list.push_back({"BM_PresentWayland/1920x1080", "BM_PresentSDL/1920x1080", 1.50});
    for (const char* event : {"new", "drop", "raise", "collapse", "close"}) {
        const std::string e = event;
        for (const char* size : {"1920x1080", "3840x2160", "7680x4320"}) {
            const std::string name = "BM_Event/" + e + "/" + size;
            list.push_back({name, "BM_EventLimit/" + e + "/" + size + " (paired)", 3.00, name + ":limit_ns"});
        }
        list.push_back({"BM_Event/" + e + "/7680x4320", "BM_Event/" + e + "/1920x1080", 1.25});
    }
    list.push_back({"BM_NewWindowAt/2000", "BM_NewWindowAt/100", 1.50});
    list.push_back({"BM_NewWindowSDL/3840x2160", "BM_PresentSDL/3840x2160", 0.10});
    list.push_back({"BM_ShellMoves", "BM_Memcpy/1920x1080", 0});
    // A recording costs little per event: with a write after every event (each waited for), and
    // with one write for a burst of 64.
    list.push_back({"BM_ShellMovesRecorded", "BM_ShellMoves", 1.50});
    list.push_back({"BM_ShellMovesRecordedBurst", "BM_ShellMoves", 1.50});
    // An animation of a run costs at most three times its frames as images.
    list.push_back({"BM_ReplayAnimation", "BM_ReplayFrames", 3.00});
    list.push_back({"BM_ReplayAnimationPng", "BM_ReplayFrames", 3.00});
    // A present that costs several full-frame copies would be on a slow path.
    list.push_back({"BM_PresentSDL/1920x1080", "BM_Memcpy/1920x1080", 2.00});
    return list;
}

const double* Find(const Medians& medians, const std::string& name)
{
    const auto it = medians.find(name);
    return it == medians.end() ? nullptr : &it->second;
}

std::string Time(double ns)
{
    char text[32];
    if (ns >= 1e6) {
        std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
    } else if (ns >= 1e3) {
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    }
    return text;
}

// PressWalk: what a press costs beyond the full repaint and the present it cannot avoid, at each
// n, and the least-squares slope of that over n: the cost per window walked.
void PrintWalks(const Medians& medians, std::ostream& out, int* met, int* total)
{
    double sn = 0, sb = 0, snn = 0, snb = 0;
    int points = 0;
    for (const int n : {10, 100, 1000}) {
        const std::string name = "BM_PressWalk/" + std::to_string(n);
        const double* press = Find(medians, name);
        const double* repaint = Find(medians, name + ":repaint_ns");
        const double* beyond = Find(medians, name + ":beyond_ns");
        if (press == nullptr || repaint == nullptr || beyond == nullptr) {
            continue;
        }
        char line[200];
        std::snprintf(line, sizeof line, "%-24s %12s  repaint + present %10s  beyond %10s\n", name.c_str(),
                      Time(*press).c_str(), Time(*repaint).c_str(), Time(*beyond).c_str());
        out << line;
        sn += n;
        sb += *beyond;
        snn += static_cast<double>(n) * n;
        snb += n * *beyond;
        ++points;
    }
    if (points >= 2) {
        const double slope = (points * snb - sn * sb) / (points * snn - sn * sn);
        const bool ok = slope < 1000.0;
        char line[200];
        std::snprintf(line, sizeof line,
                      "%-24s %8.1f ns per window walked beyond the repaint  goal < 1000  %s\n",
                      "BM_PressWalk slope", slope, ok ? "met" : "MISSED");
        out << line;
        *met += ok ? 1 : 0;
        ++*total;
    }
}

} // namespace

void PrintSummary(const Medians& medians, std::ostream& out)
{
    out << "\nkesta-bench summary: medians of real time, ratio = benchmark / reference\n";
    int met = 0, total = 0;
    for (const Comparison& c : Comparisons()) {
        const double* a = Find(medians, c.name);
        const double* b = Find(medians, c.referenceKey.empty() ? c.reference : c.referenceKey);
        if (a == nullptr || b == nullptr || *b <= 0) {
            continue;
        }
        const double ratio = *a / *b;
        char line[200];
        if (c.goal > 0) {
            const bool ok = ratio <= c.goal;
            std::snprintf(line, sizeof line, "%-34s %12s  / %-42s %12s = %6.3f  goal <= %.2f  %s\n",
                          c.name.c_str(), Time(*a).c_str(), c.reference.c_str(), Time(*b).c_str(), ratio,
                          c.goal, ok ? "met" : "MISSED");
            met += ok ? 1 : 0;
            ++total;
        } else {
            std::snprintf(line, sizeof line, "%-34s %12s  / %-42s %12s = %6.3f\n", c.name.c_str(),
                          Time(*a).c_str(), c.reference.c_str(), Time(*b).c_str(), ratio);
        }
        out << line;
    }
    PrintWalks(medians, out, &met, &total);
    if (total > 0) {
        out << met << " of " << total << " goals met\n";
    }
}

} // namespace kesta::bench
