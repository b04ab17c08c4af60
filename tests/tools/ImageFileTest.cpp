// Images are written beside the target and renamed over it when complete: an existing file is
// replaced whole or not at all, nothing is left beside it, and a target that is not a plain file
// (a device) is written in place. tests/failures has the full disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/ImageRead.h"
#include "tools/ImageFile.h"

using namespace kesta;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
            ("kesta-imagefile-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(ImageFileTest, ReplacesAnExistingFileWholeAndLeavesNothingBeside)
{
    const std::string path = (m_dir / "shot.ppm").string();
    std::string reason;
    ASSERT_TRUE(WriteImageFile(path, 3, 1, {0x112233, 0x445566, 0x778899}, &reason)) << reason;
    ASSERT_TRUE(WriteImageFile(path, 1, 2, {0xABCDEF, 0x010203}, &reason)) << reason;
    CDecodedImage image;
    ASSERT_TRUE(ReadPpm(path, &image));
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, (std::vector<std::uint32_t> {0xABCDEF, 0x010203}));
    EXPECT_EQ(Names(m_dir), std::vector<std::string> {"shot.ppm"});
}

TEST_F(ImageFileTest, ADeviceIsWrittenInPlace)
{
    std::string reason;
    fs::create_symlink("/dev/null", m_dir / "sink.ppm");
    EXPECT_TRUE(WriteImageFile((m_dir / "sink.ppm").string(), 1, 1, {0}, &reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(m_dir / "sink.ppm"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(Names(m_dir), std::vector<std::string> {"sink.ppm"});
}

TEST_F(ImageFileTest, ASymbolicLinkKeepsPointingAtTheImage)
{
    const fs::path real = m_dir / "real.ppm";
    std::string reason;
    ASSERT_TRUE(WriteImageFile(real.string(), 1, 1, {0x111111}, &reason)) << reason;
    fs::create_symlink(real, m_dir / "link.ppm");
    ASSERT_TRUE(WriteImageFile((m_dir / "link.ppm").string(), 1, 1, {0x222222}, &reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.ppm"));
    CDecodedImage image;
    ASSERT_TRUE(ReadPpm(real.string(), &image));
    EXPECT_EQ(image.pixels, std::vector<std::uint32_t> {0x222222});
}

} // namespace
