// SPDX-License-Identifier: GPL-3.0-or-later
// qv274-sim: a QV-274 frequency counter on a pseudo-terminal, for trying the panels without
// the instrument. It repeats its 16-character display as CR LF lines and obeys the six key
// letters. Fault options make it misbehave the ways a real line can.
//
// Prints "PORT <path>" (the end a panel opens) on stdout; --link PATH also points a symlink
// there. Keys received are logged on stderr as "KEY M". Ends cleanly on SIGTERM or SIGINT.
// SIGUSR1 pulls the cable now (as --hangup-after does when its time comes); with --reconnect
// the counter comes back after --away milliseconds, the link pointing at its new end.
// --cut makes the cable go in the middle of a line and come back in the middle of one, and
// prints "FIRST c n" and "LAST c n" on stdout: the first and last line of connection c that
// went out whole, so a test can tell every reading once from one lost or invented.
// Windows has no pseudo-terminals: there the counter takes one end of a null-modem pair
// (--port COMn) and the panel opens the other; Ctrl+C ends it and Ctrl+Break pulls the cable.

#include "os/console.h"
#include "os/serial.h"
#include "toolkit/version.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Options
{
    int intervalMs = 200;
    std::string link;
    std::string port; // Windows: the counter's end of a null-modem pair
    bool split = false, multi = false, shortLines = false, garbage = false, noCrlf = false,
         burst = false, reconnect = false, numbered = false, cut = false;
    double hangupAfter = -1;
    int awayMs = 0;
    std::optional<unsigned> seed; // a fixed seed repeats the same readings, run after run
    // The noise model of the readings (Hz, Hz, Hz per second): none given, the built-in jitter.
    double white = 0, walk = 0, drift = 0, nominal = 10e6;
};

void usage(std::FILE *to)
{
    std::fprintf(to,
                 "usage: qv274-sim [--interval MS] [--link PATH | --port COMn] [--seed N] [--split] [--multi]\n"
                 "                 [--short] [--garbage] [--no-crlf] [--burst]\n"
                 "                 [--hangup-after SECONDS] [--reconnect [--away MS]] [--numbered [--cut]]\n"
                 "                 [--white HZ] [--walk HZ] [--drift HZ_PER_S] [--nominal HZ]\n"
                 "       qv274-sim --help | --version\n"
                 "noise model (any of them replaces the built-in jitter; --seed repeats it):\n"
                 "  --white HZ        white frequency noise: each reading off by N(0, HZ)\n"
                 "  --walk HZ         random walk of frequency: each reading steps by N(0, HZ)\n"
                 "  --drift HZ_PER_S  linear drift per second of reading time (--interval apart)\n"
                 "  --nominal HZ      the frequency they sit on (default 10 MHz)\n"
                 "pulling the cable:\n"
                 "  SIGUSR1           hang up now (again and again with --reconnect; Ctrl+Break on Windows)\n"
                 "  --away MS         how long the counter stays away before it comes back\n"
                 "  --numbered        lines \"Cccc Nnnnnnnnnnn\": the connection (one more at each\n"
                 "                    return) and the line's number since the start\n"
                 "  --cut             the cable goes after part of a line and comes back inside one,\n"
                 "                    each at a random byte; stdout says \"FIRST c n\" and \"LAST c n\":\n"
                 "                    the first and last line of connection c sent whole\n"
                 "Windows:\n"
                 "  --port COMn       the counter's end of a null-modem pair; a panel opens the other end\n");
}

// The counter's display is 8-bit Windows-1251; the texts here are written in UTF-8.
std::string cp1251(std::string_view utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if ((c & 0xE0) != 0xC0 || i + 1 >= utf8.size()) {
            out += '?';
            continue;
        }
        const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        if (cp >= 0x410 && cp <= 0x44F)
            out += char(0xC0 + (cp - 0x410));
        else if (cp == 0x401)
            out += char(0xA8); // Ё
        else if (cp == 0x451)
            out += char(0xB8); // ё
        else
            out += '?';
    }
    return out;
}

std::string pad16(std::string s)
{
    s.resize(16, ' ');
    return s;
}

