#include "os/Files.h"

#include "text/Printable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <limits>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace os {
namespace {

namespace fs = std::filesystem;

// Paths reach us as UTF-8; Windows takes them as UTF-16.
std::wstring Wide(const std::string& text)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string SystemMessage(DWORD code)
{
    return std::system_category().message(static_cast<int>(code));
}

// The C library's words where it has them, as the other systems say these.
std::string ErrorText(DWORD code)
{
    return code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND ? std::strerror(ENOENT)
           : code == ERROR_ACCESS_DENIED                                 ? std::strerror(EACCES)
                                                                         : SystemMessage(code);
}

// Where a write to `at` lands: through a link (any reparse point) to the file Windows opens
// through it, so that the link stays. One that leads nowhere is refused with Windows' words, as
// is a loop of them: what it names cannot be known without opening it, and replacing it would
// lose the link.
bool FollowLinks(fs::path& at, std::string& error)
{
    const DWORD attributes = GetFileAttributesW(at.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;  // the file itself, or nothing yet
    const HANDLE handle = CreateFileW(at.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = SystemMessage(GetLastError());
        return false;
    }
    std::wstring name(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    if (n >= name.size()) {
        name.resize(n);
        n = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    }
    const DWORD failed = GetLastError();
    CloseHandle(handle);
    if (n == 0 || n >= name.size()) {
        error = SystemMessage(failed);
        return false;
    }
    name.resize(n);
    at = fs::path(name);
    return true;
}

// Why what is at `at` cannot be replaced by a file; empty for a regular file or nothing at all.
// It is opened for no access at all, which neither reads nor waits.
std::string NotAFile(const fs::path& at)
{
    const HANDLE handle = CreateFileW(at.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        return why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND ? std::string() : ErrorText(why);
    }
    const DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool folder = type == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    if (folder)
        return std::strerror(EISDIR);
    if (type == FILE_TYPE_DISK)
        return {};
    const char* kind = type == FILE_TYPE_CHAR ? "a device" : type == FILE_TYPE_PIPE ? "a pipe" : "something else";
    return std::string("it is ") + kind + ", not a regular file";
}

}  // namespace

FileText ReadRegularFile(const fs::path& path, std::size_t limit)
{
    std::error_code failed;
    const fs::file_status status = fs::status(path, failed);
    if (failed)
        return {{}, "cannot be read: " + failed.message()};
    if (fs::is_directory(status))
        return {{}, "is a directory"};
    if (!fs::is_regular_file(status))
        return {{}, "is not a regular file"};
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {{}, "cannot be read: " + SystemMessage(GetLastError())};
    FileText read;
    // Room for the size the file has now and a byte more, grown while more comes, up to one
    // byte past the limit: a small file is read without first clearing the whole limit.
    const std::size_t most = limit + 1;
    LARGE_INTEGER size{};
    const std::size_t now = GetFileSizeEx(file, &size) && size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0;
    read.text.resize(std::min(now + 1, most));
    std::size_t total = 0;
    while (total < most) {
        if (total == read.text.size())
            read.text.resize(std::min(total * 2, most));
        DWORD got = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(read.text.size() - total, 1u << 20));
        if (!ReadFile(file, read.text.data() + total, ask, &got, nullptr)) {
            read.error = "cannot be read: " + SystemMessage(GetLastError());
            break;
        }
        if (got == 0)
            break;
        total += got;
    }
    read.text.resize(total);
    CloseHandle(file);
    return read;
}

std::unique_ptr<MappedFile> MappedFile::Of(const char* path, std::string& error)
{
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = SystemMessage(GetLastError());
        return nullptr;
    }
    std::unique_ptr<MappedFile> mapped(new MappedFile);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > std::numeric_limits<int>::max()) {
        error = std::strerror(EINVAL);  // empty, or larger than a stream can hold
        CloseHandle(file);
        return nullptr;
    }
    mapped->m_size = static_cast<std::size_t>(size.QuadPart);
    mapped->m_handle = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapped->m_handle)
        mapped->m_data = MapViewOfFile(mapped->m_handle, FILE_MAP_READ, 0, 0, 0);
    const DWORD failed = GetLastError();
    CloseHandle(file);
    if (!mapped->m_data) {
        error = SystemMessage(failed);
        return nullptr;
    }
    return mapped;
}

MappedFile::~MappedFile()
{
    if (m_data)
        UnmapViewOfFile(m_data);
    if (m_handle)
        CloseHandle(m_handle);
}

