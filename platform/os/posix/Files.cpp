#include "os/Files.h"

#include "text/Printable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

namespace fs = std::filesystem;

constexpr int kReaderPatienceMs = 1000;

std::string Reason(int error)
{
    return std::generic_category().message(error);
}

// How many links the kernel itself follows in one path before it says ELOOP.
constexpr int kMostLinks = 40;

// Where a write to `path` lands: through each link to what it names, as a shell's ">" would, so
// that a link is never replaced and a dangling one makes the file it names. `info` says what is
// there, unless `exists` is false. 0, or the errno that stops it (ELOOP for a loop of links).
int FollowLinks(std::string& path, struct stat& info, bool& exists)
{
    for (int links = 0;; ++links) {
        exists = ::lstat(path.c_str(), &info) == 0;
        if (!exists)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode))
            return 0;
        if (links == kMostLinks)
            return ELOOP;
        std::error_code failed;
        const fs::path to = fs::read_symlink(path, failed);
        if (failed)
            return failed.value();
        // Relative to the link's own folder; an absolute one stands alone.
        path = (fs::path(path).parent_path() / to).string();
    }
}

bool IsRegular(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Why what `mode` describes cannot be replaced by a file; empty for a regular file.
std::string NotAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    const char* kind = S_ISFIFO(mode)                    ? "a FIFO"
                       : S_ISSOCK(mode)                  ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                          : "something else";
    return std::string("it is ") + kind + ", not a regular file";
}

}  // namespace

FileText ReadRegularFile(const fs::path& path, std::size_t limit)
{
    const auto notRegular = [](const struct stat& info) {
        return S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file";
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {{}, "cannot be read: " + Reason(errno)};
    if (!S_ISREG(info.st_mode))
        return {{}, notRegular(info)};

    // O_NONBLOCK and the second look close the race with a FIFO put in the file's place meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {{}, "cannot be read: " + Reason(errno)};

    FileText file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        file.error = notRegular(info);
    } else {
        // Room for the size the file has now and a byte more, grown while more comes (the file
        // may be growing; some regular files, those under /proc, report no size), up to one byte
        // past the limit: a file is read without first clearing the whole limit.
        const std::size_t most = limit + 1;
        file.text.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, most));
        std::size_t total = 0;
        for (;;) {
            if (total == file.text.size()) {
                if (total == most)
                    break;
                file.text.resize(std::min(total * 2, most));
            }
            const ssize_t got = ::read(fd, file.text.data() + total, file.text.size() - total);
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                file.error = "cannot be read: " + Reason(errno);
                break;
            }
            total += static_cast<std::size_t>(got);
        }
        file.text.resize(total);
    }
    ::close(fd);
    return file;
}

std::unique_ptr<MappedFile> MappedFile::Of(const char* path, std::string& error)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<MappedFile> file(new MappedFile);
    struct stat st {};
    int problem = 0;
    if (::fstat(fd, &st) != 0) {
        problem = errno;
    } else if (!S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > std::numeric_limits<int>::max()) {
        problem = EINVAL;  // empty, a device, or larger than a stream can hold
    } else {
        file->m_size = static_cast<std::size_t>(st.st_size);
        void* data = ::mmap(nullptr, file->m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED)
            problem = errno;
        else
            file->m_data = data;
    }
    ::close(fd);
    if (problem) {
        error = std::strerror(problem);
        return nullptr;
    }
    return file;
}

MappedFile::~MappedFile()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

