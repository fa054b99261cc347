/*
 * Drives a simulated device's file channel as a console would: sessions, uploads, downloads,
 * listings, renames, deletions, LC generation, firmware installation and the key change. Command
 * 24 opens a session, and sub-operations then do the work; the device returns a status and reports
 * the outcome in notifications, which an Exchange collects. In an upload the device leads by
 * asking for pieces, while in a download the console asks. Files, version, key and injected faults
 * live in the device profile, which the tests both prepare and inspect. Waiting is simulated
 * through the console's after(), so retries and time limits need no real time. The last test
 * reaches the same state through text control commands.
 */
#include "sim/device/FileChannel.h"

#include "sim/device/Control.h"
#include "sim/device/FirmwareImage.h"
#include "tests/unit/sim/TransferConsole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

constexpr std::uint16_t P = 100;  // piece size of the tests

// Neighbouring bytes differ by 7 modulo 256, so the pattern repeats only after 256 bytes. The
// 100-byte pieces of one file therefore differ, and a piece stored in the wrong place shows up
// when contents are compared. Seed 1 gives 1, 8, 15 and so on.
Bytes sample(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

// The console works on the device and both use the clock, so the members are declared in that
// order and destroyed in reverse.
class SimTransferTest : public ::testing::Test {
protected:
    ManualClock clock;
    std::unique_ptr<SimDevice> device;
    std::unique_ptr<TransferConsole> console;

    void SetUp() override { start(3); }

    // Calling this again in a test gives a new device and a console bound to it, with no files,
    // session or key change carried over. The clock is kept and does not go back.
    void start(std::uint16_t model)
    {
        DeviceProfile p = defaultProfile(ip("10.1.2.3"));
        p.model = model;
        p.version = "1.00.31";
        // A small piece size makes short files span several pieces: 250 bytes become 100, 100 and
        // 50.
        p.update.pieceSize = P;
        device = std::make_unique<SimDevice>(p, clock);
        console = std::make_unique<TransferConsole>(*device, clock);
    }

    // The tests read two fields of this word: bits 8 to 11 are nonzero while a session is open,
    // bits 4 to 7 while an LC generation runs.
    std::uint16_t statusWord1() { return device->state().status[0]; }

    Exchange openSession() { return console->run(cmd(24, {w16(1)})); }

    // Upload as the console does: start, then each piece the device asks for.
    std::vector<Vxs> upload(const std::string& file, const Bytes& data)
    {
        std::vector<Vxs> seen;
        Exchange e = console->sub(1, {d32(static_cast<std::uint32_t>(data.size())),
                                      d32(static_cast<std::uint32_t>(data.size())), w16(0), name(file)});
        // Goes on while the device answers with exactly one notification; the guard bounds a
        // device that would keep asking. For 250 bytes the requests are for pieces 0, 1 and 2,
        // followed by the end of the file.
        for (int guard = 0; guard < 1000 && e.notes.size() == 1; ++guard) {
            const Vxs v = e.notes[0];
            // Recorded before its kind is checked, so the notification that ends the upload,
            // whether end or error, is the last element returned.
            seen.push_back(v);
            if (v.kind != VXS_PEDIDO_PEDACO_ARQUIVO) break;
            const std::uint32_t index = v.u32(2);
            const std::size_t offset = std::size_t{index} * P;
            // The last piece is short: for 250 bytes, index 2 starts at offset 200 and carries 50.
            const std::size_t n = std::min<std::size_t>(P, data.size() - offset);
            e = console->sub(2, {w16(v.u16(0)), d32(index), w16(static_cast<std::uint16_t>(n)),
                                 raw(Bytes(data.begin() + static_cast<std::ptrdiff_t>(offset),
                                           data.begin() + static_cast<std::ptrdiff_t>(offset + n)))});
        }
        // Reached with a count other than one when the device fell silent or said too much. ASSERT
        // cannot be used in a function that returns a value.
        if (e.notes.size() != 1) ADD_FAILURE() << "expected one notification, got " << e.notes.size();
        return seen;
    }

    // Download (sub-op 6, or a listing with sub-op 10): every piece in turn.
    Bytes download(const Exchange& start)
    {
        if (start.notes.size() != 1 || start.notes[0].kind != VXS_INICIO_ARQUIVO) {
            ADD_FAILURE() << "no InicioArquivo";
            return {};
        }
        // The opening notification gives the sequence number to quote in each piece request, and
        // the size that tells how many to make.
        const std::uint16_t seq = start.notes[0].u16(0);
        const std::uint32_t size = start.notes[0].u32(2);
        Bytes out;
        // Rounds the number of pieces up: 250 bytes need i = 0, 1 and 2, since 300 is past the
        // end. An empty file needs no request.
        for (std::uint32_t i = 0; i * P < size; ++i) {
            const Exchange e = console->sub(7, {w16(seq), d32(i)});
            if (e.notes.size() != 1 || e.notes[0].kind != VXS_PEDACO_ARQUIVO) {
                ADD_FAILURE() << "no PedacoArquivo for piece " << i;
                return out;
            }
            const Vxs& v = e.notes[0];
            EXPECT_EQ(v.u16(0), seq);
            EXPECT_EQ(v.u32(2), i);
            // A piece has the sequence number in bytes 0 and 1, its index in 2 to 5, its length in
            // 6 and 7, and the data from 8 on.
            const std::uint16_t n = v.u16(6);
            out.insert(out.end(), v.fields.begin() + 8, v.fields.begin() + 8 + n);
        }
        return out;
    }
};

TEST_F(SimTransferTest, SessionUploadDownloadAndListing)
{
    const Exchange opened = openSession();
    EXPECT_EQ(opened.status, STATUS_OK);
    ASSERT_EQ(opened.notes.size(), 1u);
    EXPECT_EQ(opened.notes[0].kind, VXS_INICIO_TRANSFERENCIA);
    // The device announces its piece size on opening; the console has to cut uploads to this size.
    EXPECT_EQ(opened.notes[0].u16(0), P);
    EXPECT_EQ(statusWord1() & 0x0F00, 0x0100);

    const Bytes lp = sample(250, 1);
    const std::vector<Vxs> seen = upload("LP", lp);
    // Three piece requests for 250 bytes, plus the end notification.
    ASSERT_EQ(seen.size(), 4u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].kind, VXS_PEDIDO_PEDACO_ARQUIVO);
        EXPECT_EQ(seen[i].u32(2), i);
        EXPECT_EQ(seen[i].u16(0), seen[0].u16(0));  // one sequence number per transfer
    }
    EXPECT_EQ(seen[3].kind, VXS_FIM_ARQUIVO);
    EXPECT_EQ(seen[3].u16(0), seen[0].u16(0));
    EXPECT_EQ(device->profile().files.at("LP").data, lp);
    // An empty file ends at once.
    const std::vector<Vxs> empty = upload("LE", {});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].kind, VXS_FIM_ARQUIVO);

    const Exchange start = console->sub(6, {w16(0), name("LP")});
    ASSERT_EQ(start.notes.size(), 1u);
    EXPECT_EQ(start.notes[0].u32(2), 250u);
    EXPECT_EQ(start.notes[0].text(6), "LP");
    // The download gets a sequence number of its own, so its pieces cannot be mistaken for those
    // of the earlier upload.
    EXPECT_NE(start.notes[0].u16(0), seen[0].u16(0));
    EXPECT_EQ(download(start), lp);
    const Exchange missing = console->sub(6, {w16(0), name("LH")});
    ASSERT_EQ(missing.notes.size(), 1u);
    EXPECT_EQ(missing.notes[0].kind, VXS_ERRO_ARQUIVO);
    EXPECT_EQ(missing.notes[0].u16(0), ARQUIVO_INEXISTENTE);

    // A listing is fetched like a file: sub-operation 10 starts it and the usual piece requests
    // bring it.
    const Bytes listing = download(console->sub(10, {w16(1)}));
    EXPECT_EQ(listing, directoryListing(device->profile().files, 1));
    // A 16-byte header, then two entries of 16: four bytes of size, eight of time, one more, one
    // of name length and the two letters of the name. The LP entry thus begins at 16 + 16.
    ASSERT_EQ(listing.size(), 16u + 2 * 16u);
    EXPECT_EQ(Bytes(listing.begin(), listing.begin() + 8), (Bytes{0xFF, 0xFF, 1, 0, 2, 0, 0, 0}));
    // Sorted by name: LE (0 bytes) then LP (250 bytes), each with its time and name length 2.
    EXPECT_EQ(LerU32LE(listing.data() + 16 + 16), 250u);
    EXPECT_EQ(LerU64LE(listing.data() + 16 + 16 + 4),
              static_cast<std::uint64_t>(device->profile().files.at("LP").modified));
    EXPECT_EQ(listing[16 + 16 + 13], 2);
    EXPECT_EQ(std::string(listing.begin() + 16 + 16 + 14, listing.end()), "LP");
    // A device that only knows the old layout writes it whatever is asked.
    device->profile().update.listingFormat = 0;
    // The old layout starts with eight zero bytes. An entry is then a four-byte size, one byte
    // that is zero here, and the name closed by a zero; it has no time.
    EXPECT_EQ(download(console->sub(10, {w16(1)})),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'L', 'E', 0, 250, 0, 0, 0, 0, 'L', 'P', 0}));

    const Exchange closed = console->sub(4);
    ASSERT_EQ(closed.notes.size(), 1u);
    EXPECT_EQ(closed.notes[0].kind, VXS_FIM_TRANSFERENCIA);
    EXPECT_EQ(statusWord1() & 0x0F00, 0);
    // Closing again announces nothing; without a session nothing is done.
    EXPECT_TRUE(console->sub(4).notes.empty());
    // Without a session the refusal comes twice, as the command's status and as a notification
    // with the reason.
    const Exchange refused = console->sub(6, {w16(0), name("LP")});
    EXPECT_EQ(refused.status, STATUS_NAO_DISPONIVEL);
    ASSERT_EQ(refused.notes.size(), 1u);
    EXPECT_EQ(refused.notes[0].u16(0), ARQUIVO_SEM_SESSAO);
    const Exchange notDeleted = console->sub(9, {w16(0), name("LP")});
    EXPECT_EQ(notDeleted.status, STATUS_NAO_DISPONIVEL);
    ASSERT_EQ(notDeleted.notes.size(), 1u);
    // The reason is in the second word here because the notification for a deletion carries the
    // sub-operation number first.
    EXPECT_EQ(notDeleted.notes[0].u16(2), ARQUIVO_SEM_SESSAO);
    EXPECT_TRUE(device->profile().files.count("LP"));
}

