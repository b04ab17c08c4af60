/*
 * Parses a replay script, line by line, into commands that are stored packed. ScriptReader takes
 * the text in pieces of any size: Feed finds the lines, CheckLine hands each to ParseLine, and
 * ReplayScript stores the result; Finish must follow the last piece to check a line with no
 * newline. The first failure is final: Fail empties the script, and later calls to Feed and Finish
 * return false. ParseScript does all this for a text held in memory.
 */
#include "tools/replay/Script.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <utility>

namespace kesta {

namespace {

struct CommandSyntax {
    std::string_view name;
    ReplayOp op;
    int operands;
    std::string_view usage;
};

// The table drives the parsing, the usage texts and the list in the error message, which shows the
// rows in this order.
constexpr std::array<CommandSyntax, 7> kCommands {{
    {"new", ReplayOp::New, 0, "new"},
    {"close", ReplayOp::Close, 0, "close"},
    {"paint", ReplayOp::Paint, 0, "paint"},
    {"down", ReplayOp::Down, 2, "down X Y"},
    {"move", ReplayOp::Move, 2, "move X Y"},
    {"up", ReplayOp::Up, 2, "up X Y"},
    {"event", ReplayOp::Event, 1, "event CODE"},
}};

// Enough of a comment to hold any time; a comment longer than this holds none.
constexpr std::size_t kCommentKept = 32;

// The newline is absent because Feed splits on it; the carriage return counts as a blank, so lines
// ending in CR LF parse alike.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A word as it appears in a message: quoted, control and non-ASCII bytes escaped, and cut
// short so that a huge word cannot flood the terminal.
std::string Quote(std::string_view word)
{
    // Counted in bytes of the word. An escaped byte takes 4 characters, so the result has at most
    // 1 + 160 + 3 + 1 = 165.
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < word.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (word.size() > kShown)
        out += "...";
    return out + "'";
}

// The first words of a line, up to one more than any command takes (enough to name an extra
// operand), and how many there are in all; no allocation, since it runs for every line.
struct CWords {
    static constexpr std::size_t kKept = 4;
    std::array<std::string_view, kKept> word;
    std::size_t count = 0;
    bool empty() const { return count == 0; }
    std::size_t size() const { return count; }
    // The views point into the line given to SplitWords. An index must be below both `count` and
    // kKept, as later words are counted but not stored.
    std::string_view operator[](std::size_t i) const { return word[i]; }
};

CWords SplitWords(std::string_view line)
{
    CWords words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size() || line[i] == '#')
            break;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]) && line[i] != '#')
            ++i;
        if (words.count < CWords::kKept)
            words.word[words.count] = line.substr(start, i - start);
        ++words.count;
    }
    return words;
}

// Reads -?[0-9]+ within the limit; the running value stops growing once past the limit, so no
// length of digits can overflow.
bool ParseNumber(std::string_view word, int* value, std::string* reason)
{
    std::size_t i = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (negative)
        i = 1;
    if (i == word.size()) {
        *reason = "not an integer: " + Quote(word);
        return false;
    }
    long long magnitude = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') {
            *reason = "not an integer: " + Quote(word);
            return false;
        }
        // Later digits are still checked, so 99999999x is reported as not an integer rather than
        // as out of range. 99999999 stops growing at 9999999, which is already past the limit.
        if (magnitude <= kReplayNumberLimit)
            magnitude = magnitude * 10 + (word[i] - '0');
    }
    if (magnitude > kReplayNumberLimit) {
        *reason = "number out of range -1000000..1000000: " + Quote(word);
        return false;
    }
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// "t=SECONDS" with up to three decimals, blanks around it allowed: the time in milliseconds, or -1.
std::int64_t ParseTime(std::string_view comment)
{
    if (comment.size() > kCommentKept)
        return -1;
    while (!comment.empty() && IsBlank(comment.front()))
        comment.remove_prefix(1);
    while (!comment.empty() && IsBlank(comment.back()))
        comment.remove_suffix(1);
    if (comment.size() < 3 || comment.substr(0, 2) != "t=")
        return -1;
    comment.remove_prefix(2);
    std::int64_t seconds = 0;
    std::size_t i = 0;
    for (; i < comment.size() && comment[i] >= '0' && comment[i] <= '9'; ++i)
        seconds = seconds * 10 + (comment[i] - '0');
    if (i == 0 || i > 10)
        return -1;
    std::int64_t millis = 0;
    if (i < comment.size()) {
        // One to three decimals must follow the point: "t=1." and "t=1.2345" give no time.
        const std::size_t decimals = comment.size() - i - 1;
        if (comment[i] != '.' || decimals < 1 || decimals > 3)
            return -1;
        // Missing decimals count as zeros, so "t=1.5" reads 5, 0, 0 and gives 1 * 1000 + 500 =
        // 1500.
        for (std::size_t d = 0; d < 3; ++d) {
            const std::size_t at = i + 1 + d;
            const char c = at < comment.size() ? comment[at] : '0';
            if (c < '0' || c > '9')
                return -1;
            millis = millis * 10 + (c - '0');
        }
    }
    const std::int64_t time = seconds * 1000 + millis;
    return time <= kReplayTimeLimitMs ? time : -1;
}

