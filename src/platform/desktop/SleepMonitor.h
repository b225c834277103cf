#pragma once

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;

namespace qw::platform::desktop {

// Sleep and wake: the login manager's PrepareForSleep signal on the system bus, posted
// on the workspace's centre as will-sleep (true) and did-wake (false). Where no system
// bus can be reached, that is logged once and nothing is ever posted.
class SleepMonitor {
public:
    SleepMonitor() = default;
    ~SleepMonitor();
    SleepMonitor(const SleepMonitor&) = delete;
    SleepMonitor& operator=(const SleepMonitor&) = delete;

    // Connects to the system bus in the background.
    void start();
    bool isConnected() const { return m_connection != nullptr; }

    // One signal of the login manager (member name and parameters).
    static void handleSignal(const char* member, GVariant* parameters);

private:
    static void connected(GObject* source, GAsyncResult* result, void* self);
    static void signal(GDBusConnection*, const char* sender, const char* path, const char* interface,
                       const char* member, GVariant* parameters, void* self);

    // The connection under way; the monitor lets go of it when it goes first.
    struct Pending {
        SleepMonitor* monitor;
    };
    Pending* m_pending = nullptr;
    GDBusConnection* m_connection = nullptr;
    unsigned m_subscription = 0;
};

} // namespace qw::platform::desktop