TEST_F(SimTransferTest, UploadPiecesLostRepeatedShortOrFaulty)
{
    openSession();
    const Bytes data = sample(230, 9);
    // Started by hand because upload() would dutifully answer each request, leaving no room for
    // lost or repeated pieces.
    Exchange e = console->sub(1, {d32(230), d32(230), w16(0), name("NT")});
    ASSERT_EQ(e.notes.size(), 1u);
    const std::uint16_t seq = e.notes[0].u16(0);
    // Declares length n and sends that many bytes, cut at the end of the file. It serves the full
    // pieces 0 and 1; the last piece is built separately below.
    auto piece = [&](std::uint32_t i, std::size_t n) {
        return console->sub(
            2, {w16(seq), d32(i), w16(static_cast<std::uint16_t>(n)),
                raw(Bytes(data.begin() + i * P, data.begin() + i * P + std::min(n, data.size() - i * P)))});
    };
    // A piece not asked for is ignored; a piece that never comes is asked for again, as a new notification.
    EXPECT_TRUE(piece(1, P).notes.empty());
    // Nothing after 299 ms and a new request one millisecond later: the device waits 300 ms for a
    // piece.
    EXPECT_TRUE(console->after(299).notes.empty());
    e = console->after(1);
    ASSERT_EQ(e.notes.size(), 1u);
    EXPECT_EQ(e.notes[0].kind, VXS_PEDIDO_PEDACO_ARQUIVO);
    EXPECT_EQ(e.notes[0].u32(2), 0u);
    EXPECT_EQ(piece(0, P).notes[0].u32(2), 1u);
    // Asked for piece 1 again after it came (the console answers from its look-back buffer).
    device->profile().updateFaults.reaskPiece = 1;
    EXPECT_EQ(piece(1, P).notes[0].u32(2), 1u);
    // The fault works once. The first arrival of piece 1 makes the device ask for it again, and
    // the second moves it on to piece 2.
    EXPECT_EQ(piece(1, P).notes[0].u32(2), 2u);
    // The last piece sent with the whole piece size: only the file's 30 bytes count.
    Bytes tail(data.begin() + 200, data.end());
    // Of 230 bytes, piece 2 holds 30. The filler value would be visible in the stored file if the
    // device kept more than that.
    tail.resize(P, 0xEE);
    e = console->sub(2, {w16(seq), d32(2), w16(P), raw(tail)});
    ASSERT_EQ(e.notes.size(), 1u);
    EXPECT_EQ(e.notes[0].kind, VXS_FIM_ARQUIVO);
    EXPECT_EQ(device->profile().files.at("NT").data, data);

    struct Case {
        const char* name;
        std::uint32_t size;
        std::string file;
        std::uint16_t status;  // of the ErroArquivo
    };
    // These uploads are refused at the start, before any piece is asked for. The first asks for 40
    // << 20, that is 41943040 bytes.
    for (const Case& c : std::vector<Case>{{"too large", 40u << 20, "BIG", ARQUIVO_ERRO},
                                           {"bad name", 10, "a/b", ARQUIVO_NOME_INVALIDO},
                                           {"empty name", 10, "", ARQUIVO_NOME_INVALIDO}}) {
        SCOPED_TRACE(c.name);
        e = console->sub(1, {d32(c.size), d32(c.size), w16(0), name(c.file)});
        ASSERT_EQ(e.notes.size(), 1u);
        EXPECT_EQ(e.notes[0].kind, VXS_ERRO_ARQUIVO);
        EXPECT_EQ(e.notes[0].u16(0), c.status);
    }
    // A piece cut short, and a piece the test marked as failing.
    e = console->sub(1, {d32(230), d32(230), w16(0), name("LI")});
    const std::uint16_t seq2 = e.notes[0].u16(0);
    // Piece 0 of a 230-byte file must have 100 bytes, so 50 is an error and not a partial
    // delivery.
    e = console->sub(2, {w16(seq2), d32(0), w16(50), raw(Bytes(50, 1))});
    ASSERT_EQ(e.notes.size(), 1u);
    EXPECT_EQ(e.notes[0].u16(0), ARQUIVO_ERRO);
    device->profile().updateFaults.errorPiece = 0;
    device->profile().updateFaults.errorStatus = 7;
    e = console->sub(1, {d32(230), d32(230), w16(0), name("LI")});
    // The sequence number is taken from the start's answer before the assignment replaces e, so it
    // belongs to this second attempt.
    e = console->sub(2, {w16(e.notes[0].u16(0)), d32(0), w16(P), raw(Bytes(P, 1))});
    ASSERT_EQ(e.notes.size(), 1u);
    EXPECT_EQ(e.notes[0].kind, VXS_ERRO_ARQUIVO);
    EXPECT_EQ(e.notes[0].u16(0), 7);
    // Neither failed attempt leaves a file behind.
    EXPECT_FALSE(device->profile().files.count("LI"));
    // An upload nobody feeds is dropped after its retries.
    console->sub(1, {d32(10), d32(10), w16(0), name("LJ")});
    std::size_t asked = 0;
    // Rounds of 400 ms each outlast the 300 ms wait, so 30 of them offer more chances than the
    // device uses: it repeats its request 20 times and then stays silent. The first request came
    // with the start and is not counted.
    for (int i = 0; i < 30; ++i)
        asked += console->after(400).notes.size();
    EXPECT_EQ(asked, 20u);
}

