// The files a terminating signal removes. The handler may only use what is safe in a signal
// handler: fixed slots, lock-free flags and unlink().
#include "platform/termination_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace lumeko {

namespace {

constexpr int kSlots = 32;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct Slot {
    // A slot's path is written while `held` is false and read by the handler only while it is
    // true, so the handler never sees half a path.
    std::atomic<bool> held{false};
    char path[PATH_MAX] = {};
};

Slot slots[kSlots];
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];
std::mutex slotsLock;  // between threads of the program; the handler takes no lock
bool installed = false;

int SignalIndex(int sig) {
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        if (kSignals[i] == sig) return static_cast<int>(i);
    return -1;
}

void OnTermination(int sig, siginfo_t* info, void* context) {
    for (Slot& slot : slots)
        if (slot.held.load(std::memory_order_acquire)) ::unlink(slot.path);
    const int index = SignalIndex(sig);
    const struct sigaction* before = index >= 0 ? &previous[index] : nullptr;
    if (before && (before->sa_flags & SA_SIGINFO) && before->sa_sigaction) {
        before->sa_sigaction(sig, info, context);
        return;
    }
    if (before && !(before->sa_flags & SA_SIGINFO) && before->sa_handler != SIG_DFL &&
        before->sa_handler != SIG_IGN) {
        before->sa_handler(sig);
        return;
    }
    // The program ends as the signal would have ended it.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void Install() {
    if (installed) return;
    installed = true;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        struct sigaction now {};
        if (::sigaction(kSignals[i], nullptr, &now) != 0) continue;
        // A signal the program was started to ignore (nohup) stays ignored.
        if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) continue;
        previous[i] = now;
        struct sigaction ours {};
        ours.sa_sigaction = OnTermination;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        for (int other : kSignals) sigaddset(&ours.sa_mask, other);
        ::sigaction(kSignals[i], &ours, nullptr);
    }
}

}  // namespace

void RemoveOnTermination(const std::string& path) {
    if (path.empty() || path.size() >= PATH_MAX || path.find('\0') != std::string::npos) return;
    std::lock_guard<std::mutex> lock(slotsLock);
    Install();
    for (Slot& slot : slots) {
        if (slot.held.load(std::memory_order_relaxed)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.held.store(true, std::memory_order_release);
        return;
    }
}

void KeepOnTermination(const std::string& path) {
    std::lock_guard<std::mutex> lock(slotsLock);
    for (Slot& slot : slots) {
        if (slot.held.load(std::memory_order_relaxed) && path == slot.path) {
            slot.held.store(false, std::memory_order_release);
            return;
        }
    }
}

}  // namespace lumeko