// Returns true with `any` false for a line without words; `any` becomes true once the operands
// have been read, so a caller must not use `command` without it.
bool ParseLine(std::string_view line, std::string_view comment, std::uint64_t number, ReplayCommand* command,
               bool* any, std::string* reason)
{
    *any = false;
    const CWords words = SplitWords(line);
    if (words.empty())
        return true;
    const CommandSyntax* syntax = nullptr;
    for (const CommandSyntax& candidate : kCommands)
        if (candidate.name == words[0])
            syntax = &candidate;
    if (syntax == nullptr) {
        *reason = "unknown command " + Quote(words[0]) + "; the commands are " + ReplayCommandList(", ");
        return false;
    }
    const std::size_t given = words.size() - 1;
    if (given < static_cast<std::size_t>(syntax->operands)) {
        *reason = "missing operand; usage: " + std::string(syntax->usage);
        return false;
    }
    if (given > static_cast<std::size_t>(syntax->operands)) {
        *reason =
            "extra operand " + Quote(words[syntax->operands + 1]) + "; usage: " + std::string(syntax->usage);
        return false;
    }
    *command = ReplayCommand {};
    command->op = syntax->op;
    command->line = number;
    command->timeMs = ParseTime(comment);
    if (syntax->operands >= 1 && !ParseNumber(words[1], &command->a, reason))
        return false;
    if (syntax->operands >= 2 && !ParseNumber(words[2], &command->b, reason))
        return false;
    *any = true;
    return true;
}

} // namespace

std::string ReplayCommandList(const char* separator)
{
    std::string list;
    for (const CommandSyntax& syntax : kCommands) {
        if (!list.empty())
            list += separator;
        list += syntax.usage;
    }
    return list;
}

ReplayCommand ReplayScript::operator[](std::size_t i) const
{
    const CPacked& packed = m_commands[i];
    ReplayCommand command;
    command.op = static_cast<ReplayOp>(packed.lineAndOp & 7u);
    command.line = packed.lineAndOp >> 3;
    command.a = packed.a;
    command.b = packed.b;
    command.timeMs = packed.timeMs == 0xFFFFFFFFu ? -1 : static_cast<std::int64_t>(packed.timeMs);
    return command;
}

