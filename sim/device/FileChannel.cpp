/*
 * Moves files between the console and the device's profile within a session. command() hands each
 * subcommand to a handler, which reads its fields and appends notifications to out. In an upload
 * the device asks for one piece at a time; in a download the console asks, and starting either
 * drops the other. poll() does what falls due with time, repeating an unanswered piece request and
 * advancing an LC generation, and deadline() tells when it is next needed. Session and generation
 * also show in status word 1, so their bits must be set again whenever either changes.
 */
#include "sim/device/FileChannel.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <utility>

#include "protocol/wire/TRespostaVTR1.h"
#include "sim/device/SimDevice.h"

namespace zeda::sim {

namespace {

// The first u16 of a file command, as command() reads it. These are wire values, and some go back
// to the console in executed(), so they can't be renumbered.
enum : std::uint16_t {
    SUB_INICIO_ENVIO = 1,
    SUB_PEDACO = 2,
    SUB_ATU_BASE = 3,
    SUB_FIM_TRANSF = 4,
    SUB_FIM_ARQUIVO = 5,
    SUB_INICIO_LEITURA = 6,
    SUB_PEDIR_PEDACO = 7,
    SUB_RENOMEAR = 8,
    SUB_APAGAR = 9,
    SUB_LISTAR = 10,
    SUB_CHAVE = 11,
    SUB_ATU_BASE_INC = 12,
    SUB_GERAR_LC = 13,
};

// Status word 1: bits 8..11 while a session is open, bits 4..7 while an LC file is being generated.
constexpr std::uint16_t BITS_SESSAO = 0x0F00;
constexpr std::uint16_t SESSAO_ABERTA = 0x0100;
constexpr std::uint16_t BITS_GERACAO = 0x00F0;
constexpr std::uint16_t GERANDO_LC = 0x0010;

// The kind comes first, then whatever fields writes; without fields the message is the kind alone.
VxsMessage message(std::uint16_t kind, const std::function<void(Writer&)>& fields = {})
{
    Writer w;
    w.EscreverU16(kind);
    if (fields) fields(w);
    return {w.Extrair(), false};
}

VxsMessage fileError(std::uint16_t status)
{
    return message(VXS_ERRO_ARQUIVO, [&](Writer& w) { w.EscreverU16(status); });
}

// The answer of rename, remove and generate, which names the command it belongs to. The other
// handlers report failures with fileError(), which carries only a status.
VxsMessage executed(std::uint16_t command, std::uint16_t status)
{
    return message(VXS_COMANDO_EXECUTADO, [&](Writer& w) {
        w.EscreverU16(command);
        w.EscreverU16(status);
    });
}

// Rounds up: 2500 bytes in pieces of 1000 make 3. Size 0 makes 0 pieces, which lets an empty
// upload finish without asking for any.
std::uint32_t piecesOf(std::size_t size, std::size_t pieceSize)
{
    return static_cast<std::uint32_t>((size + pieceSize - 1) / pieceSize);
}

}  // namespace

// Accepts printable ASCII without space or slash. Bytes above 0x7F fail whether char is signed or
// not: as negative values they miss the lower bound, as positive ones the upper.
bool validFileName(std::string_view name)
{
    return !name.empty() && name.size() <= MAX_FILE_NAME &&
           std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7F && c != '/'; });
}

// Format 0 is an 8-byte header and 8 bytes per file, with room for just the first two characters
// of the name. Any other value gives a 16-byte header, then per file the size, the modification
// time, the name's length and the whole name. Files come in the map's name order.
Bytes directoryListing(const std::map<std::string, StoredFile>& files, std::uint16_t format)
{
    Writer w;
    if (format == 0) {
        w.EscreverU16(0);
        w.EscreverBytes(Bytes(6, 0));
        for (const auto& [name, file] : files) {
            w.EscreverU32(static_cast<std::uint32_t>(file.data.size()));
            w.EscreverU8(0);
            w.EscreverU8(static_cast<std::uint8_t>(name[0]));
            w.EscreverU8(name.size() > 1 ? static_cast<std::uint8_t>(name[1]) : 0);
            w.EscreverU8(0);
        }
        return w.Extrair();
    }
    w.EscreverU16(0xFFFF);
    w.EscreverU16(1);
    w.EscreverU32(static_cast<std::uint32_t>(files.size()));
    w.EscreverBytes(Bytes(8, 0));
    for (const auto& [name, file] : files) {
        w.EscreverU32(static_cast<std::uint32_t>(file.data.size()));
        w.EscreverU64(static_cast<std::uint64_t>(file.modified));
        w.EscreverU8(0);
        w.EscreverU8(static_cast<std::uint8_t>(name.size()));
        std::string padded = name;
        // A one-character name is filled up to two bytes, while the length byte before it still
        // says 1.
        if (padded.size() < 2) padded.resize(2, '\0');
        w.EscreverBytes(ByteSpan(reinterpret_cast<const std::uint8_t*>(padded.data()), padded.size()));
    }
    return w.Extrair();
}

