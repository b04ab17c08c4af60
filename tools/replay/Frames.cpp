/*
 * Turns a run of pictures, one for each presentation, into numbered PNG images or a single
 * animation file. An animation takes Open, then Add for each presentation, then Finish; Open
 * chooses between libwebp's encoder and an APNG assembled in memory, and later calls follow that
 * choice by testing m_apng. Add keeps a running clock in m_start and compares with m_previous, so
 * equal pictures in a row become one longer frame. The target is written in Finish, once the last
 * delay is known.
 */
#include "tools/replay/Frames.h"

#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "tools/ImageFile.h"

namespace kesta {

namespace {

// A name with something before the ending, which is compared in either case.
bool HasEnding(const std::string& path, std::string_view ending)
{
    if (path.size() <= ending.size())
        return false;
    // Only the path's side is lowered, so `ending` must be given in lower case. The cast is needed
    // because tolower is undefined for a negative char.
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - ending.size() + i])) != ending[i])
            return false;
    return true;
}

void PutU32(std::string* out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<char>((v >> shift) & 0xFF));
}

void PutU16(std::string* out, std::uint32_t v)
{
    out->push_back(static_cast<char>((v >> 8) & 0xFF));
    out->push_back(static_cast<char>(v & 0xFF));
}

// A PNG chunk: length, type, data and the CRC of type and data.
void PutChunk(std::string* out, const char* type, const std::string& data)
{
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and data but not the
    // length.
    const std::size_t start = out->size();
    out->append(type, 4);
    out->append(data);
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(out->data() + start), static_cast<uInt>(out->size() - start));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

// An APNG delay as a fraction: milliseconds while they fit in 16 bits, then coarser.
void PutDelay(std::string* out, std::int64_t ms)
{
    if (ms <= 0xFFFF) {
        PutU16(out, static_cast<std::uint32_t>(ms));
        PutU16(out, 1000);
    } else if ((ms + 5) / 10 <= 0xFFFF) {
        // Adding 5 rounds to the nearest hundredth: 70004 ms becomes 7000/100. The last value to
        // fit is 655354 ms, which gives 65535.
        PutU16(out, static_cast<std::uint32_t>((ms + 5) / 10));
        PutU16(out, 100);
    } else {
        // Whole seconds, rounded: 655355 ms becomes 655/1. The cap can still be met, since merged
        // presentations add their delays up in a single frame, and without it PutU16 would cut off
        // the high bits.
        PutU16(out, static_cast<std::uint32_t>(std::min<std::int64_t>((ms + 500) / 1000, 0xFFFF)));
        PutU16(out, 1);
    }
}

} // namespace

AnimationFormat AnimationFormatFromPath(const std::string& path)
{
    if (HasEnding(path, ".webp"))
        return AnimationFormat::WebP;
    if (HasEnding(path, ".png"))
        return AnimationFormat::Png;
    return AnimationFormat::Unknown;
}

bool FramesFolder::Open(const std::string& dir, std::string* reason)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // create_directories returns false for a folder that already exists, so success is judged by
    // the error code and by what is at the path now.
    if (error || !std::filesystem::is_directory(dir, error)) {
        *reason = "cannot make the folder '" + dir + "': " + (error ? error.message() : "not a folder");
        return false;
    }
    m_dir = dir;
    return true;
}

bool FramesFolder::Write(int width, int height, const std::vector<std::uint32_t>& pixels, std::string* reason)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(m_count) + 1);
    const std::string path = m_dir + "/" + name;
    std::string why;
    if (!WriteImageFile(path, width, height, pixels, &why)) {
        *reason = "cannot write '" + path + "': " + why;
        return false;
    }
    // Counted after the image is written, so a failed number is used again by the next call.
    ++m_count;
    return true;
}

std::int64_t FrameDelay(std::int64_t fromMs, std::int64_t toMs)
{
    // A missing time is -1 and is caught on either side. Times 1500 and 1750 give 250, equal times
    // give 0, and a time that runs backwards gives the default 100.
    if (fromMs < 0 || toMs < fromMs)
        return kDefaultFrameDelayMs;
    return std::min(toMs - fromMs, kMaxFrameDelayMs);
}

// Owns the libwebp objects. The pointer and the picture start out empty, so the destructor can run
// after Open has given up at any step.
struct AnimationWriter::CEncoder {
    WebPAnimEncoder* encoder = nullptr;
    WebPConfig config {};
    WebPPicture picture {};
    ~CEncoder()
    {
        WebPPictureFree(&picture);
        if (encoder != nullptr)
            WebPAnimEncoderDelete(encoder);
    }
};

// An animated PNG: every frame but the first is the rectangle that differs from the frame before
// it, drawn over the picture as it stands (dispose none, blend source); the chunks are put
// together at the end, when the frame count and every delay are known.
struct AnimationWriter::CApng {
    struct CFrame {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        // Kept instead of a delay, because presentations merged later lengthen the frame;
        // FinishPng takes the delay from the next frame's start.
        std::int64_t startMs = 0;
        std::string deflated; // the rectangle's filtered rows, zlib-compressed
    };
    std::vector<CFrame> frames;
};

