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
    struct stat st;
    mode_t mode = 0;
    bool replace = true;
    file->m_target = path;
    if (::stat(path.c_str(), &st) != 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = static_cast<mode_t>(0666 & ~mask);
    } else if (!S_ISREG(st.st_mode)) {
        replace = false;
    } else {
        // Renaming would replace even a file we may not write: refuse as opening it would.
        std::error_code failed;
        const fs::path real = fs::canonical(path, failed);
        if (failed || ::access(path.c_str(), W_OK) != 0) {
            error = std::strerror(failed ? failed.value() : errno);
            return nullptr;
        }
        file->m_target = real.string();
        mode = static_cast<mode_t>(st.st_mode & 07777);
    }
    if (!replace) {
        file->m_file = std::fopen(path.c_str(), "wb");
        if (!file->m_file) {
            error = std::strerror(errno);
            return nullptr;
        }
        return file;
    }
    const fs::path at(file->m_target);
    const fs::path dir = at.has_parent_path() ? at.parent_path() : fs::path(".");
    std::string temporary = (dir / ("." + at.filename().string() + ".XXXXXX")).string();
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
    if (m_temporary.empty())
        return true;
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
