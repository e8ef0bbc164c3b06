// One running instance per user and configuration folder. The instance holds an advisory lock
// on a file beside its socket, taken before it reads any setting, and listens on a local
// socket in a folder only the user can reach; a later start asks it to come forward, or to
// close (synchronously: the answer says whether it closed, after any question it asked), and
// takes the lock itself once the instance is gone. Starts that race are so put in a row: at
// any time one of them holds the lock, and each of the others waits for it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

class QSocketNotifier;

namespace lumeko {

class InstanceConnection;

enum class HandOver {
    NoneRunning,  // nobody listens: this start is the only one
    Raised,       // the running instance came forward
    Closed,       // the running instance closed
    Stayed,       // the running instance refused to close (its save question was cancelled)
};

// What a start that finds another instance asks of it.
enum class Ask { Raise, Close };

// The socket of a configuration folder: "lumeko-<hash of the folder>.sock" in the first
// folder of $XDG_RUNTIME_DIR, <config>/run, /tmp/lumeko-<uid> that belongs to the user and
// that nobody else may enter (the last two are made with mode 0700). Empty when none is
// safe.
std::string InstanceSocketPath(const std::string& configDir);

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(std::string socketPath, QObject* parent = nullptr);
    ~InstanceChannel() override;

    const std::string& SocketPath() const { return path_; }
    // The lock file beside the socket: the socket's path with ".lock" in place of ".sock".
    std::string LockPath() const;

    // The start's claim, before it reads any setting: takes the lock when nobody holds it, or
    // else asks the holder to come forward or to close and, when it closed, waits for its
    // lock (another start may take it first: then that one is asked). NoneRunning: this
    // start now holds the lock (for as long as the channel lives) and goes on; Raised and
    // Stayed: this start ends. A holder that does not listen yet (still starting, or
    // printing without a window) is waited for.
    HandOver Claim(Ask ask);
    bool HoldsLock() const { return lockFd_ >= 0 && locked_; }
    // Stops listening and gives the lock up (the end of the process does both).
    void Release();

    // The asking side. Each waits for the running instance's answer as long as it is
    // connected.
    HandOver AskToRaise();
    HandOver AskToClose();
    // Whether an instance answers (for tests and start-up checks).
    bool Ping();

    // The answering side: listens until StopListening. `onClose` runs the exit handling and
    // returns whether the window closed; `onRaise` brings the window forward. When it closed,
    // the channel stops listening before it answers, so that the asking start can listen.
    bool Listen(std::function<bool()> onClose, std::function<void()> onRaise);
    void StopListening();
    bool Listening() const;

private:
    std::string Request(const char* request);
    bool TryLock();
    void OnConnection();
    void OnReadable(InstanceConnection* connection);
    void OnRequest(InstanceConnection* connection);
    bool CloseWindow();
    void Answer(InstanceConnection* connection, const char* answer);

    std::string path_;
    int lockFd_ = -1;
    bool locked_ = false;
    // The listening socket (a plain local socket, so that the program needs no network
    // library) and what tells the event loop of its connections.
    int listenFd_ = -1;
    QSocketNotifier* listener_ = nullptr;
    std::function<bool()> onClose_;
    std::function<void()> onRaise_;
    // A close request that arrives while another one's exit handling runs (its save question
    // is open) waits here for that answer, and is then answered in turn.
    bool closing_ = false;
    std::vector<QPointer<InstanceConnection>> waitingClose_;
};

}  // namespace lumeko
