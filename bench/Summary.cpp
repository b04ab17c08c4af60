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
    for (const char* size : {"1920x1080", "215x187"}) {
        const std::string s = size;
        list.push_back({"BM_BitBlt/" + s, "BM_Memcpy/" + s, 1.10});
        list.push_back({"BM_BitBlt/" + s, "BM_PixmanBlt/" + s, 1.00});
    }
    for (const char* n : {"1", "10", "100"}) {
        list.push_back({std::string("BM_RepaintAll/") + n, std::string("BM_RepaintLimit/") + n, 1.25});
    }
    list.push_back({"BM_DragStep", "BM_Memcpy/1920x1080", 1.15});
    list.push_back({"BM_ShellMoves", "BM_Memcpy/1920x1080", 0});
    list.push_back({"BM_PresentSDL", "BM_Memcpy/1920x1080", 0});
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

// PressWalk: what a press costs beyond the full repaint and the one present that follow it,
// per window walked. RepaintAll at the same n is measured beside it.
void PrintWalks(const Medians& medians, std::ostream& out, int* met, int* total)
{
    const double* copy = Find(medians, "BM_Memcpy/1920x1080");
    for (const char* n : {"10", "100", "1000"}) {
        const double* press = Find(medians, std::string("BM_PressWalk/") + n);
        const double* repaint = Find(medians, std::string("BM_PressWalkRepaint/") + n);
        if (press == nullptr || repaint == nullptr || copy == nullptr) {
            continue;
        }
        const double perWindow = (*press - *repaint - *copy) / std::stod(n);
        const bool ok = perWindow < 1000.0;
        char line[200];
        std::snprintf(line, sizeof line, "%-24s %12s  repaint %10s  walk %8.1f ns/window  goal < 1000  %s\n",
                      (std::string("BM_PressWalk/") + n).c_str(), Time(*press).c_str(), Time(*repaint).c_str(),
                      perWindow, ok ? "met" : "MISSED");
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
        const double* b = Find(medians, c.reference);
        if (a == nullptr || b == nullptr || *b <= 0) {
            continue;
        }
        const double ratio = *a / *b;
        char line[200];
        if (c.goal > 0) {
            const bool ok = ratio <= c.goal;
            std::snprintf(line, sizeof line, "%-24s %12s  / %-24s %12s = %6.3f  goal <= %.2f  %s\n", c.name.c_str(),
                          Time(*a).c_str(), c.reference.c_str(), Time(*b).c_str(), ratio, c.goal,
                          ok ? "met" : "MISSED");
            met += ok ? 1 : 0;
            ++total;
        } else {
            std::snprintf(line, sizeof line, "%-24s %12s  / %-24s %12s = %6.3f\n", c.name.c_str(), Time(*a).c_str(),
                          c.reference.c_str(), Time(*b).c_str(), ratio);
        }
        out << line;
    }
    PrintWalks(medians, out, &met, &total);
    out << met << " of " << total << " goals met\n";
}

} // namespace kesta::bench