FileChannel::FileChannel(SimDevice& device, TransferTiming timing) : m_device(device), m_timing(timing)
{
}

// Unlike endSession(), this leaves the status word alone. The transfer sequence and the counters
// go on from where they were.
void FileChannel::reset()
{
    m_open = false;
    m_firmwareUploaded = false;
    m_upload.reset();
    m_download.reset();
    m_generation.reset();
}

void FileChannel::setSessionBits()
{
    std::uint16_t& word = m_device.state().status[0];
    // Clears the whole field before setting it, and keeps the operating mode and generation bits:
    // 0x1010 becomes 0x1110 when a session opens.
    word = static_cast<std::uint16_t>((word & ~BITS_SESSAO) | (m_open ? SESSAO_ABERTA : 0));
}

void FileChannel::setGenerationBits()
{
    std::uint16_t& word = m_device.state().status[0];
    word = static_cast<std::uint16_t>((word & ~BITS_GERACAO) | (m_generation ? GERANDO_LC : 0));
}

VxsMessages FileChannel::open()
{
    // A session left open is ended first, so its transfers and generation don't carry over into
    // the new one.
    endSession();
    m_open = true;
    // Copied for the whole session: piece offsets are index times this size, so a change to the
    // profile in between must not reach a running transfer.
    m_pieceSize = m_device.profile().update.pieceSize;
    setSessionBits();
    return {message(VXS_INICIO_TRANSFERENCIA, [&](Writer& w) { w.EscreverU16(m_pieceSize); })};
}

// The return value is the status of the command itself, while the outcome for the file goes into
// out. Asking for a file that doesn't exist, for instance, returns STATUS_OK and adds a fileError
// with ARQUIVO_INEXISTENTE.
std::uint16_t FileChannel::command(Reader& params, VxsMessages& out)
{
    const std::uint16_t sub = params.LerU16();
    switch (sub) {
    case SUB_INICIO_ENVIO:
        return startUpload(params, out);
    case SUB_PEDACO:
        return piece(params, out);
    case SUB_ATU_BASE:
    case SUB_ATU_BASE_INC:
        return updateBase(out);
    case SUB_FIM_TRANSF:
        return close(out);
    case SUB_FIM_ARQUIVO:
        // Ends the transfer but not the session. An upload dropped here leaves nothing behind,
        // since its data reaches the profile only with the last piece.
        m_upload.reset();
        m_download.reset();
        return STATUS_OK;
    case SUB_INICIO_LEITURA:
        return startDownload(params, out);
    case SUB_PEDIR_PEDACO:
        return requestPiece(params, out);
    case SUB_RENOMEAR:
        return rename(params, out);
    case SUB_APAGAR:
        return remove(params, out);
    case SUB_LISTAR:
        return list(params, out);
    case SUB_CHAVE:
        return changeKey(params);
    case SUB_GERAR_LC:
        return generate(params, out);
    default:
        return STATUS_ERRO_PARAMETRO;
    }
}

bool FileChannel::fits(const std::string& name, std::size_t size) const
{
    if (size > MAX_FILE_SIZE) return false;
    std::size_t used = 0;
    for (const auto& [n, f] : m_device.profile().files) {
        // A file of the same name will be replaced, so its old size doesn't count. With A at 300
        // and B at 500 bytes, a new A of 400 needs 900 in all, not 1200.
        if (n != name) used += f.data.size();
    }
    return used + size <= MAX_FILE_SYSTEM;
}

