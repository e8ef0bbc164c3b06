// The single-instance hand-over over a local socket: requests "raise", "close" and "ping",
// one line each, answered with one line; the lock beside the socket says who holds the folder.
#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include <QSocketNotifier>

namespace lumeko {

namespace {

// A folder that belongs to the user and that nobody else may enter or write.
bool PrivateFolder(const std::string& dir, bool make) {
    if (dir.empty() || dir[0] != '/') return false;
    if (make && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The address of the local socket at `path`; false when the path does not fit.
bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A non-blocking local stream socket, closed on exec.
int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// Writes all of `bytes` to the non-blocking socket, waiting at most `ms` each time it is full.
bool WriteAll(int fd, std::string_view bytes, int ms) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, ms) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

std::string Hash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

}  // namespace

// One connection the listening side took: what arrived of its request, and what tells the
// event loop that more arrived or that the asker went away.
class InstanceConnection : public QObject {
public:
    InstanceConnection(int fd, QObject* parent) : QObject(parent), fd_(fd), notifier_(fd, QSocketNotifier::Read, this) {}
    ~InstanceConnection() override {
        notifier_.setEnabled(false);
        ::close(fd_);
    }

    int Fd() const { return fd_; }
    QSocketNotifier& Notifier() { return notifier_; }

    // Reads what arrived; false once the asker closed its end (or the connection failed).
    bool Fill() {
        char chunk[512];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) {
                buffer_.append(chunk, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    bool CanReadLine() const { return buffer_.find('\n') != std::string::npos; }
    // The first line, without its end and the blanks around it.
    std::string ReadLine() {
        const size_t end = buffer_.find('\n');
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end == std::string::npos ? end : end + 1);
        const size_t first = line.find_first_not_of(" \t\r");
        const size_t last = line.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    }

private:
    int fd_;
    QSocketNotifier notifier_;
    std::string buffer_;
};

std::string InstanceSocketPath(const std::string& configDir) {
    const std::string name = "/lumeko-" + Hash(configDir) + ".sock";
    // Local socket paths are limited to about a hundred bytes.
    auto fits = [&](const std::string& dir) { return dir.size() + name.size() < 100; };
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = runtime;
        if (fits(dir) && PrivateFolder(dir, false)) return dir + name;
    }
    if (!configDir.empty()) {
        std::string dir = configDir + "/run";
        if (fits(dir)) {
            ::mkdir(configDir.c_str(), 0700);
            if (PrivateFolder(dir, true)) return dir + name;
        }
    }
    std::string dir = "/tmp/lumeko-" + std::to_string(::geteuid());
    if (PrivateFolder(dir, true)) return dir + name;
    return "";
}

InstanceChannel::InstanceChannel(std::string socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

InstanceChannel::~InstanceChannel() { Release(); }

void InstanceChannel::Release() {
    StopListening();
    if (lockFd_ >= 0) ::close(lockFd_);  // gives the lock up
    lockFd_ = -1;
    locked_ = false;
}

std::string InstanceChannel::LockPath() const {
    const std::string suffix = ".sock";
    if (path_.size() < suffix.size() ||
        path_.compare(path_.size() - suffix.size(), suffix.size(), suffix) != 0)
        return path_ + ".lock";
    return path_.substr(0, path_.size() - suffix.size()) + ".lock";
}

bool InstanceChannel::TryLock() {
    if (lockFd_ < 0) {
        // Close-on-exec: an editor started from the window must not keep the lock after it.
        lockFd_ = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lockFd_ < 0) return false;
    }
    int status;
    do {
        status = ::flock(lockFd_, LOCK_EX | LOCK_NB);
    } while (status != 0 && errno == EINTR);
    locked_ = status == 0;
    return locked_;
}

HandOver InstanceChannel::Claim(Ask ask) {
    // Without a safe folder there is neither socket nor lock: every start runs alone.
    if (path_.empty()) return HandOver::NoneRunning;
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
        if (TryLock()) return HandOver::NoneRunning;
        const HandOver answer = ask == Ask::Raise ? AskToRaise() : AskToClose();
        if (lockFd_ < 0) {
            // The lock file cannot be made: the socket alone decides, as well as it can.
            return answer == HandOver::Closed ? HandOver::NoneRunning : answer;
        }
        if (answer == HandOver::Raised || answer == HandOver::Stayed) return answer;
        // Closed: the holder is on its way out. NoneRunning: the holder does not listen (yet).
        // Either way its lock is taken again in a moment, unless it is printing a long job.
        if (!told && std::chrono::steady_clock::now() - start > std::chrono::seconds(3)) {
            std::fprintf(stderr, "lumeko: waiting for the Lumeko that is starting or printing "
                                 "with this configuration folder\n");
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(answer == HandOver::Closed ? 5 : 25));
    }
}

std::string InstanceChannel::Request(const char* request) {
    sockaddr_un address;
    if (!SocketAddress(path_, address)) return "";
    const int fd = NewSocket();
    if (fd < 0) return "";
    // A listener whose queue is full is waited for, two seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EAGAIN || std::chrono::steady_clock::now() > deadline) {
            ::close(fd);
            return "";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string answer;
    if (WriteAll(fd, std::string(request) + "\n", 2000)) {
        // The running instance may be asking its user a question: wait as long as it is there.
        while (answer.find('\n') == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 500);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            char chunk[256];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                answer.append(chunk, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                break;  // the instance went away
            }
        }
    }
    ::close(fd);
    const size_t end = answer.find('\n');
    if (end == std::string::npos) return "gone";
    return answer.substr(0, end);
}

