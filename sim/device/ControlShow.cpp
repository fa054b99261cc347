/*
 * Turns the state of a simulated device into one-line texts of space-separated name=value fields.
 * A section request first settles the turnstile at the device's current time, then looks the
 * section name up in a table and runs the matching function on the live device; the summary reads
 * profile, session and counters directly, without that step. Free text mostly goes through
 * escapedText and raw bytes through hexText, so that a value does not break the line into extra
 * fields. An absent value is usually written as "-", which keeps its field in place.
 */
#include "sim/device/ControlShow.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "sim/device/DeviceOptions.h"

namespace zeda::sim {

namespace {

// The text takes 7 bytes with its terminator, "0x" and four digits, so it fits the buffer. Leading
// zeros are kept: 10 gives 0x000A.
std::string hex16(std::uint16_t v)
{
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", v);
    return b;
}

// Eight digits after "0x" make 11 bytes with the terminator, within the 12 reserved.
std::string hex32(std::uint32_t v)
{
    char b[12];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

std::string endpointText(const Endpoint& e)
{
    return IPParaTexto(e.ip) + ":" + std::to_string(e.port);
}

std::string net(const SimDevice& d)
{
    const DeviceProfile& p = d.profile();
    std::ostringstream s;
    s << "ip=" << IPParaTexto(p.ip) << " port=" << p.port << " mac=" << MACParaTexto(p.mac)
      << " mask=" << IPParaTexto(p.mask) << " gateway=" << IPParaTexto(p.gateway);
    for (std::size_t i = 0; i < p.servers.size(); ++i) {
        s << " server" << i << "=" << IPParaTexto(p.servers[i].ip) << "/" << MACParaTexto(p.servers[i].mac);
    }
    return s.str();
}

// Configurations are numbered from 1 in the text but stored from 0, hence n - 1. How many are
// shown depends on the model, and the profile's array must hold at least that many, as the index
// is not checked. Each is written as value/default.
std::string configs(const SimDevice& d)
{
    const DeviceProfile& p = d.profile();
    const int count = configCount(p.model);
    std::ostringstream s;
    s << "count=" << count;
    for (int n = 1; n <= count; ++n) {
        const ConfigValue& c = p.configs[static_cast<std::size_t>(n - 1)];
        s << " " << n << "=" << hex16(c.value) << "/" << hex16(c.defaultValue);
    }
    return s.str();
}

// Status words are shown counting from 1, so the first one, w[0], appears as "1=".
std::string status(const SimDevice& d)
{
    const auto& w = d.state().status;
    std::ostringstream s;
    for (std::size_t i = 0; i < w.size(); ++i)
        s << (i ? " " : "") << i + 1 << "=" << hex16(w[i]);
    // The mode is the top four bits of the first status word: 0x2345 gives 2. A mode that is
    // neither offline nor online is printed as its number, so an unexpected value stays visible.
    const unsigned mode = w[0] >> 12;
    s << " mode=" << (mode == MODO_OFFLINE ? "offline" : mode == MODO_ONLINE ? "online" : std::to_string(mode));
    return s.str();
}

// Writes name=effective, and adds /stored when the two differ, so a slash marks an option whose
// value in force is not the stored one. This can be read back because escapedText turns any "/",
// "=" or space inside a name or value into %XX.
std::string options(SimDevice& d)
{
    const OptionSet set(d.profile(), d.state());
    std::ostringstream s;
    bool first = true;
    for (const std::string& name : set.names()) {
        const std::string effective = set.effective(name);
        const std::string stored = set.stored(name);
        s << (first ? "" : " ") << escapedText(name) << "=" << escapedText(effective);
        if (effective != stored) s << "/" << escapedText(stored);
        first = false;
    }
    return s.str();
}

// The time is read once, so the output word and the input word describe the same instant even when
// a program or a blink is about to change. The bench word is printed beside the inputs to show
// what was set by hand, apart from the computed word.
std::string outputs(const SimDevice& d)
{
    const std::int64_t now = d.nowMs();
    const DeviceState& st = d.state();
    std::ostringstream s;
    s << "outputs=" << hex32(st.outputs.word(now)) << " inputs=" << hex32(inputWord(d.profile(), st, now))
      << " bench=" << hex32(d.profile().inputs);
    // Outputs count from 1, and one without a program is left out. A program prints as
    // start,time1,time2,cycles, with 1 for a start in the on state: d3=1,500,200,4.
    for (int n = 1; n <= NUM_SAIDAS; ++n) {
        if (const auto& p = st.outputs.program(n)) {
            s << " d" << n << "=" << (p->startOn ? 1 : 0) << "," << p->time1 << "," << p->time2 << "," << p->cycles;
        }
    }
    return s.str();
}

std::string messages(const SimDevice& d)
{
    const DeviceState& st = d.state();
    std::ostringstream s;
    s << "received=" << st.messagesReceived << " resets=" << st.displayResets << " calibrations=" << st.calibrations;
    for (const auto& [where, m] : st.messages) {
        // The conversion to unsigned makes the two position values print as numbers; a byte-sized
        // integer would be streamed as a character. The on or off at the end is worked out for the
        // present moment, so the same message can read differently in a later call.
        s << " " << unsigned{where.first} << "," << unsigned{where.second} << "=" << hexText(m.text) << "/" << m.time
          << "/" << (m.visible(d.nowMs()) ? "on" : "off");
    }
    return s.str();
}

std::string edit(const SimDevice& d)
{
    const auto& f = d.state().editField;
    if (!f) return "edit=none";
    std::ostringstream s;
    s << "column=" << unsigned{f->column} << " line=" << unsigned{f->line} << " size=" << unsigned{f->size}
      << " reserved=" << unsigned{f->reserved} << " time1=" << f->time1 << " time2=" << f->time2
      << " flags=" << hex16(f->flags) << " initial=" << hexText(f->initial);
    return s.str();
}

// The device's time is the wall time of its clock moved by the profile's offset in seconds, then
// written in the local time zone of the host. An offset of -60 shows a time one minute behind.
// localtime_r fills the caller's own structure, not a shared static one.
std::string clock(const SimDevice& d)
{
    const auto t = d.clock().wallTime() + std::chrono::seconds(d.profile().clockOffsetSeconds);
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S", &tm);
    return std::string("clock=") + b + " offset=" + std::to_string(d.profile().clockOffsetSeconds);
}

std::string key(const SimDevice& d)
{
    const DeviceProfile& p = d.profile();
    return std::string("key=") + (p.hasDefaultKey() ? "default" : "own") + " value=" + hexText(p.key);
}

// The space comes after each pin rather than before it, so "typed=" follows correctly even when
// the list is empty.
std::string pins(const SimDevice& d)
{
    const DeviceProfile& p = d.profile();
    std::ostringstream s;
    for (std::size_t i = 0; i < p.pins.size(); ++i)
        s << i << "=" << escapedText(p.pins[i]) << " ";
    s << "typed=" << hexText(d.state().keysTyped) << " refreshes=" << d.state().keypadRefreshes;
    return s.str();
}

std::string pwm(const SimDevice& d)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < d.state().pwm.size(); ++i)
        s << (i ? " " : "") << i << "=" << pwmText(d.state().pwm[i]);
    return s.str();
}

// Commands print as port:length:data. The length is the one recorded with the command, not the
// number of bytes printed after it.
std::string serial(const SimDevice& d)
{
    std::ostringstream s;
    s << "received=" << d.state().serialCommandsReceived;
    for (const SerialCommand& c : d.state().serialCommands)
        s << " " << c.port << ":" << c.length << ":" << hexText(c.data);
    return s.str();
}

std::string mifare(const SimDevice& d)
{
    std::ostringstream s;
    s << "received=" << d.state().mifareCommandsReceived;
    if (const auto& m = d.state().lastMifare) {
        s << " last=" << m->port << "," << m->command << "," << unsigned{m->block} << "," << hex32(m->card) << ","
          << unsigned{m->keyType} << "," << hexText(m->key);
    } else {
        s << " last=-";
    }
    return s.str();
}

std::string tables(const SimDevice& d)
{
    std::ostringstream s;
    s << "count=" << d.profile().tables.size();
    for (const auto& [n, bytes] : d.profile().tables)
        s << " " << n << "=" << hexText(bytes);
    return s.str();
}

// Status and sensors are computed for one instant, read once. The passage counts are taken as they
// stand; describeSection settles a finished rotation before calling this.
std::string turnstile(const SimDevice& d)
{
    const DeviceState& st = d.state();
    const TurnstileState& t = st.turnstile;
    const std::int64_t now = d.nowMs();
    std::ostringstream s;
    s << "status=" << hex16(turnstileStatus(st, now)) << " passages1=" << t.passages1 << " passages2=" << t.passages2
      << " unauthorised1=" << t.unauthorised1 << " unauthorised2=" << t.unauthorised2
      << " sensors=" << hex16(turnstileSensors(st, inputWord(d.profile(), st, now))) << " first=" << t.firstWord;
    return s.str();
}

std::string capture(const SimDevice& d)
{
    const DeviceState& st = d.state();
    std::ostringstream s;
    s << "continuous=" << (st.continuousVideo ? "on" : "off") << " frames=" << st.framesRequested
      << " redetections=" << st.readerRedetections;
    return s.str();
}

// Tests whether a value is present, not whether it is nonzero: index 0 prints as "0" and an absent
// one as "-".
std::string optionalIndex(const std::optional<std::uint32_t>& v)
{
    return v ? std::to_string(*v) : "-";
}

// A negative count stands for no limit: -1 gives "forever", while 0 gives "0".
std::string starts(int n)
{
    return n < 0 ? "forever" : std::to_string(n);
}

// Joins three sources: the log of images received, the progress of the boot loader, and the faults
// set in the profile. The boot loader is read live, so its values can change between two calls
// during an update.
std::string firmware(const SimDevice& d)
{
    const DeviceProfile& p = d.profile();
    const FirmwareLog& log = d.firmwareLog();
    const UpdateFaults& f = p.updateFaults;
    std::ostringstream s;
    s << "version=" << escapedText(p.version) << " mode=" << (p.mode == DeviceMode::BootLoader ? "boot" : "app");
    // Both branches write the same four fields, so a reader of the line finds them whether or not
    // an image has arrived. An image without a name also shows "-".
    if (const auto& last = log.last) {
        s << " received=" << last->image.size() << " path=" << pathName(last->path)
          << " name=" << (last->name.empty() ? "-" : escapedText(last->name))
          << " outcome=" << verdictName(last->check.verdict);
    } else {
        s << " received=0 path=- name=- outcome=-";
    }
    // The division drops the remainder, so a block received in part is not counted. "readerloss"
    // is the fault set in the profile and "lost" is what the device itself reports, so the two may
    // differ. For both, a start count of 0 prints "-", and a negative one prints the mask followed
    // by "/forever".
    s << " images=" << log.received << " installed=" << log.installed
      << " blocks=" << d.bootLoader().receivedBytes() / BOOT_BLOCK_SIZE << " next=" << d.bootLoader().expected()
      << " bootend=" << (p.update.bootEnd == BootEnd::Finish ? "finish" : "restart")
      << " refuse=" << optionalIndex(f.refuseBlock) << " abort=" << optionalIndex(f.abortBlock)
      << " repeat=" << (f.repeatBlock ? std::to_string(*f.repeatBlock) + "/" + starts(f.repeatCount) : "-")
      << " tftpfail=" << (f.failNextTftpWrite ? "on" : "off")
      << " readerloss=" << (f.readerLossStarts ? hex16(f.readerLossMask) + "/" + starts(f.readerLossStarts) : "-")
      << " lost=" << (d.readerLossStarts() ? hex16(d.readerLossMask()) + "/" + starts(d.readerLossStarts()) : "-")
      << " files=";
    if (p.files.empty()) s << "-";
    bool first = true;
    for (const auto& [name, file] : p.files) {
        s << (first ? "" : ",") << escapedText(name) << ":" << file.data.size();
        first = false;
    }
    return s.str();
}

std::string files(const SimDevice& d)
{
    std::ostringstream s;
    s << d.fileChannel().describe();
    for (const auto& [name, file] : d.profile().files)
        s << " " << escapedText(name) << "=" << file.data.size();
    return s.str();
}

}  // namespace