void FileChannel::store(const std::string& name, Bytes data)
{
    m_device.profile().files[name] = StoredFile{std::move(data), m_device.deviceTimeSeconds()};
}

// u32 size, u32 size (the console sends the size twice), u16 0, name.
std::uint16_t FileChannel::startUpload(Reader& params, VxsMessages& out)
{
    const std::uint32_t size = params.LerU32();
    params.LerU32();
    params.LerU16();
    const std::string name = params.LerTexto();
    if (!m_open) {
        out.push_back(fileError(ARQUIVO_SEM_SESSAO));
        return STATUS_NAO_DISPONIVEL;
    }
    if (!validFileName(name)) {
        out.push_back(fileError(ARQUIVO_NOME_INVALIDO));
        return STATUS_OK;
    }
    // Has to come before the buffer is allocated below, as size is whatever the console declared.
    if (!fits(name, size)) {
        out.push_back(fileError(ARQUIVO_ERRO));
        return STATUS_OK;
    }
    m_download.reset();
    Upload u;
    u.name = name;
    u.size = size;
    // A new number for each transfer lets piece() and requestPiece() tell messages of an earlier
    // one apart and ignore them.
    u.seq = ++m_transfers;
    u.pieces = piecesOf(size, m_pieceSize);
    u.data.assign(size, 0);
    m_upload = std::move(u);
    askForPiece(out);
    return STATUS_OK;
}

// The next piece, or the end of the file when every piece is in.
void FileChannel::askForPiece(VxsMessages& out)
{
    // Needs an upload in progress, and may end it: callers must not use a reference to the upload
    // after this returns.
    Upload& u = *m_upload;
    if (u.expected >= u.pieces) {
        // Copied because the reset below destroys u before the message is written.
        const std::uint16_t seq = u.seq;
        // Only remembered here; close() passes it on with the end of the session.
        if (u.name == ARQUIVO_FIRMWARE) m_firmwareUploaded = true;
        store(u.name, std::move(u.data));
        m_upload.reset();
        ++m_uploads;
        out.push_back(message(VXS_FIM_ARQUIVO, [&](Writer& w) { w.EscreverU16(seq); }));
        return;
    }
    // Each request starts with the full number of retries. poll() puts the lower count back when
    // it merely repeats one.
    u.retriesLeft = m_timing.maxRetries;
    u.dueMs = m_device.nowMs() + m_timing.retryMs;
    out.push_back(message(VXS_PEDIDO_PEDACO_ARQUIVO, [&](Writer& w) {
        w.EscreverU16(u.seq);
        w.EscreverU32(u.expected);
    }));
}

// u16 transfer sequence, u32 piece index, u16 length, data. Only the piece
// asked for is taken; anything else (a late duplicate) is ignored.
std::uint16_t FileChannel::piece(Reader& params, VxsMessages& out)
{
    const std::uint16_t seq = params.LerU16();
    const std::uint32_t index = params.LerU32();
    const std::uint16_t length = params.LerU16();
    const Bytes data = params.LerVetorBytes(length);
    if (!m_upload || m_upload->seq != seq || index != m_upload->expected) return STATUS_OK;
    Upload& u = *m_upload;
    UpdateFaults& faults = m_device.profile().updateFaults;
    // Armed faults work once. An empty optional equals no index, so an unarmed one never matches.
    if (faults.errorPiece == index) {
        faults.errorPiece.reset();
        m_upload.reset();
        out.push_back(fileError(faults.errorStatus));
        return STATUS_OK;
    }
    const std::size_t offset = static_cast<std::size_t>(index) * m_pieceSize;
    // The last piece may be shorter: with 2500 bytes in pieces of 1000, index 2 starts at 2000 and
    // needs 500. The subtraction can't go below zero, because index equals expected, which stays
    // below the piece count while an upload exists.
    const std::size_t wanted = std::min<std::size_t>(m_pieceSize, u.size - offset);
    if (data.size() < wanted) {
        m_upload.reset();
        out.push_back(fileError(ARQUIVO_ERRO));
        return STATUS_OK;
    }
    // A re-sent earlier piece may come with the whole piece size: only the file's bytes count.
    std::copy_n(data.begin(), wanted, u.data.begin() + static_cast<std::ptrdiff_t>(offset));
    // The data is kept but expected doesn't move, so the call below asks for the same piece a
    // second time. With the fault cleared, that one is counted.
    if (faults.reaskPiece == index) {
        faults.reaskPiece.reset();
    } else {
        ++u.expected;
    }
    askForPiece(out);
    return STATUS_OK;
}

