// Files as Linux has them: links, FIFOs, devices and sockets where a file is written, names of
// NAME_MAX bytes, a file that cannot grow.

#include "FolderTest.h"
#include "os/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PosixFiles : public FolderTest {
protected:
    // A write that waits for a FIFO's reader ends the test rather than stalling it.
    PosixFiles() { ::alarm(30); }
    ~PosixFiles() override { ::alarm(0); }

    // `text` put at `path` by a replacement; false with the reason in `why`.
    static bool Replace(const fs::path& path, const std::string& text, std::string& why)
    {
        auto file = os::FileReplacement::Begin(os::Utf8(path), why);
        if (!file)
            return false;
        std::fputs(text.c_str(), file->Stream());
        return file->Commit(why);
    }
};

// As a shell's ">" would: through a link to what it names, made where it is missing; a loop of
// links is an error, and no link is ever replaced.
TEST_F(PosixFiles, AReplacementWritesThroughLinks)
{
    std::ofstream(m_dir / "kept.png") << "old";
    fs::create_directory(m_dir / "elsewhere");
    fs::create_symlink("kept.png", m_dir / "to-kept");
    fs::create_symlink("to-kept", m_dir / "to-link");
    fs::create_symlink("elsewhere/made.png", m_dir / "dangling");
    fs::create_symlink(m_dir / "loop-b", m_dir / "loop-a");
    fs::create_symlink(m_dir / "loop-a", m_dir / "loop-b");
    fs::create_symlink("self", m_dir / "self");

    std::string why;
    EXPECT_TRUE(Replace(m_dir / "to-link", "new", why)) << why;
    EXPECT_EQ(Read(m_dir / "kept.png"), "new");
    EXPECT_TRUE(Replace(m_dir / "dangling", "made", why)) << why;
    EXPECT_EQ(Read(m_dir / "elsewhere" / "made.png"), "made");
    for (const char* loop : {"loop-a", "self"}) {
        EXPECT_FALSE(Replace(m_dir / loop, "lost", why)) << loop;
        EXPECT_EQ(why, std::strerror(ELOOP)) << loop;
    }
    for (const char* link : {"to-kept", "to-link", "dangling", "loop-a", "loop-b", "self"})
        EXPECT_TRUE(fs::is_symlink(m_dir / link)) << link;
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "elsewhere"), {}), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 8);
}

// What is no regular file is refused, at once: a FIFO nobody reads would hold the writer for ever.
TEST_F(PosixFiles, AReplacementRefusesWhatIsNoFile)
{
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", m_dir / "device");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (m_dir / "socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_directory(m_dir / "folder");

    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"fifo", "it is a FIFO, not a regular file"},
        {"device", "it is a device, not a regular file"},
        {"socket", "it is a socket, not a regular file"},
        {"folder", std::strerror(EISDIR)},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Replace(m_dir / c.name, "lost", why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    ::close(listener);
    EXPECT_TRUE(fs::is_fifo(m_dir / "fifo"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "device"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 4);
}

// The replacement's own file beside it must fit wherever the name it replaces fits.
TEST_F(PosixFiles, AReplacementTakesTheLongestName)
{
    for (const std::size_t length : {254, 255}) {
        const fs::path path = m_dir / std::string(length, 'n');
        std::string why;
        EXPECT_TRUE(Replace(path, "long", why)) << length << ": " << why;
        EXPECT_EQ(Read(path), "long") << length;
    }
}

// A file that can grow only so far (a full disk, here a size limit, which cuts a write short as
// a full disk does) keeps whole lines: the one that did not fit is taken back whole.
TEST_F(PosixFiles, AnAppendedLineIsWholeOrAbsent)
{
    const fs::path path = m_dir / "trace";
    const std::string line = std::string(29, 'x') + "\n";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        auto file = os::AppendFile::Open(os::Utf8(path), why);
        if (!file)
            ::_exit(2);
        for (int i = 0; i < 100; ++i) {
            if (!file->Write(line, why))
                ::_exit(why == std::strerror(EFBIG) ? 0 : 3);
        }
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string text = Read(path);
    EXPECT_EQ(text.size(), 1000 / line.size() * line.size());
    EXPECT_EQ(text.find_first_not_of(line), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
