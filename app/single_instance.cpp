// The single-instance hand-over over a local socket: requests "raise", "close" and "ping",
// one line each, answered with one line; the lock beside the socket says who holds the folder.
#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <QLocalServer>
#include <QLocalSocket>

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
    for (;;) {
        if (TryLock()) return HandOver::NoneRunning;
        const HandOver answer = ask == Ask::Raise ? AskToRaise() : AskToClose();
        if (lockFd_ < 0) {
            // The lock file cannot be made: the socket alone decides, as well as it can.
            return answer == HandOver::Closed ? HandOver::NoneRunning : answer;
        }
        if (answer == HandOver::Raised || answer == HandOver::Stayed) return answer;
        // Closed: the holder is on its way out. NoneRunning: the holder does not listen (yet).
        // Either way its lock is taken again in a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(answer == HandOver::Closed ? 5 : 25));
    }
}

std::string InstanceChannel::Request(const char* request) {
    if (path_.empty()) return "";
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path_));
    if (!socket.waitForConnected(2000)) return "";
    socket.write(request);
    socket.write("\n");
    socket.flush();
    QByteArray answer;
    // The running instance may be asking its user a question: wait as long as it is there.
    while (!answer.contains('\n')) {
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(500)) {
            answer += socket.readAll();
            continue;
        }
        if (socket.state() != QLocalSocket::ConnectedState) break;
    }
    answer += socket.readAll();
    if (!answer.contains('\n')) return "gone";
    return answer.left(answer.indexOf('\n')).toStdString();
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
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(path_);
    if (!server_->listen(name)) {
        // A socket left by an instance that ended without removing it answers nobody.
        if (Ping()) {
            delete server_;
            server_ = nullptr;
            return false;
        }
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            delete server_;
            server_ = nullptr;
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::OnConnection);
    return true;
}

void InstanceChannel::StopListening() {
    if (!server_) return;
    server_->close();
    server_->deleteLater();
    server_ = nullptr;
}

bool InstanceChannel::Listening() const { return server_ && server_->isListening(); }

void InstanceChannel::OnConnection() {
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnRequest(socket); });
        if (socket->bytesAvailable() > 0) OnRequest(socket);
    }
}

void InstanceChannel::OnRequest(QLocalSocket* rawSocket) {
    // The exit handling may run a question's event loop, in which the asker can go away.
    QPointer<QLocalSocket> socket(rawSocket);
    if (!socket->canReadLine()) return;
    const QByteArray request = socket->readLine().trimmed();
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
            QPointer<QLocalSocket> next = waitingClose_.front();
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

void InstanceChannel::Answer(QLocalSocket* socket, const QByteArray& answer) {
    if (!socket) return;
    socket->write(answer + "\n");
    socket->flush();
    socket->waitForBytesWritten(1000);
}

}  // namespace lumeko
