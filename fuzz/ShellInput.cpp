/*
 * Converts shell fuzz inputs between raw bytes, the ShellFuzzInput structure and a line-based
 * script. Both directions of each form meet in ShellFuzzInput, so bytes become a script by
 * decoding and then printing, and a script becomes bytes by parsing and then encoding. The decoder
 * folds whatever bytes it gets into steps, while the encoder and the parser return false for what
 * they cannot express. The key and syntax tables are constant and no state is kept between calls,
 * so the functions can be called in any order.
 */
#include "fuzz/ShellInput.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "fuzz/ByteReader.h"
#include "fuzz/DesktopInput.h"
#include "platform/Keys.h"

namespace kesta {

namespace {

// The keys the shell reacts to, and some that it must leave alone.
constexpr int kKeys[] = {VK_F4,     'N',       'A',    'X',       'C',       'V',      'Z',    VK_BACK,
                         VK_DELETE, VK_INSERT, VK_F6,  VK_RETURN, VK_ESCAPE, VK_SPACE, VK_TAB, VK_CONTROL,
                         VK_SHIFT,  VK_MENU,   VK_F10, VK_LEFT,   VK_DOWN,   'E',      VK_F1,  VK_F5};
constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
// Must equal the number of ShellOp enumerators: the decoder casts a remainder by it straight to
// ShellOp, and the result indexes kSyntax.
constexpr int kKinds = 13;

// One script step's spelling; operands counts the numbers that follow the name, leaving out the
// words "box" and "@PLACE.CORNER".
struct Syntax {
    const char* name;
    ShellOp op;
    int operands;
};

// Rows stand in the order of ShellOp, because ShellStepText indexes by the enumerator's value; the
// parser searches by name instead. keystate has two operands since the script writes its variant
// as a number, and up has three since its click count is not written.
constexpr Syntax kSyntax[] = {
    {"new", ShellOp::New, 0},     {"about", ShellOp::About, 0},
    {"exit", ShellOp::Exit, 0},   {"ctrlf4", ShellOp::CtrlF4, 0},
    {"chord", ShellOp::Chord, 2}, {"keydown", ShellOp::KeyDown, 1},
    {"keyup", ShellOp::KeyUp, 1}, {"keystate", ShellOp::KeyState, 2},
    {"move", ShellOp::Move, 2},   {"down", ShellOp::Down, 4},
    {"up", ShellOp::Up, 3},       {"display", ShellOp::Display, 2},
    {"drag", ShellOp::Drag, 4},
};

bool Pointer(ShellOp op) { return op == ShellOp::Move || op == ShellOp::Down || op == ShellOp::Up; }

} // namespace

// The unsigned cast keeps the remainder from being negative. With 24 keys, index 25 wraps to 1,
// which is 'N'. The table's order is part of the byte form, so moving an entry changes what
// existing inputs do.
int ShellKey(int index) { return kKeys[static_cast<unsigned>(index) % kKeyCount]; }

int ShellKeyIndex(int vk)
{
    for (int i = 0; i < kKeyCount; ++i)
        if (kKeys[i] == vk)
            return i;
    return -1;
}

// Empty data yields the default 1024 x 768 display with no steps, and so does flags form 2 for the
// size, which is why it has no branch below.
ShellFuzzInput DecodeShellInput(const std::uint8_t* data, std::size_t size)
{
    ShellFuzzInput input;
    ByteReader in(data, size);
    if (!in.Has(1))
        return input;
    const std::uint32_t flags = in.Take(1) & 3;
    if (flags < 2) {
        // A size cut short reads as 0, which the small form turns into 1 pixel.
        const std::uint32_t w = in.Has(2) ? in.Take(2) : 0;
        const std::uint32_t h = in.Has(2) ? in.Take(2) : 0;
        input.width = flags == 0 ? 1 + static_cast<int>(w % 640) : FuzzAnySize(w);
        input.height = flags == 0 ? 1 + static_cast<int>(h % 480) : FuzzAnySize(h);
    } else if (flags == 3) {
        input.width = 800;
        input.height = 600;
    }
    while (in.Has(1)) {
        const std::uint32_t b = in.Take(1);
        ShellStep s;
        // For example, 0x89 has low bits 9, which is Down, with the variant set.
        s.op = static_cast<ShellOp>((b & 0x7F) % kKinds);
        s.variant = (b & 0x80) != 0;
        // The operand bytes are totalled before any is read, so a step is taken whole or not at
        // all. These totals must match what the second switch takes.
        std::size_t need = 0;
        switch (s.op) {
        case ShellOp::Chord: need = 2; break;
        case ShellOp::KeyDown:
        case ShellOp::KeyUp:
        case ShellOp::KeyState: need = 1; break;
        case ShellOp::Move: need = 4; break;
        case ShellOp::Down:
        case ShellOp::Up: need = 5; break;
        case ShellOp::Display: need = 4; break;
        case ShellOp::Drag: need = s.variant ? 5 : 8; break;
        default: break;
        }
        if (!in.Has(need))
            break;
        switch (s.op) {
        case ShellOp::Chord:
            s.v[0] = ShellKey(static_cast<int>(in.Take(1)));
            s.v[1] = static_cast<int>(in.Take(1) & 7);
            break;
        case ShellOp::KeyDown:
        case ShellOp::KeyUp:
        case ShellOp::KeyState: s.v[0] = ShellKey(static_cast<int>(in.Take(1))); break;
        case ShellOp::Move:
        case ShellOp::Down:
        case ShellOp::Up:
            s.v[0] = AsInt16(in.Take(2));
            s.v[1] = AsInt16(in.Take(2));
            if (s.op != ShellOp::Move) {
                const std::uint32_t button = in.Take(1);
                // Masking first and then taking the remainder maps 0, 1, 2, 3 to buttons 1, 2, 3,
                // 1. Byte 6 is thus button 3 with bit 2 set, a double click when the step is Down.
                s.v[2] = 1 + static_cast<int>((button & 3) % 3);
                s.v[3] = s.op == ShellOp::Down && (button & 4) != 0 ? 2 : 1;
            }
            break;
        case ShellOp::Display:
            s.v[0] = FuzzAnySize(in.Take(2));
            s.v[1] = FuzzAnySize(in.Take(2));
            break;
        case ShellOp::Drag:
            if (s.variant) {
                const std::uint32_t aim = in.Take(1);
                // The low six bits are the window's place and the top two the corner: 0x85 gives 5
                // * 4 + 2 = 22.
                s.aim = static_cast<int>((aim & 0x3F) * 4 + (aim >> 6));
            }
            for (int& v : s.v)
                v = s.variant ? AsInt8(in.Take(1)) : AsInt16(in.Take(2));
            break;
        default: break;
        }
        input.steps.push_back(s);
    }
    return input;
}

// On false, bytes holds whatever was written before the value that did not fit, so the caller must
// discard it.
bool EncodeShellInput(const ShellFuzzInput& input, std::vector<std::uint8_t>* bytes)
{
    bytes->clear();
    const auto fits16 = [](int v) { return v >= -32768 && v <= 32767; };
    if (input.width == 1024 && input.height == 768) {
        PutBytes(bytes, 2, 1);
    } else if (input.width == 800 && input.height == 600) {
        PutBytes(bytes, 3, 1);
    } else if (input.width >= 1 && input.width <= 640 && input.height >= 1 && input.height <= 480) {
        PutBytes(bytes, 0, 1);
        PutBytes(bytes, static_cast<std::uint32_t>(input.width - 1), 2);
        PutBytes(bytes, static_cast<std::uint32_t>(input.height - 1), 2);
    } else {
        // Only sizes that the "any" form can produce have a code; a negative code means there is
        // none.
        const long w = FuzzAnySizeCode(input.width), h = FuzzAnySizeCode(input.height);
        if (w < 0 || h < 0)
            return false;
        PutBytes(bytes, 1, 1);
        PutBytes(bytes, static_cast<std::uint32_t>(w), 2);
        PutBytes(bytes, static_cast<std::uint32_t>(h), 2);
    }
    for (const ShellStep& s : input.steps) {
        PutBytes(bytes, static_cast<std::uint32_t>(s.op) | (s.variant ? 0x80u : 0u), 1);
        switch (s.op) {
        case ShellOp::Chord:
        case ShellOp::KeyDown:
        case ShellOp::KeyUp:
        case ShellOp::KeyState:
            // A key is stored as its table index, so a key outside kKeys has no byte form.
            if (ShellKeyIndex(s.v[0]) < 0)
                return false;
            PutBytes(bytes, static_cast<std::uint32_t>(ShellKeyIndex(s.v[0])), 1);
            if (s.op == ShellOp::Chord)
                PutBytes(bytes, static_cast<std::uint32_t>(s.v[1] & 7), 1);
            break;
        case ShellOp::Move:
        case ShellOp::Down:
        case ShellOp::Up:
            // The click count is checked for Up too, so a hand-built Up step must set v[3] even
            // though its text leaves it out.
            if (!fits16(s.v[0]) || !fits16(s.v[1]) ||
                (s.op != ShellOp::Move && (s.v[2] < 1 || s.v[2] > 3 || s.v[3] < 1 || s.v[3] > 2)))
                return false;
            PutBytes(bytes, static_cast<std::uint32_t>(s.v[0]), 2);
            PutBytes(bytes, static_cast<std::uint32_t>(s.v[1]), 2);
            if (s.op != ShellOp::Move)
                PutBytes(bytes, static_cast<std::uint32_t>(s.v[2] - 1) | (s.v[3] == 2 ? 4u : 0u), 1);
            break;
        case ShellOp::Display: {
            const long w = FuzzAnySizeCode(s.v[0]), h = FuzzAnySizeCode(s.v[1]);
            if (w < 0 || h < 0)
                return false;
            PutBytes(bytes, static_cast<std::uint32_t>(w), 2);
            PutBytes(bytes, static_cast<std::uint32_t>(h), 2);
            break;
        }
        case ShellOp::Drag:
            if (s.variant) {
                if (s.aim < 0 || s.aim >= 64 * 4)
                    return false;
                // Inverse of the decoder's split: aim 22 becomes 5 | 2 << 6, which is 0x85.
                PutBytes(bytes,
                         static_cast<std::uint32_t>(s.aim / 4) | (static_cast<std::uint32_t>(s.aim % 4) << 6),
                         1);
            }
            for (int v : s.v) {
                if (s.variant ? v < -128 || v > 127 : !fits16(v))
                    return false;
                PutBytes(bytes, static_cast<std::uint32_t>(v), s.variant ? 1 : 2);
            }
            break;
        default: break;
        }
    }
    return true;
}

// Prints a step as the parser reads it back; a chord of 'N' with Alt is "chord 78 4".
std::string ShellStepText(const ShellStep& s)
{
    const Syntax& syntax = kSyntax[static_cast<int>(s.op)];
    std::string out = syntax.name;
    if (s.op == ShellOp::CtrlF4 && s.variant)
        return "ctrlshiftf4";
    if (Pointer(s.op) && s.variant)
        out += " box";
    if (s.op == ShellOp::Drag && s.variant)
        out += " @" + std::to_string(s.aim / 4) + "." + std::to_string(s.aim % 4);
    int operands = syntax.operands;
    if (s.op == ShellOp::KeyState) {
        out += " " + std::to_string(s.v[0]) + (s.variant ? " 1" : " 0");
        return out;
    }
    for (int i = 0; i < operands; ++i)
        out += " " + std::to_string(s.v[i]);
    return out;
}

std::string ShellInputScript(const ShellFuzzInput& input)
{
    std::string out = "#size " + std::to_string(input.width) + "x" + std::to_string(input.height) + "\n";
    for (const ShellStep& s : input.steps)
        out += ShellStepText(s) + "\n";
    return out;
}

// Starts from the defaults, so a script without a #size line gets 1024 x 768. On failure *error
// names the line, and *input keeps the steps read before it.
bool ParseShellInputScript(const std::string& text, ShellFuzzInput* input, std::string* error)
{
    *input = ShellFuzzInput {};
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto bad = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        char extra = 0;
        // Tested before comments are cut off, since the '#' would otherwise make this line a
        // comment. The trailing %c makes the count 3 when anything but white space follows the
        // size.
        if (line.rfind("#size", 0) == 0) {
            if (std::sscanf(line.c_str(), "#size %dx%d %c", &input->width, &input->height, &extra) != 2)
                return bad("expected #size WxH");
            continue;
        }
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name;
        if (!(words >> name))
            continue;
        ShellStep s;
        if (name == "ctrlshiftf4") {
            name = "ctrlf4";
            s.variant = true;
        }
        const Syntax* syntax = nullptr;
        for (const Syntax& c : kSyntax)
            if (name == c.name)
                syntax = &c;
        if (syntax == nullptr)
            return bad("unknown step '" + name + "'");
        s.op = syntax->op;
        std::string word;
        std::vector<long> numbers;
        while (words >> word) {
            // Accepted once and only before the first number; anywhere else the word falls through
            // and is reported as a bad number.
            if (Pointer(s.op) && numbers.empty() && word == "box" && !s.variant) {
                s.variant = true;
                continue;
            }
            if (s.op == ShellOp::Drag && numbers.empty() && word[0] == '@' && !s.variant) {
                int place = -1, corner = -1;
                if (std::sscanf(word.c_str(), "@%d.%d%c", &place, &corner, &extra) != 2 || place < 0 ||
                    place >= 64 || corner < 0 || corner > 3)
                    return bad("expected @PLACE.CORNER with PLACE 0..63 and CORNER 0..3");
                s.variant = true;
                s.aim = place * 4 + corner;
                continue;
            }
            char* end = nullptr;
            // One wide range serves all operands, and the limits of each kind are left to
            // EncodeShellInput: "move 40000 0" parses but does not encode. Values too big for long
            // are clamped by strtol and so fail the range test.
            const long v = std::strtol(word.c_str(), &end, 10);
            if (end == word.c_str() || *end != '\0' || v < -32768 || v > 65535)
                return bad("bad number '" + word + "'");
            numbers.push_back(v);
        }
        if (static_cast<int>(numbers.size()) != syntax->operands)
            return bad(std::string(syntax->name) + " takes " + std::to_string(syntax->operands) + " numbers");
        for (std::size_t i = 0; i < numbers.size() && i < 4; ++i)
            s.v[i] = static_cast<int>(numbers[i]);
        // Moves the 0 or 1 into variant and clears its slot, giving the same step the decoder
        // would build; any nonzero number means down.
        if (s.op == ShellOp::KeyState) {
            s.variant = s.v[1] != 0;
            s.v[1] = 0;
        }
        // The script has no click count for up, and the encoder rejects the default 0.
        if (s.op == ShellOp::Up)
            s.v[3] = 1;
        input->steps.push_back(s);
    }
    return true;
}

} // namespace kesta
