#pragma once
// Every presentation of a replay as pictures: numbered PNG images in a folder, and one lossless
// animation: an animated WebP made with libwebp's animation encoder, or an animated PNG (APNG)
// written here, since the PNG library of the distribution has no animation support: zlib
// compresses each frame's changed rectangle and the few APNG chunks are put together by hand.
// Both are written as the other images are (a temporary file renamed over the target once
// complete), so a failure leaves no partial file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesta {

enum class AnimationFormat { Unknown, WebP, Png };

// ".webp" or ".png" at the end of `path`, in either case.
AnimationFormat AnimationFormatFromPath(const std::string& path);

// DIR/frame-000001.png, DIR/frame-000002.png, ...: one a presentation, in order.
class FramesFolder {
public:
    // Makes the folder (and its parents) when missing; false with a reason when it cannot.
    bool Open(const std::string& dir, std::string* reason);
    // The next image; false with a reason (naming the file) when it cannot be written.
    bool Write(int width, int height, const std::vector<std::uint32_t>& pixels, std::string* reason);
    std::uint64_t Count() const { return m_count; }

private:
    std::string m_dir;
    std::uint64_t m_count = 0;
};

// How long each frame is shown: from the time of the command that presented it to the time of
// the command that presented the next one (the script's last command for the last frame), when
// both lines carry a recorded time; otherwise 100 ms. Presentations of one command follow each
// other at once (0 ms); the last frame is shown for at least 100 ms. A delay is at most WebP's
// largest, 16777215 ms; APNG keeps it to the millisecond up to 65535 ms, beyond that to the
// hundredth of a second and then the second.
inline constexpr int kDefaultFrameDelayMs = 100;
inline constexpr std::int64_t kMaxFrameDelayMs = 0xFFFFFF;

// The delay between a frame whose command came at `fromMs` and the next one's at `toMs` (-1: no time).
std::int64_t FrameDelay(std::int64_t fromMs, std::int64_t toMs);

// One animation of all presentations; a frame equal to the one before it only lengthens it.
class AnimationWriter {
public:
    AnimationWriter();
    ~AnimationWriter();
    AnimationWriter(const AnimationWriter&) = delete;
    AnimationWriter& operator=(const AnimationWriter&) = delete;

    bool Open(const std::string& path, int width, int height, std::string* reason);
    // A presentation made by a command that came at `timeMs` (-1 when it has no time).
    bool Add(const std::vector<std::uint32_t>& pixels, std::int64_t timeMs, std::string* reason);
    // The script has ended, its last command having come at `timeMs`: encodes and writes the file.
    bool Finish(std::int64_t timeMs, std::string* reason);
    // Frames in the file: presentations less the merged ones.
    std::uint64_t Frames() const { return m_frames; }

private:
    bool AddPng(const std::vector<std::uint32_t>& pixels, std::string* reason);
    bool FinishPng(std::int64_t endMs, std::string* reason);

    struct CEncoder;
    struct CApng;
    std::unique_ptr<CEncoder> m_encoder; // WebP
    std::unique_ptr<CApng> m_apng;       // PNG
    std::string m_path;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_previous; // the last frame added
    std::int64_t m_start = 0;              // when the last presentation is shown, from the start
    std::int64_t m_lastTime = -1;          // the recorded time of the last presentation's command
    std::uint64_t m_presentations = 0;
    std::uint64_t m_frames = 0;
};

} // namespace kesta