bool ReplayScript::Add(const ReplayCommand& command)
{
    // The shift leaves 29 bits for the line, so kReplayLinesLimit may not exceed 536870911, or
    // high bits would be lost. kReplayTimeLimitMs has to stay below 0xFFFFFFFF, which means no
    // time.
    if (m_commands.size() >= kReplayCommandLimit || command.line > kReplayLinesLimit)
        return false;
    try {
        m_commands.push_back(
            CPacked {static_cast<std::uint32_t>(command.line << 3) | static_cast<std::uint32_t>(command.op),
                     command.a, command.b,
                     command.timeMs < 0 || command.timeMs > kReplayTimeLimitMs
                         ? 0xFFFFFFFFu
                         : static_cast<std::uint32_t>(command.timeMs)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ReplayScript::Clear()
{
    m_commands.clear();
    m_commands.shrink_to_fit();
}

// Drops all that was read, so no part of a bad script is left to run. m_lines counts the lines
// already accepted, so the failing one is m_lines + 1. The false it returns lets callers fail and
// return in one statement.
bool ScriptReader::Fail(std::string reason, bool tooLong)
{
    m_failed = true;
    m_script.Clear();
    m_line.clear();
    m_line.shrink_to_fit();
    m_comment.clear();
    m_error.line = m_lines + 1;
    m_error.reason = std::move(reason);
    m_error.tooLong = tooLong;
    return false;
}

bool ScriptReader::Feed(std::string_view bytes)
{
    std::size_t i = 0;
    while (!m_failed && i < bytes.size()) {
        // A whole line within the limit, with nothing of it carried over, is checked where it
        // lies; the byte-wise path below keeps only the words of any other line.
        if (!m_any) {
            // Given "do" and then "wn 3 4" with its newline, the first piece has no newline and is
            // gathered in m_line; m_any then keeps the second on the byte-wise path until EndLine
            // resets it.
            const std::size_t end = bytes.find('\n', i);
            if (end != std::string_view::npos && end - i <= kReplayLineLimit) {
                if (!CheckLine(bytes.substr(i, end - i), false, {}))
                    return false;
                i = end + 1;
                continue;
            }
        }
        if (m_inComment) {
            // A comment is skipped, however long it is; only its start is kept, for a time.
            const std::size_t end = bytes.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
            // One byte more than kCommentKept is kept, so that ParseTime can tell a comment that
            // is too long from one that just fits.
            if (m_comment.size() <= kCommentKept)
                m_comment.append(bytes.substr(i, std::min(stop - i, kCommentKept + 1 - m_comment.size())));
            if (end == std::string_view::npos)
                break;
            i = end;
        }
        const char c = bytes[i++];
        if (c == '\n') {
            if (!EndLine())
                return false;
            continue;
        }
        m_any = true;
        if (c == '#') {
            m_inComment = true;
        } else if (IsBlank(c)) {
            // A run of blanks becomes one space, added when another word character follows;
            // leading and trailing blanks do not count towards the limit, and "down   3" is kept
            // as "down 3".
            m_blankPending = !m_line.empty();
            // Leading blanks are dropped from m_line, so CheckLine has to be told that its first
            // bytes did not open the line.
            m_blankFirst = m_blankFirst || m_line.empty();
        } else {
            if (m_blankPending) {
                m_line += ' ';
                m_blankPending = false;
            }
            if (m_line.size() >= kReplayLineLimit)
                return Fail("line too long", false);
            m_line += c;
        }
    }
    return !m_failed;
}

bool ScriptReader::Finish()
{
    if (m_failed)
        return false;
    // A last line without a newline is still pending here and is checked now.
    return !m_any || EndLine();
}

bool ScriptReader::EndLine()
{
    // The views point into m_line and m_comment, so the clearing below has to wait until the check
    // is over.
    const bool ok = CheckLine(m_line, m_blankFirst, m_comment);
    m_line.clear();
    m_comment.clear();
    m_inComment = false;
    m_blankPending = false;
    m_blankFirst = false;
    m_any = false;
    return ok;
}

bool ScriptReader::CheckLine(std::string_view line, bool blankFirst, std::string_view comment)
{
    // A whole line checked where it lies still holds its comment.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
        comment = line.substr(hash + 1);
        line = line.substr(0, hash);
    }
    // Blank and comment lines count too.
    if (m_lines >= kReplayLinesLimit)
        return Fail("script too long: more than " + std::to_string(kReplayLinesLimit) + " lines", true);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // The mark is dropped at the very start of the text alone; elsewhere it stays in the line as
    // ordinary bytes.
    if (m_lines == 0 && !blankFirst && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        line.remove_prefix(kByteOrderMark.size());
    ReplayCommand command;
    bool any = false;
    std::string reason;
    if (!ParseLine(line, comment, m_lines + 1, &command, &any, &reason))
        return Fail(std::move(reason), false);
    if (any && !m_script.Add(command))
        return Fail("script too long: more than " + std::to_string(kReplayCommandLimit) +
                        " commands, or no memory left to hold them",
                    true);
    // Raised after the checks, because Fail reports m_lines + 1 as the line at fault.
    ++m_lines;
    return true;
}

bool ParseScript(std::string_view text, std::vector<ReplayCommand>* commands, ReplayError* error)
{
    // Cleared first, so `commands` is empty when the script is refused.
    commands->clear();
    ScriptReader reader;
    if (!reader.Feed(text) || !reader.Finish()) {
        *error = reader.Error();
        return false;
    }
    const ReplayScript& script = reader.Script();
    commands->reserve(script.Size());
    for (std::size_t i = 0; i < script.Size(); ++i)
        commands->push_back(script[i]);
    return true;
}

} // namespace kesta
