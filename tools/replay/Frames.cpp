#include "tools/replay/Frames.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "tools/ImageFile.h"

namespace kesta {

bool IsAnimationPath(const std::string& path)
{
    constexpr std::string_view kEnding = ".webp";
    if (path.size() <= kEnding.size())
        return false;
    for (std::size_t i = 0; i < kEnding.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - kEnding.size() + i])) != kEnding[i])
            return false;
    return true;
}

bool FramesFolder::Open(const std::string& dir, std::string* reason)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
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
    ++m_count;
    return true;
}

std::int64_t FrameDelay(std::int64_t fromMs, std::int64_t toMs)
{
    if (fromMs < 0 || toMs < fromMs)
        return kDefaultFrameDelayMs;
    return std::min(toMs - fromMs, kMaxFrameDelayMs);
}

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

AnimationWriter::AnimationWriter() = default;
AnimationWriter::~AnimationWriter() = default;

bool AnimationWriter::Open(const std::string& path, int width, int height, std::string* reason)
{
    m_path = path;
    m_width = width;
    m_height = height;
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
    if (m_presentations > 0)
        m_start += FrameDelay(m_lastTime, timeMs);
    m_lastTime = timeMs;
    ++m_presentations;
    if (m_frames > 0 && pixels == m_previous)
        return true;
    if (m_start > INT_MAX) {
        *reason = "cannot write '" + m_path + "': the animation lasts longer than WebP can say";
        return false;
    }
    WebPPicture& picture = m_encoder->picture;
    for (int y = 0; y < m_height; ++y) {
        const std::uint32_t* from =
            pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
        std::uint32_t* to = picture.argb + static_cast<std::ptrdiff_t>(y) * picture.argb_stride;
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
    const std::int64_t end = m_start + last;
    if (end > INT_MAX) {
        *reason = "cannot write '" + m_path + "': the animation lasts longer than WebP can say";
        return false;
    }
    WebPData data;
    WebPDataInit(&data);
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

} // namespace kesta
