// The Debian package that `make package` writes, built into a scratch folder by the fixture test
// package.build: its control fields and contents as dpkg-deb reads them, the programs unpacked
// from it (dpkg -x, no system install), and the verdicts of lintian, appstreamcli and
// desktop-file-validate, which must have no error or warning to give.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ResourceVersion.h"
#include "Run.h"

namespace {

namespace fs = std::filesystem;

// Only trailing newlines and spaces go, so "amd64\n" becomes "amd64" while leading blanks stay.
// The empty() test comes first because back() on an empty string is undefined, which a text of
// nothing but blanks would reach.
std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string Arch() { return Trim(RunProgram({"dpkg", "--print-architecture"}).out); }

std::string Deb()
{
    return std::string(KESTA_DEB_DIR) + "/kesta_" + KESTA_PACKAGE_VERSION + "_" + Arch() + ".deb";
}

// A newline at the end adds no empty line: "a\nb\n" gives two lines, and an empty text gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Lines of a checker's report that are errors or warnings ("E: ..." and "W: ...").
std::vector<std::string> Complaints(const std::string& report)
{
    std::vector<std::string> bad;
    // rfind with position 0 can match only at the start, so "E: " in the middle of a line doesn't
    // count.
    for (const std::string& line : Lines(report))
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0)
            bad.push_back(line);
    return bad;
}

// The exit status isn't looked at: a query that prints nothing shows up as an empty string in the
// caller's comparison.
std::string Field(const std::string& name) { return Trim(RunProgram({"dpkg-deb", "-f", Deb(), name}).out); }

// The package unpacked into a fresh scratch root, once per test process.
const fs::path& Root()
{
    // The lambda runs at the first call only, and later tests in the same process get the same
    // folder. The process id in its name keeps test processes that run at the same time apart.
    static const fs::path root = [] {
        fs::path dir = fs::path(KESTA_DEB_DIR) / ("root-" + std::to_string(::getpid()));
        // Process ids are used again, so a folder left by an earlier run may be in the way. A
        // missing folder is no error here.
        fs::remove_all(dir);
        const RunResult r = RunProgram({"dpkg", "-x", Deb(), dir.string()});
        // ASSERT_EQ can't stand here: it returns without a value, and this lambda has to return a
        // path.
        EXPECT_EQ(r.status, 0) << r.err;
        return dir;
    }();
    return root;
}

TEST(KestaPackage, ControlFields)
{
    // Stops the test at once, since without the package every field below would fail too and hide
    // the cause.
    ASSERT_TRUE(fs::exists(Deb())) << Deb();
    EXPECT_EQ(Field("Package"), "kesta");
    // The file name comes from KESTA_PACKAGE_VERSION, the expected value from the program's
    // version resource, so the two have to agree.
    EXPECT_EQ(Field("Version"), ResourceVersion());
    EXPECT_EQ(Field("Architecture"), Arch());
    EXPECT_EQ(Field("Section"), "x11");
    // Worked out from the binaries by dpkg-shlibdeps (hence the versions), and the fonts asked for
    // by name.
    const std::string depends = ", " + Field("Depends") + ",";
    // The ", " and "," put around the list give its first and last entries the same separators as
    // the others. Searching for ", libc6 (>= " then matches a whole package name wherever it
    // stands, not the tail of a longer one.
    for (const char* package :
         {"libc6 (>= ", "libsdl2-2.0-0 (>= ", "libsdl2-ttf-2.0-0 (>= ", "libfontconfig1 (>= ",
          "libpng16-16 (>= ", "libstdc++6 (>= ", "fonts-dejavu-core,"})
        EXPECT_NE(depends.find(std::string(", ") + package), std::string::npos)
            << package << " missing from Depends: " << depends;
    EXPECT_EQ(depends.find("libgtest"), std::string::npos) << depends;
}

