#include "tools/replay/Script.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

struct CCommandSyntax {
    std::string_view name;
    EReplayOp op;
    int operands;
    std::string_view usage;
};

constexpr std::array<CCommandSyntax, 7> kCommands{{
    {"new", EReplayOp::New, 0, "new"},
    {"close", EReplayOp::Close, 0, "close"},
    {"paint", EReplayOp::Paint, 0, "paint"},
    {"down", EReplayOp::Down, 2, "down X Y"},
    {"move", EReplayOp::Move, 2, "move X Y"},
    {"up", EReplayOp::Up, 2, "up X Y"},
    {"event", EReplayOp::Event, 1, "event CODE"},
}};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A word as it appears in a message: quoted, control and non-ASCII bytes escaped, and cut
// short so that a huge word cannot flood the terminal.
std::string Quote(std::string_view word)
{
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

std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size() || line[i] == '#')
            break;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]) && line[i] != '#')
            ++i;
        words.push_back(line.substr(start, i - start));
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

bool ParseLine(std::string_view line, std::uint64_t number, std::vector<CReplayCommand>* commands,
               std::string* reason)
{
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty())
        return true;
    const CCommandSyntax* syntax = nullptr;
    for (const CCommandSyntax& candidate : kCommands)
        if (candidate.name == words[0])
            syntax = &candidate;
    if (syntax == nullptr) {
        *reason = "unknown command " + Quote(words[0]);
        return false;
    }
    const std::size_t given = words.size() - 1;
    if (given < static_cast<std::size_t>(syntax->operands)) {
        *reason = "missing operand; usage: " + std::string(syntax->usage);
        return false;
    }
    if (given > static_cast<std::size_t>(syntax->operands)) {
        *reason = "extra operand " + Quote(words[syntax->operands + 1]) + "; usage: " +
                  std::string(syntax->usage);
        return false;
    }
    CReplayCommand command;
    command.op = syntax->op;
    command.line = number;
    if (syntax->operands >= 1 && !ParseNumber(words[1], &command.a, reason))
        return false;
    if (syntax->operands >= 2 && !ParseNumber(words[2], &command.b, reason))
        return false;
    commands->push_back(command);
    return true;
}

} // namespace

bool ParseScript(std::string_view text, std::vector<CReplayCommand>* commands,
                 CReplayError* error)
{
    commands->clear();
    std::uint64_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        ++number;
        std::string reason;
        if (!ParseLine(text.substr(start, end - start), number, commands, &reason)) {
            commands->clear();
            error->line = number;
            error->reason = std::move(reason);
            return false;
        }
        start = end + 1;
    }
    return true;
}
