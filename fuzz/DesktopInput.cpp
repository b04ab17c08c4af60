/*
 * Converts one fuzz input between three forms: the byte string a fuzzer mutates, the
 * DesktopFuzzInput struct, and an editable script. Bytes are decoded leniently, with missing parts
 * falling back to defaults, while encoding and script parsing refuse what they cannot represent.
 * Decoder and encoder walk the same sequence of flags, size, state and commands, so a change to
 * one has to be mirrored in the other. Scripts lean on the replay tool's parser: aims are cut out
 * first, the plain text is parsed, and the aims are joined back to their commands by line number.
 */
#include "fuzz/DesktopInput.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

#include "fuzz/ByteReader.h"

namespace kesta {

namespace {

// The decoder indexes this table with the command code, while the encoder writes the enumerator's
// numeric value as that code. The order here therefore has to agree with the values of ReplayOp.
constexpr ReplayOp kOps[7] = {ReplayOp::New,  ReplayOp::Close, ReplayOp::Paint, ReplayOp::Down,
                              ReplayOp::Move, ReplayOp::Up,    ReplayOp::Event};

bool HasPoint(ReplayOp op) { return op == ReplayOp::Down || op == ReplayOp::Move || op == ReplayOp::Up; }

bool FitsInt16(int v)
{
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}
bool FitsInt8(int v)
{
    return v >= std::numeric_limits<std::int8_t>::min() && v <= std::numeric_limits<std::int8_t>::max();
}

const char* OpName(ReplayOp op)
{
    switch (op) {
    case ReplayOp::New: return "new";
    case ReplayOp::Close: return "close";
    case ReplayOp::Paint: return "paint";
    case ReplayOp::Down: return "down";
    case ReplayOp::Move: return "move";
    case ReplayOp::Up: return "up";
    case ReplayOp::Event: return "event";
    }
    return "?";
}

} // namespace

// For a u16 the cube stays below 2^48, so the 64-bit product cannot overflow and the result ends
// at 4096. The codes 0..4095 all give 1, and 32768, half the range, gives only 513.
int FuzzAnySize(std::uint32_t v)
{
    const std::uint64_t c = std::uint64_t {v} * v * v;
    return 1 + static_cast<int>(c >> 36);
}

// The smallest u16 that FuzzAnySize maps to `size`, or -1.
long FuzzAnySizeCode(int size)
{
    // A lower-bound search, which works because FuzzAnySize never decreases as v grows.
    std::uint32_t lo = 0, hi = 0xFFFF;
    while (lo < hi) {
        const std::uint32_t mid = (lo + hi) / 2;
        if (FuzzAnySize(mid) >= size)
            hi = mid;
        else
            lo = mid + 1;
    }
    // The search ends on some code even for a size out of range: 0 stops at code 0, which gives 1,
    // and 5000 stops at 0xFFFF, which gives 4096. This comparison turns both into -1.
    return FuzzAnySize(lo) == size ? static_cast<long>(lo) : -1;
}

// No length is an error: empty data gives the default 1024 x 768 input with no commands.
DesktopFuzzInput DecodeDesktopInput(const std::uint8_t* data, std::size_t size)
{
    DesktopFuzzInput input;
    ByteReader in(data, size);
    if (!in.Has(1))
        return input;
    const std::uint32_t flags = in.Take(1);
    switch (flags & 3) {
    case 0:
    case 1: {
        const bool small = (flags & 3) == 0;
        // A side whose two bytes are missing counts as 0 and so becomes 1, which keeps both sides
        // at least 1. In the small form a raw width of 1000 gives 1 + 280 = 281.
        const std::uint32_t w = in.Has(2) ? in.Take(2) : 0;
        const std::uint32_t h = in.Has(2) ? in.Take(2) : 0;
        input.width = small ? 1 + static_cast<int>(w % 360) : FuzzAnySize(w);
        input.height = small ? 1 + static_cast<int>(h % 310) : FuzzAnySize(h);
        break;
    }
    case 2: break;
    default:
        input.width = 800;
        input.height = 600;
        break;
    }
    // With the flag set but fewer than 8 bytes left, the start state stays and those bytes are
    // read as commands instead.
    if ((flags & 4) != 0 && in.Has(8)) {
        input.seeded = true;
        input.cascade = AsInt32(in.Take(4) & ~1u);
        input.randState = in.Take(4);
    }
    while (in.Has(1)) {
        const std::uint32_t b = in.Take(1);
        const bool wide = (b & 0x80) != 0;
        DesktopFuzzCommand fuzzCommand;
        ReplayCommand& command = fuzzCommand.command;
        // Codes 7..63 wrap round, so every byte names a command. For example 0x43 has low bits 3,
        // a down, with the aim bit set and narrow operands.
        command.op = kOps[(b & 0x3F) % 7];
        command.line = input.commands.size() + 1;
        if (HasPoint(command.op)) {
            const bool aimed = (b & 0x40) != 0;
            const std::size_t n = aimed ? (wide ? 2 : 1) : (wide ? 4 : 2);
            // The whole operand length is checked before anything is taken, so a command is either
            // complete or dropped. An aimed narrow command needs 3 bytes here, an unaimed wide one
            // 8.
            if (!in.Has(2 * n + (aimed ? 1 : 0)))
                break;
            if (aimed) {
                const std::uint32_t aim = in.Take(1);
                // Moves the corner from the top two bits to the low end: byte 0x82 is place 2,
                // corner 2, and becomes aim 10.
                fuzzCommand.aim = static_cast<int>((aim & 0x3F) * 4 + (aim >> 6));
            }
            // Declarators are evaluated left to right, so X is read before Y. Two Take calls as
            // arguments of one function would have no fixed order.
            const std::uint32_t x = in.Take(n), y = in.Take(n);
            const auto value = [&](std::uint32_t v) {
                if (n == 1)
                    return AsInt8(v);
                // The remainder keeps the sign of the dividend, and values within the limit pass
                // unchanged, which lets the encoder write them as they are.
                return n == 2 ? AsInt16(v) : AsInt32(v) % (kReplayNumberLimit + 1);
            };
            command.a = value(x);
            command.b = value(y);
        } else if (command.op == ReplayOp::Event) {
            const std::size_t n = wide ? 4 : 1;
            if (!in.Has(n))
                break;
            command.a = wide ? AsInt32(in.Take(n)) : AsInt8(in.Take(n));
        }
        input.commands.push_back(fuzzCommand);
    }
    return input;
}

// The vector is cleared first and filled as the checks go, so after a false return it can hold the
// beginning of an encoding and must not be used.
bool EncodeDesktopInput(const DesktopFuzzInput& input, std::vector<std::uint8_t>* bytes)
{
    bytes->clear();
    std::uint32_t flags = 0;
    // The two fixed sizes come first because they need no size bytes. Both sides share one form:
    // 100 x 400 is too tall for the small one, so its width is also written in the cubic form.
    if (input.width == 1024 && input.height == 768)
        flags = 2;
    else if (input.width == 800 && input.height == 600)
        flags = 3;
    else if (input.width >= 1 && input.width <= 360 && input.height >= 1 && input.height <= 310)
        flags = 0;
    else if (input.width >= 1 && input.width <= kFuzzMaxScreen && input.height >= 1 &&
             input.height <= kFuzzMaxScreen)
        flags = 1;
    else
        return false;
    if (input.seeded)
        flags |= 4;
    PutBytes(bytes, flags, 1);
    if ((flags & 3) == 0) {
        PutBytes(bytes, static_cast<std::uint32_t>(input.width - 1), 2);
        PutBytes(bytes, static_cast<std::uint32_t>(input.height - 1), 2);
    } else if ((flags & 3) == 1) {
        const long w = FuzzAnySizeCode(input.width), h = FuzzAnySizeCode(input.height);
        if (w < 0 || h < 0)
            return false;
        PutBytes(bytes, static_cast<std::uint32_t>(w), 2);
        PutBytes(bytes, static_cast<std::uint32_t>(h), 2);
    }
    if (input.seeded) {
        // The decoder clears bit 0, so an odd counter would come back as a different value.
        if ((input.cascade & 1) != 0)
            return false;
        PutBytes(bytes, static_cast<std::uint32_t>(input.cascade), 4);
        PutBytes(bytes, input.randState, 4);
    }
    for (const DesktopFuzzCommand& fc : input.commands) {
        const ReplayCommand& c = fc.command;
        const auto code = static_cast<std::uint32_t>(c.op);
        if (HasPoint(c.op)) {
            // An operand past the limit would be changed by the decoder's remainder, and an aim of
            // 256 or more does not fit the 6 + 2 bits of its byte.
            if (c.a < -kReplayNumberLimit || c.a > kReplayNumberLimit || c.b < -kReplayNumberLimit ||
                c.b > kReplayNumberLimit || fc.aim >= 64 * 4)
                return false;
            const bool aimed = fc.aim >= 0;
            // Picks the narrowest form that holds both operands. Aimed offsets have no i32 form,
            // so an offset of 40000 is refused although the same number is fine as an unaimed
            // coordinate.
            const bool wide = aimed ? !FitsInt8(c.a) || !FitsInt8(c.b) : !FitsInt16(c.a) || !FitsInt16(c.b);
            if (aimed && (!FitsInt16(c.a) || !FitsInt16(c.b)))
                return false;
            const std::size_t n = aimed ? (wide ? 2 : 1) : (wide ? 4 : 2);
            PutBytes(bytes, code | (wide ? 0x80u : 0u) | (aimed ? 0x40u : 0u), 1);
            if (fc.aim >= 0)
                PutBytes(bytes,
                         static_cast<std::uint32_t>(fc.aim / 4) |
                             (static_cast<std::uint32_t>(fc.aim % 4) << 6),
                         1);
            PutBytes(bytes, static_cast<std::uint32_t>(c.a), n);
            PutBytes(bytes, static_cast<std::uint32_t>(c.b), n);
        } else if (c.op == ReplayOp::Event) {
            // Event codes have no limit beyond int32: -5 takes one operand byte, 200 takes four.
            const bool wide = !FitsInt8(c.a);
            PutBytes(bytes, code | (wide ? 0x80u : 0u), 1);
            PutBytes(bytes, static_cast<std::uint32_t>(c.a), wide ? 4 : 1);
        } else {
            PutBytes(bytes, code, 1);
        }
    }
    return true;
}

// Aim 9 with offsets -3 and 4 on a down gives "down @2.1 -3 4", the notation TakeAim reads back.
std::string DesktopCommandText(const DesktopFuzzCommand& fc)
{
    const ReplayCommand& c = fc.command;
    char line[80];
    if (HasPoint(c.op) && fc.aim >= 0)
        std::snprintf(line, sizeof line, "%s @%d.%d %d %d", OpName(c.op), fc.aim / 4, fc.aim % 4, c.a, c.b);
    else if (HasPoint(c.op))
        std::snprintf(line, sizeof line, "%s %d %d", OpName(c.op), c.a, c.b);
    else if (c.op == ReplayOp::Event)
        std::snprintf(line, sizeof line, "event %d", c.a);
    else
        std::snprintf(line, sizeof line, "%s", OpName(c.op));
    return line;
}

std::string DesktopInputScript(const DesktopFuzzInput& input)
{
    char line[96];
    std::snprintf(line, sizeof line, "#size %dx%d\n", input.width, input.height);
    std::string out = line;
    // The state line is written only for a seeded input, because its mere presence makes the
    // parser set the seeded flag.
    if (input.seeded) {
        std::snprintf(line, sizeof line, "#state %d %" PRIu32 "\n", input.cascade, input.randState);
        out += line;
    }
    for (const DesktopFuzzCommand& c : input.commands)
        out += DesktopCommandText(c) + "\n";
    return out;
}

// The aim "@PLACE.CORNER" of a pointer command's line is taken out, so that the rest is a
// replay script line; *aim is -1 when there is none, -2 when it is malformed.
std::string TakeAim(const std::string& line, int* aim)
{
    *aim = -1;
    const std::size_t at = line.find('@');
    // An '@' behind a '#' belongs to a comment and is left alone.
    if (at == std::string::npos || line.find('#') < at)
        return line;
    std::size_t end = at + 1;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t')
        ++end;
    int place = 0, corner = 0;
    char extra = 0;
    // The trailing %c catches leftovers: "@2.1x" converts three items and "@2" only one, and both
    // are malformed.
    if (std::sscanf(line.substr(at, end - at).c_str(), "@%d.%d%c", &place, &corner, &extra) != 2 ||
        place < 0 || place >= 64 || corner < 0 || corner > 3) {
        *aim = -2;
        return line;
    }
    *aim = place * 4 + corner;
    // "down @2.1 -3 4" becomes "down  -3 4", with the blanks from both sides of the aim kept.
    return line.substr(0, at) + line.substr(end);
}

bool ParseDesktopInputScript(const std::string& text, DesktopFuzzInput* input, std::string* error)
{
    *input = DesktopFuzzInput {};
    std::size_t start = 0;
    std::uint64_t number = 0;
    std::string plain;                               // the script without aims
    std::vector<std::pair<std::uint64_t, int>> aims; // line, aim
    while (start < text.size()) {
        // A last line without a line end is cut at the end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        ++number;
        const auto bad = [&](const char* why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        char extra = 0;
        // The final " %c" skips trailing blanks but converts any other extra text, which raises
        // the count above 2 and rejects the line.
        if (line.rfind("#size", 0) == 0 &&
            std::sscanf(line.c_str(), "#size %dx%d %c", &input->width, &input->height, &extra) != 2)
            return bad("expected #size WxH");
        if (line.rfind("#state", 0) == 0) {
            if (std::sscanf(line.c_str(), "#state %d %" SCNu32 " %c", &input->cascade, &input->randState,
                            &extra) != 2)
                return bad("expected #state CASCADE RANDSTATE");
            input->seeded = true;
        }
        int aim = -1;
        // Exactly one line is appended for each line read, comments and blank ones included. The
        // line numbers ParseScript reports therefore hold for the original text, both in errors
        // and in the aim lookup below.
        plain += TakeAim(line, &aim) + "\n";
        if (aim == -2)
            return bad("expected @PLACE.CORNER with PLACE 0..63 and CORNER 0..3");
        if (aim >= 0)
            aims.emplace_back(number, aim);
        start = end + 1;
    }
    std::vector<ReplayCommand> commands;
    ReplayError parseError;
    if (!ParseScript(plain, &commands, &parseError)) {
        *error = "line " + std::to_string(parseError.line) + ": " + parseError.reason;
        return false;
    }
    for (const ReplayCommand& c : commands) {
        DesktopFuzzCommand fc {c, -1};
        for (const auto& [line, aim] : aims)
            if (line == c.line)
                fc.aim = aim;
        // TakeAim strips an aim from any kind of line, so an aim on "close" or "event" gets past
        // ParseScript and has to be refused here.
        if (fc.aim >= 0 && !HasPoint(c.op)) {
            *error = "line " + std::to_string(c.line) + ": only down, move and up take an aim";
            return false;
        }
        input->commands.push_back(fc);
    }
    return true;
}

} // namespace kesta
