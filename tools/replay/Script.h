#pragma once
// The replay script language: one command per line, "#" starts a comment, blank lines are
// skipped, spaces and tabs separate words. ParseScript checks the whole text before anything
// runs, so a bad line leaves the desktop untouched.
//
// Numbers are an optional '-' followed by decimal digits (leading zeros are plain decimal; '+'
// is refused), within -1000000..1000000. A UTF-8 byte-order mark may open the script.
//
// What a script may hold is bounded, so that no input can exhaust the memory: the words of a line
// (without its comment, one blank between them) have at most kReplayLineLimit bytes, and a longer
// line is refused as soon as that many have come, without reading the rest of it; a script has
// at most kReplayCommandLimit commands and kReplayLinesLimit lines, held in 16 bytes a command.
//
// A comment of the form "t=SECONDS" after a command (digits, then optionally '.' and one to three
// digits: "# t=12.5", "# t=3.040") is the time at which a recording took that command; it is kept
// in milliseconds for the animation's delays and is otherwise a comment like any other.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

enum class ReplayOp { New, Close, Paint, Down, Move, Up, Event };

struct ReplayCommand {
    ReplayOp op = ReplayOp::New;
    std::uint64_t line = 0;   // 1-based, counting every line of the script
    int a = 0;                // X, or the event code
    int b = 0;                // Y
    std::int64_t timeMs = -1; // the recorded time, -1 when the line has none
};

struct ReplayError {
    std::uint64_t line = 0;
    std::string reason;
    // The script may be right but is longer than a script may be; otherwise the line is wrong.
    bool tooLong = false;
};

inline constexpr int kReplayNumberLimit = 1000000;
inline constexpr std::size_t kReplayLineLimit = std::size_t {1} << 16;
inline constexpr std::size_t kReplayCommandLimit = std::size_t {1} << 20;
inline constexpr std::uint64_t kReplayLinesLimit = (std::uint64_t {1} << 29) - 1;
// Recorded times go up to about 49 days; a larger one is taken as no time.
inline constexpr std::int64_t kReplayTimeLimitMs = 0xFFFFFFFE;

// The commands with their operands, as "--help" and the message about an unknown command list
// them: "new", "close", ..., "event CODE".
std::string ReplayCommandList(const char* separator);

// The commands of a checked script, stored compactly.
class ReplayScript {
public:
    std::size_t Size() const { return m_commands.size(); }
    ReplayCommand operator[](std::size_t i) const;
    // False, storing nothing, when the script is full or memory has run out.
    bool Add(const ReplayCommand& command);
    void Clear();

private:
    struct CPacked {
        std::uint32_t lineAndOp; // the line number above the low 3 bits, the operation in them
        std::int32_t a;
        std::int32_t b;
        std::uint32_t timeMs; // 0xFFFFFFFF: none
    };
    std::vector<CPacked> m_commands;
};

// Checks a script as it comes, in pieces of any size, keeping only its commands and the line
// under way.
class ScriptReader {
public:
    // False once a line is bad or the script too long (Error() says which); the reader then
    // takes nothing more.
    bool Feed(std::string_view bytes);
    // The end of the script: checks a last line without a line end.
    bool Finish();
    const ReplayError& Error() const { return m_error; }
    const ReplayScript& Script() const { return m_script; }

private:
    bool EndLine();
    bool CheckLine(std::string_view line, bool blankFirst, std::string_view comment);
    bool Fail(std::string reason, bool tooLong);

    ReplayScript m_script;
    ReplayError m_error;
    std::string m_line;    // the words of the line under way, one space between them
    std::string m_comment; // the start of its comment, enough to hold a time
    bool m_inComment = false;
    bool m_blankPending = false;
    bool m_blankFirst = false; // the line under way began with a blank
    std::uint64_t m_lines = 0; // lines ended so far
    bool m_any = false;        // a byte of the line under way has come
    bool m_failed = false;
};

// The whole script at once: fills *commands and returns true, or returns false with the first
// bad line in *error.
bool ParseScript(std::string_view text, std::vector<ReplayCommand>* commands, ReplayError* error);

} // namespace kesta
