// The project file on disk as Linux finds it: the places looked in, links, FIFOs, devices,
// permissions and the size limit.
#include "tvx/ProjectFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tvx {
namespace {

namespace fs = std::filesystem;

// "magnitude = " is 12 characters, so a value written after this text starts at column 13, as the
// bad.tvp error expects.
const std::string kConstant = "[[compound.E.effect]]\ntype = \"constant\"\n";  // next line is 3

// Restores the working directory however the test leaves.
class CurrentDirectory {
public:
    // The previous directory is saved before changing, so the destructor can return to it.
    explicit CurrentDirectory(const fs::path& to) : previous_(fs::current_path()) { fs::current_path(to); }
    // The restore uses an error_code so that a failure, for instance when the saved directory no
    // longer exists, cannot throw from the destructor.
    ~CurrentDirectory() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    // Copying is removed, since two copies would each restore the directory.
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    fs::path previous_;
};

class ProjectFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name give each test its own directory, so tests and parallel
        // runs never share files.
        dir_ = fs::temp_directory_path() / ("zorbo-project-" + std::to_string(::getpid()) + "-" + info->name());
        // Any leftover from an earlier run with the same name is removed first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        // An error_code keeps a failed removal from throwing during teardown.
        fs::remove_all(dir_, ignored);
    }

    fs::path Write(const std::string& name, const std::string& text) const {
        const fs::path path = dir_ / name;
        // Binary mode writes the text byte for byte, with no newline translation.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path dir_;
};

// A valid project of one constant effect with magnitude 7.
const std::string kValid = kConstant + "magnitude = 7\n";

TEST_F(ProjectFileOnDisk, MissingFileNamesTheSearchedPlaces) {
    const std::string bare = "zorbo-no-such-project.tvp";
    // A bare name is looked for in several places, and the not-found message lists them, the
    // current directory and the executable's directory among them.
    const ProjectLoad load = LoadProjectFile(bare);
    EXPECT_FALSE(load.project.has_value());
    EXPECT_EQ(load.error.rfind(bare + ": not found (looked in ", 0), 0u) << load.error;
    EXPECT_NE(load.error.find(fs::current_path().string()), std::string::npos) << load.error;
    EXPECT_NE(load.error.find(fs::read_symlink("/proc/self/exe").parent_path().string()), std::string::npos)
        << load.error;
    EXPECT_EQ(load.error.back(), ')');

    // A path with a slash is tried only where it points, so its message lists no places.
    const std::string path = (dir_ / "absent.tvp").string();
    EXPECT_EQ(LoadProjectFile(path).error, path + ": not found");
    EXPECT_EQ(LoadProjectFile("").error, "no file name given");
}

// TVX_PROJECT_PATH can hold anything: the places it names are shown escaped, and not without end.
TEST_F(ProjectFileOnDisk, TheSearchedPlacesFromTheEnvironmentAreShownEscaped) {
    // A directory name with control bytes and a newline, plus 2000 more places, test both escaping
    // and the cap on the list's length.
    const std::string odd = (dir_ / "odd\x1b]0;x\x07\n").string();
    fs::create_directory(odd);
    fs::create_directory(odd + "/dir.tvp");
    std::string many;
    for (int i = 0; i < 2000; ++i) many += ":/nowhere" + std::to_string(i);
    ::setenv("TVX_PROJECT_PATH", (odd + many).c_str(), 1);
    const std::string shown = (dir_ / "odd\\x1B]0;x\\x07\\n").string();
    // The first place holds a directory named dir.tvp, which stops the search with "is a
    // directory".
    EXPECT_EQ(LoadProjectFile("dir.tvp").error, shown + "/dir.tvp: is a directory");
    const std::string missing = LoadProjectFile("absent.tvp").error;
    ::unsetenv("TVX_PROJECT_PATH");
    // The places from TVX_PROJECT_PATH come first, in their given order, starting with the escaped
    // one.
    EXPECT_EQ(missing.rfind("absent.tvp: not found (looked in " + shown + ", /nowhere0, /nowhere1, ", 0), 0u) << missing;
    // 2000 places would give a message far longer than this; the list is cut short and ends in an
    // ellipsis.
    EXPECT_LT(missing.size(), 1200u);
    EXPECT_EQ(missing.substr(missing.size() - 6), ", \u2026)");
}

