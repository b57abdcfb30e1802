#pragma once
// Base of every tracing object of the gesture library: a per-object switch in
// front of the owning engine's trace writer.

namespace gesture {

class GestureEngineImpl;

class Logger {
public:
    explicit Logger(GestureEngineImpl* engine) : m_engine(engine) {}
    virtual ~Logger() = default;
    Logger(const Logger&) = default;
    Logger& operator=(const Logger&) = default;

    virtual void EnableLogging(bool enable) { m_loggingEnabled = enable; }
    bool IsLoggingEnabled() const { return m_loggingEnabled; }

    // Hands level, format and arguments to the engine's writer while logging
    // is on. No level filter of its own.
    void CorvTrace2(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));

protected:
    GestureEngineImpl* LoggerEngine() const { return m_engine; }

private:
    GestureEngineImpl* m_engine;
    bool m_loggingEnabled = true;
};

} // namespace gesture
