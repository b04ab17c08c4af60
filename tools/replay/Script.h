#pragma once
// The replay script language: one command per line, "#" starts a comment, blank lines are
// skipped, spaces and tabs separate words. ParseScript checks the whole text before anything
// runs, so a bad line leaves the desktop untouched.
//
// Numbers are an optional '-' followed by decimal digits (leading zeros are plain decimal; '+'
// is refused), within -1000000..1000000.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class EReplayOp { New, Close, Paint, Down, Move, Up, Event };

struct CReplayCommand {
    EReplayOp op = EReplayOp::New;
    std::uint64_t line = 0; // 1-based, counting every line of the script
    int a = 0;              // X, or the event code
    int b = 0;              // Y
};

struct CReplayError {
    std::uint64_t line = 0;
    std::string reason;
};

inline constexpr int kReplayNumberLimit = 1000000;

// Fills *commands and returns true, or returns false with the first bad line in *error.
bool ParseScript(std::string_view text, std::vector<CReplayCommand>* commands,
                 CReplayError* error);