std::uint16_t FileChannel::startDownload(Reader& params, VxsMessages& out)
{
    params.LerU16();
    const std::string name = params.LerTexto();
    if (!m_open) {
        out.push_back(fileError(ARQUIVO_SEM_SESSAO));
        return STATUS_NAO_DISPONIVEL;
    }
    const auto& files = m_device.profile().files;
    const auto it = files.find(name);
    if (it == files.end()) {
        out.push_back(fileError(ARQUIVO_INEXISTENTE));
        return STATUS_OK;
    }
    m_upload.reset();
    // The download holds its own copy of the data, so renaming, removing or replacing the file
    // doesn't disturb pieces still to be fetched.
    m_download = Download{name, ++m_transfers, it->second.data};
    ++m_downloads;
    out.push_back(message(VXS_INICIO_ARQUIVO, [&](Writer& w) {
        w.EscreverU16(m_download->seq);
        w.EscreverU32(static_cast<std::uint32_t>(m_download->data.size()));
        w.EscreverTexto(name);
    }));
    return STATUS_OK;
}

// u16 transfer sequence, u32 piece index.
std::uint16_t FileChannel::requestPiece(Reader& params, VxsMessages& out)
{
    const std::uint16_t seq = params.LerU16();
    const std::uint32_t index = params.LerU32();
    // A request for an earlier transfer, or with none running, gets no message at all. Within the
    // current one the console may ask for pieces in any order and repeatedly, as no position is
    // kept.
    if (!m_download || m_download->seq != seq) return STATUS_OK;
    const Download& d = *m_download;
    // At least one piece is allowed, so index 0 of an empty file is answered with length 0 instead
    // of an error.
    if (index >= std::max<std::uint32_t>(1, piecesOf(d.data.size(), m_pieceSize))) {
        out.push_back(fileError(ARQUIVO_ERRO));
        return STATUS_OK;
    }
    const std::size_t offset = static_cast<std::size_t>(index) * m_pieceSize;
    const std::size_t n = std::min<std::size_t>(m_pieceSize, d.data.size() - offset);
    out.push_back(message(VXS_PEDACO_ARQUIVO, [&](Writer& w) {
        w.EscreverU16(d.seq);
        w.EscreverU32(index);
        w.EscreverU16(static_cast<std::uint16_t>(n));
        w.EscreverBytes(ByteSpan(d.data).subspan(offset, n));
    }));
    return STATUS_OK;
}

// u16 0, old name, new name.
std::uint16_t FileChannel::rename(Reader& params, VxsMessages& out)
{
    params.LerU16();
    const std::string from = params.LerTexto();
    const std::string to = params.LerTexto();
    auto& files = m_device.profile().files;
    std::uint16_t status = ARQUIVO_OK;
    if (!m_open) {
        status = ARQUIVO_SEM_SESSAO;
    } else if (!files.count(from)) {
        status = ARQUIVO_INEXISTENTE;
    } else if (!validFileName(to)) {
        status = ARQUIVO_NOME_INVALIDO;
    } else if (to != from && files.count(to)) {
        // An existing file is never overwritten by a rename, but renaming a file to its own name
        // succeeds.
        status = ARQUIVO_ERRO;
    } else {
        // Moving the map node changes just the key; the data isn't copied and the modification
        // time stays.
        auto node = files.extract(from);
        node.key() = to;
        files.insert(std::move(node));
    }
    out.push_back(executed(SUB_RENOMEAR, status));
    return m_open ? STATUS_OK : STATUS_NAO_DISPONIVEL;
}

std::uint16_t FileChannel::remove(Reader& params, VxsMessages& out)
{
    params.LerU16();
    const std::string name = params.LerTexto();
    std::uint16_t status = ARQUIVO_OK;
    if (!m_open) {
        status = ARQUIVO_SEM_SESSAO;
    } else if (m_device.profile().files.erase(name) == 0) {
        // Nothing erased means there was no file of that name.
        status = ARQUIVO_INEXISTENTE;
    }
    out.push_back(executed(SUB_APAGAR, status));
    return m_open ? STATUS_OK : STATUS_NAO_DISPONIVEL;
}

