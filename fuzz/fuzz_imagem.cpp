// Feeds arbitrary datagrams to the image port of a console on the in-memory
// network, from two devices (one acknowledged in the simple form, one with
// the map). Each record of the input is u8 flags, u16 length, then the bytes:
// flag bit 0 seals them as a device would (the header blocks enciphered, a
// piece's payload left as it is), bit 1 picks the second device. Frame
// assembly, deciphering, conversion and acknowledgements must stay inside
// their buffers whatever arrives.
//
// Speed: a header may announce any frame up to the console's 16 MiB cap,
// and each abandoned frame is filled, turned pixel by pixel and saved as a
// bitmap, so a few headers of large frames cost more than the rest of the
// run (a frame turned becomes one row, and one allocation, per column).
// Headers the bench seals are not sent when they announce a frame of more
// than 16 K bytes that is also larger than the whole input, but no more than
// that cap: the input cannot complete such a frame, so it would only reach
// the same filling, turning and saving on more pixels. Those above the cap
// still go, to be refused, and a long input (the seed of whole sensor
// frames) still sends its frames.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "protocol/RedeMemoria.h"
#include "protocol/RelogioVirtual.h"
#include "protocol/TCapturadorVTR1.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/wire/Cipher.h"
#include "support/Caminhos.h"
#include "support/TLog.h"

namespace {

using namespace zeda;

class LogNulo final : public TLog {
public:
    void Escrever(const std::string&) override {}
};

class Receptor final : public IReceptorImagem, public IReceptorVideo {
public:
    void ImagemRecebida(GrayImagePtr imagem, std::int32_t) override
    {
        if (imagem && imagem->Rows.size() != static_cast<std::size_t>(imagem->Height)) __builtin_trap();
    }
    void QuadroRecebido(Bytes buffer, std::int32_t, std::int32_t, std::int32_t tamanho, std::int32_t) override
    {
        if (buffer.size() != static_cast<std::size_t>(tamanho)) __builtin_trap();
    }
};

constexpr Ipv4 CONSOLE = 0x0100010A;  // 10.1.0.1
constexpr Ipv4 DEVICES[2] = {0x1400010A, 0x1500010A};  // 10.1.0.20 (old firmware), 10.1.0.21

struct Bancada {
    std::shared_ptr<TRelogioVirtual> relogio = std::make_shared<TRelogioVirtual>();
    std::shared_ptr<TRedeMemoria> rede = std::make_shared<TRedeMemoria>(relogio, 1);
    std::unique_ptr<TConectorVTR1> conectores[2];
    // The private folder; static for the exit handler.
    static inline std::filesystem::path pasta;

    static void ApagarPasta()
    {
        std::error_code erro;
        std::filesystem::remove_all(pasta, erro);
    }

    void EsvaziarLogs() const
    {
        if (pasta.empty()) return;
        std::error_code erro;
        std::filesystem::remove_all(pasta / "logs" / "imagem-vtr", erro);
    }