// The high half of a byte comes first: 0x3A takes digits 3 and 10 and gives "3A". The dash for an
// empty span keeps a field from ending at its "=".
std::string hexText(ByteSpan bytes)
{
    if (bytes.empty()) return "-";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// The percent sign is escaped too, so the result can be decoded without ambiguity: "a b%" becomes
// "a%20b%25". An empty text stays empty; callers that want a dash add it themselves.
std::string escapedText(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and be printed with its sign
        // extended, overrunning the three characters the buffer has room for. The conversion keeps
        // it at 233, printed as %E9.
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || c == '%' || c == '/' || c == '=') {
            char e[4];
            std::snprintf(e, sizeof e, "%%%02X", b);
            out += e;
        } else {
            out += c;
        }
    }
    return out;
}

// Reads without changing the device, so a finished rotation is not settled here as it is in
// describeSection. The fields run from identity through session and notification counters to the
// faults in force.
std::string describeDevice(const SimDevice& d)
{
    const DeviceProfile& p = d.profile();
    const DeviceCounters& c = d.counters();
    std::ostringstream s;
    s << "ip=" << IPParaTexto(p.ip) << " port=" << p.port << " serial=" << SerieParaTexto(p.serial)
      << " model=" << modelName(p.model) << " version=" << p.version
      << " mode=" << (p.mode == DeviceMode::BootLoader ? "boot" : "app")
      << " key=" << (p.hasDefaultKey() ? "default" : "own")
      << " console=" << (d.console() ? endpointText(*d.console()) : "-") << " packet=" << d.lastPacket()
      << " command=" << d.lastCommand() << " pending=" << d.pendingNotifications() << " received=" << c.received
      << " answered=" << c.answered << " repeats=" << c.repeatsAnswered << " sent=" << c.notificationsSent
      << " resent=" << c.notificationsResent << " acked=" << c.notificationsAcked
      << " expired=" << c.notificationsExpired << " delay=" << p.faults.delayMs << " drop=" << p.faults.dropPercent
      << " dup=" << p.faults.dupPercent << " silent=" << (p.faults.silent ? "on" : "off");
    // Image counters are kept by the image part of the device, apart from the session counters
    // above, and are appended to the same line.
    const ImageCounters& i = d.images().counters();
    s << " frames_started=" << i.framesStarted << " frames_completed=" << i.framesCompleted
      << " pieces_sent=" << i.piecesSent << " pieces_resent=" << i.piecesResent;
    return s.str();
}

