#pragma once
// Writing the save file so that it survives a crash or a power cut at any moment, either on the
// caller's thread or on a writer thread of its own, so that no frame waits for the disk.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace device {

// Replaces the file at path with the bytes: they are written to a file beside it and flushed
// to the disk, that file is renamed over it, then the folder is flushed. A failed write, a
// crash or a power cut at any moment leaves the old file or the new one, whole. Returns 0 when
// the new file is in place, else the errno of the step that failed (errno is left holding it).
// A folder that cannot be flushed after the rename still holds the new file: that counts as
// written, and standard error says the folder could not be flushed.
int replaceFile(const std::string& path, const std::vector<int8_t>& bytes);

// Flushes a folder's entries to the disk: 0, or the errno of the failure.
using FolderFlushFn = int (*)(const char* folder);

// Binds how folders are flushed; nullptr restores the real flush.
void setFolderFlush(FolderFlushFn fn);

// Writes files on a thread of its own, in the order they were handed over. A file handed over
// while another still waits its turn replaces that one: the older bytes would be overwritten at
// once anyway. The thread starts with the first file and ends with the writer, which first
// writes what it was given.
class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Hands over the bytes to replace the file at path with (replaceFile).
    void post(std::string path, std::vector<int8_t> bytes);
    // Returns once everything handed over is written or has failed.
    void wait();
    // The errno of the last write when it failed and has not been taken yet; 0 otherwise.
    int takeError();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a file was handed over, or the writer ends
    std::condition_variable m_idle;  // nothing is left to write
    std::optional<std::pair<std::string, std::vector<int8_t>>> m_next;
    bool m_busy = false;  // the thread is writing a file
    bool m_stop = false;
    int m_error = 0;
    std::thread m_thread;
};

}  // namespace device