// Defined here, where CEncoder and CApng are complete: the unique_ptr members cannot destroy types
// the header merely declares.
AnimationWriter::AnimationWriter() = default;
AnimationWriter::~AnimationWriter() = default;

bool AnimationWriter::Open(const std::string& path, int width, int height, std::string* reason)
{
    m_path = path;
    m_width = width;
    m_height = height;
    // Any other ending, Unknown included, goes on to WebP, so a caller that wants to refuse a name
    // has to ask AnimationFormatFromPath itself.
    if (AnimationFormatFromPath(path) == AnimationFormat::Png) {
        m_apng = std::make_unique<CApng>();
        return true;
    }
    auto encoder = std::make_unique<CEncoder>();
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&encoder->config) ||
        !WebPPictureInit(&encoder->picture)) {
        *reason = "cannot write '" + path + "': this libwebp does not match the one it was built with";
        return false;
    }
    options.anim_params.loop_count = 0; // for ever
    options.allow_mixed = 0;
    // Lossless at the lowest effort: the pictures are flat fills that compress well anyway, and
    // a long run must not take long to turn into an animation.
    encoder->config.lossless = 1;
    encoder->config.method = 0;
    encoder->config.quality = 0;
    encoder->config.exact = 1;
    // Has to be set before WebPPictureAlloc, which goes by it to allocate the `argb` plane that
    // Add fills.
    encoder->picture.use_argb = 1;
    encoder->picture.width = width;
    encoder->picture.height = height;
    encoder->encoder = WebPAnimEncoderNew(width, height, &options);
    if (encoder->encoder == nullptr || !WebPPictureAlloc(&encoder->picture)) {
        *reason = "cannot write '" + path + "': " + std::strerror(ENOMEM);
        return false;
    }
    m_encoder = std::move(encoder);
    return true;
}

bool AnimationWriter::Add(const std::vector<std::uint32_t>& pixels, std::int64_t timeMs, std::string* reason)
{
    // The clock moves before the test for an equal picture, so a merged presentation still takes
    // up time. With times 0, 100 and 250 and the second picture equal to the first, m_start goes
    // 0, 100, 250; frames are stored at 0 and 250, and the first lasts 250 ms.
    if (m_presentations > 0)
        m_start += FrameDelay(m_lastTime, timeMs);
    m_lastTime = timeMs;
    ++m_presentations;
    if (m_frames > 0 && pixels == m_previous)
        return true;
    // The WebP encoder takes its timestamps as int, so this must come before the cast below.
    if (m_start > INT_MAX) {
        *reason = "cannot write '" + m_path + "': the animation lasts longer than WebP can say";
        return false;
    }
    if (m_apng)
        return AddPng(pixels, reason);
    WebPPicture& picture = m_encoder->picture;
    for (int y = 0; y < m_height; ++y) {
        const std::uint32_t* from =
            pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
        std::uint32_t* to = picture.argb + static_cast<std::ptrdiff_t>(y) * picture.argb_stride;
        // The alpha byte is set to opaque, because pixels in the form 0x00RRGGBB would be fully
        // transparent to WebP.
        for (int x = 0; x < m_width; ++x)
            to[x] = from[x] | 0xFF000000u;
    }
    if (!WebPAnimEncoderAdd(m_encoder->encoder, &picture, static_cast<int>(m_start), &m_encoder->config)) {
        *reason = "cannot write '" + m_path + "': " + WebPAnimEncoderGetError(m_encoder->encoder);
        return false;
    }
    try {
        m_previous = pixels;
    } catch (const std::bad_alloc&) {
        *reason = "cannot write '" + m_path + "': " + std::strerror(ENOMEM);
        return false;
    }
    ++m_frames;
    return true;
}

bool AnimationWriter::Finish(std::int64_t timeMs, std::string* reason)
{
    if (m_frames == 0) {
        *reason = "cannot write '" + m_path + "': the script presented nothing";
        return false;
    }
    std::int64_t last = FrameDelay(m_lastTime, timeMs);
    if (last == 0)
        last = kDefaultFrameDelayMs;
    // m_start belongs to the last presentation, even a merged one, so equal pictures at the end of
    // the script lengthen the last frame.
    const std::int64_t end = m_start + last;
    if (m_apng)
        return FinishPng(end, reason);
    if (end > INT_MAX) {
        *reason = "cannot write '" + m_path + "': the animation lasts longer than WebP can say";
        return false;
    }
    WebPData data;
    WebPDataInit(&data);
    // A call without a picture marks the end: its timestamp gives the last frame its duration, and
    // it has to come before the assembly.
    if (!WebPAnimEncoderAdd(m_encoder->encoder, nullptr, static_cast<int>(end), nullptr) ||
        !WebPAnimEncoderAssemble(m_encoder->encoder, &data)) {
        *reason = "cannot write '" + m_path + "': " + WebPAnimEncoderGetError(m_encoder->encoder);
        WebPDataClear(&data);
        return false;
    }
    std::string why;
    const bool ok = WriteBytesFile(m_path, data.bytes, data.size, &why);
    WebPDataClear(&data);
    if (!ok)
        *reason = "cannot write '" + m_path + "': " + why;
    return ok;
}

