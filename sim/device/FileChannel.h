#pragma once

// The device side of the file-transfer channel of models VT-R3, ORIM40,
// PAXEL, TIRSO and Helion: the session opened by AlterarModo 1, the
// sub-operations of format 5 code 25 on the device's file system (upload
// asked piece by piece, download, listing, delete, rename, base rebuild, LC
// generation, key change) and the transfer notifications (type 10, "VXS")
// the device answers with. It produces the notification payloads; its
// SimDevice seals and sends them, re-sent until acknowledged, to the
// endpoint the transfer commands came from.
//
// Owned by its SimDevice; the fleet's thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/wire/Codec.h"
#include "protocol/wire/TiposVXS.h"
#include "sim/device/DeviceProfile.h"

namespace zeda::sim {

class SimDevice;

// Notification type of the transfer messages (their kinds: protocol/wire/TiposVXS.h).
inline constexpr std::uint16_t NOTIFICACAO_TRANSFERENCIA = 10;

// Statuses of ErroArquivo and ComandoExecutado.
inline constexpr std::uint16_t ARQUIVO_OK = 0;
inline constexpr std::uint16_t ARQUIVO_INEXISTENTE = 1;  // the console reads this one as "no such file"
inline constexpr std::uint16_t ARQUIVO_SEM_SESSAO = 2;
inline constexpr std::uint16_t ARQUIVO_ERRO = 3;  // no room, a piece cut short, a name taken, a piece out of range
inline constexpr std::uint16_t ARQUIVO_NOME_INVALIDO = 4;

// The device file that is firmware: uploaded in a session, installed when the session closes.
inline constexpr std::string_view ARQUIVO_FIRMWARE = "NA";
// The file an LC generation writes.
inline constexpr std::string_view ARQUIVO_LC = "LC";
// Name announced by InicioArquivo for a directory listing.
inline constexpr std::string_view NOME_LISTAGEM = "$DIR";

inline constexpr std::size_t MAX_FILE_SIZE = 32u << 20;
inline constexpr std::size_t MAX_FILE_SYSTEM = 64u << 20;
inline constexpr std::size_t MAX_FILE_NAME = 63;

struct TransferTiming {
    int retryMs = 300;    // a piece not sent is asked for again this often
    int maxRetries = 20;  // then the upload is dropped
    int templateMs = 50;  // one template of an LC generation
};

// One notification payload; `installFirmware` marks the FimTransferencia of
// a session that uploaded "NA".
struct VxsMessage {
    Bytes payload;
    bool installFirmware = false;
};
using VxsMessages = std::vector<VxsMessage>;

// 1..63 printable ASCII characters, no "/".
bool validFileName(std::string_view name);
// The raw directory listing: format 1 (FF FF 01 00, u32 count, 8 zero bytes,
// then per file u32 size, i64 modification time, u8 0, u8 name length, the
// name with its first two bytes zero-padded) or format 0 (u16 0, 6 zero
// bytes, then per file u32 size, u8 0, the first two bytes of the name, u8 0).
Bytes directoryListing(const std::map<std::string, StoredFile>& files, std::uint16_t format);

class FileChannel {
public:
    FileChannel(SimDevice& device, TransferTiming timing = {});

    // AlterarModo 1: a new session (an open one starts over), announced by
    // InicioTransferencia with the piece size.
    VxsMessages open();
    // One sub-operation of format 5 code 25 (params after the code). Returns
    // the status of the format-5 answer; the notifications go to `out`.
    // Throws DatagramaDescartado for fields cut short.
    std::uint16_t command(Reader& params, VxsMessages& out);
    // Re-asked pieces and LC templates that are due.
    VxsMessages poll();
    std::optional<std::int64_t> deadline() const;
    // A restart: the session and everything in progress are gone.
    void reset();

    void setTiming(TransferTiming timing) { m_timing = timing; }
    bool sessionOpen() const { return m_open; }
    std::uint16_t pieceSize() const { return m_pieceSize; }
    // For "show DEV files".
    std::string describe() const;

private:
    struct Upload {
        std::string name;
        std::uint32_t size = 0;
        std::uint16_t seq = 0;
        std::uint32_t pieces = 0;
        std::uint32_t expected = 0;
        Bytes data;
        int retriesLeft = 0;
        std::int64_t dueMs = 0;
    };
    struct Download {
        std::string name;
        std::uint16_t seq = 0;
        Bytes data;
    };
    struct Generation {
        std::uint16_t format = 0;
        std::uint16_t items = 0;
        std::uint16_t errors = 0;
        std::uint16_t done = 0;
        std::int64_t dueMs = 0;
    };

    std::uint16_t startUpload(Reader& params, VxsMessages& out);
    std::uint16_t piece(Reader& params, VxsMessages& out);
    std::uint16_t startDownload(Reader& params, VxsMessages& out);
    std::uint16_t requestPiece(Reader& params, VxsMessages& out);
    std::uint16_t rename(Reader& params, VxsMessages& out);
    std::uint16_t remove(Reader& params, VxsMessages& out);
    std::uint16_t list(Reader& params, VxsMessages& out);
    std::uint16_t changeKey(Reader& params);
    std::uint16_t generate(Reader& params, VxsMessages& out);
    std::uint16_t updateBase(VxsMessages& out);
    std::uint16_t close(VxsMessages& out);
    void endSession();
    void askForPiece(VxsMessages& out);
    void store(const std::string& name, Bytes data);
    bool fits(const std::string& name, std::size_t size) const;
    void setSessionBits();
    void setGenerationBits();

    SimDevice& m_device;
    TransferTiming m_timing;
    bool m_open = false;
    std::uint16_t m_pieceSize = 0;
    std::uint16_t m_transfers = 0;  // sequence numbers of uploads and downloads
    bool m_firmwareUploaded = false;
    std::optional<Upload> m_upload;
    std::optional<Download> m_download;
    std::optional<Generation> m_generation;
    std::uint64_t m_uploads = 0;
    std::uint64_t m_downloads = 0;
    std::uint64_t m_baseUpdates = 0;
    std::uint64_t m_generations = 0;
};

}  // namespace zeda::sim
