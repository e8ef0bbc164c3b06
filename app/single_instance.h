// One running instance per user and configuration folder: the running one listens on a local
// socket in a folder only the user can reach; a later start asks it to come forward, or to
// close (synchronously: the answer says whether it closed, after any question it asked).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace lumeko {

enum class HandOver {
    NoneRunning,  // nobody listens: this start is the only one
    Raised,       // the running instance came forward
    Closed,       // the running instance closed
    Stayed,       // the running instance refused to close (its save question was cancelled)
};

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
    void OnConnection();
    void OnRequest(QLocalSocket* socket);

    std::string path_;
    QLocalServer* server_ = nullptr;
    std::function<bool()> onClose_;
    std::function<void()> onRaise_;
};

}  // namespace lumeko