// Readings of known statistics: white frequency noise, a random walk of frequency and a linear
// drift on a nominal frequency. Reading k stands at time k x interval, so the drift does not
// depend on when the line goes out; its own generator keeps the sequence of a seed unchanged
// by the fault options.
class NoiseModel
{
public:
    NoiseModel(const Options &o, unsigned seed)
        : m_nominal(o.nominal), m_white(o.white), m_walk(o.walk), m_drift(o.drift),
          m_interval(o.intervalMs / 1000.0), m_rng(seed)
    {
    }
    bool active() const { return m_white > 0 || m_walk > 0 || m_drift != 0; }

    double next()
    {
        std::normal_distribution<double> gauss(0.0, 1.0);
        if (m_walk > 0 && m_k > 0)
            m_level += m_walk * gauss(m_rng);
        const double white = m_white > 0 ? m_white * gauss(m_rng) : 0.0;
        return m_nominal + m_level + m_drift * m_interval * double(m_k++) + white;
    }

private:
    double m_nominal, m_white, m_walk, m_drift, m_interval;
    std::mt19937_64 m_rng;
    double m_level = 0;
    long long m_k = 0;
};

// A line that says which connection and which line it is, so a test can tell every reading
// once from one lost or repeated.
std::string numberedLine(int connection, long long number)
{
    char text[32];
    std::snprintf(text, sizeof text, "C%03d N%010lld", connection % 1000, number % 10'000'000'000LL);
    return text;
}

// The instrument: a reading with jitter, and a small menu driven by the keys.
class Counter
{
public:
    explicit Counter(std::mt19937 &rng) : m_rng(rng) {}
    void setNoiseModel(NoiseModel *model) { m_model = model && model->active() ? model : nullptr; }

    std::string display()
    {
        if (m_messageLines > 0) {
            --m_messageLines;
            return m_message;
        }
        switch (m_mode) {
        case Mode::Measure: return reading();
        case Mode::Menu: return pad16(cp1251(itemText(m_item, false)));
        case Mode::Edit: return pad16(cp1251(itemText(m_item, true)));
        }
        return {};
    }

    void key(char k)
    {
        if (k == 'C') { // MENU+OK: back to the factory settings
            m_mode = Mode::Measure;
            m_item = 0;
            m_gate = 1;
            m_brightness = 3;
            m_filter = false;
            m_period = false;
            flash(pad16(cp1251("     СБРОС")));
            return;
        }
        switch (m_mode) {
        case Mode::Measure:
            if (k == 'M')
                m_mode = Mode::Menu;
            else if (k == 'U' || k == 'D')
                m_period = !m_period;
            else if (k == 'A') { // UP+DOWN: the next gate time at once
                m_gate = (m_gate + 1) % 3;
                flash(pad16(cp1251(itemText(0, false))));
            }
            break;
        case Mode::Menu:
            if (k == 'M')
                m_mode = Mode::Measure;
            else if (k == 'U')
                m_item = (m_item + kItems - 1) % kItems;
            else if (k == 'D')
                m_item = (m_item + 1) % kItems;
            else if (k == 'K') {
                m_saved = {m_gate, m_brightness, int(m_filter)};
                m_mode = Mode::Edit;
            }
            break;
        case Mode::Edit:
            if (k == 'U' || k == 'D')
                change(k == 'U' ? 1 : -1);
            else if (k == 'K')
                m_mode = Mode::Menu;
            else if (k == 'M') { // leave without keeping the change
                m_gate = m_saved[0];
                m_brightness = m_saved[1];
                m_filter = m_saved[2] != 0;
                m_mode = Mode::Menu;
            }
            break;
        }
    }

private:
    enum class Mode { Measure, Menu, Edit };
    static constexpr int kItems = 3;

    std::string reading()
    {
        // One count of the last digit per gate time: 10 Hz at 0.1 s, 1 Hz at 1 s, 0.1 Hz at 10 s.
        const int decimals = 5 + m_gate;
        const double resolution = std::pow(10.0, -decimals) * 1e6;
        double hz = 0;
        if (m_model) {
            hz = m_model->next();
        } else {
            m_drift += std::normal_distribution<double>(0.0, 0.2 * resolution)(m_rng);
            m_drift = std::clamp(m_drift, -20 * resolution, 20 * resolution);
            const double noise = std::normal_distribution<double>(0.0, 1.5 * resolution)(m_rng);
            hz = 10e6 + 3 * resolution + m_drift + (m_filter ? noise / 4 : noise);
        }
        char text[64];
        if (m_period)
            std::snprintf(text, sizeof text, "P%11.*f ns ", decimals - 2, 1e9 / hz);
        else
            std::snprintf(text, sizeof text, "F%11.*f MHz", decimals, hz / 1e6);
        return pad16(text);
    }

    std::string itemText(int item, bool editing) const
    {
        static const char *const gates[] = {"0.1с", "1с", "10с"};
        const std::string value = item == 0   ? gates[m_gate]
                                  : item == 1 ? std::to_string(m_brightness)
                                              : (m_filter ? "вкл" : "выкл");
        // Browsing shows the setting; changing it puts the value in brackets.
        static const char *const names[][2] = {
            {"Время счета ", "Время: "}, {"Яркость ", "Яркость: "}, {"Фильтр ", "Фильтр: "}};
        const std::string name = names[item][editing ? 1 : 0];
        return editing ? name + "<" + value + ">" : name + value;
    }

    void change(int by)
    {
        if (m_item == 0)
            m_gate = std::clamp(m_gate + by, 0, 2);
        else if (m_item == 1)
            m_brightness = std::clamp(m_brightness + by, 1, 5);
        else
            m_filter = !m_filter;
    }

    void flash(std::string text)
    {
        m_message = std::move(text);
        m_messageLines = 5;
    }

    std::mt19937 &m_rng;
    NoiseModel *m_model = nullptr;
    Mode m_mode = Mode::Measure;
    int m_item = 0;
    int m_gate = 1; // 0.1 s, 1 s, 10 s
    int m_brightness = 3;
    bool m_filter = false;
    bool m_period = false;
    std::array<int, 3> m_saved{};
    double m_drift = 0;
    std::string m_message;
    int m_messageLines = 0;
};

// The counter's end of the line: the master of a pseudo-terminal whose slave the panel opens
// (on Windows, one end of a null-modem pair).
class Line
{
public:
    explicit Line(std::string port) : m_port(std::move(port)) {}
    bool isOpen() const { return m_line != os::kNoFile; }
    bool open()
    {
        m_line = os::openCounterLine(m_port, &m_path, &m_error);
        return isOpen();
    }
    void close()
    {
        os::closeCounterLine(m_line);
        m_line = os::kNoFile;
    }
    os::FileHandle handle() const { return m_line; }
    const std::string &path() const { return m_path; }
    const std::string &error() const { return m_error; }

    // Whether a panel has the port open now.
    bool listened() const { return isOpen() && os::panelListening(m_line); }

private:
    std::string m_port;
    os::FileHandle m_line = os::kNoFile;
    std::string m_path;
    std::string m_error;
};

bool relink(const std::string &link, const std::string &target)
{
    std::string error;
    if (!os::pointLink(link, target, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

void announce(const Line &line)
{
    std::printf("PORT %s\n", line.path().c_str());
    std::fflush(stdout);
}

struct Piece
{
    std::string bytes;
    Clock::time_point due;
    long long number = -1; // the numbered line it holds whole, if it is one
};

// The numbered lines of one connection that went out whole, for --cut.
struct Sent
{
    long long first = -1;
    long long last = -1;

    void add(int connection, long long number)
    {
        if (first < 0) {
            first = number;
            std::printf("FIRST %d %lld\n", connection, number);
            std::fflush(stdout);
        }
        last = number;
    }
    void end(int connection)
    {
        if (last >= 0)
            std::printf("LAST %d %lld\n", connection, last);
        std::fflush(stdout);
        *this = {};
    }
};

} // namespace

int main(int argc, char **argv)
{
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--interval" && hasValue)
            opt.intervalMs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--link" && hasValue)
            opt.link = argv[++i];
        else if (a == "--port" && hasValue)
            opt.port = argv[++i];
        else if (a == "--seed" && hasValue)
            opt.seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--white" && hasValue)
            opt.white = std::atof(argv[++i]);
        else if (a == "--walk" && hasValue)
            opt.walk = std::atof(argv[++i]);
        else if (a == "--drift" && hasValue)
            opt.drift = std::atof(argv[++i]);
        else if (a == "--nominal" && hasValue)
            opt.nominal = std::atof(argv[++i]);
        else if (a == "--hangup-after" && hasValue)
            opt.hangupAfter = std::atof(argv[++i]);
        else if (a == "--split")
            opt.split = true;
        else if (a == "--multi")
            opt.multi = true;
        else if (a == "--short")
            opt.shortLines = true;
        else if (a == "--garbage")
            opt.garbage = true;
        else if (a == "--no-crlf")
            opt.noCrlf = true;
        else if (a == "--burst")
            opt.burst = true;
        else if (a == "--reconnect")
            opt.reconnect = true;
        else if (a == "--numbered")
            opt.numbered = true;
        else if (a == "--cut")
            opt.cut = opt.numbered = true;
        else if (a == "--away" && hasValue)
            opt.awayMs = std::max(0, std::atoi(argv[++i]));
        else if (a == "--version")
            return Version::print("qv274-sim");
        else {
            usage(a == "--help" ? stdout : stderr);
            return a == "--help" ? 0 : 2;
        }
    }

    os::catchSimulatorSignals();

    Line line(opt.port);
    if (!line.open()) {
        std::fprintf(stderr, "%s\n", line.error().c_str());
        return 1;
    }
    if (!opt.link.empty() && !relink(opt.link, line.path()))
        return 1;
    announce(line);

    std::mt19937 rng(opt.seed ? *opt.seed : std::random_device{}());
    const auto chance = [&](double p) { return std::uniform_real_distribution<>(0, 1)(rng) < p; };
    Counter counter(rng);
    NoiseModel noise(opt, opt.seed ? *opt.seed : std::random_device{}());
    counter.setNoiseModel(&noise);
    std::deque<Piece> out;
    const auto start = Clock::now();
    bool hungUp = false;
    bool wasListened = false;
    auto nextTick = start;
    int connection = 1;
    long long lineNumber = 0;
    Clock::time_point backAt{};
    Sent sent;
    bool backInsideLine = false; // --cut: the next connection's first line is met midway

    // One refresh of the display, as pieces to write, shaped by the fault options.
    const auto tick = [&](Clock::time_point now) {
        std::string text;
        int lines = opt.multi ? std::uniform_int_distribution<>(2, 4)(rng) : 1;
        if (opt.burst)
            lines *= 64; // fewer, larger writes: the line, not the loop, should be the limit
        for (int i = 0; i < lines; ++i) {
            if (opt.cut) {
                // One piece per line, so each one is known to have gone out whole or not.
                std::string whole = numberedLine(connection, ++lineNumber) + "\r\n";
                size_t from = 0;
                if (backInsideLine) {
                    backInsideLine = false;
                    from = std::uniform_int_distribution<size_t>(0, whole.size() - 1)(rng);
                }
                out.push_back({whole.substr(from), now, from == 0 ? lineNumber : -1});
                continue;
            }
            if (opt.numbered) {
                text += numberedLine(connection, ++lineNumber) + "\r\n";
                continue;
            }
            if (opt.shortLines && chance(0.3))
                text += counter.display().substr(0, std::uniform_int_distribution<>(0, 8)(rng))
                        + "\r\n";
            if (opt.garbage && chance(0.15)) {
                const int n = std::uniform_int_distribution<>(1, 12)(rng);
                for (int j = 0; j < n; ++j)
                    text += char(std::uniform_int_distribution<>(0, 255)(rng));
            }
            text += counter.display();
            if (!opt.noCrlf)
                text += "\r\n";
        }
        if (text.empty())
            return;
        if (!opt.split) {
            out.push_back({text, now});
            return;
        }
        // Cut between CR and LF half of the time, elsewhere otherwise; the tail comes later.
        size_t cut = text.size() - 1;
        if (opt.noCrlf || chance(0.5))
            cut = std::uniform_int_distribution<size_t>(1, text.size() - 1)(rng);
        const auto later = now + milliseconds(std::max(1, opt.intervalMs / 4));
        out.push_back({text.substr(0, cut), now});
        out.push_back({text.substr(cut), later});
    };

    while (!os::stopRequested()) {
        auto now = Clock::now();
        const bool timeToHangUp = opt.hangupAfter >= 0 && !hungUp
                                  && now - start >= std::chrono::duration<double>(opt.hangupAfter);
        if ((timeToHangUp || os::hangUpRequested()) && line.isOpen()) {
            hungUp = hungUp || timeToHangUp;
            std::fprintf(stderr, "HANGUP\n");
            if (opt.cut && line.listened()) {
                // Part of the next line, 1 byte to all but its LF, then the cable goes. A pty
                // throws away what its reader has not read when the master closes, so the
                // panel is given time to read it all first.
                const std::string whole = numberedLine(connection, ++lineNumber) + "\r\n";
                const size_t part = std::uniform_int_distribution<size_t>(1, whole.size() - 1)(rng);
                os::writeToLine(line.handle(), whole.data(), part);
                std::this_thread::sleep_for(milliseconds(200));
                backInsideLine = true;
            }
            sent.end(connection);
            line.close();
            out.clear();
            if (!opt.reconnect)
                break;
            if (!opt.link.empty() && opt.awayMs > 0)
                os::removeLink(opt.link); // pulled: the name is gone until the counter is back
            backAt = now + milliseconds(opt.awayMs);
        }
        os::clearHangUpRequest();
        if (!line.isOpen() && now >= backAt) {
            if (!line.open() || (!opt.link.empty() && !relink(opt.link, line.path())))
                break;
            ++connection;
            announce(line);
        }

        const bool listened = line.listened();
        if (!listened)
            out.clear(); // nobody at the other end: like a UART, the counter talks into the void
        else if (!wasListened) // a panel has just opened the port: the display goes out once it
            nextTick = now + milliseconds(20); // is open, or the panel takes it for old bytes
        wasListened = listened;
        if (now >= nextTick || (opt.burst && out.empty())) {
            if (listened && out.empty()) // a refresh that cannot go out is dropped
                tick(now);
            // Readings of a noise model (and numbered ones, which tests count) keep the steady
            // cadence of a gate, as the instrument's own clock times them: a late tick is made
            // up by the next ones, none is lost. Otherwise a late tick delays the next.
            const auto period = milliseconds(opt.intervalMs);
            nextTick = noise.active() || opt.numbered ? nextTick + period : now + period;
        }

        // Write what is due.
        while (listened && !out.empty() && out.front().due <= now) {
            Piece &p = out.front();
            const long long n = os::writeToLine(line.handle(), p.bytes.data(), p.bytes.size());
            if (n < 0)
                break; // full (or just closed): wait for room
            p.bytes.erase(0, size_t(n));
            if (!p.bytes.empty())
                break;
            if (p.number >= 0)
                sent.add(connection, p.number);
            out.pop_front();
        }

        // Sleep until the next thing to do; a full line waits for room instead of ticks.
        const bool blocked = listened && !out.empty() && out.front().due <= now;
        auto wake = blocked ? Clock::time_point::max() : nextTick;
        if (!out.empty() && !blocked)
            wake = std::min(wake, out.front().due);
        if (opt.hangupAfter >= 0 && !hungUp)
            wake = std::min(wake, start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(opt.hangupAfter)));
        if (!line.isOpen())
            wake = std::min(wake, backAt);
        int timeout = -1;
        if (opt.burst && listened && out.empty())
            timeout = 0;
        else if (wake != Clock::time_point::max())
            timeout = int(std::max<Clock::rep>(
                0, std::chrono::duration_cast<milliseconds>(wake - now).count() + 1));
        if (!listened)
            timeout = timeout < 0 ? 50 : std::min(timeout, 50); // look for a panel to appear

        // Waits for keys, for room on a full line, or for the timeout (a signal cuts it short).
        char keys[64];
        const int n = os::awaitKeys(line.handle(), listened, blocked, timeout, keys, int(sizeof keys));
        for (int i = 0; i < n; ++i) {
            const char k = keys[i];
            if (k != 0 && std::strchr("MUDKAC", k)) {
                std::fprintf(stderr, "KEY %c\n", k);
                counter.key(k);
                nextTick = Clock::now(); // show the effect at once
            } else {
                std::fprintf(stderr, "BYTE 0x%02x\n", static_cast<unsigned char>(k));
            }
        }
    }

    line.close();
    if (!opt.link.empty())
        os::removeLink(opt.link);
    return 0;
}
