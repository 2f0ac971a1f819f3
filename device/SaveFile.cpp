#include "device/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Writes every byte to the file: 0, or the errno of the failure.
int writeAll(int fd, const int8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno;
        if (w == 0) return EIO;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

// Flushes the folder to the disk, so that a rename in it survives a power cut. A file system
// that cannot flush a folder says so with EINVAL; its renames need nothing more.
int flushFolder(const char* folder) {
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return err;
}

device::FolderFlushFn g_flushFolder = flushFolder;

}  // namespace

namespace device {

void setFolderFlush(FolderFlushFn fn) {
    g_flushFolder = fn ? fn : flushFolder;
}

int replaceFile(const std::string& path, const std::vector<int8_t>& bytes) {
    const std::string temp = path + ".tmp";
    // The save holds the player's password: only the player may read it. A temporary file left
    // by an older run keeps its mode when opened again, so the mode is set on it too.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int err = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    if (err == 0) err = writeAll(fd, bytes.data(), bytes.size());
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        errno = err;
        return err;
    }
    // The new file is in place and a crash keeps it; only a power cut could still undo the
    // rename, which is no reason to tell the player the game was not saved.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const int flushErr = g_flushFolder(folder.c_str());
    if (flushErr != 0) {
        std::fprintf(stderr, "valmore: %s was saved, but its folder could not be flushed: %s\n",
                     path.c_str(), std::strerror(flushErr));
    }
    return 0;
}

FileWriter::~FileWriter() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void FileWriter::post(std::string path, std::vector<int8_t> bytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_next.emplace(std::move(path), std::move(bytes));
        if (!m_thread.joinable()) m_thread = std::thread(&FileWriter::run, this);
    }
    m_wake.notify_one();
}

void FileWriter::wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_next && !m_busy; });
}

int FileWriter::takeError() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_error, 0);
}

// The thread: writes each file handed over, one at a time, until the writer ends with nothing
// left to write.
void FileWriter::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_next || m_stop; });
        if (!m_next) return;
        auto [path, bytes] = std::move(*m_next);
        m_next.reset();
        m_busy = true;
        lock.unlock();
        const int err = replaceFile(path, bytes);
        lock.lock();
        m_busy = false;
        m_error = err;  // a later write that succeeded makes up for one that failed
        if (!m_next) m_idle.notify_all();
    }
}

}  // namespace device