HandOver InstanceChannel::AskToRaise() {
    std::string answer = Request("raise");
    if (answer.empty()) return HandOver::NoneRunning;
    return HandOver::Raised;
}

HandOver InstanceChannel::AskToClose() {
    std::string answer = Request("close");
    if (answer.empty()) return HandOver::NoneRunning;
    if (answer == "stayed") return HandOver::Stayed;
    // "closed", or the connection ended without an answer: the instance is gone.
    return HandOver::Closed;
}

bool InstanceChannel::Ping() { return Request("ping") == "pong"; }

bool InstanceChannel::Listen(std::function<bool()> onClose, std::function<void()> onRaise) {
    if (path_.empty()) return false;
    onClose_ = std::move(onClose);
    onRaise_ = std::move(onRaise);
    StopListening();
    sockaddr_un address;
    if (!SocketAddress(path_, address)) return false;
    const int fd = NewSocket();
    if (fd < 0) return false;
    auto bound = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    if (!bound()) {
        // A socket left by an instance that ended without removing it answers nobody.
        if (errno != EADDRINUSE || Ping() || ::unlink(path_.c_str()) != 0 || !bound()) {
            ::close(fd);
            return false;
        }
    }
    // The user's alone (the folder is the user's alone too).
    ::chmod(path_.c_str(), 0600);
    if (::listen(fd, 16) != 0) {
        ::close(fd);
        ::unlink(path_.c_str());
        return false;
    }
    listenFd_ = fd;
    listener_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &InstanceChannel::OnConnection);
    return true;
}

void InstanceChannel::StopListening() {
    if (listenFd_ < 0) return;
    listener_->setEnabled(false);
    listener_->deleteLater();
    listener_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(path_.c_str());
}

bool InstanceChannel::Listening() const { return listenFd_ >= 0; }

void InstanceChannel::OnConnection() {
    while (listenFd_ >= 0) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // none waiting
        }
        auto* connection = new InstanceConnection(fd, this);
        connect(&connection->Notifier(), &QSocketNotifier::activated, this,
                [this, connection] { OnReadable(connection); });
        OnReadable(connection);
    }
}

void InstanceChannel::OnReadable(InstanceConnection* rawConnection) {
    QPointer<InstanceConnection> connection(rawConnection);
    if (!connection->Fill()) {
        // The asker went away: what it sent is still answered (to nobody), then it goes.
        connection->Notifier().setEnabled(false);
        connection->deleteLater();
    }
    OnRequest(connection);
}

void InstanceChannel::OnRequest(InstanceConnection* rawConnection) {
    // The exit handling may run a question's event loop, in which the asker can go away.
    QPointer<InstanceConnection> socket(rawConnection);
    if (!socket || !socket->CanReadLine()) return;
    const std::string request = socket->ReadLine();
    if (request == "ping") {
        Answer(socket, "pong");
    } else if (request == "raise") {
        if (onRaise_) onRaise_();
        Answer(socket, "ok");
    } else if (request == "close") {
        if (closing_) {
            // The save question of an earlier request is open: this one waits for its answer.
            waitingClose_.push_back(socket);
            return;
        }
        closing_ = true;
        bool closed = CloseWindow();
        Answer(socket, closed ? "closed" : "stayed");
        // Each request that came meanwhile is a start with files of its own: once the window
        // closed they are told so (one of them takes the lock, and the others ask it); while
        // it stays, each asks the exit handling again, its question included.
        while (!waitingClose_.empty()) {
            QPointer<InstanceConnection> next = waitingClose_.front();
            waitingClose_.erase(waitingClose_.begin());
            if (!next) continue;
            if (!closed) closed = CloseWindow();
            Answer(next, closed ? "closed" : "stayed");
        }
        closing_ = false;
    } else {
        Answer(socket, "unknown");
    }
}

bool InstanceChannel::CloseWindow() {
    const bool closed = onClose_ ? onClose_() : true;
    // No longer listening before the process ends: a start that asks now finds nobody and
    // waits for the lock. The connections already taken stay until their answers are out.
    if (closed) StopListening();
    return closed;
}

void InstanceChannel::Answer(InstanceConnection* connection, const char* answer) {
    if (!connection) return;
    WriteAll(connection->Fd(), std::string(answer) + "\n", 1000);
}

}  // namespace lumeko
