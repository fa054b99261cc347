/*
 * Runs one TFTP transfer as a state machine without sockets: packets and the time go in, and the
 * packet to send, if there is one, comes out. request moves it from Fresh to Transferring; receive
 * then hands DATA to receiveData for a write and ACK to receiveAck for a read. Packets that may
 * need repeating pass through send, which keeps a copy for poll. A completed write stays in
 * Dallying for a while to answer repeats of its last block, whereas a read finishes on the
 * acknowledgement of its last block. The TftpHost supplies the file to read and takes the one
 * written.
 */
#include "sim/device/TftpTransfer.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace zeda::sim {

namespace {

std::uint16_t bigEndian16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

void putBigEndian16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void putText(Bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Decimal digits only, as the options carry them; nothing when too large.
std::optional<std::uint64_t> decimal(std::string_view s)
{
    // Eighteen digits stay below 10^18, which fits in 64 bits, so the sum below cannot overflow.
    if (s.empty() || s.size() > 18) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return v;
}

// The zero-terminated strings of a request after its opcode; nothing when the
// last one is not terminated.
std::optional<std::vector<std::string>> requestStrings(ByteSpan packet)
{
    std::vector<std::string> out;
    std::size_t start = 2;
    for (std::size_t i = start; i < packet.size(); ++i) {
        if (packet[i] == 0) {
            out.emplace_back(packet.begin() + static_cast<std::ptrdiff_t>(start),
                             packet.begin() + static_cast<std::ptrdiff_t>(i));
            start = i + 1;
        }
    }
    // After a final zero, start equals the packet size. A 10-byte request for "a" in mode "octet"
    // has zeros at 3 and 9, so start goes 2, 4, 10 and matches.
    if (start != packet.size()) return std::nullopt;
    return out;
}

const TftpError kIllegal{TFTP_ERR_ILLEGAL, "Illegal TFTP operation"};
const TftpError kTooLarge{TFTP_ERR_DISK_FULL, "File too large"};

}  // namespace

Bytes tftpError(const TftpError& error)
{
    Bytes b;
    putBigEndian16(b, TFTP_ERROR);
    putBigEndian16(b, error.code);
    putText(b, error.text);
    return b;
}

Bytes tftpAck(std::uint16_t block)
{
    Bytes b;
    putBigEndian16(b, TFTP_ACK);
    putBigEndian16(b, block);
    return b;
}

Bytes tftpData(std::uint16_t block, ByteSpan data)
{
    Bytes b;
    b.reserve(4 + data.size());
    putBigEndian16(b, TFTP_DATA);
    putBigEndian16(b, block);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TftpTransfer::TftpTransfer(TftpHost& host, TftpTiming timing) : m_host(host), m_timing(timing)
{
}

// The error packet bypasses send, so it is not kept and poll does not repeat it.
Bytes TftpTransfer::fail(const TftpError& error)
{
    m_state = State::Finished;
    return tftpError(error);
}

// Each new packet gets the full count of retransmissions again, so the limit applies to one packet
// and not to the whole transfer.
Bytes TftpTransfer::send(Bytes packet, std::int64_t nowMs)
{
    m_lastPacket = packet;
    m_dueMs = nowMs + m_timing.retransmitMs;
    m_retransmitsLeft = m_timing.maxRetransmits;
    return packet;
}

Bytes TftpTransfer::request(ByteSpan packet, std::int64_t nowMs)
{
    // A transfer takes one request; a second call ends it with an error.
    if (m_state != State::Fresh) return fail(kIllegal);
    if (packet.size() < 4) return fail(kIllegal);
    const std::uint16_t opcode = bigEndian16(packet.data());
    if (opcode != TFTP_RRQ && opcode != TFTP_WRQ) return fail(kIllegal);
    const std::optional<std::vector<std::string>> strings = requestStrings(packet);
    if (!strings || strings->size() < 2 || (*strings)[0].empty()) return fail(kIllegal);
    m_write = opcode == TFTP_WRQ;
    m_name = (*strings)[0];
    const std::string mode = lower((*strings)[1]);
    // Both transfer modes move the bytes unchanged: firmware is binary.
    if (mode != "octet" && mode != "netascii") return fail({TFTP_ERR_ILLEGAL, "Unsupported mode"});

    // The file is fetched before the options are read: the tsize answer needs its size, and a
    // refused file must be answered with an error instead of an option acknowledgement.
    if (!m_write) {
        std::variant<Bytes, TftpError> file = m_host.tftpRead(m_name);
        if (const TftpError* e = std::get_if<TftpError>(&file)) return fail(*e);
        m_data = std::move(std::get<Bytes>(file));
    }

    Bytes oack;
    putBigEndian16(oack, TFTP_OACK);
    // Name and value pairs follow the file name and mode; a last name without a value is passed
    // over.
    for (std::size_t i = 2; i + 1 < strings->size(); i += 2) {
        const std::string name = lower((*strings)[i]);
        const std::optional<std::uint64_t> value = decimal((*strings)[i + 1]);
        if (!value) continue;
        // A size below the minimum is left unanswered and the block size stays as it was; one
        // above the maximum is answered with the maximum, which the client then has to use.
        if (name == "blksize" && *value >= TFTP_MIN_BLOCK) {
            m_blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(*value, TFTP_MAX_BLOCK));
            putText(oack, "blksize");
            putText(oack, std::to_string(m_blockSize));
        } else if (name == "tsize") {
            // For a write the value announces the size to come, so a file that is too large is
            // refused before any data. For a read the client's value is ignored and the real size
            // is returned.
            if (m_write && *value > m_host.tftpWriteLimit()) return fail(kTooLarge);
            putText(oack, "tsize");
            putText(oack, std::to_string(m_write ? *value : m_data.size()));
        }
        // Other options (timeout among them) are left unanswered, which refuses them.
    }

    m_state = State::Transferring;
    m_block = 0;
    // Beyond the two opcode bytes, at least one option was accepted. The OACK then takes the place
    // of ACK 0 for a write; for a read, the client's ACK 0 brings out the first data block.
    if (oack.size() > 2) return send(std::move(oack), nowMs);
    return m_write ? send(tftpAck(0), nowMs) : nextData(nowMs);
}

Bytes TftpTransfer::nextData(std::int64_t nowMs)
{
    // With 512-byte blocks, a 1024-byte file goes out as 512, 512 and 0 bytes; only the third is
    // shorter than a block and marks the end.
    const std::size_t n = std::min(m_blockSize, m_data.size() - m_offset);
    ++m_block;
    // A file that fills its last block exactly ends with an empty one.
    m_lastBlockSent = n < m_blockSize;
    return send(tftpData(m_block, ByteSpan(m_data).subspan(m_offset, n)), nowMs);
}

std::optional<Bytes> TftpTransfer::receive(ByteSpan packet, std::int64_t nowMs)
{
    if (m_state == State::Fresh || m_state == State::Finished || packet.size() < 4) return std::nullopt;
    const std::uint16_t opcode = bigEndian16(packet.data());
    const std::uint16_t block = bigEndian16(packet.data() + 2);
    // An error from the peer ends the transfer without a reply, as TFTP does not acknowledge
    // errors.
    if (opcode == TFTP_ERROR) {
        m_state = State::Finished;
        return std::nullopt;
    }
    if (m_write && opcode == TFTP_DATA) return receiveData(block, packet.subspan(4), nowMs);
    if (!m_write && opcode == TFTP_ACK) return receiveAck(block, nowMs);
    return std::nullopt;
}

std::optional<Bytes> TftpTransfer::receiveData(std::uint16_t block, ByteSpan data, std::int64_t nowMs)
{
    // The block taken last again: our acknowledgement was lost.
    if (block == m_block && m_block != 0) return tftpAck(block);
    // The sum is computed as int, so the cast is what makes the block after 65535 compare as 0.
    // While dallying, new blocks are refused here, so the finished file cannot grow.
    if (m_state != State::Transferring || block != static_cast<std::uint16_t>(m_block + 1)) return std::nullopt;
    if (data.size() > m_blockSize) return fail(kIllegal);
    // Checked at each block as well, because tsize is optional and need not match what is sent.
    if (m_data.size() + data.size() > m_host.tftpWriteLimit()) return fail(kTooLarge);
    m_data.insert(m_data.end(), data.begin(), data.end());
    m_block = block;
    if (data.size() == m_blockSize) return send(tftpAck(block), nowMs);

    // A block shorter than the block size ends the file. The host is asked before the
    // acknowledgement, so the client learns of a refusal instead of taking the write as
    // successful.
    if (const std::optional<TftpError> refused = m_host.tftpWritten(m_name, m_data)) return fail(*refused);
    m_state = State::Dallying;
    Bytes ack = send(tftpAck(block), nowMs);
    // Must follow send, which has just set the shorter-lived retransmission deadline in the same
    // field.
    m_dueMs = nowMs + m_timing.dallyMs;
    return ack;
}

std::optional<Bytes> TftpTransfer::receiveAck(std::uint16_t block, std::int64_t nowMs)
{
    // Only the block in flight moves the transfer on; a repeated older
    // acknowledgement is ignored, so no block is ever sent twice at once.
    if (block != m_block) return std::nullopt;
    if (m_block != 0) m_offset += std::min(m_blockSize, m_data.size() - m_offset);
    if (m_lastBlockSent) {
        m_state = State::Finished;
        return std::nullopt;
    }
    return nextData(nowMs);
}

std::optional<Bytes> TftpTransfer::poll(std::int64_t nowMs)
{
    if (m_state == State::Fresh || m_state == State::Finished || nowMs < m_dueMs) return std::nullopt;
    // While dallying, the deadline only means that no more repeats are awaited; nothing is sent
    // again.
    if (m_state == State::Dallying || m_retransmitsLeft <= 0) {
        m_state = State::Finished;
        return std::nullopt;
    }
    --m_retransmitsLeft;
    // The deadline is set here and not through send, which would refill the count and keep a
    // silent peer's transfer alive without end.
    m_dueMs = nowMs + m_timing.retransmitMs;
    return m_lastPacket;
}

std::optional<std::int64_t> TftpTransfer::deadline() const
{
    if (m_state == State::Fresh || m_state == State::Finished) return std::nullopt;
    return m_dueMs;
}

}  // namespace zeda::sim