std::unique_ptr<FileReplacement> FileReplacement::Begin(const std::string& path, std::string& error)
{
    std::unique_ptr<FileReplacement> file(new FileReplacement);
    fs::path at = PathFromUtf8(path);
    if (!FollowLinks(at, error))
        return nullptr;
    error = NotAFile(at);
    if (!error.empty())
        return nullptr;
    file->m_target = Utf8(at);
    const fs::path dir = at.has_parent_path() ? at.parent_path() : fs::path(".");
    // A name no other writer takes (the process and a counter, made with CREATE_NEW), short, so
    // that it fits wherever the name it stands in for fits.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[32];
        std::swprintf(name, 32, L".zorbo-%08lx-%08x", static_cast<unsigned long>(GetCurrentProcessId()), ++counter);
        const fs::path temporary = dir / name;
        const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            error = ErrorText(GetLastError());
            return nullptr;
        }
        CloseHandle(handle);
        file->m_temporary = Utf8(temporary);
        file->m_file = _wfopen(temporary.c_str(), L"wb");
        if (!file->m_file) {
            error = std::strerror(errno);
            return nullptr;  // the destructor removes the temporary file
        }
        return file;
    }
    error = std::strerror(EEXIST);
    return nullptr;
}

FileReplacement::~FileReplacement()
{
    if (m_file)
        std::fclose(m_file);
    if (!m_temporary.empty())
        DeleteFileW(PathFromUtf8(m_temporary).c_str());
}

bool FileReplacement::Commit(std::string& why)
{
    if (std::fclose(std::exchange(m_file, nullptr)) != 0) {
        why = std::string("close failed: ") + std::strerror(errno);
        return false;
    }
    if (!MoveFileExW(PathFromUtf8(m_temporary).c_str(), PathFromUtf8(m_target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = "cannot rename into place: " + SystemMessage(GetLastError());
        return false;
    }
    m_temporary.clear();
    return true;
}

std::unique_ptr<AppendFile> AppendFile::Open(const std::string& path, std::string& error)
{
    std::unique_ptr<AppendFile> file(new AppendFile);
    if (path == "-") {
        file->m_fd = _dup(_fileno(stdout));
        if (file->m_fd < 0) {
            error = std::string("cannot trace to standard output: ") + std::strerror(errno);
            return nullptr;
        }
    } else {
        file->m_fd = _wopen(PathFromUtf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
        if (file->m_fd < 0) {
            error = "cannot open the trace file " + text::Printable(path) + ": " + std::strerror(errno);
            return nullptr;
        }
    }
    // Lines end in "\n" as on every other system.
    _setmode(file->m_fd, _O_BINARY);
    file->m_regular = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(file->m_fd))) == FILE_TYPE_DISK;
    return file;
}

AppendFile::~AppendFile()
{
    if (m_fd >= 0)
        _close(m_fd);
}

bool AppendFile::Write(std::string_view line, std::string& why)
{
    // A file that takes only part of a line (a full disk) is cut back to where the line began.
    const __int64 start = m_regular ? _lseeki64(m_fd, 0, SEEK_END) : -1;
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const int n = _write(m_fd, data, static_cast<unsigned>(std::min<std::size_t>(left, 1u << 30)));
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "nothing was written";
            if (left < line.size() && start >= 0 && _chsize_s(m_fd, start) != 0)
                why += "; the part of the line written stays: " + std::string(std::strerror(errno));
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

const char kPathListSeparator = ';';

fs::path ExecutablePath()
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0)
            return {};
        if (n < name.size()) {
            name.resize(n);
            return fs::path(name);
        }
        name.resize(name.size() * 2);
    }
}

fs::path FontFile(std::string_view name)
{
    // The font ships beside the program.
    return ExecutablePath().parent_path() / PathFromUtf8(std::string(name));
}

fs::path MakePrivateDirectory(const std::string& prefix, std::string& error)
{
    std::error_code failed;
    const fs::path temp = fs::temp_directory_path(failed);
    if (failed) {
        error = failed.message();
        return {};
    }
    // The user's own temporary folder is private to the user already; the name is new.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const fs::path made = temp / (PathFromUtf8(prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                                                 std::to_string(GetTickCount64() % 1000000 + attempt)));
        if (CreateDirectoryW(made.c_str(), nullptr))
            return made;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            error = SystemMessage(GetLastError());
            return {};
        }
    }
    error = std::strerror(EEXIST);
    return {};
}

}  // namespace os
