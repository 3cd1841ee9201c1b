#pragma once
// Files as the program needs them, on every system: each system's folder (posix/, windows/)
// implements this.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// Paths as the program's text holds them, in UTF-8, on every system.
inline std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
inline std::filesystem::path PathFromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A regular file read whole, or what stopped it. Only a regular file is read: a FIFO or a
// device could keep the read waiting for ever. At most `limit` + 1 bytes are read, so that a
// caller can tell a file larger than `limit`.
struct FileText {
    std::string text;
    std::string error;  // "is a directory", "is not a regular file", "cannot be read: <reason>"
};
FileText ReadRegularFile(const std::filesystem::path& path, std::size_t limit);

// A file mapped into memory, read-only, for as long as the object lives.
class MappedFile {
public:
    // Null, with a reason in `error`, when the file cannot be opened or mapped or is no regular
    // file of 1 byte to 2 GiB.
    static std::unique_ptr<MappedFile> Of(const char* path, std::string& error);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    MappedFile() = default;
    void* m_data = nullptr;
    std::size_t m_size = 0;
    void* m_handle = nullptr;  // the system's handle of the mapping, where it has one
};

// A file written whole or not at all: a new file is written beside it, under a short name of its
// own, and renamed over it by Commit, so a failed write leaves what was there. A link is followed
// to the file it names, as a shell's ">" would (a dangling one to the file it would make), so the
// link stays; a loop of links is refused with the system's words. What is no regular file (a
// directory, a device, a FIFO, a socket) is refused without being opened. Only the replacement's
// own temporary file is ever removed.
class FileReplacement {
public:
    // Null, with the reason (the system's words, or "it is a FIFO, not a regular file" and the
    // like), when the file cannot be written.
    static std::unique_ptr<FileReplacement> Begin(const std::string& path, std::string& error);
    ~FileReplacement();  // removes the temporary file unless committed
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    std::FILE* Stream() { return m_file; }
    // Closes the stream and puts the file in place; false with the reason when either failed.
    bool Commit(std::string& why);

private:
    FileReplacement() = default;
    std::FILE* m_file = nullptr;
    std::string m_target;     // the file replaced, links followed
    std::string m_temporary;  // empty once committed
};

// A file, or standard output, that takes whole lines appended at its end, each in one write.
// Opening does not wait for a FIFO's reader, and a reader that stops reading holds the writer
// up for a second at most. A line is whole or absent: one a full disk cut short is taken back.
class AppendFile {
public:
    // "-" is standard output, sharing its position with the program's own lines. Null, with
    // one line of reason, when it cannot be opened.
    static std::unique_ptr<AppendFile> Open(const std::string& path, std::string& error);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // False, with the reason, when the line could not be written; the file is then useless.
    bool Write(std::string_view line, std::string& why);

private:
    AppendFile() = default;
    int m_fd = -1;
    bool m_regular = false;  // a file that can be cut back, unlike a pipe or a terminal
};

// What separates the directories of a list such as PATH: ':' on Linux, ';' on Windows.
extern const char kPathListSeparator;

// The running program's own file; empty when the system does not say.
std::filesystem::path ExecutablePath();

// Where the dialog's font file `name` (DejaVuSans.ttf) is installed.
std::filesystem::path FontFile(std::string_view name);

// A new directory in the temporary folder that only this user can enter, named after `prefix`;
// empty, with the reason, when it cannot be made.
std::filesystem::path MakePrivateDirectory(const std::string& prefix, std::string& error);

}  // namespace os
