#pragma once

// The server side of one TFTP transfer (RFC 1350, with the options of RFC
// 2347: blksize of RFC 2348 and tsize of RFC 2349), as a pure object: the
// request and the peer's packets go in, the packets to send come out, and
// time comes from the caller, so no sockets are needed to test it. What is
// read and what happens to what is written is the host's business (the
// device's boot loader, DeviceTftp.h).
//
// One transfer per object; the fleet's thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "protocol/wire/Codec.h"

namespace zeda::sim {

inline constexpr std::uint16_t TFTP_RRQ = 1;
inline constexpr std::uint16_t TFTP_WRQ = 2;
inline constexpr std::uint16_t TFTP_DATA = 3;
inline constexpr std::uint16_t TFTP_ACK = 4;
inline constexpr std::uint16_t TFTP_ERROR = 5;
inline constexpr std::uint16_t TFTP_OACK = 6;

// Error codes of RFC 1350.
inline constexpr std::uint16_t TFTP_ERR_UNDEFINED = 0;
inline constexpr std::uint16_t TFTP_ERR_NOT_FOUND = 1;
inline constexpr std::uint16_t TFTP_ERR_DISK_FULL = 3;
inline constexpr std::uint16_t TFTP_ERR_ILLEGAL = 4;
inline constexpr std::uint16_t TFTP_ERR_UNKNOWN_TID = 5;

inline constexpr std::size_t TFTP_DEFAULT_BLOCK = 512;
inline constexpr std::size_t TFTP_MIN_BLOCK = 8;
inline constexpr std::size_t TFTP_MAX_BLOCK = 65464;

struct TftpError {
    std::uint16_t code = TFTP_ERR_UNDEFINED;
    std::string text;
};

// What the files of a transfer are. Called during the transfer's calls.
class TftpHost {
public:
    virtual ~TftpHost() = default;
    // The content of a file to read, or the error to answer.
    virtual std::variant<Bytes, TftpError> tftpRead(const std::string& name) = 0;
    // The largest file a write may bring.
    virtual std::size_t tftpWriteLimit() const = 0;
    // A write arrived whole: nothing to acknowledge it, or the error that
    // answers its last block instead.
    virtual std::optional<TftpError> tftpWritten(const std::string& name, Bytes data) = 0;
};

struct TftpTiming {
    int retransmitMs = 1000;  // the last packet is sent again after this long without an answer
    int maxRetransmits = 5;   // then the transfer is given up
    // After the last acknowledgement of a write, to answer a repeated last
    // block: long enough for a client that resends every one or two seconds
    // to lose that acknowledgement three times over.
    int dallyMs = 8000;
};

// Packet forms (network byte order).
Bytes tftpError(const TftpError& error);
Bytes tftpAck(std::uint16_t block);
Bytes tftpData(std::uint16_t block, ByteSpan data);

class TftpTransfer {
public:
    explicit TftpTransfer(TftpHost& host, TftpTiming timing = {});

    // The request that reached the server's port. Returns the first packet
    // to send from the transfer's own port: an option acknowledgement, ACK 0
    // or DATA 1, or an error (the transfer is then finished).
    Bytes request(ByteSpan packet, std::int64_t nowMs);
    // A packet from the peer; the answer to send, if any.
    std::optional<Bytes> receive(ByteSpan packet, std::int64_t nowMs);
    // The last packet again when its answer is overdue; finishes the
    // transfer when the retransmissions or the dally time are used up.
    std::optional<Bytes> poll(std::int64_t nowMs);
    std::optional<std::int64_t> deadline() const;
    bool finished() const { return m_state == State::Finished; }

    bool isWrite() const { return m_write; }
    const std::string& fileName() const { return m_name; }
    std::size_t blockSize() const { return m_blockSize; }
    std::size_t bytesTransferred() const { return m_write ? m_data.size() : m_offset; }

private:
    enum class State { Fresh, Transferring, Dallying, Finished };

    Bytes fail(const TftpError& error);
    Bytes send(Bytes packet, std::int64_t nowMs);
    std::optional<Bytes> receiveData(std::uint16_t block, ByteSpan data, std::int64_t nowMs);
    std::optional<Bytes> receiveAck(std::uint16_t block, std::int64_t nowMs);
    Bytes nextData(std::int64_t nowMs);

    TftpHost& m_host;
    TftpTiming m_timing;
    State m_state = State::Fresh;
    bool m_write = false;
    std::string m_name;
    std::size_t m_blockSize = TFTP_DEFAULT_BLOCK;
    Bytes m_data;               // written so far, or the file being read
    std::size_t m_offset = 0;   // read: bytes sent and acknowledged
    std::uint16_t m_block = 0;  // write: last block taken; read: block in flight
    bool m_lastBlockSent = false;
    Bytes m_lastPacket;
    std::int64_t m_dueMs = 0;
    int m_retransmitsLeft = 0;
};

}  // namespace zeda::sim