TEST_F(SimTransferTest, DeleteRenameBaseUpdateAndLcGeneration)
{
    openSession();
    // Put straight into the profile, since only renaming and deleting are under test here.
    device->profile().files["NP"] = {sample(10, 1), 0};
    device->profile().files["NH"] = {sample(20, 2), 0};
    struct Case {
        const char* name;
        std::uint16_t op;
        std::vector<std::string> names;
        std::uint16_t status;
    };
    // The order matters, as the cases share one set of files. The first rename takes NP away,
    // which makes it missing for the second; NH must still exist to block the third, and is
    // deleted by the fifth so that the sixth finds nothing.
    const std::vector<Case> cases = {
        {"rename", 8, {"NP", "NX"}, ARQUIVO_OK},
        {"rename missing", 8, {"NP", "NY"}, ARQUIVO_INEXISTENTE},
        {"rename onto", 8, {"NX", "NH"}, ARQUIVO_ERRO},
        {"rename bad", 8, {"NX", ""}, ARQUIVO_NOME_INVALIDO},
        {"delete", 9, {"NH"}, ARQUIVO_OK},
        {"delete missing", 9, {"NH"}, ARQUIVO_INEXISTENTE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange e = c.op == 8 ? console->sub(8, {w16(0), z(c.names[0]), name(c.names[1])})
                                     : console->sub(9, {w16(0), name(c.names[0])});
        ASSERT_EQ(e.notes.size(), 1u);
        EXPECT_EQ(e.notes[0].kind, VXS_COMANDO_EXECUTADO);
        // The first word repeats the sub-operation and the second is its result, so failures use
        // the same notification kind as successes.
        EXPECT_EQ(e.notes[0].u16(0), c.op);
        EXPECT_EQ(e.notes[0].u16(2), c.status);
    }
    EXPECT_EQ(device->profile().files.size(), 1u);
    EXPECT_EQ(device->profile().files.at("NX").data, sample(10, 1));

    // LC generation: announced, one template notification at a time, then done; status word 1 bits 4..7 meanwhile.
    device->profile().update.lcItems = 3;
    device->profile().update.lcErrors = 1;
    // The value 2 is refused as a parameter error, while 1 and, further down, 0 start a
    // generation.
    EXPECT_EQ(console->sub(13, {w16(2)}).notes.at(0).u16(2), STATUS_ERRO_PARAMETRO);
    Exchange e = console->sub(13, {w16(1)});
    ASSERT_EQ(e.notes.size(), 1u);
    EXPECT_EQ(e.notes[0].kind, VXS_INICIO_GERACAO);
    EXPECT_EQ(e.notes[0].u16(0), 3);
    EXPECT_EQ(statusWord1() & 0x00F0, 0x0010);
    std::vector<std::uint16_t> kinds;
    // Four waits of 50 ms cover three templates and the closing notification. With three items and
    // one error, the error falls on the last template.
    for (int i = 0; i < 4; ++i) {
        for (const Vxs& v : console->after(50).notes)
            kinds.push_back(v.kind);
    }
    EXPECT_EQ(kinds,
              (std::vector<std::uint16_t>{VXS_TEMPLATE_OK, VXS_TEMPLATE_OK, VXS_TEMPLATE_ERRO, VXS_COMANDO_EXECUTADO}));
    EXPECT_EQ(statusWord1() & 0x00F0, 0);
    EXPECT_EQ(device->profile().files.at("LC").data, (Bytes{'L', 'C', 1, 0, 3, 0, 1, 1, 0}));

    // A base update ends the session itself and is done at once, so the
    // next opening finds nothing to close and hears nothing of it.
    e = console->sub(12);
    ASSERT_EQ(e.notes.size(), 2u);
    EXPECT_EQ(e.notes[0].kind, VXS_INICIA_ATUALIZACAO);
    EXPECT_EQ(e.notes[1].kind, VXS_FIM_ATUALIZACAO);
    EXPECT_FALSE(device->fileChannel().sessionOpen());
    EXPECT_EQ(statusWord1() & 0x0F00, 0);
    EXPECT_TRUE(console->sub(4).notes.empty());
    EXPECT_EQ(console->sub(3).status, STATUS_NAO_DISPONIVEL);

    // Closing the session stops an LC generation: nothing of it reaches the next session.
    openSession();
    EXPECT_EQ(console->sub(13, {w16(0)}).notes.at(0).kind, VXS_INICIO_GERACAO);
    // One of the three templates has been reported when the session closes, so there is still work
    // left to be stopped.
    EXPECT_EQ(console->after(50).notes.size(), 1u);
    EXPECT_EQ(console->sub(4).notes.at(0).kind, VXS_FIM_TRANSFERENCIA);
    EXPECT_EQ(statusWord1() & 0x00F0, 0);
    openSession();
    // A full second would be ample for the remaining templates at 50 ms each, so silence shows
    // that the generation was dropped and not merely paused.
    EXPECT_TRUE(console->after(1000).notes.empty());
}

TEST_F(SimTransferTest, FirmwareFileIsInstalledOnceItsSessionIsClosed)
{
    // Both models install the file, and each is used for one of the two ways the closing
    // notification can end: acknowledged or given up.
    for (std::uint16_t model : {4, 8}) {
        SCOPED_TRACE(model);
        start(model);
        const Bytes image = makeFirmware({"1.00.90", "", 450});
        openSession();
        upload("NA", image);
        EXPECT_EQ(device->profile().version, "1.00.31");  // not while the session is open
        // Must be switched off before the session is closed. The end notification then stays
        // pending, and the installation waits for it.
        console->acknowledge = false;
        const Exchange closed = console->sub(4);
        ASSERT_EQ(closed.notes.size(), 1u);
        EXPECT_EQ(closed.notes[0].kind, VXS_FIM_TRANSFERENCIA);
        EXPECT_EQ(device->profile().version, "1.00.31");
        if (model == 4) {
            // Acknowledged: installed, "NA" used up, the device restarts.
            console->acknowledge = true;
            // The notification is repeated after 300 ms and acknowledged this time, which releases
            // the installation.
            console->after(300);
        } else {
            // Never acknowledged: installed when the notification is given up.
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(console->after(300).notes.size(), 1u);
            EXPECT_EQ(device->profile().version, "1.00.31");
            console->after(300);
        }
        EXPECT_EQ(device->profile().version, "1.00.90");
        EXPECT_FALSE(device->profile().files.count("NA"));
        ASSERT_TRUE(device->firmwareLog().last);
        EXPECT_EQ(device->firmwareLog().last->image, image);
        EXPECT_EQ(device->firmwareLog().last->path, UpdatePath::File);
        EXPECT_EQ(device->pendingNotifications(), 0u);
    }
    // An image without the magic stays a file; the version stays.
    console->acknowledge = true;
    // Continues with the model 8 device from the last round, now at 1.00.90. Acknowledging had to
    // be switched on again because that round left it off.
    openSession();
    upload("NA", sample(300, 3));
    console->sub(4);
    EXPECT_EQ(device->profile().version, "1.00.90");
    EXPECT_EQ(device->profile().files.at("NA").data, sample(300, 3));
    // The check is logged even though nothing was installed, so the log tells why the file was
    // left alone.
    EXPECT_EQ(verdictName(device->firmwareLog().last->check.verdict), "data");
}

TEST_F(SimTransferTest, KeyChangeOfTheVtr3CompletesWhenTheConsoleSwitches)
{
    const Chave newKey = DerivarChave("nova");
    openSession();
    Exchange e = console->sub(11, {w16(0), raw(Bytes(newKey.begin(), newKey.end()))});
    EXPECT_EQ(e.status, STATUS_OK);  // still under the old key
    // The profile already holds the new key although the answer just came under the old one; the
    // switch on the wire happens later.
    EXPECT_TRUE(ChavesIguais(device->profile().key, newKey));
    // The console closes the session under the old key and hears the end under it.
    e = console->sub(4);
    ASSERT_EQ(e.notes.size(), 1u);
    EXPECT_EQ(e.notes[0].kind, VXS_FIM_TRANSFERENCIA);
    // Its next command that awaits an answer still leaves under the old key,
    // and the answer comes under the new one.
    TComandoVTR1 status = cmd(15, {w16(1), w16(0)});
    // Built by hand because the request is sealed with one key and the answer opened with another.
    status.Pacote = 5000;
    status.Sequencia = 5000;
    std::vector<Datagram> out = device->receive(wire(status, CHAVE_PADRAO), {ip("10.1.0.50"), 5546});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(open(out[0].data, newKey)->Status, STATUS_OK);
    // From then on the old key opens nothing.
    status.Pacote = 5001;
    // A fresh number, so the silence that follows comes from the key and not from a repeated
    // command.
    status.Sequencia = 5001;
    EXPECT_TRUE(device->receive(wire(status, CHAVE_PADRAO), {ip("10.1.0.50"), 5546}).empty());

    // Other models change their key with code 23, not through the channel.
    start(5);
    openSession();
    EXPECT_EQ(console->sub(11, {w16(0), raw(Bytes(newKey.begin(), newKey.end()))}).status, STATUS_NAO_DISPONIVEL);
    // The refused request must leave the key as it was.
    EXPECT_TRUE(device->profile().hasDefaultKey());
}

TEST_F(SimTransferTest, ModelsWithoutFileChannel)
{
    // Opening a session is answered as not available, but a sub-operation as an invalid command.
    // Models that have the channel refuse sub-operations without a session as not available
    // instead.
    for (std::uint16_t model : {1, 2, 6}) {
        SCOPED_TRACE(model);
        start(model);
        const Exchange opened = openSession();
        EXPECT_EQ(opened.status, STATUS_NAO_DISPONIVEL);
        EXPECT_TRUE(opened.notes.empty());
        EXPECT_EQ(console->sub(10, {w16(1)}).status, STATUS_COMANDO_INVALIDO);
    }
}

TEST(SimTransferControl, FilesAndUploadFaultsFromTheControlChannel)
{
    ManualClock clock;
    Fleet fleet{clock};
    DeviceProfile p = defaultProfile(ip("127.0.0.2"));
    p.model = 7;
    // This reference is used to the end of the test, so the fleet must not move its devices when
    // the next one is added.
    SimDevice& d = fleet.add(p);
    fleet.add(defaultProfile(ip("127.0.0.3")));  // a VT-R1: no file system
    NullSink sink;
    ControlInterpreter control{fleet, sink};

    const std::string in = ::testing::TempDir() + "sim5-in.bin";
    const std::string out = ::testing::TempDir() + "sim5-out.bin";
    // The temporary stream closes at the end of the statement, so the 14 bytes are on disk before
    // the put command reads them.
    std::ofstream(in, std::ios::binary) << "template bytes";
    EXPECT_EQ(control.execute("file 127.0.0.2 put LH " + in).line, "ok 14");
    const std::string text = "template bytes";
    EXPECT_EQ(d.profile().files.at("LH").data, Bytes(text.begin(), text.end()));
    EXPECT_EQ(control.execute("file 127.0.0.2 get LH " + out).line, "ok 14");
    std::ifstream back(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "template bytes");
    EXPECT_EQ(control.execute("set 127.0.0.2 piece=512 lc=4/1").line, "ok 1");
    EXPECT_EQ(control.execute("show 127.0.0.2 files").line,
              "ok session=closed piece=512 listing=1 uploads=0 downloads=0 bases=0 lc=0 count=1 LH=14");
    // The answer gives the size of the deleted file, as put and get do for the bytes they copied.
    EXPECT_EQ(control.execute("file 127.0.0.2 delete LH").line, "ok 14");
    EXPECT_TRUE(d.profile().files.empty());

    // The count is of devices, and it includes the one without a file system: the fault is only
    // stored in the profile.
    EXPECT_EQ(control.execute("transfer all error 3 9").line, "ok 2");
    EXPECT_EQ(d.profile().updateFaults.errorPiece, 3u);
    EXPECT_EQ(d.profile().updateFaults.errorStatus, 9);
    EXPECT_EQ(control.execute("transfer 127.0.0.2 reask 1").line, "ok 1");
    EXPECT_EQ(control.execute("transfer 127.0.0.2 clear").line, "ok 1");
    EXPECT_FALSE(d.profile().updateFaults.errorPiece);
    EXPECT_FALSE(d.profile().updateFaults.reaskPiece);
    // In order: a device with no file system, a file that was deleted above, a name with a slash,
    // an unknown action, a piece size that is refused, and more errors than items.
    for (const char* bad :
         {"file 127.0.0.3 get LH /tmp/x", "file 127.0.0.2 get LH /tmp/x", "file 127.0.0.2 put a/b /tmp/x",
          "transfer 127.0.0.2 drop 1", "set 127.0.0.2 piece=8", "set 127.0.0.2 lc=2/3"}) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test that does not depend on the wording of the error.
        EXPECT_EQ(control.execute(bad).line.rfind("err ", 0), 0u) << bad;
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
}

}  // namespace
}  // namespace zeda::sim