TEST(KestaPackage, ContentsAreTheProgramsAndTheirData)
{
    const RunResult r = RunProgram({"dpkg-deb", "-c", Deb()});
    ASSERT_EQ(r.status, 0) << r.err;
    // "-rwxr-xr-x root/root  163048 2026-12-18 19:20 ./usr/bin/kesta": mode, owner, path.
    std::set<std::string> files;
    for (const std::string& line : Lines(r.out)) {
        // Splitting at blanks takes the path up to its first blank. A symbolic link would have a
        // mode starting with "l" and so fail the mode check below.
        std::stringstream in(line);
        std::string mode, owner, size, date, time, path;
        in >> mode >> owner >> size >> date >> time >> path;
        EXPECT_EQ(owner, "root/root") << line;
        // Directories are checked for their mode but left out of the set, which names files only.
        if (mode[0] == 'd') {
            EXPECT_EQ(mode, "drwxr-xr-x") << line;
            continue;
        }
        const bool program = path.rfind("./usr/bin/", 0) == 0;
        EXPECT_EQ(mode, program ? "-rwxr-xr-x" : "-rw-r--r--") << line;
        files.insert(path);
    }
    const std::set<std::string> expected = {
        "./usr/bin/kesta",
        "./usr/bin/kesta-replay",
        "./usr/share/applications/kesta.desktop",
        "./usr/share/icons/hicolor/16x16/apps/kesta.png",
        "./usr/share/icons/hicolor/24x24/apps/kesta.png",
        "./usr/share/icons/hicolor/32x32/apps/kesta.png",
        "./usr/share/icons/hicolor/48x48/apps/kesta.png",
        "./usr/share/icons/hicolor/64x64/apps/kesta.png",
        "./usr/share/icons/hicolor/128x128/apps/kesta.png",
        "./usr/share/icons/hicolor/256x256/apps/kesta.png",
        "./usr/share/metainfo/io.github.kesta_desktop.kesta.metainfo.xml",
        "./usr/share/man/man1/kesta.1.gz",
        "./usr/share/man/man1/kesta-replay.1.gz",
        "./usr/share/doc/kesta/copyright",
        "./usr/share/doc/kesta/changelog.gz",
        "./usr/share/doc/kesta/examples/demo.kesta",
        "./usr/share/doc/kesta/examples/close.kesta",
    };
    // Comparing whole sets fails on an extra file as well as on a missing one, and the order of
    // the listing doesn't matter.
    EXPECT_EQ(files, expected);
}

TEST(KestaPackage, UnpackedProgramsRun)
{
    const fs::path bin = Root() / "usr/bin";
    const fs::path script = Root() / "usr/share/doc/kesta/examples/demo.kesta";
    // The picture goes into the fresh scratch root, so a file found there later was written by
    // this run and not by an earlier one.
    const fs::path screen = Root() / "demo.png";
    const RunResult replay =
        RunProgram({(bin / "kesta-replay").string(), "--screen", screen.string(), script.string()});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    // Stripped or not, the packaged tool prints what the build's own prints for the same script.
    const RunResult built = RunProgram({KESTA_BUILD_REPLAY, script.string()});
    // Without a good run of the build's own tool there is nothing to compare with, so the test
    // ends here.
    ASSERT_EQ(built.status, 0);
    EXPECT_EQ(replay.out, built.out);
    // Two empty outputs would also be equal; asking for more than ten lines rules that out.
    EXPECT_GT(Lines(replay.out).size(), 10u);
    EXPECT_GT(fs::file_size(screen), 0u);

    // Both display variables are taken away, so the version has to be printed without a window
    // system to connect to.
    const RunResult version =
        RunProgram({(bin / "kesta").string(), "--version"}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "kesta " + ResourceVersion() + "\n");
}

TEST(KestaPackage, CopyrightFileCarriesTheLicence)
{
    // The status isn't checked, because a failed cat leaves none of the texts below in the output.
    const RunResult r = RunProgram({"cat", (Root() / "usr/share/doc/kesta/copyright").string()});
    EXPECT_NE(r.out.find("Copyright: 2026 The Kesta developers"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("License: Expat"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Permission is hereby granted, free of charge"), std::string::npos) << r.out;
}

TEST(KestaPackage, LintianIsClean)
{
    const RunResult r = RunProgram({"lintian", "--no-tag-display-limit", Deb()});
    // Comparing the list with an empty one, rather than its size with 0, makes a failure print the
    // offending lines.
    EXPECT_EQ(Complaints(r.out), std::vector<std::string>()) << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(KestaPackage, AppStreamMetadataIsValid)
{
    const fs::path file = Root() / "usr/share/metainfo/io.github.kesta_desktop.kesta.metainfo.xml";
    ASSERT_TRUE(fs::exists(file));
    // --no-net keeps the verdict independent of whether the web addresses in the file can be
    // reached.
    const RunResult r = RunProgram({"appstreamcli", "validate", "--no-net", "--no-color", file.string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Complaints(r.out), std::vector<std::string>()) << r.out;
    EXPECT_NE(r.out.find("Validation was successful"), std::string::npos) << r.out;
}

TEST(KestaPackage, DesktopEntryIsValid)
{
    const RunResult r =
        RunProgram({"desktop-file-validate", (Root() / "usr/share/applications/kesta.desktop").string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The validator can print warnings and still exit with 0, so both streams have to be empty as
    // well.
    EXPECT_EQ(r.out + r.err, "");
}

} // namespace
