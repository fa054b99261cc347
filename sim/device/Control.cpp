/*
 * Splits a control line into words, picks a branch by the first word and applies it to the
 * selected devices of the fleet. The firmware, sound and inputs groups are asked first; the
 * commands handled here follow as a chain of tests. Most fault commands only store values in a
 * device's profile, while notify and image also collect datagrams from the device and pass them to
 * the sink. Wrong input is raised as an exception deep in the helpers and turned into an "err"
 * reply at the end of execute.
 */
#include "sim/device/Control.h"

#include <fstream>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "sim/device/ControlShow.h"
#include "sim/device/ControlSupport.h"
#include "sim/device/FleetSpec.h"

namespace zeda::sim {

namespace {

using namespace control;

// Built by hand from literals and the help texts of the command groups, so a command added to
// execute shows up here only if its syntax is added too.
std::string helpLine()
{
    return "ok commands: list | show DEV [" + std::string(sectionNames()) +
           "] | " + std::string(notifyHelp()) + " | silent DEV|all on|off | drop DEV|all PCT | dup DEV|all PCT | "
           "delay DEV|all MS | refuse DEV|all CODE [N]|clear | mode DEV|all app|boot | restart DEV|all | "
           "set DEV|all key=value... | "
           "turnstile DEV|all pass1|pass2|unauth1|unauth2 [N] | image DEV|all [N] | image DEV save PATH | " +
           std::string(firmwareHelp()) + " | " + std::string(soundHelp()) + " | " + std::string(inputsHelp()) +
           " | quit  (DEV = A.B.C.D or A.B.C.D:PORT)";
}

}  // namespace

// Keeps references only, so the fleet and the sink must outlive the interpreter.
ControlInterpreter::ControlInterpreter(Fleet& fleet, DatagramSink& sink) : m_fleet(fleet), m_sink(sink)
{
}

ControlReply ControlInterpreter::execute(std::string_view line)
{
    // The words are string views, not copies, which is why paths and messages below are turned
    // into std::string before use.
    const std::vector<std::string_view> w = split(line);
    if (w.empty()) return {"err empty command"};
    const std::string_view cmd = w[0];
    // Throws when the line has too few words; each branch calls it before it indexes w beyond what
    // is already known to exist.
    auto need = [&](std::size_t n) { control::need(w, n); };
    auto forEach = [&](std::string_view which, const std::function<void(SimDevice&)>& f) {
        return control::forEach(m_fleet, which, f);
    };
    try {
        if (cmd == "help") return {helpLine()};
        // An empty optional means the group does not know the command and the search goes on. A
        // name claimed by a group never reaches the tests below.
        if (std::optional<ControlReply> reply = executeFirmware(m_fleet, w)) return *reply;
        if (std::optional<ControlReply> reply = executeSound(m_fleet, w)) return *reply;
        if (std::optional<ControlReply> reply = executeInputs(m_fleet, w)) return *reply;
        if (cmd == "quit") return {"ok bye", true};
        if (cmd == "list") {
            std::string out = "ok " + std::to_string(m_fleet.size());
            for (std::size_t i = 0; i < m_fleet.size(); ++i)
                out += " " + addressText(m_fleet.at(i));
            return {out};
        }
        if (cmd == "show") {
            need(2);
            SimDevice& d = selectOne(m_fleet, w[1]);
            if (w.size() > 2) return {"ok " + describeSection(d, w[2])};
            return {"ok " + describeDevice(d)};
        }
        if (cmd == "turnstile") {
            need(3);
            const std::string_view what = w[2];
            if (what != "pass1" && what != "pass2" && what != "unauth1" && what != "unauth2") {
                throw CommandError("expected pass1, pass2, unauth1 or unauth2");
            }
            // Without a count the passage is registered once.
            const int times = w.size() > 3 ? number(w[3], 1000000) : 1;
            // The word carries both facts: "unauth2" ends in '2', so direction 2, and does not
            // start with "pass", so not authorised.
            const bool direction2 = what.back() == '2';
            const bool authorised = what.starts_with("pass");
            return forEach(w[1], [&](SimDevice& d) {
                for (int i = 0; i < times; ++i)
                    registerPassage(d.state(), direction2, authorised);
            });
        }
        if (cmd == "notify") {
            need(3);
            const std::optional<NamedNotification> named = namedNotification(w);
            // A known notification name brings its own type and payload. Otherwise the third word
            // must be a number up to 0xFFFF, and an optional fourth word gives the payload in hex;
            // without it the payload is empty.
            const auto type = named ? named->type : static_cast<std::uint16_t>(number(w[2], 0xFFFF));
            const Bytes payload = named ? named->payload : w.size() > 3 ? hexPayload(w[3]) : Bytes{};
            const std::vector<SimDevice*> devices = select(m_fleet, w[1]);
            std::string sequences;
            for (SimDevice* d : devices) {
                std::vector<Datagram> out;
                const auto sequence = d->notify(type, payload, out);
                // A device that yields no sequence is an error when it was the only one selected.
                // Among several it is skipped, and the command fails only if none of them gave a
                // sequence.
                if (!sequence) {
                    if (devices.size() == 1) return {"err " + addressText(*d) + " has no synchronised console"};
                    continue;
                }
                for (Datagram& dg : out)
                    m_sink.send(*d, std::move(dg));
                // Each number brings its leading space, so sequences 5 and 9 make the reply "ok 5
                // 9".
                sequences += " " + std::to_string(*sequence);
            }
            if (sequences.empty()) return {"err no device has a synchronised console"};
            return {"ok" + sequences};
        }
        if (cmd == "image") {
            // "image ADDR [N]": N frames (default 1) to the console that
            // talked to the device; "image ADDR save FILE": the last frame's bytes.
            need(2);
            const std::vector<SimDevice*> devices = select(m_fleet, w[1]);
            // Tested before the word is read as a frame count, since "save" is not a number.
            if (w.size() > 2 && w[2] == "save") {
                need(4);
                if (devices.size() != 1) throw CommandError("save needs one device");
                const Bytes& frame = devices.front()->images().lastFrame();
                std::ofstream file{std::string(w[3]), std::ios::binary | std::ios::trunc};
                file.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
                if (!file) throw CommandError("cannot write " + std::string(w[3]));
                return {"ok " + std::to_string(devices.front()->images().lastFrameNumber()) + " " +
                        std::to_string(frame.size())};
            }
            const int frames = w.size() > 2 ? number(w[2], 1000000) : 1;
            // A frame without a socket would be resent forever with nobody told.
            if (!m_sink.sendsImages()) return {"err no image port (--image-port)"};
            // Counts devices, not frames: with five devices selected, two of them with a console,
            // "image all 3" answers "ok 2".
            int started = 0;
            for (SimDevice* d : devices) {
                if (!d->imageConsole()) continue;
                for (int i = 0; i < frames; ++i)
                    d->images().request();
                // Polled right after the requests, so what the device already has to send leaves
                // now through the sink.
                for (Datagram& dg : d->poll())
                    m_sink.send(*d, std::move(dg));
                ++started;
            }
            if (started == 0) return {"err no console has talked to the device yet"};
            return {"ok " + std::to_string(started)};
        }
        if (cmd == "silent") {
            need(3);
            const bool on = onOff(w[2]);
            return forEach(w[1], [&](SimDevice& d) { d.profile().faults.silent = on; });
        }
        if (cmd == "refuse") {
            need(3);
            // Empties the whole table of refusals, whatever their codes; "clear" has to be caught
            // before the word is parsed as a code.
            if (w[2] == "clear") return forEach(w[1], [&](SimDevice& d) { d.profile().faults.refuse.clear(); });
            const auto code = static_cast<std::uint16_t>(number(w[2], 0xFFFF));
            const int times = w.size() > 3 ? number(w[3], 1000000) : 1;
            // Keyed by code, so refusing the same code again replaces its count instead of adding
            // to it, while other codes keep theirs.
            return forEach(w[1], [&](SimDevice& d) { d.profile().faults.refuse[code] = times; });
        }
        if (cmd == "drop" || cmd == "dup") {
            need(3);
            const int pct = number(w[2], 100);
            const bool drop = cmd == "drop";
            // The conditional yields a reference to one of the two fields, so setting drop leaves
            // dup as it was, and the reverse.
            return forEach(w[1], [&](SimDevice& d) {
                (drop ? d.profile().faults.dropPercent : d.profile().faults.dupPercent) = pct;
            });
        }
        if (cmd == "delay") {
            need(3);
            const int ms = number(w[2], 600000);
            return forEach(w[1], [&](SimDevice& d) { d.profile().faults.delayMs = ms; });
        }
        if (cmd == "mode") {
            need(3);
            if (w[2] != "app" && w[2] != "boot") throw CommandError("expected app or boot");
            const DeviceMode mode = w[2] == "boot" ? DeviceMode::BootLoader : DeviceMode::Application;
            return forEach(w[1], [&](SimDevice& d) { d.setMode(mode); });
        }
        if (cmd == "restart") {
            need(2);
            return forEach(w[1], [&](SimDevice& d) { d.restart(); });
        }
        if (cmd == "set") {
            need(3);
            // All pairs are parsed before any device is selected, so a malformed word late in the
            // line stops the command with nothing changed.
            std::vector<std::pair<std::string, std::string>> fields;
            for (std::size_t i = 2; i < w.size(); ++i) {
                // Splits at the first '=', so a value may itself contain one: "a=b=c" gives key
                // "a" and value "b=c".
                const std::size_t eq = w[i].find('=');
                if (eq == std::string_view::npos) throw CommandError("expected key=value: " + std::string(w[i]));
                std::string key(w[i].substr(0, eq));
                if (key == "ip" || key == "port" || key == "count") throw CommandError(key + " cannot be changed");
                fields.emplace_back(std::move(key), std::string(w[i].substr(eq + 1)));
            }
            const std::vector<SimDevice*> devices = select(m_fleet, w[1]);
            // Checked on a copy first, so a bad field changes no device.
            DeviceProfile check = devices.front()->profile();
            for (const auto& [k, v] : fields)
                applyField(check, k, v);
            for (SimDevice* d : devices) {
                // Starts from the device's own profile, so fields not named in the command keep
                // their values, and the device gets all changes in one applyProfile call.
                DeviceProfile p = d->profile();
                for (const auto& [k, v] : fields)
                    applyField(p, k, v);
                d->applyProfile(std::move(p));
                // A status word given here shows at once, whatever the device made of it since power-on.
                for (const auto& field : fields) {
                    // Matches "status" plus one character. For "status4" n is 4 and the word lands
                    // at index 3, as status words count from 1. It runs after applyProfile because
                    // powerOnStatus reads the profile just installed.
                    if (field.first.size() == 7 && field.first.starts_with("status")) {
                        const int n = field.first[6] - '0';
                        d->state().status[static_cast<std::size_t>(n - 1)] = d->profile().powerOnStatus(n);
                    }
                }
            }
            return {"ok " + std::to_string(devices.size())};
        }
        return {"err unknown command: " + std::string(cmd)};
    } catch (const CommandError& e) {
        // Only these three exception types become an "err" reply; anything else leaves execute and
        // reaches the caller.
        return {std::string("err ") + e.what()};
    } catch (const FleetError& e) {
        return {std::string("err ") + e.what()};
    } catch (const UnknownSection& e) {
        return {std::string("err ") + e.what()};
    }
}

}  // namespace zeda::sim