    Bancada()
    {
        // Every abandoned frame is saved as a bitmap in the logs folder, which
        // for a program run where it was built is the "logs" folder beside
        // the executable's folder, else the executable's own. An executable
        // path inside a private folder in memory, with its "logs" folder made,
        // keeps them off the disk and out of the build tree; the folder goes
        // at exit (a fork-mode run starts a process per job).
        char nome[] = "/dev/shm/fuzz_imagem.XXXXXX";
        if (::mkdtemp(nome) != nullptr) {
            pasta = nome;
            std::error_code erro;
            std::filesystem::create_directory(pasta / "logs", erro);
            setExecutablePathForTesting((pasta / "bin" / "fuzz_imagem").string());
            ::setenv("XDG_STATE_HOME", nome, 1);
            std::atexit(ApagarPasta);
        }
        rede->AdicionarAdaptador(CONSOLE, 0x00FFFFFF);
        TOpcoesComunicador o;
        o.Rede = rede;
        o.Relogio = relogio;
        o.LogImagem = std::make_shared<LogNulo>();
        TComunicadorVTR1::DefinirOpcoes(o);
        for (int i = 0; i < 2; ++i) {
            const char* versao = i == 0 ? "1.00.20" : "1.00.40";
            // Answers the version read, so the second device is acknowledged with the map.
            rede->Conectar(DEVICES[i], PORTA_COMANDOS, [this, i, versao](const TDatagramaUdp& d) {
                Bytes r = {0x11, 0x00, 0x01, 0x00};
                for (const char* c = versao; *c; ++c)
                    r.push_back(static_cast<std::uint8_t>(*c));
                r.push_back(0);
                rede->EnviarDe(DEVICES[i], PORTA_COMANDOS, d.IP, d.Porta, r);
            });
            rede->Conectar(DEVICES[i], PORTA_IMAGEM, [](const TDatagramaUdp&) {});
            conectores[i] = std::make_unique<TConectorVTR1>(IPParaTexto(DEVICES[i]));
            conectores[i]->DefinirEsvaziarFila(false);
            conectores[i]->Iniciar();
            conectores[i]->LerVersao();
            conectores[i]->Captura()->DefinirReceptorImagem(std::make_shared<Receptor>());
        }
    }
};

// Frames up to this many bytes are sent whatever the input's size.
constexpr std::int64_t MAX_QUADRO_BANCADA = 16 * 1024;
// The console's own cap on what a header may announce.
constexpr std::int64_t MAX_QUADRO_CONSOLE = 16 * 1024 * 1024;

// A header, before sealing, announcing more than the bench's frame cap and
// the input's size, and no more than the console's cap (the fields as the
// console reads them).
bool quadroGrande(const Bytes& d, std::size_t entrada)
{
    if (d.size() < 50 || LerU16LE(d.data() + 2) != SUB_IMG_CABECALHO) return false;
    const bool colorido = LerU16LE(d.data() + 26) == 1;
    const std::int64_t bytes = colorido ? static_cast<std::int64_t>(LerU32LE(d.data() + 44))
                                        : static_cast<std::int64_t>(LerU16LE(d.data() + 38)) * LerU16LE(d.data() + 36);
    return bytes > std::max<std::int64_t>(MAX_QUADRO_BANCADA, static_cast<std::int64_t>(entrada)) &&
           bytes <= MAX_QUADRO_CONSOLE;
}

void selar(Bytes& d, const TDateFormatBuilder& chave)
{
    if (d.size() < 4) return;
    const bool cabecalho = LerU16LE(d.data() + 2) == SUB_IMG_CABECALHO;
    const std::size_t fechado = std::min<std::size_t>(d.size(), cabecalho ? 50 : 34);
    Bytes inicio(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(fechado));
    SelarNoEquipamento(inicio, chave);
    inicio.insert(inicio.end(), d.begin() + static_cast<std::ptrdiff_t>(fechado), d.end());
    d = std::move(inicio);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Bancada* bancada = new Bancada();
    static const TDateFormatBuilder chave;
    // Bitmaps are named by the second they were saved in, so emptying the
    // folder now and then keeps it to a few files.
    static unsigned entradas = 0;
    if (++entradas % 1024 == 0) bancada->EsvaziarLogs();
    std::size_t pos = 0;
    while (pos + 3 <= size) {
        const std::uint8_t flags = data[pos];
        const std::size_t n = std::min<std::size_t>(LerU16LE(data + pos + 1), size - pos - 3);
        Bytes d(data + pos + 3, data + pos + 3 + n);
        pos += 3 + n;
        const bool enviar = !(flags & 1) || !quadroGrande(d, size);
        if (flags & 1) selar(d, chave);
        if (enviar) {
            bancada->rede->EnviarDe(DEVICES[(flags >> 1) & 1], PORTA_IMAGEM, CONSOLE, PORTA_IMAGEM, std::move(d));
        }
        bancada->relogio->Avancar(flags >> 2);
    }
    return 0;
}