// Kept by hand beside the table in describeSection. A section added there must be added here as
// well, or the help line and the error message will not list it.
std::string_view sectionNames()
{
    return "net|configs|status|options|outputs|messages|edit|clock|key|pins|pwm|serial|mifare|tables|turnstile|"
           "capture|firmware|files";
}

// Takes a device that can be changed, because settling the turnstile writes to its state. Names
// must match exactly, including case.
std::string describeSection(SimDevice& d, std::string_view section)
{
    using Describe = std::string (*)(SimDevice&);
    // The lambdas give the entries one common type: most functions take a const device and options
    // takes a mutable one, and pointers to the two do not convert to each other. They capture
    // nothing, which lets them become plain function pointers.
    static const std::pair<std::string_view, Describe> kSections[] = {
        {"net", [](SimDevice& x) { return net(x); }},
        {"configs", [](SimDevice& x) { return configs(x); }},
        {"status", [](SimDevice& x) { return status(x); }},
        {"options", [](SimDevice& x) { return options(x); }},
        {"outputs", [](SimDevice& x) { return outputs(x); }},
        {"messages", [](SimDevice& x) { return messages(x); }},
        {"edit", [](SimDevice& x) { return edit(x); }},
        {"clock", [](SimDevice& x) { return clock(x); }},
        {"key", [](SimDevice& x) { return key(x); }},
        {"pins", [](SimDevice& x) { return pins(x); }},
        {"pwm", [](SimDevice& x) { return pwm(x); }},
        {"serial", [](SimDevice& x) { return serial(x); }},
        {"mifare", [](SimDevice& x) { return mifare(x); }},
        {"tables", [](SimDevice& x) { return tables(x); }},
        {"turnstile", [](SimDevice& x) { return turnstile(x); }},
        {"capture", [](SimDevice& x) { return capture(x); }},
        {"firmware", [](SimDevice& x) { return firmware(x); }},
        {"files", [](SimDevice& x) { return files(x); }},
    };
    // A rotation that has ended counts before anything is shown.
    settleTurnstile(d.state(), d.nowMs());
    for (const auto& [name, describe] : kSections) {
        if (name == section) return describe(d);
    }
    // The rotation has been settled by this point, so an unknown name still brings the turnstile
    // up to date. The message lists the valid names for whoever typed the command.
    throw UnknownSection("unknown section: " + std::string(section) + " (" + std::string(sectionNames()) + ")");
}

}  // namespace zeda::sim