// u16 the listing format asked for; a device that knows only format 0 writes that.
std::uint16_t FileChannel::list(Reader& params, VxsMessages& out)
{
    const std::uint16_t asked = params.LerU16();
    if (!m_open) {
        out.push_back(fileError(ARQUIVO_SEM_SESSAO));
        return STATUS_NAO_DISPONIVEL;
    }
    // The lower of the two wins: a device at format 0 writes that even when asked for 1.
    const std::uint16_t format = std::min(asked, m_device.profile().update.listingFormat);
    m_upload.reset();
    // The listing is served as a download, fetched piece by piece like a file. It is a snapshot,
    // so files changed afterwards don't show in it.
    m_download =
        Download{std::string(NOME_LISTAGEM), ++m_transfers, directoryListing(m_device.profile().files, format)};
    out.push_back(message(VXS_INICIO_ARQUIVO, [&](Writer& w) {
        w.EscreverU16(m_download->seq);
        w.EscreverU32(static_cast<std::uint32_t>(m_download->data.size()));
        w.EscreverTexto(NOME_LISTAGEM);
    }));
    return STATUS_OK;
}

// u16 0, the 16 key bytes. Only the VT-R3 changes its key this way.
std::uint16_t FileChannel::changeKey(Reader& params)
{
    params.LerU16();
    const Bytes bytes = params.LerVetorBytes(16);
    // Other models refuse with the status alone; this handler sends no notification and needs no
    // open session.
    if (m_device.profile().model != 3) return STATUS_NAO_DISPONIVEL;
    Chave key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    m_device.changeKeyFromTransfer(key);
    return STATUS_OK;
}

// u16 LC format, 0 or 1.
std::uint16_t FileChannel::generate(Reader& params, VxsMessages& out)
{
    const std::uint16_t format = params.LerU16();
    const UpdateSettings& settings = m_device.profile().update;
    if (!m_open || format > 1 || m_generation) {
        std::uint16_t status = ARQUIVO_ERRO;  // one generation at a time
        if (!m_open) {
            status = ARQUIVO_SEM_SESSAO;
        } else if (format > 1) {
            status = STATUS_ERRO_PARAMETRO;
        }
        out.push_back(executed(SUB_GERAR_LC, status));
        return m_open ? STATUS_OK : STATUS_NAO_DISPONIVEL;
    }
    // With nothing to generate, the file is ready at once. It has the layout poll() writes, with
    // an item count of 0 and no template bytes.
    if (settings.lcItems == 0) {
        store(std::string(ARQUIVO_LC), Bytes{'L', 'C', static_cast<std::uint8_t>(format), 0, 0, 0});
        ++m_generations;
        out.push_back(executed(SUB_GERAR_LC, ARQUIVO_OK));
        return STATUS_OK;
    }
    // Errors are capped at the item count, so items minus errors in poll() can't go negative. The
    // first template is due one interval from now.
    m_generation = Generation{format, settings.lcItems, std::min(settings.lcErrors, settings.lcItems), 0,
                              m_device.nowMs() + m_timing.templateMs};
    setGenerationBits();
    out.push_back(message(VXS_INICIO_GERACAO, [&](Writer& w) { w.EscreverU16(settings.lcItems); }));
    return STATUS_OK;
}

// A base update, full or incremental, ends the session (the console does
// not close it) and is over at once: notifications of a rebuild still running would land in the
// console's next session, which may follow right away.
std::uint16_t FileChannel::updateBase(VxsMessages& out)
{
    if (!m_open) return STATUS_NAO_DISPONIVEL;
    // This also clears the firmware flag, so an install is announced only through close().
    endSession();
    ++m_baseUpdates;
    out.push_back(message(VXS_INICIA_ATUALIZACAO));
    out.push_back(message(VXS_FIM_ATUALIZACAO));
    return STATUS_OK;
}

// Whatever the session had in progress ends with it: an LC generation that
// went on would send its templates into the console's next session.
void FileChannel::endSession()
{
    m_open = false;
    m_firmwareUploaded = false;
    m_upload.reset();
    m_download.reset();
    m_generation.reset();
    // The setters read m_open and m_generation, so they come after both have been cleared.
    setSessionBits();
    setGenerationBits();
}