TEST_F(ProjectFileOnDisk, RefusesWhatIsNotARegularFile) {
    fs::create_directory(dir_ / "dir.tvp");
    const std::string directory = (dir_ / "dir.tvp").string();
    EXPECT_EQ(LoadProjectFile(directory).error, directory + ": is a directory");
    // A character device is refused by its type, before any read.
    EXPECT_EQ(LoadProjectFile("/dev/zero").error, "/dev/zero: is not a regular file");

    // A symbolic link is followed to what it names.
    fs::create_symlink(Write("real.tvp", kValid), dir_ / "link.tvp");
    // The link resolves to real.tvp, which parses.
    EXPECT_TRUE(LoadProjectFile((dir_ / "link.tvp").string()).project.has_value());

    // Reading a FIFO whose writer never writes would wait for ever; the load runs in a child that
    // an alarm ends, so that a hang fails the test instead of stalling it.
    const fs::path fifo = dir_ / "fifo.tvp";
    // The FIFO is opened read-write here so that this open does not block and a writer exists,
    // which leaves the load itself as the only thing that could wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_EXIT(
        {
            ::alarm(5);
            std::fputs(LoadProjectFile(fifo.string()).error.c_str(), stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "fifo.tvp: is not a regular file");
    ::close(writer);
}

TEST_F(ProjectFileOnDisk, DeletedCurrentDirectoryLeavesNoEmptyPlaceInTheMessage) {
    // The child process enters this directory and then deletes it, so the current directory no
    // longer exists when the places are listed.
    const fs::path gone = dir_ / "gone";
    fs::create_directory(gone);
    EXPECT_EXIT(
        {
            fs::current_path(gone);
            fs::remove(gone);
            std::fputs(LoadProjectFile("zorbo-no-such-project.tvp").error.c_str(), stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "zorbo-no-such-project.tvp: not found \\(looked in \\., /");
}

TEST_F(ProjectFileOnDisk, UnreadableFileReportsTheReason) {
    // Root reads a file whatever its permissions, so the expected refusal could not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
    const fs::path path = Write("locked.tvp", kValid);
    // With no permissions at all, the file exists but cannot be opened.
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(LoadProjectFile(path.string()).error, path.string() + ": cannot be read: Permission denied");
}

// The first place that has the file is the one used, even when it cannot be read: a later
// place's file is never taken in its stead.
TEST_F(ProjectFileOnDisk, FirstPlaceThatCannotBeLookedAtIsReported) {
    const std::string name = "zorbo.tvp";
    for (const char* place : {"loop", "locked", "later"}) fs::create_directory(dir_ / place);
    Write(std::string("later/") + name, kValid);
    // The link's target is its own name in its own directory, so following it never ends and the
    // system reports too many levels of links.
    fs::create_symlink(name, dir_ / "loop" / name);
    // Builds a TVX_PROJECT_PATH of the given place followed by "later", which holds a valid copy.
    const auto firstThen = [&](const char* place) { return (dir_ / place).string() + ":" + (dir_ / "later").string(); };

    ::setenv("TVX_PROJECT_PATH", firstThen("loop").c_str(), 1);
    // The loop in the first place is reported; the valid file in "later" is not taken instead.
    EXPECT_EQ(LoadProjectFile(name).error,
              (dir_ / "loop" / name).string() + ": cannot be read: Too many levels of symbolic links");

    // A folder that cannot be searched. Root searches any folder, so the look is made by a child
    // that has given up root.
    fs::permissions(dir_ / "locked", fs::perms::none);
    ::setenv("TVX_PROJECT_PATH", firstThen("locked").c_str(), 1);
    // Under root the child switches to an unprivileged user and group before looking, and exits 3
    // if it cannot switch, which fails the exit-code check.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(3);
            std::fputs(LoadProjectFile(name).error.c_str(), stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "locked/zorbo.tvp: cannot be read: Permission denied$");
    // Permissions are given back so the directory can be searched below and removed in TearDown.
    fs::permissions(dir_ / "locked", fs::perms::owner_all);

    // A place that plainly has no such file, or is no folder at all, is passed over.
    Write("plain", "");
    ::setenv("TVX_PROJECT_PATH", (firstThen("locked") + ":" + (dir_ / "plain").string()).c_str(), 1);
    // Now searchable but without the file, "locked" is passed over and "later" supplies it.
    EXPECT_TRUE(LoadProjectFile(name).project.has_value());
    ::setenv("TVX_PROJECT_PATH", ((dir_ / "plain").string() + ":" + (dir_ / "later").string()).c_str(), 1);
    // "plain" is a file, not a directory, and is passed over just the same.
    EXPECT_TRUE(LoadProjectFile(name).project.has_value());
    ::unsetenv("TVX_PROJECT_PATH");
}

TEST_F(ProjectFileOnDisk, SizeLimitIsOneMebibyte) {
    // Valid text padded with comment lines to exactly `size` bytes.
    const auto padded = [](std::size_t size) {
        // Each padding line is at most 79 '#' and a newline and never passes the target: with 5
        // bytes left it adds 4 '#' and a newline, and with 1 left only a newline.
        std::string text = kValid;
        while (text.size() < size) text += std::string(std::min<std::size_t>(79, size - text.size() - 1), '#') + "\n";
        return text;
    };
    const std::string exact = padded(kMaxProjectFileBytes);
    ASSERT_EQ(exact.size(), kMaxProjectFileBytes);
    // A file of exactly the limit is accepted.
    const ProjectLoad atLimit = LoadProjectFile(Write("exact.tvp", exact).string());
    EXPECT_TRUE(atLimit.project.has_value()) << atLimit.error;

    const std::string over = padded(kMaxProjectFileBytes + 1);
    ASSERT_EQ(over.size(), kMaxProjectFileBytes + 1);
    const fs::path overPath = Write("over.tvp", over);
    // One byte over the limit is refused with the size message.
    EXPECT_EQ(LoadProjectFile(overPath.string()).error, overPath.string() + ": is larger than 1 MiB");
}

TEST_F(ProjectFileOnDisk, PathWithSlashIsUsedAsGivenAndLabelsMessages) {
    // A name with a slash is its only candidate, as given; an empty name has no candidates.
    EXPECT_EQ(ProjectCandidates("some/where.tvp"), std::vector<fs::path>{"some/where.tvp"});
    EXPECT_TRUE(ProjectCandidates("").empty());

    const fs::path good = Write("good.tvp", kValid);
    const ProjectLoad load = LoadProjectFile(good.string());
    ASSERT_TRUE(load.project.has_value()) << load.error;
    EXPECT_EQ(std::get<ConstantParams>(load.project->compounds.at(0).effects.at(0)).magnitude, 7);

    Write("bad.tvp", kConstant + "magnitude = 20000\n");
    CurrentDirectory inside(dir_);
    EXPECT_EQ(LoadProjectFile("./bad.tvp").error, "./bad.tvp:3:13: magnitude must be -10000..10000, found 20000");
}

TEST_F(ProjectFileOnDisk, BareNameLooksInCurrentDirectoryFirst) {
    const std::string name = "zorbo-search-order.tvp";
    const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    {
        CurrentDirectory inside(dir_);
        const std::vector<fs::path> candidates = ProjectCandidates(name);
        // Four places in order: the current directory, the executable's directory, share/zorbo
        // beside that directory's parent, and the data directory the build defines.
        ASSERT_EQ(candidates.size(), 4u);
        EXPECT_EQ(candidates[0], fs::current_path() / name);
        EXPECT_EQ(candidates[1], exeDir / name);
        EXPECT_EQ(candidates[2], exeDir.parent_path() / "share" / "zorbo" / name);
        EXPECT_EQ(candidates[3], fs::path(ZORBO_DATA_DIR) / name);

        Write(name, kValid);
        const ProjectLoad load = LoadProjectFile(name);
        ASSERT_TRUE(load.project.has_value()) << load.error;
        Write(name, "broken =");
        const std::string error = LoadProjectFile(name).error;
        // Found through the current directory, the file's errors are labelled with the full path
        // of that place; "broken =" is 8 characters, so the missing value is at column 9.
        EXPECT_EQ(error.rfind((fs::current_path() / name).string() + ":1:9: ", 0), 0u) << error;
    }
    {
        // Running from beside the executable must not list that directory twice.
        CurrentDirectory beside(exeDir);
        const std::vector<fs::path> candidates = ProjectCandidates(name);
        // When the current directory is the executable's, it is listed once, at the front.
        EXPECT_EQ(candidates.front(), exeDir / name);
        EXPECT_EQ(std::count(candidates.begin(), candidates.end(), exeDir / name), 1);
    }
}

}  // namespace
}  // namespace tvx