bool AnimationWriter::AddPng(const std::vector<std::uint32_t>& pixels, std::string* reason)
{
    const auto width = static_cast<std::size_t>(m_width);
    const auto at = [&](const std::vector<std::uint32_t>& p, int x, int y) {
        return p[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    };
    CApng::CFrame frame;
    frame.startMs = m_start;
    int left = 0;
    int top = 0;
    // Bounds are inclusive. The first frame keeps the whole picture, as APNG requires of a frame
    // stored in IDAT.
    int right = m_width - 1;
    int bottom = m_height - 1;
    if (m_frames > 0) {
        // The smallest rectangle holding every pixel that changed; there is one, since equal
        // frames were merged before.
        left = m_width;
        top = m_height;
        right = -1;
        bottom = -1;
        // The bounds start inverted, so the first difference sets all four. With changes at (3,1)
        // and (1,2), the scan ends with left 1, top 1, right 3, bottom 2: a rectangle 3 wide and 2
        // high.
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (at(pixels, x, y) != at(m_previous, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = y;
                }
    }
    frame.x = left;
    frame.y = top;
    frame.width = right - left + 1;
    frame.height = bottom - top + 1;
    try {
        // Each row: filter type 0 (none), then R, G, B.
        std::string raw;
        raw.reserve(static_cast<std::size_t>(frame.height) * (1 + 3 * static_cast<std::size_t>(frame.width)));
        for (int y = top; y <= bottom; ++y) {
            raw.push_back('\0');
            for (int x = left; x <= right; ++x) {
                const std::uint32_t p = at(pixels, x, y);
                raw.push_back(static_cast<char>((p >> 16) & 0xFF));
                raw.push_back(static_cast<char>((p >> 8) & 0xFF));
                raw.push_back(static_cast<char>(p & 0xFF));
            }
        }
        // The worst case for zlib; compress2 needs that room and then sets `size` to the bytes
        // really used, to which the string is cut below.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        frame.deflated.resize(size);
        if (compress2(reinterpret_cast<Bytef*>(frame.deflated.data()), &size,
                      reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                      Z_DEFAULT_COMPRESSION) != Z_OK) {
            *reason = "cannot write '" + m_path + "': zlib could not compress a frame";
            return false;
        }
        frame.deflated.resize(size);
        m_apng->frames.push_back(std::move(frame));
        m_previous = pixels;
    } catch (const std::bad_alloc&) {
        *reason = "cannot write '" + m_path + "': " + std::strerror(ENOMEM);
        return false;
    }
    ++m_frames;
    return true;
}

bool AnimationWriter::FinishPng(std::int64_t endMs, std::string* reason)
{
    std::string png;
    try {
        png.assign("\x89PNG\r\n\x1a\n", 8);
        std::string data;
        PutU32(&data, static_cast<std::uint32_t>(m_width));
        PutU32(&data, static_cast<std::uint32_t>(m_height));
        // The length is given because the literal holds zero bytes, at which a plain C string
        // would end.
        data +=
            std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, adaptive filters, no interlace
        PutChunk(&png, "IHDR", data);
        data.clear();
        PutU32(&data, static_cast<std::uint32_t>(m_apng->frames.size()));
        PutU32(&data, 0); // played for ever
        PutChunk(&png, "acTL", data);
        // fcTL and fdAT chunks share one numbering without gaps, and IDAT has no number: three
        // frames give fcTL 0, IDAT, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
        std::uint32_t sequence = 0;
        for (std::size_t i = 0; i < m_apng->frames.size(); ++i) {
            const CApng::CFrame& frame = m_apng->frames[i];
            // Starts at 0 and 250 with an end of 350 give delays of 250 and 100 ms.
            const std::int64_t until = i + 1 < m_apng->frames.size() ? m_apng->frames[i + 1].startMs : endMs;
            data.clear();
            PutU32(&data, sequence++);
            PutU32(&data, static_cast<std::uint32_t>(frame.width));
            PutU32(&data, static_cast<std::uint32_t>(frame.height));
            PutU32(&data, static_cast<std::uint32_t>(frame.x));
            PutU32(&data, static_cast<std::uint32_t>(frame.y));
            PutDelay(&data, until - frame.startMs);
            data += std::string("\x00\x00", 2); // dispose none, blend source
            PutChunk(&png, "fcTL", data);
            if (i == 0) {
                PutChunk(&png, "IDAT", frame.deflated);
            } else {
                data.clear();
                PutU32(&data, sequence++);
                data += frame.deflated;
                PutChunk(&png, "fdAT", data);
            }
        }
        PutChunk(&png, "IEND", std::string());
    } catch (const std::bad_alloc&) {
        *reason = "cannot write '" + m_path + "': " + std::strerror(ENOMEM);
        return false;
    }
    std::string why;
    if (!WriteBytesFile(m_path, png.data(), png.size(), &why)) {
        *reason = "cannot write '" + m_path + "': " + why;
        return false;
    }
    return true;
}

} // namespace kesta