// Closing a session that is not open announces nothing: the console closes
// "any session left open" before it opens one, and a stray
// FimTransferencia would end its next session's close before it was sent.
std::uint16_t FileChannel::close(VxsMessages& out)
{
    if (!m_open) return STATUS_OK;
    VxsMessage end = message(VXS_FIM_TRANSFERENCIA);
    // Must be read before endSession(), which clears the flag.
    end.installFirmware = m_firmwareUploaded;
    endSession();
    out.push_back(std::move(end));
    return STATUS_OK;
}

VxsMessages FileChannel::poll()
{
    VxsMessages out;
    const std::int64_t now = m_device.nowMs();
    if (m_upload && now >= m_upload->dueMs) {
        // The piece asked for did not come: ask again, as a new notification.
        if (m_upload->retriesLeft <= 0) {
            // Given up without a notification. With maxRetries 3 the piece has been asked for four
            // times by then: the first request and three repeats.
            m_upload.reset();
        } else {
            // Saved first, because askForPiece() refills the count; without writing it back the
            // device would repeat the request forever.
            const int left = m_upload->retriesLeft - 1;
            askForPiece(out);
            m_upload->retriesLeft = left;
        }
    }
    // Catches up when called late: with 100 ms per template and the first due at 100, a call at
    // 350 reports three. The next due time is counted from the last one, not from now, so delays
    // don't add up.
    while (m_generation && now >= m_generation->dueMs) {
        Generation& g = *m_generation;
        ++g.done;
        // The refused templates are the last ones: of 5 items with 2 errors, numbers 4 and 5. The
        // file's bytes below follow the same rule and read 1 1 1 0 0.
        const bool refused = g.done > g.items - g.errors;
        out.push_back(message(refused ? VXS_TEMPLATE_ERRO : VXS_TEMPLATE_OK));
        if (g.done < g.items) {
            g.dueMs += m_timing.templateMs;
            continue;
        }
        // Format, item count, then one byte per template: 1 accepted, 0 refused.
        Bytes lc{'L', 'C', static_cast<std::uint8_t>(g.format), 0};
        // The count goes low byte first: 300 is written as 0x2C 0x01.
        lc.push_back(static_cast<std::uint8_t>(g.items & 0xFF));
        lc.push_back(static_cast<std::uint8_t>(g.items >> 8));
        for (std::uint16_t i = 1; i <= g.items; ++i)
            lc.push_back(i > g.items - g.errors ? 0 : 1);
        store(std::string(ARQUIVO_LC), std::move(lc));
        // Destroys what g refers to, so the file had to be complete before. It also ends the loop,
        // and must precede setGenerationBits() for the bits to clear.
        m_generation.reset();
        ++m_generations;
        setGenerationBits();
        out.push_back(executed(SUB_GERAR_LC, ARQUIVO_OK));
    }
    return out;
}

// The earlier of the two due times, or empty when neither an upload nor a generation is waiting
// and poll() would have nothing to do.
std::optional<std::int64_t> FileChannel::deadline() const
{
    std::optional<std::int64_t> next;
    auto consider = [&](std::int64_t t) {
        if (!next || t < *next) next = t;
    };
    if (m_upload) consider(m_upload->dueMs);
    if (m_generation) consider(m_generation->dueMs);
    return next;
}

std::string FileChannel::describe() const
{
    const DeviceProfile& p = m_device.profile();
    std::ostringstream s;
    // While closed, the piece size shown is the profile's, which the next open() will take.
    s << "session=" << (m_open ? "open" : "closed") << " piece=" << (m_open ? m_pieceSize : p.update.pieceSize)
      << " listing=" << p.update.listingFormat << " uploads=" << m_uploads << " downloads=" << m_downloads
      << " bases=" << m_baseUpdates << " lc=" << m_generations;
    // Shows the pieces already taken out of the total, as expected is also the index of the next
    // one.
    if (m_upload) s << " upload=" << m_upload->name << ":" << m_upload->expected << "/" << m_upload->pieces;
    if (m_generation) s << " generating=" << m_generation->done << "/" << m_generation->items;
    s << " count=" << p.files.size();
    return s.str();
}

}  // namespace zeda::sim