std::unique_ptr<FileReplacement> FileReplacement::Begin(const std::string& path, std::string& error)
{
    std::unique_ptr<FileReplacement> file(new FileReplacement);
    file->m_target = path;
    struct stat info {};
    bool exists = false;
    if (const int failed = FollowLinks(file->m_target, info, exists)) {
        error = std::strerror(failed);
        return nullptr;
    }
    mode_t mode = 0;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = static_cast<mode_t>(0666 & ~mask);
    } else if (const std::string kind = NotAFile(info.st_mode); !kind.empty()) {
        // Never opened: a FIFO nobody reads would hold the writer for ever.
        error = kind;
        return nullptr;
    } else if (::access(file->m_target.c_str(), W_OK) != 0) {
        // Renaming would replace even a file we may not write: refuse as opening it would.
        error = std::strerror(errno);
        return nullptr;
    } else {
        mode = static_cast<mode_t>(info.st_mode & 07777);
    }
    const fs::path at(file->m_target);
    const fs::path dir = at.has_parent_path() ? at.parent_path() : fs::path(".");
    // Short, so that it fits wherever the name it stands in for fits.
    std::string temporary = (dir / ".zorbo-XXXXXX").string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    file->m_temporary = temporary;
    file->m_file = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file->m_file) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;  // the destructor removes the temporary file
    }
    return file;
}

FileReplacement::~FileReplacement()
{
    if (m_file)
        std::fclose(m_file);
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

bool FileReplacement::Commit(std::string& why)
{
    const bool closed = std::fclose(std::exchange(m_file, nullptr)) == 0;
    if (!closed) {
        why = std::string("close failed: ") + std::strerror(errno);
        return false;
    }
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        why = std::string("cannot rename into place: ") + std::strerror(errno);
        return false;
    }
    m_temporary.clear();
    return true;
}

std::unique_ptr<AppendFile> AppendFile::Open(const std::string& path, std::string& error)
{
    std::unique_ptr<AppendFile> file(new AppendFile);
    if (path == "-") {
        file->m_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (file->m_fd < 0) {
            error = std::string("cannot trace to standard output: ") + std::strerror(errno);
            return nullptr;
        }
        file->m_regular = IsRegular(file->m_fd);
        return file;
    }
    // Non-blocking, so that a FIFO with no reader fails at once (ENXIO) instead of waiting for
    // one, and a reader that stops reading cannot hold up the program's thread (see Write).
    file->m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (file->m_fd < 0) {
        const int failed = errno;
        struct stat info {};
        const bool fifo = failed == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
        error = "cannot open the trace file " + text::Printable(path) + ": " +
                (fifo ? "nothing reads from this FIFO" : std::strerror(failed));
        return nullptr;
    }
    file->m_regular = IsRegular(file->m_fd);
    return file;
}

AppendFile::~AppendFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool AppendFile::Write(std::string_view line, std::string& why)
{
    // One write per line on an O_APPEND descriptor: the line reaches the file whole and at once.
    // A file that takes only part of it (a full disk) is cut back to where the line began.
    const off_t start = m_regular ? ::lseek(m_fd, 0, SEEK_END) : -1;
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, data, left);
        if (n > 0) {
            data += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int error = n < 0 ? errno : 0;
        why = n < 0 ? std::strerror(error) : "nothing was written";
        if (error == EAGAIN) {
            // A full pipe: its reader gets a while to catch up, after which the writing stops.
            pollfd ready{m_fd, POLLOUT, 0};
            if (::poll(&ready, 1, kReaderPatienceMs) > 0)
                continue;
            why = "its reader has stopped reading";
        }
        if (left < line.size() && start >= 0 && ::ftruncate(m_fd, start) != 0)
            why += "; the part of the line written stays: " + std::string(std::strerror(errno));
        return false;
    }
    return true;
}

const char kPathListSeparator = ':';

fs::path ExecutablePath()
{
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable;
}

fs::path FontFile(std::string_view name)
{
    return fs::path("/usr/share/fonts/truetype/dejavu") / name;
}

fs::path MakePrivateDirectory(const std::string& prefix, std::string& error)
{
    std::error_code failed;
    std::string made = (fs::temp_directory_path(failed) / (prefix + "-XXXXXX")).string();
    if (failed) {
        error = failed.message();
        return {};
    }
    if (::mkdtemp(made.data()) == nullptr) {
        error = std::strerror(errno);
        return {};
    }
    return made;
}

}  // namespace os
