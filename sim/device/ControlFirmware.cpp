// Control commands of the firmware paths and the file channel: the last
// image received, the boot loader's block faults and end behaviour, the TFTP
// write fault, the reader-loss fault, upload faults and the device's files.

#include <fstream>
#include <functional>
#include <iterator>

#include "sim/device/ControlSupport.h"

namespace zeda::sim::control {

namespace {

// "forever" or a count of at least 1.
int countOrForever(std::string_view text)
{
    // -1 stands for "no limit" and cannot clash with a typed count, as those start at 1.
    if (text == "forever") return -1;
    const int n = number(text, 1000000);
    if (n == 0) throw CommandError("a count of at least 1, or forever");
    return n;
}

void writeFile(std::string_view path, ByteSpan bytes)
{
    // Truncates a file that already exists at the path.
    std::ofstream out{std::string(path), std::ios::binary | std::ios::trunc};
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test because buffered bytes may reach the disk only now; a full disk would
    // otherwise go unnoticed.
    out.close();
    if (!out) throw CommandError("cannot write " + std::string(path));
}

// Saves the last image the device logged to a file on the host and answers with its size in bytes.
// It reads one device only, so "all" has no use here.
ControlReply firmware(Fleet& fleet, const Words& w)
{
    need(w, 3);
    const SimDevice& d = selectOne(fleet, w[1]);
    const std::optional<ReceivedFirmware>& last = d.firmwareLog().last;
    if (!last) throw CommandError(addressText(d) + " has received no firmware");
    writeFile(w[2], last->image);
    return {"ok " + std::to_string(last->image.size())};
}

// Sets the block faults of the boot loader. Words are parsed before forEach runs, so a bad number
// or choice throws while every device is still unchanged.
ControlReply block(Fleet& fleet, const Words& w)
{
    need(w, 3);
    const std::string_view what = w[2];
    if (what == "refuse" || what == "abort") {
        need(w, 4);
        const auto index = static_cast<std::uint32_t>(number(w[3], 0xFFFF));
        const bool refuse = what == "refuse";
        // Picks one of two separate fields, so a refused block and an aborted block can be set at
        // the same time.
        return forEach(fleet, w[1], [&](SimDevice& d) {
            (refuse ? d.profile().updateFaults.refuseBlock : d.profile().updateFaults.abortBlock) = index;
        });
    }
    if (what == "repeat") {
        need(w, 4);
        const auto index = static_cast<std::uint32_t>(number(w[3], 0xFFFF));
        // The block is repeated once unless a count or "forever" follows.
        const int count = w.size() > 4 ? countOrForever(w[4]) : 1;
        return forEach(fleet, w[1], [&](SimDevice& d) {
            d.profile().updateFaults.repeatBlock = index;
            d.profile().updateFaults.repeatCount = count;
        });
    }
    if (what == "end") {
        need(w, 4);
        if (w[3] != "finish" && w[3] != "restart") throw CommandError("expected finish or restart");
        const BootEnd end = w[3] == "finish" ? BootEnd::Finish : BootEnd::Restart;
        // Stored with the update settings rather than the faults, so "block DEV clear" does not
        // undo it.
        return forEach(fleet, w[1], [&](SimDevice& d) { d.profile().update.bootEnd = end; });
    }
    if (what == "clear") {
        return forEach(fleet, w[1], [&](SimDevice& d) {
            // Resets the block faults alone; reader loss, the TFTP write fault and the transfer
            // faults share this structure and stay set.
            UpdateFaults& f = d.profile().updateFaults;
            f.refuseBlock.reset();
            f.abortBlock.reset();
            f.repeatBlock.reset();
            f.repeatCount = 0;
        });
    }
    throw CommandError("block: expected refuse, abort, repeat, end or clear");
}

// The reader bits of status word 4 (presence or type of readers 0 and 1).
constexpr std::uint16_t READER_BITS = 0x000F;

// Arms or removes the reader-loss fault. "lose" stores a mask and a number of starts; "keep"
// zeroes both and also calls stopReaderLoss, since the stored fields are only the setting.
ControlReply readers(Fleet& fleet, const Words& w)
{
    need(w, 3);
    if (w[2] == "keep") {
        return forEach(fleet, w[1], [](SimDevice& d) {
            d.profile().updateFaults.readerLossMask = 0;
            d.profile().updateFaults.readerLossStarts = 0;
            d.stopReaderLoss();
        });
    }
    if (w[2] != "lose") throw CommandError("readers: expected lose or keep");
    // Left empty for "auto", because the mask then depends on each device and is worked out inside
    // the loop below.
    std::optional<std::uint16_t> mask;
    if (w.size() > 3 && w[3] != "auto") {
        mask = static_cast<std::uint16_t>(number(w[3], 0xFFFF));
        if (*mask == 0) throw CommandError("readers: an empty mask loses nothing");
    }
    // The count is the fifth word, so giving one requires a mask or "auto" before it, as in
    // "readers all lose auto 3".
    const int starts = w.size() > 4 ? countOrForever(w[4]) : 1;
    return forEach(fleet, w[1], [&](SimDevice& d) {
        std::uint16_t bits = mask.value_or(0);
        if (!mask) {
            // The lowest reader bit the device shows at power-on.
            const auto present = static_cast<std::uint16_t>(d.profile().powerOnStatus(4) & READER_BITS);
            // ANDing a number with its negative keeps the lowest set bit: a power-on status of
            // 0x002C gives present 0x000C, and the mask becomes 0x0004. With no reader bit set,
            // bit 0 is used so the mask is never zero.
            bits = present ? static_cast<std::uint16_t>(present & -present) : std::uint16_t{1};
        }
        d.profile().updateFaults.readerLossMask = bits;
        d.profile().updateFaults.readerLossStarts = starts;
    });
}

// The switch is a plain flag in the profile, so "off" withdraws a fault set earlier.
ControlReply tftp(Fleet& fleet, const Words& w)
{
    need(w, 4);
    if (w[2] != "fail") throw CommandError("tftp: expected fail on|off");
    const bool on = onOff(w[3]);
    return forEach(fleet, w[1], [&](SimDevice& d) { d.profile().updateFaults.failNextTftpWrite = on; });
}

// Upload faults of the file channel.
ControlReply transfer(Fleet& fleet, const Words& w)
{
    need(w, 3);
    const std::string_view what = w[2];
    if (what == "reask") {
        need(w, 4);
        // Piece numbers may go up to 0xFFFFFF, beyond the 0xFFFF allowed for boot loader blocks.
        const auto index = static_cast<std::uint32_t>(number(w[3], 0xFFFFFF));
        return forEach(fleet, w[1], [&](SimDevice& d) { d.profile().updateFaults.reaskPiece = index; });
    }
    if (what == "error") {
        need(w, 4);
        const auto index = static_cast<std::uint32_t>(number(w[3], 0xFFFFFF));
        // ARQUIVO_ERRO is the status when none is typed.
        const auto status = static_cast<std::uint16_t>(w.size() > 4 ? number(w[4], 0xFFFF) : ARQUIVO_ERRO);
        return forEach(fleet, w[1], [&](SimDevice& d) {
            d.profile().updateFaults.errorPiece = index;
            d.profile().updateFaults.errorStatus = status;
        });
    }
    if (what == "clear") {
        // errorStatus keeps its old value, which does no harm: "transfer error" always writes it
        // together with the piece.
        return forEach(fleet, w[1], [](SimDevice& d) {
            d.profile().updateFaults.reaskPiece.reset();
            d.profile().updateFaults.errorPiece.reset();
        });
    }
    throw CommandError("transfer: expected reask, error or clear");
}

Bytes readFile(std::string_view path)
{
    std::ifstream in{std::string(path), std::ios::binary};
    if (!in) throw CommandError("cannot read " + std::string(path));
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file of exactly MAX_FILE_SIZE bytes is still accepted.
    if (data.size() > MAX_FILE_SIZE) throw CommandError(std::string(path) + " is too large for a device file");
    return data;
}

// The device's file system seen from the bench: put a file there, take one out, remove one.
ControlReply file(Fleet& fleet, const Words& w)
{
    need(w, 4);
    SimDevice& d = selectOne(fleet, w[1]);
    if (!hasFileChannel(d.profile().model)) throw CommandError(addressText(d) + " has no file system");
    const std::string name(w[3]);
    // A reference into the profile, so put and delete act on the device's files directly.
    auto& files = d.profile().files;
    // Handled before the lookup below, since the name need not exist yet; an existing file of that
    // name is replaced.
    if (w[2] == "put") {
        need(w, 5);
        if (!validFileName(name)) throw CommandError("not a device file name: " + name);
        // Read in full before the table is touched, so an unreadable or oversized source leaves
        // the device's old file in place.
        Bytes data = readFile(w[4]);
        // Taken now because the data is moved into the table on the next line.
        const std::size_t size = data.size();
        files[name] = StoredFile{std::move(data), d.deviceTimeSeconds()};
        return {"ok " + std::to_string(size)};
    }
    const auto it = files.find(name);
    if (it == files.end()) throw CommandError(addressText(d) + " has no file " + name);
    if (w[2] == "get") {
        need(w, 5);
        writeFile(w[4], it->second.data);
        return {"ok " + std::to_string(it->second.data.size())};
    }
    if (w[2] == "delete") {
        // Taken before the erase, which invalidates the iterator.
        const std::size_t size = it->second.data.size();
        files.erase(it);
        return {"ok " + std::to_string(size)};
    }
    throw CommandError("file: expected put, get or delete");
}

}  // namespace

// The view points at a string literal, so it stays valid for the whole run. The text is joined
// into the "help" answer and has to be kept in step with the commands above by hand.
std::string_view firmwareHelp()
{
    return "firmware DEV PATH | block DEV|all refuse|abort N | block DEV|all repeat N [COUNT|forever] | "
           "block DEV|all end finish|restart | block DEV|all clear | tftp DEV|all fail on|off | readers DEV|all lose "
           "[MASK|auto] "
           "[COUNT|forever] | readers DEV|all keep | transfer DEV|all reask N | transfer DEV|all error N [STATUS] | "
           "transfer DEV|all clear | file DEV put|get NAME PATH | file DEV delete NAME";
}

// Entry point for this group, called by ControlInterpreter::execute with at least one word. An
// empty result means "not one of these commands"; errors inside them leave as exceptions, which
// execute turns into the reply.
std::optional<ControlReply> executeFirmware(Fleet& fleet, const Words& w)
{
    const std::string_view cmd = w[0];
    if (cmd == "firmware") return firmware(fleet, w);
    if (cmd == "block") return block(fleet, w);
    if (cmd == "readers") return readers(fleet, w);
    if (cmd == "tftp") return tftp(fleet, w);
    if (cmd == "transfer") return transfer(fleet, w);
    if (cmd == "file") return file(fleet, w);
    return std::nullopt;
}

}  // namespace zeda::sim::control
