#include "os/Files.h"

#include "text/Printable.h"

#include <cerrno>
#include <cstring>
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
    file->m_target = path;
    std::error_code failed;
    const fs::path at = PathFromUtf8(path);
    const fs::file_status status = fs::status(at, failed);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        file->m_file = _wfopen(at.c_str(), L"wb");
        if (!file->m_file) {
            error = std::strerror(errno);
            return nullptr;
        }
        return file;
    }
    const fs::path dir = at.has_parent_path() ? at.parent_path() : fs::path(".");
    // A name no other writer takes: the process and a counter, made with CREATE_NEW.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path temporary = dir / (L"." + at.filename().wstring() + L"." + std::to_wstring(GetCurrentProcessId()) +
                                          L"." + std::to_wstring(++counter));
        const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            const DWORD why = GetLastError();
            error = why == ERROR_PATH_NOT_FOUND ? std::strerror(ENOENT)
                    : why == ERROR_ACCESS_DENIED ? std::strerror(EACCES)
                                                 : SystemMessage(why);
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
    if (m_temporary.empty())
        return true;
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
    return file;
}

AppendFile::~AppendFile()
{
    if (m_fd >= 0)
        _close(m_fd);
}

bool AppendFile::Write(std::string_view line, std::string& why)
{
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const int n = _write(m_fd, data, static_cast<unsigned>(std::min<std::size_t>(left, 1u << 30)));
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "nothing was written";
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
